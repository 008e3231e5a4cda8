// The new image as a Blob: slices of the player's file between the runs the job changed, and
// the runs' new bytes. Nothing of the file is copied; the browser reads the slices only when
// the Blob is saved.
"use strict";

// runs: [{offset, bytes: Uint8Array}] in ascending order, none overlapping, inside the file.
function newImageBlob(file, runs) {
  const parts = [];
  let at = 0;
  for (const run of runs) {
    if (run.offset < at || run.offset + run.bytes.length > file.size) {
      throw new Error("runs out of order or past the end of the file");
    }
    if (run.offset > at) parts.push(file.slice(at, run.offset));
    parts.push(run.bytes);
    at = run.offset + run.bytes.length;
  }
  if (at < file.size) parts.push(file.slice(at));
  return new Blob(parts, { type: "application/octet-stream" });
}

if (typeof module !== "undefined") module.exports = { newImageBlob };
