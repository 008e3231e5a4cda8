// The worker: runs the core (krv-core.wasm) away from the page, so that a job may read the
// player's files synchronously, a slice at a time.
"use strict";

importScripts("krv-core.js", "new-image.js");

let core = null;

// Reads of the player's files go through a small cache of whole blocks: the core asks for
// sectors here and there, and a block read once serves its neighbours. The image itself is
// never read whole.
const blockSize = 1 << 20;
const cachedBlocks = 24;

class BlockReader {
  constructor(file) {
    this.file = file;
    this.blocks = new Map(); // block number -> Uint8Array, oldest use first
    this.reader = new FileReaderSync();
    this.bytesRead = 0; // of the file, over the job
  }
  block(number) {
    let bytes = this.blocks.get(number);
    if (bytes) {
      this.blocks.delete(number);
    } else {
      const start = number * blockSize;
      const end = Math.min(start + blockSize, this.file.size);
      bytes = new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(start, end)));
      this.bytesRead += bytes.length;
      if (this.blocks.size >= cachedBlocks) {
        this.blocks.delete(this.blocks.keys().next().value);
      }
    }
    this.blocks.set(number, bytes);
    return bytes;
  }
  // Copies length bytes at offset into target; false past the end of the file or when the
  // browser cannot read it (changed or removed since it was chosen), so that the core says so.
  read(offset, length, target) {
    try {
      return this.copy(offset, length, target);
    } catch {
      return false;
    }
  }
  copy(offset, length, target) {
    if (offset + length > this.file.size) return false;
    let done = 0;
    while (done < length) {
      const at = offset + done;
      const number = Math.floor(at / blockSize);
      const bytes = this.block(number);
      const from = at - number * blockSize;
      const count = Math.min(length - done, bytes.length - from);
      if (count <= 0) return false;
      target.set(bytes.subarray(from, from + count), done);
      done += count;
    }
    return true;
  }
}

// The files of the running job, by the number the core knows them by.
let chosen = [];

// Called by the core (src/web/js_disc_file.cpp) for the disc of a job.
self.krvFileNumber = (name) => chosen.findIndex((entry) => entry.file.name === name);
self.krvFileSize = (number) => chosen[number].file.size;
self.krvReadFile = (number, offset, out, length) =>
  chosen[number].reader.read(offset, length, core.HEAPU8.subarray(out, out + length));

const pickFolder = "/pick";

// Puts the chosen files into the core's file system as pickFolder, the working directory, so
// that the pick resolves as it does for krvrand in the files' folder: read only, through the
// same block cache as the disc.
function mountFiles(files) {
  const FS = core.FS;
  FS.mkdir(pickFolder);
  FS.chdir(pickFolder);
  chosen = files.map((file) => ({ file, reader: new BlockReader(file) }));
  for (const { file, reader } of chosen) {
    FS.writeFile(file.name, new Uint8Array(0));
    const node = FS.lookupPath(file.name).node;
    node.usedBytes = file.size;
    node.stream_ops = {
      llseek(stream, offset, whence) {
        const base = whence === 1 ? stream.position : whence === 2 ? file.size : 0;
        if (base + offset < 0) throw new FS.ErrnoError(28); // EINVAL
        return base + offset;
      },
      read(stream, buffer, offset, length, position) {
        const count = Math.max(0, Math.min(length, file.size - position));
        if (!reader.read(position, count, buffer.subarray(offset, offset + count))) {
          throw new FS.ErrnoError(29); // EIO
        }
        return count;
      },
      write() {
        throw new FS.ErrnoError(2); // EACCES: the player's files are never written
      },
    };
  }
}

function unmountFiles() {
  const FS = core.FS;
  FS.chdir("/");
  for (const name of FS.readdir(pickFolder)) {
    if (name !== "." && name !== "..") FS.unlink(pickFolder + "/" + name);
  }
  FS.rmdir(pickFolder);
  chosen = [];
}

// What the worker holds of the player's files: the cached blocks.
function heldBytes() {
  let held = 0;
  for (const { reader } of chosen) {
    for (const block of reader.blocks.values()) held += block.length;
  }
  return held;
}

// A name beside the pick's: "Game.bin" -> "Game (randomized).bin".
function newName(name) {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)} (randomized)${name.slice(dot)}` : `${name} (randomized)`;
}
const withSuffix = (name, suffix) => name.replace(/\.[^.]*$/, "") + suffix;

// The cue sheet with only the data track's FILE name replaced.
function newCueText(text, dataFile, replacement) {
  return text.split(/(\r?\n)/).map((line) => {
    const match = /^(\s*FILE\s+)("[^"]*"|\S+)(\s+.*)$/i.exec(line);
    if (!match) return line;
    const name = match[2].replace(/^"|"$/g, "");
    return name.toLowerCase() === dataFile.toLowerCase() ? `${match[1]}"${replacement}"${match[3]}` : line;
  }).join("");
}

// The files to download for a job: the new data track, and for a cue sheet or a CloneCD set
// the control file naming it (and the CloneCD subchannel file under the new name).
function newImageFiles(files, pick, dataFile, runs) {
  const data = files.find((file) => file.name === dataFile);
  const dataName = newName(dataFile);
  const written = [{ blob: newImageBlob(data, runs), name: dataName, what: "the new image" }];
  if (pick === dataFile) return written;
  const control = files.find((file) => file.name === pick);
  const text = new FileReaderSync().readAsText(control);
  if (/\.cue$/i.test(pick)) {
    written.push({ blob: new Blob([newCueText(text, dataFile, dataName)], { type: "text/plain" }),
      name: newName(pick), what: "its cue sheet" });
  } else {
    written.push({ blob: control, name: withSuffix(dataName, ".ccd"), what: "its control file" });
    const sub = files.find((file) => file.name.toLowerCase() === withSuffix(dataFile, ".sub").toLowerCase());
    if (sub) written.push({ blob: sub, name: withSuffix(dataName, ".sub"), what: "its subchannel file" });
  }
  return written;
}

// The job's new bytes, copied out of the core's memory, which is freed.
function takeBytes(pointer, length) {
  const bytes = core.HEAPU8.slice(pointer, pointer + length);
  core.ccall("krv_free", null, ["number"], [pointer]);
  return bytes;
}

// The new image's files from the job's runs.
function imageOutput(files, job) {
  const total = job.runs.reduce((sum, [, length]) => sum + length, 0);
  const bytes = takeBytes(job.runBytes, total);
  const runs = [];
  let at = 0;
  for (const [offset, length] of job.runs) {
    runs.push({ offset, bytes: bytes.subarray(at, at + length) });
    at += length;
  }
  return { files: newImageFiles(files, job.pick, job.dataFile, runs), held: bytes.length };
}

// The PPF patch, under the name emulators look for beside the pick.
function patchOutput(job) {
  const bytes = takeBytes(job.patchBytes, job.patchSize);
  const blob = new Blob([bytes], { type: "application/octet-stream" });
  return { files: [{ blob, name: job.patchName, what: "the patch" }], held: bytes.length,
    patchFor: job.pick };
}

function randomize({ files, values, spoiler, output }) {
  if (!files.length) return { error: "Choose the image's files first." };
  const patch = output === "ppf";
  mountFiles(files);
  try {
    const names = files.map((file) => file.name).join("\n");
    const job = ask("krv_randomize", names, values.join(","), spoiler ? 1 : 0, patch ? 1 : 0);
    if (job.error) return job;
    const { files: written, held, patchFor } = patch ? patchOutput(job) : imageOutput(files, job);
    const { runs: _runs, runBytes: _runBytes, patchBytes: _patchBytes, patchSize: _size,
      patchName: _name, ...lines } = job;
    const read = chosen.reduce((sum, { reader }) => sum + reader.bytesRead, 0);
    return { ...lines, files: written, patchFor, heldBytes: heldBytes() + core.HEAPU8.length + held,
      readBytes: read };
  } finally {
    unmountFiles();
  }
}

// Calls a core function that answers JSON text, and frees the answer.
function ask(name, ...args) {
  const types = args.map((arg) => (typeof arg === "number" ? "number" : "string"));
  const pointer = core.ccall(name, "number", types, args);
  const answer = JSON.parse(core.UTF8ToString(pointer));
  core.ccall("krv_free", null, ["number"], [pointer]);
  return answer;
}

const handlers = {
  seed: ({ text }) => ask("krv_parse_seed", text),
  code: ({ values }) => ask("krv_settings_code", values.join(",")),
  "read-code": ({ text }) => ask("krv_read_settings_code", text),
  randomize,
};

self.onmessage = ({ data }) => {
  const handler = handlers[data.type];
  let answer;
  try {
    answer = handler ? handler(data) : { error: "Unknown request " + data.type };
  } catch (error) {
    answer = { error: String(error && error.message ? error.message : error) };
  }
  self.postMessage({ ...answer, id: data.id, type: "answer" });
};

createKrvCore().then((module) => {
  core = module;
  self.postMessage({ type: "ready", ...ask("krv_option_rows") });
}, (error) => {
  self.postMessage({ type: "failed", message: "The randomizer could not start: " + error });
});
