// Figures for bench/web_bench.sh; see there.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { openPage, site, startBrowser, startServer } from "../tests/web/support.mjs";

const rounds = Number(process.argv[2] || 5);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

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
} finally {
  await browser.close();
  await server.stop();
}
