// Figures for bench/web_bench.sh; see there.
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync,
  writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { applyCode, bin, krvrand, openPage, repo, settingsCode, site, startBrowser,
  startServer } from "../tests/web/support.mjs";

const rounds = Number(process.argv[2] || 5);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes) => (bytes / 1048576).toFixed(1);

// Chromium's renderer processes under this one (the page and its worker live in one).
function renderers() {
  const parents = new Map();
  for (const name of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const under = (pid) => pid > 1 && (parents.get(pid) === process.pid || under(parents.get(pid)));
  return [...parents.keys()].filter((pid) => {
    try {
      return under(pid) && readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
    } catch {
      return false;
    }
  });
}
const statusKb = (pid, field) =>
  Number(new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);

// The kernel's count of what a job adds to the renderers' resident memory at its peak:
// clear_refs sets each one's peak back to what it holds, and the most any one rose is the job's.
function startMemory() {
  const before = new Map();
  for (const pid of renderers()) {
    try {
      writeFileSync(`/proc/${pid}/clear_refs`, "5");
      before.set(pid, statusKb(pid, "VmRSS"));
    } catch {
      // Not ours to reset: left out.
    }
  }
  return () => Math.max(0, ...[...before].map(([pid, kb]) => statusKb(pid, "VmHWM") - kb)) * 1024;
}

// The options of every job timed here; each round adds its own seed.
const jobOptions = ["--models", "chaos", "--moves", "rank", "--innate", "rank", "--evolutions",
  "rank", "--uncatchable", "--multiplier", "2", "--tech-effects", "--domain-music"];

// COUNT rounds of the output chosen on the page, a new seed each: the code applied, the job in
// the page as the page times it (from the press of Randomize to the result shown), then krvrand
// with nativeArgs on the same code in the folder WORK, timed here. Gives each side's times, the
// most the worker held and the most the renderer of page and worker rose by in resident memory
// during a page's job.
async function timeJobs(page, count, work, nativeArgs) {
  const pageMs = [];
  const nativeMs = [];
  let held = 0;
  let peak = 0;
  for (let round = 1; round <= count; ++round) {
    const code = settingsCode([...jobOptions, "--seed", String(round)]);
    await applyCode(page, code);
    await page.evaluate(() => { delete document.documentElement.dataset.jobMs; });
    const rose = startMemory();
    await page.getByRole("button", { name: "Randomize" }).click();
    await page.waitForFunction(() => document.documentElement.dataset.jobMs ||
      document.getElementById("error").textContent);
    const error = await page.locator("#error").textContent();
    if (error) throw new Error(error);
    pageMs.push(Number(await page.evaluate(() => document.documentElement.dataset.jobMs)));
    held = Math.max(held, Number(await page.evaluate(() =>
      document.documentElement.dataset.workerBytes)));
    peak = Math.max(peak, rose());

    const started = process.hrtime.bigint();
    execFileSync(krvrand, ["randomize", ...nativeArgs, "--settings", code,
      "--config-dir", path.join(repo, "assets/config")], { cwd: work });
    nativeMs.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  return { pageMs, nativeMs, held, peak };
}

let gzipped = 0;
for (const name of readdirSync(site)) {
  gzipped += gzipSync(readFileSync(path.join(site, name)), { level: 9 }).length;
}
console.log(`site gzipped: ${(gzipped / 1024).toFixed(0)} KB (goal: at most 600 KB)`);

const server = await startServer();
const browser = await startBrowser();
try {
  // A fresh page each round; the browser's cache and the service worker are warm after the
  // first, as for a player who comes back.
  const ready = [];
  for (let round = 0; round < rounds; ++round) {
    const page = await openPage(browser.context, server.url);
    ready.push(Number(await page.evaluate(() => document.documentElement.dataset.readyMs)));
    await page.close();
  }
  console.log(`page ready: first ${ready[0]} ms, median ${median(ready)} ms ` +
    `(goal: at most 1500 ms)`);

  // A job on the sample padded to a real disc's size: the page (from the press of Randomize to
  // the result shown) and krvrand on the same image, alternating, a new seed each round.
  const work = mkdtempSync(path.join(tmpdir(), "krv-web-bench-"));
  try {
    const image = path.join(work, "B.bin");
    execFileSync(path.join(bin, "krv-sample"), [image, "--pad-mb", "700"]);
    // krvrand writes its copy in place; the page's file must stay as it was chosen.
    copyFileSync(image, path.join(work, "N.bin"));
    mkdirSync(path.join(work, "DATAFILE"));
    execFileSync(krvrand, ["export", "--image", "N.bin", "--data", "DATAFILE"], { cwd: work });
    const page = await openPage(browser.context, server.url);
    await page.getByLabel("Disc image files").setInputFiles([image]);
    await page.getByLabel("Write spoiler").check();
    // Each output: the page's radio button and krvrand's arguments for the same job. The page's
    // new image is a Blob of slices, made without copying; krvrand's nearest is the job in place.
    const outputs = [
      ["new image (krvrand in place)", "New image", ["--data", "DATAFILE"]],
      ["patch", "Patch for emulators (.ppf)", ["--ppf", "bench.ppf"]],
    ];
    let workerBytes = 0;
    for (const [what, radio, nativeArgs] of outputs) {
      await page.getByRole("radio", { name: radio }).check();
      const { pageMs, nativeMs, held } = await timeJobs(page, rounds, work, ["--image", "N.bin",
        ...nativeArgs, "--log", "bench.log", "--spoiler", "bench.spoiler"]);
      workerBytes = Math.max(workerBytes, held);
      const p = median(pageMs);
      const n = median(nativeMs);
      console.log(`randomize, ${what}, 700 MB image: page median ${p.toFixed(0)} ms, ` +
        `krvrand median ${n.toFixed(0)} ms, ratio ${(p / n).toFixed(1)}x (goals: at most ` +
        `1000 ms, at most 10x)`);
      console.log(`  page rounds: ${pageMs.map((v) => v.toFixed(0)).join(" ")} ms; krvrand ` +
        `rounds: ${nativeMs.map((v) => v.toFixed(0)).join(" ")} ms`);
    }
    await page.close();
    console.log(`worker held at most ${(workerBytes / 1048576).toFixed(1)} MB (core memory and ` +
      `cached blocks; goal: at most 100 MB)`);

    // A CHD of the padded two-track set, as chdman makes it: the page's new image (the cue set,
    // every track read and streamed from the core) and patch, against krvrand's on the same CHD.
    if (spawnSync("chdman", ["help"]).error !== undefined) {
      console.log("CHD: chdman is not installed; skipped");
    } else {
      const chdFolder = path.join(work, "chd");
      mkdirSync(chdFolder);
      execFileSync(path.join(bin, "krv-sample"), [path.join(chdFolder, "C.bin"), "--split-tracks",
        "--pad-mb", "700"]);
      execFileSync("chdman", ["createcd", "-i", path.join(chdFolder, "C.cue"), "-o",
        path.join(work, "C.chd")], { stdio: "ignore" });
      rmSync(chdFolder, { recursive: true });
      const chdPage = await openPage(browser.context, server.url);
      await chdPage.getByLabel("Disc image files").setInputFiles([path.join(work, "C.chd")]);
      const chdOutputs = [
        ["new image (cue set)", "New image", ["--output", "C (randomized).cue", "--force"]],
        ["patch", "Patch for emulators (.ppf)", ["--ppf", "chd.ppf"]],
      ];
      for (const [what, radio, nativeArgs] of chdOutputs) {
        await chdPage.getByRole("radio", { name: radio }).check();
        const { pageMs, nativeMs, held, peak } = await timeJobs(chdPage, Math.min(rounds, 3), work,
          ["--image", "C.chd", ...nativeArgs]);
        const p = median(pageMs);
        const n = median(nativeMs);
        console.log(`randomize a 700 MB CHD, ${what}: page median ${p.toFixed(0)} ms, krvrand ` +
          `median ${n.toFixed(0)} ms, ratio ${(p / n).toFixed(1)}x; worker held at most ${mb(held)} ` +
          `MB, the renderer of page and worker rose by at most ${mb(peak)} MB resident ` +
          "(goal: worker at most 100 MB)");
      }
      await chdPage.close();
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
} finally {
  await browser.close();
  await server.stop();
}
