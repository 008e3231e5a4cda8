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
