// A randomize job in the page gives the same bytes as krvrand on the same image, options and
// seed: the new image (krvrand --output), the PPF patch (krvrand --ppf), the log, the spoiler
// and the Settings, Checksum and Seed lines. Bad input gets krvrand's message with either
// output, nothing to download, and the page stays usable.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, truncateSync,
  writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, afterEach, before, beforeEach, describe, test } from "node:test";

import { applyCode, axeViolations, downloads, focusOn, forms, haveChdman, krvrand, nativeRun, openPage,
  pickOf, readdirNames, sample, sampleSet, settingsCode, startBrowser, startServer, toChd, tracksOf,
  waitForJob } from "./support.mjs";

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

const outputLabels = { image: "New image", ppf: "Patch for emulators (.ppf)" };

// files: the files to choose; none keeps the choice as it is. output: "image" or "ppf".
async function runInPage(page, files, code, output = "image") {
  if (files.length) await page.getByLabel("Disc image files").setInputFiles(files);
  await applyCode(page, code);
  await page.getByLabel("Write spoiler").check();
  await page.getByRole("radio", { name: outputLabels[output] }).check();
  await page.getByRole("button", { name: "Randomize" }).click();
  await waitForJob(page);
}

// A PPF 3.0 file read as an emulator reads it: the header's fields and the records.
function readPpf(bytes) {
  assert.equal(bytes.subarray(0, 5).toString("latin1"), "PPF30");
  assert.equal(bytes[5], 2, "encoding method");
  assert.deepEqual([...bytes.subarray(56, 60)], [0, 0, 0, 0], "image type, block check, undo");
  const records = [];
  for (let at = 60; at < bytes.length;) {
    assert.ok(at + 9 <= bytes.length, "a record cut short");
    const offset = Number(bytes.readBigUInt64LE(at));
    const length = bytes[at + 8];
    assert.ok(length >= 1, "an empty record");
    assert.ok(at + 9 + length <= bytes.length, "a record's bytes cut short");
    records.push({ offset, bytes: bytes.subarray(at + 9, at + 9 + length) });
    at += 9 + length;
  }
  return { description: bytes.subarray(6, 56).toString("latin1"), records };
}

// The patch applied to a data track stored with the given stride: its offsets count 2352-byte
// sectors from the track's start, whatever the file's own sector size.
function applyPpf(track, records, stride) {
  const out = Buffer.from(track);
  let last = -1;
  for (const { offset, bytes } of records) {
    assert.ok(offset > last, "records out of order");
    last = offset + bytes.length - 1;
    for (let i = 0; i < bytes.length; ++i) {
      const at = offset + i;
      const sector = Math.floor(at / 2352);
      out[sector * stride + (at % 2352)] = bytes[i];
    }
  }
  return out;
}

// A FILE name without its folder part, written with either separator.
const lastPart = (name) => name.split(/[\\/]/).pop();

// The FILE names of a cue sheet.
const cueFiles = (text) =>
  [...text.matchAll(/^\s*FILE\s+("[^"]*"|\S+)/gim)].map((m) => m[1].replace(/^"|"$/g, ""));

describe("same bytes as krvrand, new image and patch", () => {
  const optionSets = [
    ["defaults", ["--seed", "42"]],
    ["every option, chaos where there is one", ["--models", "chaos", "--moves", "any",
      "--creatures", "any", "--innate", "chaos", "--evolutions", "chaos", "--uncatchable",
      "--multiplier", "2", "--tech-effects", "--domain-music", "--seed", "7"]],
    ["by type and rank, alternative safety, multiplier 3", ["--models", "type", "--moves", "rank",
      "--innate", "rank", "--evolutions", "rank", "--safety", "alternative", "--multiplier", "3",
      "--seed", "4294967295"]],
    ["domain music, technique effects, uncatchable", ["--domain-music", "--tech-effects",
      "--uncatchable", "--seed", "0"]],
  ];
  const cases = [];
  for (const form of ["raw", "cueTwoFiles"]) {
    for (const [what, args] of optionSets) cases.push([`${what}, ${form}`, form, args]);
  }
  cases.push(
    ["nothing but the creatures, raw", "raw", ["--models", "no", "--moves", "no", "--safety", "off",
      "--seed", "12"]],
    ["2448-byte sectors", "subchannel", ["--models", "chaos", "--domain-music", "--seed", "99"]],
    ["CloneCD set", "ccd", ["--moves", "rank", "--tech-effects", "--seed", "12345"]],
    ["cue sheet, both tracks in one file", "cueOneFile", ["--innate", "rank", "--seed", "8"]],
    // Found among the chosen files by their last name part.
    ["cue sheet naming ../ and discs/", "cueFoldersUp", ["--models", "type", "--seed", "31"]],
    ["cue sheet naming C:\\Games\\ and discs\\", "cueWindowsPaths", ["--seed", "32"]],
    // Read by the core's own reader; its new image is a cue set, as krvrand --output NEW.cue.
    ["CHD of a two-track cue set", "chd", ["--models", "chaos", "--evolutions", "rank", "--seed", "33"]],
  );

  // A fresh page for each case: a case downloads up to eight files, two cases more than a page
  // may start at once (see downloads()).
  let page;
  beforeEach(async () => { page = await openPage(browser.context, server.url); });
  afterEach(async () => { await page?.close(); });

  // The page's result lines, log and spoiler are krvrand's.
  async function assertSameLines(native, got) {
    const shown = await page.$$eval("#job-lines dd", (cells) => cells.map((c) => c.textContent));
    assert.deepEqual(shown.map((value, i) => `${["Settings", "Checksum", "Seed"][i]}: ${value}`),
      native.lines);
    assert.equal(got["krv_randomizer.log"].toString(), native.file("job.log").toString());
    assert.equal(got["krv_randomizer_spoiler.txt"].toString(), native.file("job.spoiler").toString());
  }

  for (const [what, form, args] of cases) {
    test(what, { skip: form === "chd" && !haveChdman && "chdman is not installed" }, async () => {
      const [, , dataName, stride] = forms[form];
      const code = settingsCode(args);
      const folder = sampleSet(work, form);
      const names = readdirNames(folder);
      const pick = pickOf(names);
      const chosen = names.map((n) => path.join(folder, n));

      // The new image: krvrand --output under the name the page gives it, file for file: the
      // same names, the same bytes.
      const newName = (name) => name.replace(/\.([a-z]+)$/, " (randomized).$1");
      // A page runs no chdman: a CHD's new image is the cue set.
      const sheet = pick.endsWith(".chd") ? path.join(tracksOf(folder), "S.cue") :
        pick.endsWith(".cue") ? path.join(folder, pick) : null;
      const newImage = newName(pick.replace(/\.chd$/, ".cue"));
      const nativeImage = nativeRun(work, folder, pick, code, ["--output", newImage]);
      await runInPage(page, chosen, code, "image");
      assert.equal(await page.locator("#error").textContent(), "");
      assert.ok(await page.locator("#patch-note").isHidden());
      const image = await downloads(page);
      await assertSameLines(nativeImage, image);
      const made = Object.keys(image).filter((name) => !name.startsWith("krv_randomizer")).sort();
      const nativeMade = readdirNames(nativeImage.folder)
        .filter((name) => !names.includes(name) && !name.startsWith("job."));
      assert.deepEqual(made, nativeMade);
      for (const name of made) {
        assert.ok(image[name].equals(nativeImage.file(name)), `${name} differs from krvrand's`);
      }
      // The new data track: for a sheet, the new file in the place of the pick's data track.
      const dataIndex = sheet ? cueFiles(readFileSync(sheet, "utf8")).map(lastPart).indexOf(dataName) : -1;
      const pageData = dataIndex >= 0 ? image[cueFiles(image[newImage].toString())[dataIndex]] :
        image[newName(dataName)];
      assert.ok(pageData, `no new data track among ${made}`);
      // The spoiler as a table, searchable.
      const rows = await page.locator("#spoiler-table tbody tr").count();
      assert.ok(rows > 0);
      await page.getByLabel("Search the spoiler").fill("ENEMYSET");
      const shownRows = await page.locator("#spoiler-table tbody tr:not([hidden])").count();
      assert.ok(shownRows > 0 && shownRows <= rows);

      // The patch: the same bytes as krvrand --ppf, named STEM.ppf after the pick.
      const nativePatch = nativeRun(work, folder, pick, code, ["--ppf", "job.ppf"]);
      await runInPage(page, [], code, "ppf");
      assert.equal(await page.locator("#error").textContent(), "");
      const patch = await downloads(page);
      const patchName = pick.replace(/\.[a-z]+$/, ".ppf");
      assert.deepEqual(Object.keys(patch).sort(),
        [patchName, "krv_randomizer.log", "krv_randomizer_spoiler.txt"].sort());
      await assertSameLines(nativePatch, patch);
      assert.ok(patch[patchName].equals(nativePatch.file("job.ppf")), "the patch differs from krvrand's");
      // And krvrand's line for emulators that look patches up by the disc's ID.
      const byId = /^Emulators that look patches up by the disc's ID .*$/m.exec(nativePatch.stdout);
      assert.ok(byId, nativePatch.stdout);
      assert.equal(await page.locator("#patch-note").textContent(), "Emulators apply the patch when " +
        `it lies beside the image with the same name: keep ${patchName} beside ${pick}. ${byId[0]}`);
      // Applied as an emulator applies it, it makes krvrand's new data track of the player's.
      const version = (await page.title()).replace("KRV Randomizer ", "");
      const { description, records } = readPpf(patch[patchName]);
      assert.equal(description, `KRV Randomizer ${version} ${code}`.padEnd(50, " ").slice(0, 50));
      assert.ok(records.length > 0);
      const track = readFileSync(path.join(pick.endsWith(".chd") ? tracksOf(folder) : folder, dataName));
      assert.ok(applyPpf(track, records, stride).equals(pageData),
        "the patch applied differs from the new image");

      // The player's files are untouched.
      const fresh = sampleSet(work, form);
      for (const name of names) {
        assert.ok(readFileSync(path.join(folder, name)).equals(readFileSync(path.join(fresh, name))), name);
      }
      assert.deepEqual(page.problems, []);
    });
  }
});

describe("bad input", () => {
  // Each file is made in its own folder; the expected message is krvrand's on the same file.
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
    // The page names the file to choose with the sheet.
    ["a cue sheet without its tracks", "S.cue", (folder) => {
      execFileSync(sample, [path.join(folder, "S.bin"), "--split-tracks"]);
      for (const track of ["S (Track 1).bin", "S (Track 2).bin"]) rmSync(path.join(folder, track));
      return null;
    }, () => 'The cue sheet names "S (Track 1).bin"; choose it together with the .cue.'],
    ["a damaged CHD", "game.chd", () => Buffer.concat([Buffer.from("MComprHD"), Buffer.alloc(120)])],
  ];
  test("krvrand's message, nothing to download, and the page works for the next try", async () => {
    const page = await openPage(browser.context, server.url);
    const code = settingsCode(["--seed", "3"]);
    for (const [what, name, make, expected] of cases) {
      const folder = mkdtempSync(path.join(work, "bad-"));
      const bytes = make(folder);
      if (bytes) writeFileSync(path.join(folder, name), bytes);
      mkdirSync(path.join(folder, "DATAFILE"));
      const before = readdirNames(folder).map((n) => [n, statSync(path.join(folder, n)).mtimeMs]);
      // krvrand's message for each output: in place, and the patch (which needs no folder).
      const nativeArgs = { image: ["--data", "DATAFILE"], ppf: ["--ppf", "out.ppf"] };
      for (const output of ["image", "ppf"]) {
        const native = spawnSync(krvrand, ["randomize", "--image", name, ...nativeArgs[output]],
          { cwd: folder, encoding: "utf8" });
        const message = expected ? expected(name) : native.stderr.trim();
        assert.equal(native.status, 1, what);
        const label = `${what}, ${output}`;

        await runInPage(page, [path.join(folder, name)], code, output);
        // Said beside the picker when chosen, and beside Randomize after it.
        assert.equal(await page.locator("#error[role=alert]").textContent(), message, label);
        assert.equal(await page.locator("#pick-error[role=alert]").textContent(), message, label);
        assert.equal(await page.locator("#downloads a").count(), 0, label);
        assert.ok(await page.locator("#results").isHidden(), label);
        assert.ok(await page.getByRole("button", { name: "Randomize" }).isEnabled(), label);
      }
      // Nothing written beside the files, nothing of them changed.
      assert.deepEqual(readdirNames(folder).map((n) => [n, statSync(path.join(folder, n)).mtimeMs]),
        before, what);
    }
    // A bad settings code with the patch chosen: the code box's message, no job, no download.
    const folder = sampleSet(work, "raw");
    await page.getByLabel("Disc image files").setInputFiles([path.join(folder, "A.bin")]);
    await page.getByRole("radio", { name: outputLabels.ppf }).check();
    const bad = code.slice(0, -1) + (code.at(-1) === "7" ? "8" : "7");
    await applyCode(page, bad);
    assert.equal(await page.locator("#error[role=alert]").textContent(),
      `Not a valid settings code: ${bad}`);
    assert.equal(await page.locator("#downloads a").count(), 0);
    assert.ok(await page.locator("#results").isHidden());
    // Then good jobs on the same page, a patch and a new image.
    for (const output of ["ppf", "image"]) {
      await runInPage(page, [path.join(folder, "A.bin")], code, output);
      assert.equal(await page.locator("#error").textContent(), "", output);
      assert.ok(await page.locator("#results").isVisible(), output);
      const names = await page.locator("#downloads a").allTextContents();
      assert.ok(names.includes(output === "ppf" ? "Download the patch: A.ppf" :
        "Download the new image: A (randomized).bin"), `${output}: ${names}`);
      // The patch's note, like the rest of the result, passes axe-core.
      if (output === "ppf") assert.deepEqual(await axeViolations(page), []);
    }
    await page.close();
  });
});

describe("checked on pick", () => {
  // Waits for the check of the files just chosen: the picker's section says it is done.
  const pickChecked = (page) => page.waitForFunction(() =>
    ["found", "refused"].includes(document.getElementById("image-section").dataset.pick));
  async function choose(page, files) {
    await page.getByLabel("Disc image files").setInputFiles(files);
    await pickChecked(page);
    return { found: await page.locator("#pick-found").textContent(),
      error: await page.locator("#pick-error").textContent() };
  }

  test("the page says what it found, beside the picker, in any order of the files", async () => {
    const page = await openPage(browser.context, server.url);
    const cases = [
      ["raw", "Raw image with 2352-byte sectors: data track A.bin"],
      ["subchannel", "Raw image with 2448-byte sectors: data track A.bin"],
      ["ccd", "CloneCD image: data track A.img"],
      ["cueTwoFiles", "Cue sheet with 2 tracks: data track S (Track 1).bin"],
      ["cueOneFile", "Cue sheet with 2 tracks: data track S.bin"],
      ["cueWindowsPaths", "Cue sheet with 2 tracks: data track S (Track 1).bin"],
      ...(haveChdman ? [["chd", "CHD with 2 tracks: data track 1"]] : []),
    ];
    for (const [form, found] of cases) {
      const folder = sampleSet(work, form);
      const files = readdirNames(folder).map((name) => path.join(folder, name));
      for (const order of [files, files.slice().reverse()]) {
        assert.deepEqual(await choose(page, order), { found, error: "" }, `${form}: ${order}`);
      }
    }
    // Nothing is said twice: the job's own line stays empty until a job.
    assert.equal(await page.locator("#error").textContent(), "");
    assert.deepEqual(await axeViolations(page), []);
    await page.close();
  });

  test("wrong files get their message at once, before Randomize", async () => {
    const page = await openPage(browser.context, server.url);
    const notes = path.join(mkdtempSync(path.join(work, "notes-")), "notes.txt");
    writeFileSync(notes, "not a disc\n");
    const native = spawnSync(krvrand, ["randomize", "--image", notes, "--ppf", notes + ".ppf"],
      { encoding: "utf8" });
    const split = sampleSet(work, "cueTwoFiles");
    const folders = sampleSet(work, "cueFoldersUp");
    const cases = [
      ["a wrong file", [notes], native.stderr.trim().replace(notes, "notes.txt")],
      ["a cue sheet without its audio track", [path.join(split, "S.cue"), path.join(split, "S (Track 1).bin")],
        'The cue sheet names "S (Track 2).bin"; choose it together with the .cue.'],
      ["a cue sheet without its data track", [path.join(folders, "S (Track 2).bin"), path.join(folders, "S.cue")],
        'The cue sheet names "../S (Track 1).bin"; choose it together with the .cue.'],
    ];
    for (const [what, files, message] of cases) {
      assert.deepEqual(await choose(page, files), { found: "", error: message }, what);
      // Randomize says the same.
      await page.getByRole("button", { name: "Randomize" }).click();
      await waitForJob(page);
      assert.equal(await page.locator("#error").textContent(), message, what);
    }
    await page.close();
  });

  test("among several .bin files the one with the game is the data track, whatever the order", async () => {
    const folder = sampleSet(work, "cueTwoFiles");
    rmSync(path.join(folder, "S.cue"));
    const tracks = ["S (Track 2).bin", "S (Track 1).bin"].map((name) => path.join(folder, name));
    const code = settingsCode(["--creatures", "any", "--seed", "77"]);
    const native = nativeRun(work, folder, "S (Track 1).bin", code, ["--ppf", "job.ppf"]);
    for (const order of [tracks, tracks.slice().reverse()]) {
      const page = await openPage(browser.context, server.url);
      assert.deepEqual(await choose(page, order),
        { found: "Raw image with 2352-byte sectors: data track S (Track 1).bin", error: "" });
      await runInPage(page, [], code, "ppf");
      assert.equal(await page.locator("#error").textContent(), "");
      const patch = await downloads(page);
      assert.ok(patch["S (Track 1).ppf"].equals(native.file("job.ppf")), "the patch differs from krvrand's");
      await page.close();
    }
  });
});

describe("a new image picked again", () => {
  test("the downloads of a two-track cue set are a whole image: picked again, the same data track", async () => {
    const folder = sampleSet(work, "cueTwoFiles");
    const code = settingsCode(["--models", "chaos", "--seed", "64"]);
    let page = await openPage(browser.context, server.url);
    await runInPage(page, readdirNames(folder).map((name) => path.join(folder, name)), code, "image");
    assert.equal(await page.locator("#error").textContent(), "");
    const saved = mkdtempSync(path.join(work, "downloaded-"));
    for (const [name, bytes] of Object.entries(await downloads(page))) {
      if (!name.startsWith("krv_randomizer")) writeFileSync(path.join(saved, name), bytes);
    }
    await page.close();
    // Every file the new sheet names is among the downloads, in the one folder.
    const sheet = readFileSync(path.join(saved, "S (randomized).cue"), "utf8");
    assert.deepEqual(cueFiles(sheet).sort(), readdirNames(saved).filter((n) => !n.endsWith(".cue")));
    const info = execFileSync(krvrand, ["info", "--image", "S (randomized).cue"],
      { cwd: saved, encoding: "utf8" });
    const dataTrack = /^Format: cue sheet -> (.*)$/m.exec(info)[1];
    assert.equal(dataTrack, "S (randomized) (Track 01).bin");

    // Chosen as a fresh image, the page finds that data track, and a job on it is krvrand's.
    page = await openPage(browser.context, server.url);
    const again = settingsCode(["--seed", "65"]);
    await runInPage(page, readdirNames(saved).map((name) => path.join(saved, name)), again, "ppf");
    assert.equal(await page.locator("#pick-found").textContent(),
      `Cue sheet with 2 tracks: data track ${dataTrack}`);
    assert.equal(await page.locator("#error").textContent(), "");
    const native = nativeRun(work, saved, "S (randomized).cue", again, ["--ppf", "job.ppf"]);
    assert.ok((await downloads(page))["S (randomized).ppf"].equals(native.file("job.ppf")));
    await page.close();
  });
});

describe("on a phone and in either colour scheme", () => {
  const phone = { width: 390, height: 844 };
  const inView = (page, selector) => page.locator(selector).evaluate((element) => {
    const box = element.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight;
  });

  test("the options fold away, Randomize is near the picker, the result is shown and focused", async () => {
    const folder = sampleSet(work, "raw");
    const page = await openPage(browser.context, server.url, { viewport: phone });
    assert.equal(await page.locator("#options-details").evaluate((details) => details.open), false);
    const randomizeAt = await page.getByRole("button", { name: "Randomize" })
      .evaluate((button) => button.getBoundingClientRect().top);
    assert.ok(randomizeAt < 2 * phone.height, `Randomize ${randomizeAt} px down`);
    // The folded options open, and a job runs with them.
    await page.locator("#options-details > summary").click();
    await page.getByRole("radio", { name: "Map models: Chaos (beetles, chests too)" }).check();
    await page.getByLabel("Disc image files").setInputFiles([path.join(folder, "A.bin")]);
    await page.getByRole("button", { name: "Randomize" }).click();
    await waitForJob(page);
    assert.equal(await page.locator("#error").textContent(), "");
    assert.equal(await page.evaluate(() => document.activeElement.id), "results-heading");
    assert.ok(await inView(page, "#results-heading"));
    // A job that fails keeps the focus on Randomize and shows its message.
    const notes = path.join(folder, "notes.txt");
    writeFileSync(notes, "not a disc\n");
    await page.getByLabel("Disc image files").setInputFiles([notes]);
    await page.getByRole("button", { name: "Randomize" }).focus();
    await page.keyboard.press("Enter");
    await waitForJob(page);
    assert.equal(await page.locator("#error").textContent(), 'The file: "notes.txt" is not Korvane Image File!!');
    assert.equal(await page.evaluate(() => document.activeElement.id), "randomize");
    assert.ok(await inView(page, "#error"));
    await page.close();
  });

  test("the spoiler on a phone: one change a row, wrapped, searched as one phrase", async () => {
    const folder = sampleSet(work, "raw");
    const code = settingsCode(["--models", "chaos", "--moves", "any", "--evolutions", "chaos", "--seed", "4"]);
    const native = nativeRun(work, folder, "A.bin", code, ["--ppf", "job.ppf"]);
    // Each change of the spoiler file: "ENEMYSET.BIN encounter 0: model 259 -> 55".
    const changes = [];
    let inFile = false;
    for (const line of native.file("job.spoiler").toString().split("\n")) {
      if (line.startsWith("== ")) inFile = true;
      else if (inFile && line) {
        const [entry, rest] = line.split(/: (.*)/s);
        for (const change of rest.split("; ")) changes.push(`${entry}: ${change}`);
      }
    }
    const page = await openPage(browser.context, server.url, { viewport: phone });
    await runInPage(page, [path.join(folder, "A.bin")], code, "ppf");
    const rows = () => page.$$eval("#spoiler-table tbody tr:not([hidden])",
      (trs) => trs.map((tr) => `${tr.cells[0].textContent}: ${tr.cells[1].textContent}`));
    assert.deepEqual(await rows(), changes);
    const fits = await page.locator(".table-scroll").evaluate((box) => box.scrollWidth <= box.clientWidth);
    assert.ok(fits, "the table is wider than the phone");

    const phrase = "slot 1 id";
    await page.getByLabel("Search the spoiler").fill("  SLOT 1   id ");
    const expected = changes.filter((change) => change.toLowerCase().includes(phrase));
    const anyOrder = changes.filter((change) => phrase.split(" ").every((word) => change.includes(word)));
    assert.ok(expected.length > 0 && expected.length < anyOrder.length);
    assert.deepEqual(await rows(), expected);
    assert.equal(await page.locator("#spoiler-count").textContent(),
      `${expected.length} of ${changes.length} changes shown`);
    await page.close();
  });

  test("axe-core finds nothing in the light and the dark scheme, with a result, a spoiler and messages", async () => {
    const folder = sampleSet(work, "raw");
    const page = await openPage(browser.context, server.url);
    await runInPage(page, [path.join(folder, "A.bin")], settingsCode(["--seed", "9"]), "ppf");
    assert.equal(await page.locator("#error").textContent(), "");
    await page.getByLabel("Search the spoiler").fill("ENEMYSET");
    await applyCode(page, "KRV1-XXXXXX");
    // Relative luminance of the page's background, as WCAG counts it.
    const luminance = () => page.evaluate(() => {
      const [r, g, b] = getComputedStyle(document.documentElement).backgroundColor.match(/\d+/g)
        .map((c) => Number(c) / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    });
    for (const colorScheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme });
      assert.deepEqual(await axeViolations(page), [], colorScheme);
      const background = await luminance();
      assert.ok(colorScheme === "dark" ? background < 0.05 : background > 0.5, `${colorScheme}: ${background}`);
    }
    await page.close();
  });
});

describe("keyboard only", () => {
  test("choose the files, randomize and download the image and the patch with the keyboard alone", async () => {
    const folder = sampleSet(work, "raw");
    const page = await openPage(browser.context, server.url);
    // The chooser is awaited before the focus moves: Chromium gets the order to catch it on the
    // debugging channel but the keys on the input channel, so a key pressed at once may open
    // the chooser before the order arrives. The focus loop's answers come after the order.
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), (async () => {
      await focusOn(page, () => document.activeElement.id === "image-files");
      await page.keyboard.press("Space");
    })()]);
    await chooser.setFiles([path.join(folder, "A.bin")]);
    await focusOn(page, () => document.activeElement.id === "seed");
    await page.keyboard.type("11");
    await focusOn(page, () => document.activeElement.id === "write-spoiler");
    await page.keyboard.press("Space");
    await focusOn(page, () => document.activeElement.id === "randomize");
    await page.keyboard.press("Enter");
    await waitForJob(page);
    assert.equal(await page.locator("#error").textContent(), "");
    await focusOn(page, () => document.activeElement.matches("#downloads a"));
    const [download] = await Promise.all([page.waitForEvent("download"),
      page.keyboard.press("Enter")]);
    assert.equal(download.suggestedFilename(), "A (randomized).bin");
    assert.equal(readFileSync(await download.path()).length,
      readFileSync(path.join(folder, "A.bin")).length);
    // The spoiler's search box narrows the table from the keyboard too.
    await focusOn(page, () => document.activeElement.id === "spoiler-search");
    await page.keyboard.type("ENEMYSET");
    const shown = await page.locator("#spoiler-table tbody tr:not([hidden])").allTextContents();
    assert.ok(shown.length > 0 && shown.every((row) => row.includes("ENEMYSET")));
    // The result, its downloads and the spoiler table pass axe-core too.
    assert.deepEqual(await axeViolations(page), []);
    // The patch instead: the output's radio buttons take the arrow keys.
    await focusOn(page, () => document.activeElement.id === "output-newImage");
    await page.keyboard.press("ArrowDown");
    assert.ok(await page.getByRole("radio", { name: "Patch for emulators (.ppf)" }).isChecked());
    await focusOn(page, () => document.activeElement.id === "randomize");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("patch-note").hidden === false ||
      document.getElementById("error").textContent !== "");
    assert.equal(await page.locator("#error").textContent(), "");
    await focusOn(page, () => document.activeElement.matches("#downloads a"));
    const [patch] = await Promise.all([page.waitForEvent("download"),
      page.keyboard.press("Enter")]);
    assert.equal(patch.suggestedFilename(), "A.ppf");
    assert.equal(readFileSync(await patch.path()).subarray(0, 5).toString(), "PPF30");
    await page.close();
  });
});

describe("a file changed after it was chosen", () => {
  test("the job says it cannot open it, and choosing it again works", async () => {
    const folder = sampleSet(work, "raw");
    const image = path.join(folder, "A.bin");
    const page = await openPage(browser.context, server.url);
    const code = settingsCode(["--seed", "21"]);
    await page.getByLabel("Disc image files").setInputFiles([image]);
    writeFileSync(image, readFileSync(image));  // the same bytes, written anew
    await runInPage(page, [], code);
    assert.equal(await page.locator("#error[role=alert]").textContent(), "Cannot open the file: A.bin");
    assert.equal(await page.locator("#downloads a").count(), 0);

    await runInPage(page, [image], code);
    assert.equal(await page.locator("#error").textContent(), "");
    assert.ok(await page.locator("#results").isVisible());
    await page.close();
  });
});

describe("a download whose file changed", () => {
  test("says so and starts no download; the log still downloads", async () => {
    const folder = sampleSet(work, "cueTwoFiles");
    const page = await openPage(browser.context, server.url);
    await runInPage(page, readdirNames(folder).map((name) => path.join(folder, name)),
      settingsCode(["--seed", "22"]), "image");
    assert.equal(await page.locator("#error").textContent(), "");
    // The audio track is copied untouched into the new set; the data track changed with runs.
    for (const [track, link] of [["S (Track 2).bin", "part of the new image: S (randomized) (Track 02).bin"],
      ["S (Track 1).bin", "the new image: S (randomized) (Track 01).bin"]]) {
      const file = path.join(folder, track);
      writeFileSync(file, readFileSync(file));  // the same bytes, written anew
      let started = 0;
      const count = () => { started++; };
      page.on("download", count);
      await page.evaluate(() => { document.getElementById("error").textContent = ""; });
      await page.getByRole("link", { name: `Download ${link}` }).click();
      await page.waitForFunction(() => document.getElementById("error").textContent !== "");
      assert.equal(await page.locator("#error").textContent(), `Cannot download ${link.split(": ")[1]}: ` +
        `${track} changed or is gone since it was chosen. Choose the image's files again and press Randomize.`);
      const [log] = await Promise.all([page.waitForEvent("download"),
        page.getByRole("link", { name: "Download the log: krv_randomizer.log" }).click()]);
      assert.equal(log.suggestedFilename(), "krv_randomizer.log");
      page.off("download", count);
      assert.equal(started, 1, "only the log was downloaded");
    }
    await page.close();
  });
});

describe("a CHD's new image", () => {
  test("streams from the core with a progress bar, and is krvrand's cue set", { skip: !haveChdman &&
    "chdman is not installed" }, async () => {
    const folder = mkdtempSync(path.join(work, "chd-progress-"));
    execFileSync(sample, [path.join(folder, "S.bin"), "--split-tracks", "--pad-mb", "24"]);
    toChd(folder);
    const code = settingsCode(["--models", "chaos", "--seed", "34"]);
    const native = nativeRun(work, folder, "S.chd", code, ["--output", "S (randomized).cue"]);
    const total = ["S (randomized) (Track 01).bin", "S (randomized) (Track 02).bin"]
      .reduce((sum, name) => sum + native.file(name).length, 0);
    const page = await openPage(browser.context, server.url);
    // Every value the bar shows, as the page sets it.
    await page.evaluate(() => {
      const bar = document.getElementById("progress");
      self.barSeen = [];
      new MutationObserver(() => {
        if (!bar.hidden) self.barSeen.push([bar.value, bar.max]);
      }).observe(bar, { attributes: true });
    });
    await runInPage(page, [path.join(folder, "S.chd")], code, "image");
    assert.equal(await page.locator("#error").textContent(), "");
    const seen = await page.evaluate(() => self.barSeen);
    assert.ok(seen.length > 2, JSON.stringify(seen));
    assert.ok(seen.every(([, max]) => max === total), JSON.stringify(seen));
    assert.ok(seen.every(([value], i) => i === 0 || value >= seen[i - 1][0]));
    assert.equal(seen.at(-1)[0], total);
    assert.ok(await page.locator("#progress").isHidden());
    const files = await downloads(page);
    for (const name of ["S (randomized) (Track 01).bin", "S (randomized) (Track 02).bin", "S (randomized).cue"]) {
      assert.ok(files[name].equals(native.file(name)), `${name} differs from krvrand's`);
    }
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
