// The page as one file ("KRV Randomizer.html", in the Windows download and beside the site),
// opened from the disk as a double-click opens it: it loads nothing else, and a job gives the
// same new image, log and lines as krvrand --output on the same image, code and seed.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, test } from "node:test";

import { bin, openPage, repo, startBrowser } from "./support.mjs";

const pageUrl = pathToFileURL(path.join(repo, "build-web/KRV Randomizer.html")).href;
const krvrand = path.join(bin, "krvrand");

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

const names = (folder) => readdirSync(folder).sort();

// krv-sample's sample in a fresh folder: STEM and its arguments.
function sampleSet(stem, args) {
  const folder = mkdtempSync(path.join(work, "set-"));
  execFileSync(path.join(bin, "krv-sample"), [path.join(folder, stem), ...args]);
  return folder;
}

// krvrand --output NEW on a copy of the set, the data files from the image, as in the page.
function nativeImage(folder, pick, code, newName) {
  const copy = mkdtempSync(path.join(work, "native-"));
  for (const name of names(folder)) copyFileSync(path.join(folder, name), path.join(copy, name));
  const out = execFileSync(krvrand, ["randomize", "--image", pick, "--output", newName,
    "--settings", code, "--log", "job.log", "--config-dir", path.join(repo, "assets/config")],
  { cwd: copy, encoding: "utf8" });
  return { folder: copy, lines: out.split("\n").filter((line) => /^(Settings|Checksum|Seed): /.test(line)) };
}

// Every download the page offers, by name; a fresh page starts fewer than Chromium's burst limit
// of ten.
async function downloads(page) {
  const files = {};
  for (const link of await page.locator("#downloads a").all()) {
    const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
    files[download.suggestedFilename()] = readFileSync(await download.path());
  }
  return files;
}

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
    ["a raw image", "K.bin", [], ["--models", "chaos", "--moves", "rank", "--seed", "31"]],
    ["a cue sheet with a file per track", "K.bin", ["--split-tracks"],
      ["--creatures", "any", "--innate", "chaos", "--seed", "2024"]],
  ];
  for (const [what, stem, sampleArgs, options] of cases) {
    test(`${what}: krvrand's new image, byte for byte`, async () => {
      const code = execFileSync(krvrand, ["settings", ...options], { encoding: "utf8" }).trim();
      const folder = sampleSet(stem, sampleArgs);
      const chosen = names(folder);
      const pick = chosen.find((name) => name.endsWith(".cue")) || chosen[0];
      const newName = pick.replace(/\.([a-z]+)$/, " (randomized).$1");
      const native = nativeImage(folder, pick, code, newName);

      const page = await openPage(browser.context, pageUrl);
      await page.getByLabel("Disc image files").setInputFiles(chosen.map((n) => path.join(folder, n)));
      await page.getByLabel("Settings code", { exact: true }).fill(code);
      await page.getByRole("button", { name: "Apply" }).click();
      await page.waitForFunction(() => document.getElementById("seed").value !== "");
      await page.getByRole("radio", { name: "New image" }).check();
      await page.getByRole("button", { name: "Randomize" }).click();
      await page.waitForFunction(() => !document.getElementById("results").hidden ||
        document.getElementById("error").textContent !== "");
      assert.equal(await page.locator("#error").textContent(), "");

      const shown = await page.$$eval("#job-lines dd", (cells) => cells.map((c) => c.textContent));
      assert.deepEqual(shown.map((value, i) => `${["Settings", "Checksum", "Seed"][i]}: ${value}`),
        native.lines);
      const got = await downloads(page);
      const made = names(native.folder).filter((name) => !chosen.includes(name) && name !== "job.log");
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
