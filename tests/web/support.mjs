// What the web tests share: the built site, the local server, Debian's chromium through
// playwright-core, and the core loaded straight into node.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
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
