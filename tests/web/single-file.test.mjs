// The page as one file ("KRV Randomizer.html", in the Windows download and beside the site),
// opened from the disk as a double-click opens it: it loads nothing else, and a job gives the
// same new image, log and lines as krvrand --output on the same image, code and seed.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, test } from "node:test";

import { applyCode, downloads, nativeRun, openPage, pickOf, readdirNames, repo, sampleSet,
  settingsCode, startBrowser, waitForJob } from "./support.mjs";

const pageUrl = pathToFileURL(path.join(repo, "build-web/KRV Randomizer.html")).href;

let browser;
let work;
before(async () => {
  work = mkdtempSync(path.join(tmpdir(), "krv-web-single-"));
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("the page as one file, from the disk", () => {
  test("loads nothing but itself and its own worker", async () => {
    const page = await browser.context.newPage();
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    await page.goto(pageUrl);
    await page.waitForSelector("html[data-ready=true]");
    assert.deepEqual(requests.filter((url) => url !== pageUrl && !url.startsWith("blob:")), []);
    assert.match(await page.title(), /^KRV Randomizer \d/);
    await page.close();
  });

  const cases = [
    ["a raw image", "raw", ["--models", "chaos", "--moves", "rank", "--seed", "31"]],
    ["a cue sheet with a file per track", "cueTwoFiles",
      ["--creatures", "any", "--innate", "chaos", "--seed", "2024"]],
  ];
  for (const [what, form, options] of cases) {
    test(`${what}: krvrand's new image, byte for byte`, async () => {
      const code = settingsCode(options);
      const folder = sampleSet(work, form);
      const chosen = readdirNames(folder);
      const pick = pickOf(chosen);
      const newName = pick.replace(/\.([a-z]+)$/, " (randomized).$1");
      const native = nativeRun(work, folder, pick, code, ["--output", newName]);

      const page = await openPage(browser.context, pageUrl);
      await page.getByLabel("Disc image files").setInputFiles(chosen.map((n) => path.join(folder, n)));
      await applyCode(page, code);
      await page.getByRole("radio", { name: "New image" }).check();
      await page.getByRole("button", { name: "Randomize" }).click();
      await waitForJob(page);
      assert.equal(await page.locator("#error").textContent(), "");

      const shown = await page.$$eval("#job-lines dd", (cells) => cells.map((c) => c.textContent));
      assert.deepEqual(shown.map((value, i) => `${["Settings", "Checksum", "Seed"][i]}: ${value}`),
        native.lines);
      const got = await downloads(page);
      const made = readdirNames(native.folder).filter((name) => !chosen.includes(name) &&
        !name.startsWith("job."));
      assert.deepEqual(Object.keys(got).filter((name) => name !== "krv_randomizer.log").sort(), made);
      for (const name of made) {
        assert.ok(got[name].equals(readFileSync(path.join(native.folder, name))),
          `${name} differs from krvrand's`);
      }
      assert.equal(got["krv_randomizer.log"].toString(),
        readFileSync(path.join(native.folder, "job.log"), "utf8"));
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});
