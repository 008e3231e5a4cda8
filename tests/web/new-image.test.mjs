// The new image is the player's file with the job's runs in place, byte for byte, however the
// runs lie against the file's ends.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import path from "node:path";
import { describe, test } from "node:test";

import { repo } from "./support.mjs";

const { newImageBlob } = createRequire(import.meta.url)(path.join(repo, "web/new-image.js"));

const original = Uint8Array.from({ length: 100 }, (_, i) => i);
const file = new Blob([original]);
const run = (offset, length, fill) => ({ offset, bytes: new Uint8Array(length).fill(fill) });

async function bytesOf(blob) {
  return new Uint8Array(await blob.arrayBuffer());
}

function applied(runs) {
  const bytes = original.slice();
  for (const { offset, bytes: after } of runs) bytes.set(after, offset);
  return bytes;
}

describe("new image", () => {
  const cases = [
    ["no run: the file as it is", []],
    ["a run in the middle", [run(10, 5, 0xAA)]],
    ["runs at both ends", [run(0, 3, 0xBB), run(97, 3, 0xCC)]],
    ["runs that touch", [run(20, 10, 1), run(30, 10, 2)]],
    ["the whole file", [run(0, 100, 7)]],
  ];
  for (const [what, runs] of cases) {
    test(what, async () => {
      const blob = newImageBlob(file, runs);
      assert.equal(blob.size, original.length);
      assert.deepEqual(await bytesOf(blob), applied(runs));
    });
  }

  test("runs out of order or past the end are refused, not written wrong", () => {
    for (const runs of [[run(50, 5, 1), run(40, 5, 2)], [run(95, 10, 1)], [run(10, 10, 1), run(15, 2, 1)]]) {
      assert.throws(() => newImageBlob(file, runs), /out of order|past the end/);
    }
  });
});
