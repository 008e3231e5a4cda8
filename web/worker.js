// The worker: runs the core (krv-core.js, its wasm inside) away from the page, so that a job
// may read the player's files synchronously, a slice at a time.
"use strict";

// The page as one file puts the core (its wasm inside) and new-image.js before this script.
if (typeof createKrvCore === "undefined") importScripts("krv-core.js", "new-image.js");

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

// The job's new bytes, copied out of the core's memory, which is freed.
function takeBytes(pointer, length) {
  const bytes = core.HEAPU8.slice(pointer, pointer + length);
  core.ccall("krv_free", null, ["number"], [pointer]);
  return bytes;
}

// The files of a new image that the core reads itself (a CHD's tracks), by their number in the
// plan: Blobs of the parts as they come, merged now and then, so that the worker holds one
// part at a time and the browser keeps the rest. The page hears how far they are.
let streamed = new Map();
let streamRequest = null; // the id of the job's request, for its progress
let streamedPart = 0; // the largest part, which the worker held while it made its Blob
const partsMerged = 16;

self.krvNewImagePart = (file, pointer, length, done, total) => {
  let parts = streamed.get(file);
  if (!parts) streamed.set(file, (parts = []));
  parts.push(new Blob([core.HEAPU8.subarray(pointer, pointer + length)]));
  streamedPart = Math.max(streamedPart, length);
  if (parts.length >= partsMerged) parts.splice(0, parts.length, new Blob(parts));
  self.postMessage({ type: "progress", id: streamRequest, done, total });
};

// The new image's files as the core planned them: a copy of a chosen file (the data track's with
// the job's runs) as slices of it, a file the core streamed, or a text.
function imageOutput(files, job) {
  const total = job.runs.reduce((sum, [, length]) => sum + length, 0);
  const bytes = takeBytes(job.runBytes, total);
  const runs = [];
  let at = 0;
  for (const [offset, length] of job.runs) {
    runs.push({ offset, bytes: bytes.subarray(at, at + length) });
    at += length;
  }
  const written = job.files.map((planned, number) => {
    const what = planned.dataTrack ? "the new image" : "part of the new image";
    if (planned.streamed) {
      return { blob: new Blob(streamed.get(number) || [], { type: "application/octet-stream" }),
        name: planned.name, what };
    }
    if (planned.from === null) {
      return { blob: new Blob([planned.text], { type: "text/plain" }), name: planned.name, what };
    }
    const from = files.find((file) => file.name === planned.from);
    return { blob: planned.dataTrack ? newImageBlob(from, runs) : from, name: planned.name, what,
      source: from };
  });
  // The data track first: it is the new image a player looks for.
  const isDataTrack = (file) => Number(file.what === "the new image");
  written.sort((a, b) => isDataTrack(b) - isDataTrack(a));
  return { files: written, held: bytes.length };
}

// The PPF patch, under the name emulators look for beside the pick.
function patchOutput(job) {
  const bytes = takeBytes(job.patchBytes, job.patchSize);
  const blob = new Blob([bytes], { type: "application/octet-stream" });
  return { files: [{ blob, name: job.patchName, what: "the patch" }], held: bytes.length,
    patchFor: job.pick };
}

function randomize({ files, values, spoiler, output, id }) {
  mountFiles(files);
  streamed = new Map();
  streamRequest = id;
  streamedPart = 0;
  try {
    const names = files.map((file) => file.name).join("\n");
    const job = ask("krv_randomize", names, values.join(","), spoiler ? 1 : 0, output);
    if (job.error) return job;
    const { files: written, held, patchFor } = job.patchName ? patchOutput(job) :
      imageOutput(files, job);
    const { files: _plan, runs: _runs, runBytes: _runBytes, patchBytes: _patchBytes,
      patchSize: _size, patchName: _name, ...lines } = job;
    const read = chosen.reduce((sum, { reader }) => sum + reader.bytesRead, 0);
    return { ...lines, files: written, patchFor,
      heldBytes: heldBytes() + core.HEAPU8.length + held + streamedPart, readBytes: read };
  } finally {
    unmountFiles();
    streamed = new Map();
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

// What the chosen files hold, as the job will find it.
function checkPick({ files }) {
  mountFiles(files);
  try {
    return ask("krv_check_pick", files.map((file) => file.name).join("\n"));
  } finally {
    unmountFiles();
  }
}

const handlers = {
  check: checkPick,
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

// What could reach the network from here. The site's policy already refuses every connection
// to the worker; once the core is loaded, nothing of them is left to try.
const networkNames = ["fetch", "XMLHttpRequest", "WebSocket", "EventSource", "importScripts"];

function removeNetwork() {
  for (const name of networkNames) {
    for (let owner = self; owner; owner = Object.getPrototypeOf(owner)) {
      if (Object.prototype.hasOwnProperty.call(owner, name)) delete owner[name];
    }
    if (typeof self[name] !== "undefined") throw new Error(`${name} stays in the worker`);
  }
}

createKrvCore().then((module) => {
  core = module;
  removeNetwork();
  self.postMessage({ type: "ready", ...ask("krv_option_rows") });
}).catch((error) => {
  self.postMessage({ type: "failed", message: "The randomizer could not start: " + error });
});
