// What the web tests share: the built site, the local server, Debian's chromium through
// playwright-core, the core loaded straight into node, the sample images and krvrand's runs on
// them, and the steps a test takes in the page.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync,
  writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const require = createRequire(import.meta.url);
export const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, "../..");
export const site = path.join(repo, "build-web/site");
// Native programs of the normal build, for the same bytes as the page.
export const bin = process.env.KRV_BIN || path.join(repo, "build/bin");
export const krvrand = path.join(bin, "krvrand");
export const sample = path.join(bin, "krv-sample");

// The core as the worker runs it, in node: the same krv-core.js, its wasm inside.
export async function loadCore() {
  const createKrvCore = require(path.join(site, "krv-core.js"));
  const core = await createKrvCore();
  return {
    module: core,
    // A core function answering JSON text, as the worker calls it.
    ask(name, ...args) {
      const types = args.map((arg) => (typeof arg === "number" ? "number" : "string"));
      const pointer = core.ccall(name, "number", types, args);
      const answer = JSON.parse(core.UTF8ToString(pointer));
      core.ccall("krv_free", null, ["number"], [pointer]);
      return answer;
    },
  };
}

async function freePort() {
  const server = net.createServer();
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  server.close();
  await once(server, "close");
  return port;
}

// scripts/serve-web.sh on a free port, from the line it writes once it listens until stop();
// requests holds the path of every request it has logged, and logged(path) is kept once it has
// logged that one (broken if the server ends first).
export async function startServer() {
  const port = await freePort();
  const child = spawn(path.join(repo, "scripts/serve-web.sh"), [], {
    env: { ...process.env, PORT: String(port) },
    stdio: ["ignore", "ignore", "pipe"],
  });
  const requests = [];
  let waiting = [];  // [path, resolve, reject] of each logged() not yet kept
  const before = [];  // what it said before it listened, for the error if it never does
  let listening = false;
  let closed = false;
  let rest = "";
  // Settled by the line it writes once it listens, or by its end (its standard error read).
  const started = new Promise((resolve) => {
    child.stderr.setEncoding("utf8");
    child.stderr.on("data", (text) => {
      const lines = (rest + text).split("\n");
      rest = lines.pop();
      for (const line of lines) {
        if (!listening) {
          listening = line.startsWith("Serving ");
          if (listening) resolve(true);
          else before.push(line);
          continue;
        }
        const request = /"[A-Z]+ (\S+) HTTP/.exec(line);
        if (!request) continue;
        requests.push(request[1]);
        for (const [, kept] of waiting.filter(([url]) => url === request[1])) kept();
        waiting = waiting.filter(([url]) => url !== request[1]);
      }
    });
    child.on("error", (error) => {
      before.push(error.message);
      resolve(false);
    });
    child.on("close", () => {
      closed = true;
      for (const [url, , broken] of waiting) broken(new Error(`the server ended before it logged ${url}`));
      waiting = [];
      resolve(false);
    });
  });
  const ended = new Promise((resolve) => child.on("close", resolve));
  if (!await started) {
    throw new Error(`the server did not start: ${[...before, rest].join("\n").trim()}`);
  }
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    logged: (url) => new Promise((kept, broken) => {
      if (requests.includes(url)) kept();
      else if (closed) broken(new Error(`the server ended before it logged ${url}`));
      else waiting.push([url, kept, broken]);
    }),
    stop: () => { child.kill(); return ended; },
  };
}

// Debian's chromium, headless, with a fresh profile; nothing of the browser is downloaded.
export async function startBrowser() {
  const { chromium } = require("playwright-core");
  const profile = mkdtempSync(path.join(tmpdir(), "krv-web-profile-"));
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KRV_CHROMIUM || "/usr/lib/chromium/chromium",
    headless: true,
    args,
    acceptDownloads: true,
  });
  // No wait of a test ends on a clock: each waits for the page's own sign, however busy the
  // machine (playwright's default gives up after 30 s).
  context.setDefaultTimeout(0);
  context.setDefaultNavigationTimeout(0);
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page (at the viewport's size, {width, height}, when given) and waits until it says
// it is ready. The page starts from the choices it first shows, whatever an earlier page kept
// in the browser, unless keepChoices.
export async function openPage(context, url, { keepChoices = false, viewport = null } = {}) {
  const page = await context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  if (!keepChoices) await page.addInitScript(() => localStorage.clear());
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(url);
  await page.waitForSelector("html[data-ready=true]");
  page.problems = problems;
  return page;
}

// axe-core's violations on the page as it stands.
export async function axeViolations(page) {
  // Evaluated through the debugging protocol: the page's policy allows no inline script.
  await page.evaluate(readFileSync(require.resolve("axe-core/axe.min.js"), "utf8") + ";0");
  return page.evaluate(async () => {
    const result = await self.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
}

// ---- sample images and krvrand's runs on them; WORK is the test's own temporary folder ----

// A cue sheet's FILE names given a folder part, as sheets made on another machine have them.
const withFolders = (...folders) => (folder) => {
  const cue = path.join(folder, "S.cue");
  let at = 0;
  writeFileSync(cue, readFileSync(cue, "utf8").replace(/FILE "([^"]*)"/g,
    (_, name) => `FILE "${folders[at++ % folders.length]}${name}"`));
};

// The cue set's files beside a CHD made of them: the tracks a CHD's jobs are compared with.
export const tracksOf = (folder) => `${folder}-tracks`;
export const haveChdman = spawnSync("chdman", ["help"]).error === undefined;

// The two-track cue set as a CHD, made by chdman as players make theirs; the set moves aside.
export function toChd(folder) {
  execFileSync("chdman", ["createcd", "-i", path.join(folder, "S.cue"), "-o", path.join(folder, "S.chd")],
    { stdio: "ignore" });
  mkdirSync(tracksOf(folder));
  for (const name of ["S.cue", "S (Track 1).bin", "S (Track 2).bin"]) {
    renameSync(path.join(folder, name), path.join(tracksOf(folder), name));
  }
}

// krv-sample's output name and arguments for each form, the data track it writes and the sector
// stride of that track, and what is changed after it.
export const forms = {
  raw: ["A.bin", [], "A.bin", 2352],
  subchannel: ["A.bin", ["--sector-size", "2448"], "A.bin", 2448],
  ccd: ["A.img", ["--ccd"], "A.img", 2352],
  cueTwoFiles: ["S.bin", ["--split-tracks"], "S (Track 1).bin", 2352],
  cueOneFile: ["S.bin", ["--multitrack"], "S.bin", 2352],
  cueFoldersUp: ["S.bin", ["--split-tracks"], "S (Track 1).bin", 2352, withFolders("../", "discs/")],
  cueWindowsPaths: ["S.bin", ["--split-tracks"], "S (Track 1).bin", 2352,
    withFolders("C:\\Games\\", "discs\\")],
  chd: ["S.bin", ["--split-tracks"], "S (Track 1).bin", 2352, toChd],
};

// A fresh folder in WORK holding a sample image of the given form.
export function sampleSet(work, form) {
  const folder = mkdtempSync(path.join(work, "set-"));
  const [stem, args, , , mend] = forms[form];
  execFileSync(sample, [path.join(folder, stem), ...args]);
  if (mend) mend(folder);
  return folder;
}

export const readdirNames = (folder) => readdirSync(folder).sort();
// The file a player picks among a set's: the sheet, else the one file.
export const pickOf = (names) => names.find((n) => n.endsWith(".ccd") || n.endsWith(".cue")) || names[0];

// krvrand on a copy of the set, in a fresh folder in WORK, into an output: ["--output", NEW] or
// ["--ppf", PATCH], with the log job.log and the spoiler job.spoiler. The data files come from
// the image, as in the page.
export function nativeRun(work, folder, pick, code, output) {
  const copy = mkdtempSync(path.join(work, "native-"));
  for (const name of readdirNames(folder)) copyFileSync(path.join(folder, name), path.join(copy, name));
  const stdout = execFileSync(krvrand, ["randomize", "--image", pick, ...output,
    "--settings", code, "--log", "job.log", "--spoiler", "job.spoiler",
    "--config-dir", path.join(repo, "assets/config")], { cwd: copy, encoding: "utf8" });
  const lines = stdout.split("\n").filter((line) => /^(Settings|Checksum|Seed): /.test(line));
  return { folder: copy, lines, stdout, file: (name) => readFileSync(path.join(copy, name)) };
}

// krvrand's settings code for its options.
export const settingsCode = (args) =>
  execFileSync(krvrand, ["settings", ...args], { encoding: "utf8" }).trim().split("\n").at(-1);

// ---- steps in the page ----

// The code typed into its box and applied; waits for the page's answer to Apply: its status
// line says the options and seed are set, or its error line says why not. Both lines are
// emptied first, so that an earlier message is not taken for the answer.
export async function applyCode(page, code) {
  await page.getByLabel("Settings code", { exact: true }).fill(code);
  await page.evaluate(() => {
    for (const id of ["status", "error"]) document.getElementById(id).textContent = "";
  });
  await page.getByRole("button", { name: "Apply" }).click();
  await page.waitForFunction(() => document.getElementById("status").textContent ===
    "Options and seed set from the settings code." || document.getElementById("error").textContent !== "");
}

// Waits until the job pressed for shows its result or its message.
export const waitForJob = (page) => page.waitForFunction(() => !document.getElementById("results").hidden ||
  document.getElementById("error").textContent !== "");

// Chromium drops a frame's eleventh download within a second without a word (Blink's burst
// limit), and a test clicks far faster than a player: so a page here starts at most ten
// downloads, whatever the pace, and a test that needs more opens a fresh page.
const downloadsPerPage = 10;
const downloadsStarted = new WeakMap();

// The page's downloads by file name.
export async function downloads(page) {
  const files = {};
  const links = await page.locator("#downloads a").all();
  const started = (downloadsStarted.get(page) || 0) + links.length;
  assert.ok(started <= downloadsPerPage, `${started} downloads from one page, more than ` +
    `Chromium lets a page start in a second (${downloadsPerPage}): open a fresh page`);
  downloadsStarted.set(page, started);
  for (const link of links) {
    const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
    files[download.suggestedFilename()] = readFileSync(await download.path());
  }
  return files;
}

// Tab until the focus is where matches (run in the page) says, as a keyboard user would.
export async function focusOn(page, matches) {
  for (let presses = 0; presses < 120; ++presses) {
    if (await page.evaluate(matches)) return;
    await page.keyboard.press("Tab");
  }
  assert.fail(`never got the focus: ${matches}`);
}
