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
    this.bytesRead = 0;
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
  // Copies length bytes at offset into target; false past the end of the file.
  read(offset, length, target) {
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
let readers = [];

// Called by the core (src/web/js_disc_file.cpp) for every read of a disc.
self.krvReadFile = (file, offset, out, length) => {
  const reader = readers[file];
  return reader !== undefined && reader.read(offset, length, core.HEAPU8.subarray(out, out + length));
};

// A chosen file as the core's file system shows it: reads come from the player's file through
// the block cache, with the job's writes laid over them; the writes are kept, never applied to
// the file, and make the new image at the end.
class OverlayFile {
  constructor(file) {
    this.file = file;
    this.reader = new BlockReader(file);
    this.writes = []; // [{offset, bytes}] in the order written
  }
  read(position, length, target) {
    length = Math.max(0, Math.min(length, this.file.size - position));
    if (!this.reader.read(position, length, target.subarray(0, length))) return -1;
    for (const { offset, bytes } of this.writes) {
      const from = Math.max(offset, position);
      const to = Math.min(offset + bytes.length, position + length);
      if (from < to) target.set(bytes.subarray(from - offset, to - offset), from - position);
    }
    return length;
  }
  write(position, bytes) {
    if (position + bytes.length > this.file.size) return -1; // the image never grows
    this.writes.push({ offset: position, bytes: bytes.slice() });
    return bytes.length;
  }
  // The written stretches merged, each with the bytes the file has now.
  runs() {
    const spans = this.writes.map(({ offset, bytes }) => [offset, offset + bytes.length])
      .sort((a, b) => a[0] - b[0]);
    const merged = [];
    for (const [start, end] of spans) {
      const last = merged[merged.length - 1];
      if (last && start <= last[1]) last[1] = Math.max(last[1], end);
      else merged.push([start, end]);
    }
    return merged.map(([start, end]) => {
      const bytes = new Uint8Array(end - start);
      this.read(start, bytes.length, bytes);
      return { offset: start, bytes };
    });
  }
  // What the worker holds for this file: the cached blocks and the writes.
  heldBytes() {
    let held = 0;
    for (const block of this.reader.blocks.values()) held += block.length;
    for (const { bytes } of this.writes) held += bytes.length;
    return held;
  }
}

const pickFolder = "/pick";

// Puts the chosen files into the core's file system as pickFolder, the working directory.
function mountFiles(files) {
  const FS = core.FS;
  FS.mkdir(pickFolder);
  FS.chdir(pickFolder);
  const overlays = new Map();
  for (const file of files) {
    FS.writeFile(file.name, new Uint8Array(0));
    const node = FS.lookupPath(file.name).node;
    const overlay = new OverlayFile(file);
    overlays.set(file.name, overlay);
    node.usedBytes = file.size;
    node.stream_ops = {
      llseek(stream, offset, whence) {
        const base = whence === 1 ? stream.position : whence === 2 ? file.size : 0;
        const position = base + offset;
        if (position < 0) throw new FS.ErrnoError(28);
        return position;
      },
      read(stream, buffer, offset, length, position) {
        const count = overlay.read(position, length, buffer.subarray(offset, offset + length));
        if (count < 0) throw new FS.ErrnoError(5);
        return count;
      },
      write(stream, buffer, offset, length, position) {
        const count = overlay.write(position, buffer.subarray(offset, offset + length));
        if (count < 0) throw new FS.ErrnoError(27);
        return count;
      },
    };
  }
  return overlays;
}

function unmountFiles() {
  const FS = core.FS;
  FS.chdir("/");
  for (const name of FS.readdir(pickFolder)) {
    if (name !== "." && name !== "..") FS.unlink(pickFolder + "/" + name);
  }
  FS.rmdir(pickFolder);
}

// A name beside the pick's: "Game.bin" -> "Game (randomized).bin".
function newName(name) {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)} (randomized)${name.slice(dot)}` : `${name} (randomized)`;
}

// The cue sheet with only the data track's FILE name replaced.
function newCueText(text, dataFile, replacement) {
  return text.split(/(\r?\n)/).map((line) => {
    const match = /^(\s*FILE\s+)("[^"]*"|\S+)(\s+.*)$/i.exec(line);
    if (!match) return line;
    const name = match[2].replace(/^"|"$/g, "");
    return name.toLowerCase() === dataFile.toLowerCase() ? `${match[1]}"${replacement}"${match[3]}` : line;
  }).join("");
}

function randomize({ files, values, spoiler, output }) {
  if (!files.length) return { error: "Choose the image's files first." };
  if (output !== "image") return { error: "The PPF patch is not available in this build yet." };
  const overlays = mountFiles(files);
  try {
    const names = files.map((file) => file.name).join("\n");
    const pick = ask("krv_check_pick", names);
    if (pick.error) return pick;
    const job = ask("krv_randomize", pick.pick, values.join(","), spoiler ? 1 : 0);
    if (job.error) return job;
    const data = overlays.get(pick.dataFile);
    const written = [];
    const dataName = newName(pick.dataFile);
    written.push({ blob: newImageBlob(data.file, data.runs()), name: dataName, what: "the new image" });
    if (pick.pick !== pick.dataFile) {
      // The control file of the new set names the new data file.
      const control = files.find((file) => file.name === pick.pick);
      const text = new FileReaderSync().readAsText(control);
      const isCue = /\.cue$/i.test(pick.pick);
      const newControl = isCue ? newCueText(text, pick.dataFile, dataName) : text;
      written.push({ blob: new Blob([newControl], { type: "text/plain" }),
        name: isCue ? newName(pick.pick) : dataName.replace(/\.[^.]*$/, ".ccd"),
        what: isCue ? "its cue sheet" : "its control file" });
      if (!isCue) {
        const sub = files.find((file) => file.name.toLowerCase() ===
          pick.dataFile.replace(/\.[^.]*$/, ".sub").toLowerCase());
        if (sub) written.push({ blob: sub, name: dataName.replace(/\.[^.]*$/, ".sub"), what: "its subchannel file" });
      }
    }
    const held = [...overlays.values()].reduce((sum, overlay) => sum + overlay.heldBytes(), 0);
    return { ...job, files: written, heldBytes: held + core.HEAPU8.length };
  } finally {
    unmountFiles();
  }
}

// Calls a core function that answers JSON text, and frees the answer.
function ask(name, ...texts) {
  const pointer = core.ccall(name, "number", texts.map(() => "string"), texts);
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
