// A randomize job in the page gives the same bytes as krvrand on the same image, options and
// seed: the new image, the log, the spoiler and the Settings, Checksum and Seed lines. Bad input
// gets krvrand's message, nothing to download, and the page stays usable.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { axeViolations, bin, openPage, repo, startBrowser, startServer } from "./support.mjs";

const krvrand = path.join(bin, "krvrand");
const sample = path.join(bin, "krv-sample");

let server;
let browser;
let work;
before(async () => {
  work = mkdtempSync(path.join(tmpdir(), "krv-web-job-"));
  server = await startServer();
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

// krv-sample's output name and arguments for each form, and the data track it writes.
const forms = {
  raw: ["A.bin", [], "A.bin"],
  subchannel: ["A.bin", ["--sector-size", "2448"], "A.bin"],
  ccd: ["A.img", ["--ccd"], "A.img"],
  cueTwoFiles: ["S.bin", ["--split-tracks"], "S (Track 1).bin"],
  cueOneFile: ["S.bin", ["--multitrack"], "S.bin"],
};

// A fresh folder holding a sample image of the given form.
function sampleSet(name, form) {
  const folder = mkdtempSync(path.join(work, "set-"));
  const [stem, args] = forms[form];
  execFileSync(sample, [path.join(folder, stem), ...args]);
  return folder;
}

// krvrand on a copy of the set, in its folder, with the image named as the page names it.
function nativeRun(folder, pick, code) {
  const copy = mkdtempSync(path.join(work, "native-"));
  for (const name of readdirNames(folder)) copyFileSync(path.join(folder, name), path.join(copy, name));
  mkdirSync(path.join(copy, "DATAFILE"));
  execFileSync(krvrand, ["export", "--image", pick, "--data", "DATAFILE"], { cwd: copy });
  const stdout = execFileSync(krvrand, ["randomize", "--image", pick, "--data", "DATAFILE",
    "--settings", code, "--log", "job.log", "--spoiler", "job.spoiler",
    "--config-dir", path.join(repo, "assets/config")], { cwd: copy, encoding: "utf8" });
  return { folder: copy, lines: stdout.trimEnd().split("\n").slice(-3) };
}

function readdirNames(folder) {
  return execFileSync("ls", ["-1", folder], { encoding: "utf8" }).split("\n").filter(Boolean);
}

// The page's downloads by file name.
async function downloads(page) {
  const files = {};
  for (const link of await page.locator("#downloads a").all()) {
    const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
    files[download.suggestedFilename()] = readFileSync(await download.path());
  }
  return files;
}

// files: the files to choose; none keeps the choice as it is.
async function runInPage(page, files, code) {
  if (files.length) await page.getByLabel("Disc image files").setInputFiles(files);
  await page.getByLabel("Settings code", { exact: true }).fill(code);
  await page.getByRole("button", { name: "Apply" }).click();
  await page.waitForFunction((c) => document.getElementById("settings-code").value === c &&
    document.getElementById("seed").value !== "", code);
  await page.getByLabel("Write spoiler").check();
  await page.getByRole("radio", { name: "New image" }).check();
  await page.getByRole("button", { name: "Randomize" }).click();
  await page.waitForFunction(() => !document.getElementById("results").hidden ||
    document.getElementById("error").textContent !== "", null, { timeout: 120000 });
}

const settingsCode = (args) =>
  execFileSync(krvrand, ["settings", ...args], { encoding: "utf8" }).trim().split("\n").at(-1);

describe("same bytes as krvrand", () => {
  const cases = [
    ["defaults", "raw", ["--seed", "42"]],
    ["every randomizer", "raw", ["--models", "chaos", "--moves", "rank", "--innate", "rank",
      "--evolutions", "rank", "--uncatchable", "--multiplier", "2", "--tech-effects",
      "--domain-music", "--seed", "7"]],
    ["other choices, highest seed", "raw", ["--models", "type", "--creatures", "any",
      "--safety", "alternative", "--innate", "chaos", "--evolutions", "chaos", "--multiplier", "0",
      "--seed", "4294967295"]],
    ["nothing but the creatures", "raw", ["--models", "no", "--moves", "no", "--safety", "off",
      "--seed", "0"]],
    ["2448-byte sectors", "subchannel", ["--models", "chaos", "--domain-music", "--seed", "99"]],
    ["CloneCD set", "ccd", ["--moves", "rank", "--tech-effects", "--seed", "12345"]],
    ["cue sheet, data and audio track in two files", "cueTwoFiles",
      ["--evolutions", "chaos", "--uncatchable", "--seed", "2024"]],
    ["cue sheet, both tracks in one file", "cueOneFile", ["--innate", "rank", "--seed", "8"]],
  ];
  for (const [what, form, args] of cases) {
    test(what, async () => {
      const code = settingsCode(args);
      const folder = sampleSet(what, form);
      const names = readdirNames(folder);
      const pick = names.find((n) => n.endsWith(".ccd") || n.endsWith(".cue")) || names[0];
      const native = nativeRun(folder, pick, code);

      const page = await openPage(browser.context, server.url);
      await runInPage(page, names.map((n) => path.join(folder, n)), code);
      assert.equal(await page.locator("#error").textContent(), "");
      const shown = await page.$$eval("#job-lines dd", (cells) => cells.map((c) => c.textContent));
      assert.deepEqual(shown.map((value, i) => `${["Settings", "Checksum", "Seed"][i]}: ${value}`),
        native.lines);

      const got = await downloads(page);
      const dataName = forms[form][2];
      const newName = dataName.replace(/\.([a-z]+)$/, " (randomized).$1");
      assert.ok(got[newName], `no ${newName} among ${Object.keys(got)}`);
      assert.ok(got[newName].equals(readFileSync(path.join(native.folder, dataName))),
        "the new image differs from krvrand's");
      // The player's file is untouched.
      assert.ok(readFileSync(path.join(folder, dataName)).equals(
        readFileSync(path.join(sampleSet(what, form), dataName))));
      assert.equal(got["krv_randomizer.log"].toString(),
        readFileSync(path.join(native.folder, "job.log"), "utf8"));
      assert.equal(got["krv_randomizer_spoiler.txt"].toString(),
        readFileSync(path.join(native.folder, "job.spoiler"), "utf8"));
      if (form === "ccd") {
        const stem = "A (randomized)";
        assert.ok(got[`${stem}.ccd`].equals(readFileSync(path.join(folder, "A.ccd"))));
        assert.ok(got[`${stem}.sub`].equals(readFileSync(path.join(folder, "A.sub"))));
      }
      if (pick.endsWith(".cue")) {
        // The sheet names the new data track; every other line, the audio track's FILE
        // included, stays as it was.
        const sheet = readFileSync(path.join(folder, pick), "utf8");
        const expected = sheet.replace(`FILE "${dataName}"`, `FILE "${newName}"`);
        assert.notEqual(expected, sheet);
        assert.equal(got["S (randomized).cue"].toString(), expected);
      }
      // The spoiler as a table, searchable.
      const rows = await page.locator("#spoiler-table tbody tr").count();
      assert.ok(rows > 0);
      await page.getByLabel("Search the spoiler").fill("ENEMYSET");
      const shownRows = await page.locator("#spoiler-table tbody tr:not([hidden])").count();
      assert.ok(shownRows > 0 && shownRows <= rows);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});

describe("bad input", () => {
  // Each file is made in its own folder; the expected message is krvrand's on the same file,
  // except for the CHD, which a page cannot hand to chdman.
  const chdMessage = (name) => `The file: "${name}" is a CHD image; install chdman (Debian ` +
    `package mame-tools), or convert it with: chdman extractcd -i "${name}" -o image.cue`;
  const cases = [
    ["a wrong file", "notes.txt", () => Buffer.from("not a disc\n")],
    ["a truncated image", "short.bin", (folder) => {
      execFileSync(sample, [path.join(folder, "short.bin")]);
      truncateSync(path.join(folder, "short.bin"), 200000);
      return null;
    }],
    ["an ISO image", "game.iso", () => {
      const bytes = Buffer.alloc(40000);
      bytes.write("CD001", 32769, "latin1");
      return bytes;
    }],
    ["an archive", "game.zip", () => Buffer.concat([Buffer.from("PK\x03\x04", "latin1"), Buffer.alloc(100)])],
    ["a 7z archive", "game.7z", () => Buffer.concat([Buffer.from("7z\xBC\xAF\x27\x1C", "latin1"), Buffer.alloc(100)])],
    ["a cue sheet without its tracks", "S.cue", (folder) => {
      execFileSync(sample, [path.join(folder, "S.bin"), "--split-tracks"]);
      for (const track of ["S (Track 1).bin", "S (Track 2).bin"]) rmSync(path.join(folder, track));
      return null;
    }],
    ["a CHD", "game.chd", () => Buffer.concat([Buffer.from("MComprHD"), Buffer.alloc(120)]), chdMessage],
  ];
  test("krvrand's message, nothing to download, and the page works for the next try", async () => {
    const page = await openPage(browser.context, server.url);
    const code = settingsCode(["--seed", "3"]);
    for (const [what, name, make, expected] of cases) {
      const folder = mkdtempSync(path.join(work, "bad-"));
      const bytes = make(folder);
      if (bytes) writeFileSync(path.join(folder, name), bytes);
      mkdirSync(path.join(folder, "DATAFILE"));
      const native = spawnSync(krvrand, ["randomize", "--image", name, "--data", "DATAFILE"],
        { cwd: folder, encoding: "utf8" });
      const message = expected ? expected(name) : native.stderr.trim();
      assert.equal(native.status, 1, what);

      await runInPage(page, [path.join(folder, name)], code);
      assert.equal(await page.getByRole("alert").textContent(), message, what);
      assert.equal(await page.locator("#downloads a").count(), 0, what);
      assert.ok(await page.locator("#results").isHidden(), what);
      assert.ok(await page.getByRole("button", { name: "Randomize" }).isEnabled(), what);
    }
    // Then a good image on the same page.
    const folder = sampleSet("after", "raw");
    await runInPage(page, [path.join(folder, "A.bin")], code);
    assert.equal(await page.locator("#error").textContent(), "");
    assert.ok(await page.locator("#results").isVisible());
    await page.close();
  });
});

describe("keyboard only", () => {
  test("choose the files, randomize and download with the keyboard alone", async () => {
    const folder = sampleSet("keys", "raw");
    const page = await openPage(browser.context, server.url);
    const focusOn = async (matches) => {
      for (let presses = 0; presses < 120; ++presses) {
        if (await page.evaluate(matches)) return;
        await page.keyboard.press("Tab");
      }
      assert.fail(`never got the focus: ${matches}`);
    };
    await focusOn(() => document.activeElement.id === "image-files");
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
      page.keyboard.press("Space")]);
    await chooser.setFiles([path.join(folder, "A.bin")]);
    await focusOn(() => document.activeElement.id === "seed");
    await page.keyboard.type("11");
    await focusOn(() => document.activeElement.id === "write-spoiler");
    await page.keyboard.press("Space");
    await focusOn(() => document.activeElement.id === "randomize");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => !document.getElementById("results").hidden ||
      document.getElementById("error").textContent !== "", null, { timeout: 120000 });
    assert.equal(await page.locator("#error").textContent(), "");
    await focusOn(() => document.activeElement.matches("#downloads a"));
    const [download] = await Promise.all([page.waitForEvent("download"),
      page.keyboard.press("Enter")]);
    assert.equal(download.suggestedFilename(), "A (randomized).bin");
    assert.equal(readFileSync(await download.path()).length,
      readFileSync(path.join(folder, "A.bin")).length);
    // The spoiler's search box narrows the table from the keyboard too.
    await focusOn(() => document.activeElement.id === "spoiler-search");
    await page.keyboard.type("ENEMYSET");
    const shown = await page.locator("#spoiler-table tbody tr:not([hidden])").allTextContents();
    assert.ok(shown.length > 0 && shown.every((row) => row.includes("ENEMYSET")));
    // The result, its downloads and the spoiler table pass axe-core too.
    assert.deepEqual(await axeViolations(page), []);
    await page.close();
  });
});

describe("a file changed after it was chosen", () => {
  test("the job says it cannot open it, and choosing it again works", async () => {
    const folder = sampleSet("changed", "raw");
    const image = path.join(folder, "A.bin");
    const page = await openPage(browser.context, server.url);
    const code = settingsCode(["--seed", "21"]);
    await page.getByLabel("Disc image files").setInputFiles([image]);
    writeFileSync(image, readFileSync(image));  // the same bytes, written anew
    await runInPage(page, [], code);
    assert.equal(await page.getByRole("alert").textContent(), "Cannot open the file: A.bin");
    assert.equal(await page.locator("#downloads a").count(), 0);

    await runInPage(page, [image], code);
    assert.equal(await page.locator("#error").textContent(), "");
    assert.ok(await page.locator("#results").isVisible());
    await page.close();
  });
});

describe("reads", () => {
  test("a job on a large image reads a small part of it, and the new image is whole", async () => {
    const folder = mkdtempSync(path.join(work, "large-"));
    const image = path.join(folder, "L.bin");
    execFileSync(sample, [image, "--pad-mb", "64"]);
    const size = readFileSync(image).length;
    const page = await openPage(browser.context, server.url);
    await runInPage(page, [image], settingsCode(["--models", "chaos", "--seed", "5"]));
    assert.equal(await page.locator("#error").textContent(), "");
    const read = Number(await page.evaluate(() => document.documentElement.dataset.readBytes));
    // The table, the data files' sectors and the blocks around them: never the image whole.
    assert.ok(read > 0 && read < size / 8, `${read} of ${size} bytes read`);
    const [download] = await Promise.all([page.waitForEvent("download"),
      page.locator("#downloads a").first().click()]);
    assert.equal(readFileSync(await download.path()).length, size);
    await page.close();
  });
});
