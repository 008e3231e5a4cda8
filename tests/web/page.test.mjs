// The page in Debian's chromium: its controls by their names, the settings code through them,
// accessibility, keyboard-only use, no request after load, and loading again offline.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { axeViolations, focusOn, loadCore, openPage, repo, site, startBrowser,
  startServer } from "./support.mjs";

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const seedBox = (page) => page.getByLabel("Seed", { exact: true });
const codeBox = (page) => page.getByLabel("Settings code", { exact: true });

const multiplierBox = (page) => page.getByRole("spinbutton", { name: "Extras: Exp/Bits multiplier" });
const multiplierCheck = (page) => page.getByRole("checkbox", { name: "Extras: Multiply Exp/Bits" });

// The controls of the page as Chromium names them for assistive technology: [role, name].
async function namedControls(page) {
  const tree = await page.locator("body").ariaSnapshot();
  const roles = "radio|checkbox|spinbutton|textbox|button|combobox|searchbox";
  return [...tree.matchAll(new RegExp(`^\\s*- '?(${roles})(?: "((?:[^"\\\\]|\\\\.)*)")?`, "gm"))]
    .map((m) => [m[1], m[2] || ""]);
}

describe("controls", () => {
  test("every control the player needs is there under its name", async () => {
    const page = await openPage(browser.context, server.url);
    for (const [role, name] of [["button", "Apply"], ["button", "Copy"], ["button", "Copy link"],
      ["button", "Reset options"], ["button", "Randomize"], ["radio", "Output: New image"],
      ["radio", "Output: Patch for emulators (.ppf)"], ["checkbox", "Write spoiler"]]) {
      assert.equal(await page.getByRole(role, { name, exact: true }).count(), 1, name);
    }
    assert.equal(await page.getByLabel("Disc image files").getAttribute("type"), "file");
    assert.equal(await seedBox(page).count(), 1);
    assert.equal(await codeBox(page).count(), 1);
    assert.ok(await page.getByRole("radio", { name: "New image" }).isChecked());
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("options come from the option table with the window's texts and tool tips", async () => {
    const page = await openPage(browser.context, server.url);
    const groups = await page.$$eval("#option-panels fieldset", (sets) => sets.map((set) => ({
      legend: set.querySelector("legend").textContent,
      inputs: [...set.querySelectorAll("input")].map((input) => ({
        label: input.labels.length ? input.labels[0].textContent : null,
        checked: input.checked,
        hint: input.getAttribute("aria-describedby") &&
          document.getElementById(input.getAttribute("aria-describedby")).textContent,
      })),
    })));
    const models = groups.find((group) => group.legend === "Map models");
    assert.deepEqual(models.inputs.map((r) => [r.label, r.checked]), [
      ["Unchanged", false], ["Any creature model", true],
      ["Same type (Vaccine, Virus, Data)", false], ["Chaos (beetles, chests too)", false]]);
    assert.equal(models.inputs[3].hint,
      "Randomize models within all possible options (vexbeetles, chests...)");
    const safety = groups.find((group) => group.legend === "Story safety");
    assert.deepEqual(safety.inputs.map((r) => [r.label, r.checked]),
      [["Vanilla set", true], ["Alternative set", false], ["Off", false]]);
    const extras = groups.find((group) => group.legend === "Extras");
    // The number has no caption of its own: it follows "Exp / Bits ×", as in the window.
    assert.deepEqual(extras.inputs.map((r) => r.label), ["Include uncatchable creatures",
      "Exp / Bits ×", null, "Technique visual effects", "Domain music"]);
    assert.equal(extras.inputs[1].hint, "Multiply the Exp/Bits of the original encounter?");
    // The multiplier's box is off, so its number is not editable.
    assert.ok(await multiplierBox(page).isDisabled());
    await multiplierCheck(page).check();
    assert.ok(await multiplierBox(page).isEnabled());
    await page.close();
  });

  test("every option's name says its group, no two controls share a name, no usage line shows", async () => {
    const page = await openPage(browser.context, server.url);
    const controls = await namedControls(page);
    const names = controls.map(([, name]) => name);
    assert.deepEqual(names.filter((name, i) => names.indexOf(name) !== i), [], "names given twice");
    assert.ok(!names.includes(""), `a control without a name: ${JSON.stringify(controls)}`);
    // Each option and output by its group's heading and its own caption.
    const options = await page.$$eval("#option-panels input, #output-choice input", (inputs) =>
      inputs.map((input) => [input.closest("fieldset").querySelector("legend").textContent,
        input.labels.length ? input.labels[0].textContent : null, input.type]));
    // The multiplier's caption is a sign a reader would say as "times".
    const spoken = { "Exp / Bits ×": "Multiply Exp/Bits" };
    for (const [group, label, type] of options) {
      if (label === null) continue;
      const name = `${group}: ${spoken[label] || label}`;
      const role = type === "radio" ? "radio" : "checkbox";
      assert.equal(await page.getByRole(role, { name, exact: true }).count(), 1, name);
    }
    for (const name of ["Map models: Unchanged", "Encounter techniques: Unchanged",
      "Innate techniques: Same rank", "Story safety: Off", "Extras: Domain music",
      "Extras: Multiply Exp/Bits", "Extras: Exp/Bits multiplier", "Output: New image"]) {
      assert.ok(names.includes(name), `${name} among ${names}`);
    }
    // The page speaks the window's words, never the command line's usage lines.
    const { rows } = (await loadCore()).ask("krv_option_rows");
    const text = await page.locator("body").innerText();
    for (const row of rows) {
      if (row.help) assert.ok(!text.includes(row.help), `the usage line of ${row.field}: ${row.help}`);
    }
    await page.close();
  });

  test("a disabled field looks disabled", async () => {
    const page = await openPage(browser.context, server.url);
    const look = () => multiplierBox(page).evaluate((box) => {
      const style = getComputedStyle(box);
      return { background: style.backgroundColor, border: style.borderTopStyle, text: style.color };
    });
    const off = await look();
    await multiplierCheck(page).check();
    const on = await look();
    assert.notEqual(off.background, on.background);
    assert.notEqual(off.text, on.text);
    assert.deepEqual([off.border, on.border], ["dashed", "solid"]);
    await page.close();
  });
});

describe("installable", () => {
  test("Chromium's installability check passes: manifest, icons, theme colour, favicon; the version shown", async () => {
    const page = await openPage(browser.context, server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await browser.context.newCDPSession(page);
    assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);
    const { errors, data } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, "KRV Randomizer");
    assert.equal(manifest.theme_color,
      await page.locator("meta[name=theme-color]").first().getAttribute("content"));
    // Each icon is the size it says, a PNG made from the program's icon.
    const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ["192x192", "512x512"]);
    for (const icon of manifest.icons) {
      const bytes = readFileSync(path.join(site, icon.src));
      assert.equal(pngSize(bytes).join("x"), icon.sizes, icon.src);
    }
    // The favicon: an icon file holding a 32-pixel PNG, where browsers look for it.
    const favicon = Buffer.from(await (await fetch(new URL("favicon.ico", server.url))).arrayBuffer());
    assert.deepEqual([...favicon.subarray(0, 6)], [0, 0, 1, 0, 1, 0]);
    assert.deepEqual(pngSize(favicon.subarray(favicon.readUInt32LE(18))), [32, 32]);
    await cdp.detach();

    const version = /project\(krv_randomizer VERSION ([0-9.]+)/.exec(
      readFileSync(path.join(repo, "CMakeLists.txt"), "utf8"))[1];
    assert.equal(await page.locator("#version").textContent(), `Version ${version}`);
    await page.close();
  });
});

describe("settings code", () => {
  test("Copy then Apply gives back every option and the seed", async () => {
    const page = await openPage(browser.context, server.url);
    await page.getByRole("radio", { name: "Chaos (beetles, chests too)" }).check();
    await page.getByRole("radio", { name: "Alternative set" }).check();
    await page.getByLabel("Domain music").check();
    await multiplierCheck(page).check();
    await multiplierBox(page).fill("7");
    await seedBox(page).fill("31337");
    await page.getByRole("button", { name: "Copy", exact: true }).click();
    await page.waitForFunction(() => document.getElementById("settings-code").value !== "");
    const code = await codeBox(page).inputValue();
    assert.match(code, /^KRV1-/);

    // Back to other values, then the code restores them all.
    await page.getByRole("radio", { name: "Unchanged" }).first().check();
    await page.getByRole("radio", { name: "Off" }).check();
    await page.getByLabel("Domain music").uncheck();
    await multiplierCheck(page).uncheck();
    await seedBox(page).fill("");
    await codeBox(page).fill(code.toLowerCase().replaceAll("-", ""));
    await page.getByRole("button", { name: "Apply" }).click();
    await page.waitForFunction(() => document.getElementById("seed").value !== "");
    assert.equal(await seedBox(page).inputValue(), "31337");
    assert.equal(await codeBox(page).inputValue(), code);
    assert.ok(await page.getByRole("radio", { name: "Chaos (beetles, chests too)" }).isChecked());
    assert.ok(await page.getByRole("radio", { name: "Alternative set" }).isChecked());
    assert.ok(await page.getByLabel("Domain music").isChecked());
    assert.equal(await multiplierBox(page).inputValue(), "7");
    assert.ok(await multiplierBox(page).isEnabled());
    await page.close();
  });

  test("Enter in the code box applies the code and starts no job", async () => {
    const page = await openPage(browser.context, server.url);
    await seedBox(page).fill("808");
    await page.getByRole("radio", { name: "Chaos (beetles, chests too)" }).check();
    await page.getByRole("button", { name: "Copy", exact: true }).click();
    await page.waitForFunction(() => document.getElementById("settings-code").value !== "");
    const code = await codeBox(page).inputValue();
    // Other options on screen; the pasted code wins.
    await seedBox(page).fill("1");
    await page.getByRole("radio", { name: "Unchanged" }).first().check();
    await codeBox(page).fill(code.toLowerCase());
    await codeBox(page).press("Enter");
    await page.waitForFunction(() => document.getElementById("status").textContent ===
      "Options and seed set from the settings code." || document.getElementById("error").textContent);
    assert.equal(await page.locator("#error").textContent(), "");
    assert.equal(await codeBox(page).inputValue(), code);
    assert.equal(await seedBox(page).inputValue(), "808");
    assert.ok(await page.getByRole("radio", { name: "Chaos (beetles, chests too)" }).isChecked());
    assert.ok(await page.locator("#results").isHidden());
    await page.close();
  });

  const refusals = [
    ["a bad code", "KRV1-XXXXXX", (page) => page.getByRole("button", { name: "Apply" }).click(),
      "Not a valid settings code: KRV1-XXXXXX"],
    ["Copy without a seed", "", (page) => page.getByRole("button", { name: "Copy", exact: true }).click(),
      "The seed must be a whole number from 0 to 4294967295"],
  ];
  for (const [what, text, act, message] of refusals) {
    test(`${what}: the message, and nothing changed`, async () => {
      const page = await openPage(browser.context, server.url);
      await codeBox(page).fill(text);
      await act(page);
      await page.waitForFunction(() => document.getElementById("error").textContent !== "");
      assert.equal(await page.getByRole("alert").textContent(), message);
      assert.ok(await page.getByRole("radio", { name: "Any creature model" }).isChecked());
      assert.equal(await seedBox(page).inputValue(), "");
      await page.close();
    });
  }
});

describe("the link and the last choices", () => {
  test("#CODE opens the page with the code applied, and Copy link gives that link", async () => {
    await browser.context.grantPermissions(["clipboard-read", "clipboard-write"],
      { origin: new URL(server.url).origin });
    const page = await openPage(browser.context, server.url);
    await page.getByRole("radio", { name: "Chaos (boss moves too)" }).check();
    await page.getByLabel("Domain music").check();
    await seedBox(page).fill("4242");
    await page.getByRole("button", { name: "Copy link" }).click();
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Link"));
    const code = await codeBox(page).inputValue();
    assert.match(code, /^KRV1-/);
    assert.equal(page.url(), `${server.url}#${code}`);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), page.url());
    await page.close();

    // Opened from the link, in any form a code is typed, with nothing kept: the same game.
    for (const hash of [code, code.toLowerCase().replaceAll("-", "")]) {
      const opened = await openPage(browser.context, `${server.url}#${hash}`);
      assert.equal(await codeBox(opened).inputValue(), code);
      assert.equal(await seedBox(opened).inputValue(), "4242");
      assert.ok(await opened.getByRole("radio", { name: "Chaos (boss moves too)" }).isChecked());
      assert.ok(await opened.getByLabel("Domain music").isChecked());
      await opened.close();
    }
    // A link with a bad code says so and changes nothing.
    const bad = await openPage(browser.context, `${server.url}#KRV1-XXXXXX`);
    assert.equal(await bad.locator("#error").textContent(), "Not a valid settings code: KRV1-XXXXXX");
    assert.ok(await bad.getByRole("radio", { name: "Any creature model" }).isChecked());
    // A link followed on the open page applies its code too.
    await bad.evaluate((c) => { location.hash = c; }, code);
    await bad.waitForFunction(() => document.getElementById("seed").value === "4242");
    assert.equal(await bad.locator("#error").textContent(), "");
    await bad.close();
  });

  test("the last options, output, seed and Write spoiler are kept, nothing of the image; Reset options", async () => {
    const page = await openPage(browser.context, server.url);
    await page.getByRole("radio", { name: "Same type (Vaccine, Virus, Data)" }).check();
    await page.getByRole("radio", { name: "Alternative set" }).check();
    await multiplierCheck(page).check();
    await multiplierBox(page).fill("7");
    await seedBox(page).fill("123");
    await page.getByLabel("Write spoiler").check();
    await page.getByRole("radio", { name: "Patch for emulators (.ppf)" }).check();
    await page.getByLabel("Disc image files").setInputFiles(
      { name: "my-own-disc.bin", mimeType: "application/octet-stream", buffer: Buffer.alloc(4096) });
    const kept = await page.evaluate(() => JSON.stringify({ ...localStorage }));
    assert.ok(!kept.includes("my-own-disc"), kept);
    await page.close();

    const again = await openPage(browser.context, server.url, { keepChoices: true });
    assert.ok(await again.getByRole("radio", { name: "Same type (Vaccine, Virus, Data)" }).isChecked());
    assert.ok(await again.getByRole("radio", { name: "Alternative set" }).isChecked());
    assert.equal(await multiplierBox(again).inputValue(), "7");
    assert.ok(await multiplierBox(again).isEnabled());
    assert.equal(await seedBox(again).inputValue(), "123");
    assert.ok(await again.getByLabel("Write spoiler").isChecked());
    assert.ok(await again.getByRole("radio", { name: "Patch for emulators (.ppf)" }).isChecked());
    assert.equal(await again.locator("#chosen-files li").count(), 0);

    await again.getByRole("button", { name: "Reset options" }).click();
    const firstShown = async (shown) => {
      assert.ok(await shown.getByRole("radio", { name: "Any creature model" }).isChecked());
      assert.ok(await shown.getByRole("radio", { name: "Vanilla set" }).isChecked());
      assert.ok(await multiplierBox(shown).isDisabled());
      assert.equal(await seedBox(shown).inputValue(), "");
      assert.ok(!await shown.getByLabel("Write spoiler").isChecked());
      assert.ok(await shown.getByRole("radio", { name: "New image" }).isChecked());
    };
    await firstShown(again);
    await again.close();
    const afterReset = await openPage(browser.context, server.url, { keepChoices: true });
    await firstShown(afterReset);
    await afterReset.close();
  });
});

describe("accessibility", () => {
  test("axe-core finds no violation, before and after a message", async () => {
    const page = await openPage(browser.context, server.url);
    assert.deepEqual(await axeViolations(page), []);
    await codeBox(page).fill("nonsense");
    await page.getByRole("button", { name: "Apply" }).click();
    await page.waitForFunction(() => document.getElementById("error").textContent !== "");
    assert.deepEqual(await axeViolations(page), []);
    await page.close();
  });

  test("keyboard only: reach the seed and the code box, copy the code", async () => {
    const page = await openPage(browser.context, server.url);
    await focusOn(page, () => document.activeElement.id === "option-domain_music");
    await page.keyboard.press("Space");
    await focusOn(page, () => document.activeElement.id === "seed");
    await page.keyboard.type("77");
    await focusOn(page, () => document.activeElement.id === "copy-code");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("settings-code").value !== "");
    assert.ok(await page.getByLabel("Domain music").isChecked());
    const code = await codeBox(page).inputValue();
    await page.getByLabel("Domain music").uncheck();
    await focusOn(page, () => document.activeElement.id === "apply-code");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("option-domain_music").checked);
    assert.equal(await codeBox(page).inputValue(), code);
    await page.close();
  });
});

// Waits until the server has logged a request of node's own, so that every request made
// before it is in server.requests.
async function serverCaughtUp() {
  const marker = `/index.html?caught-up-${Math.random()}`;
  await fetch(new URL(marker, server.url));
  await server.logged(marker);
  return marker;
}

describe("private and offline", () => {
  test("every file comes with the page's policy as a header, the service worker's may fetch", async () => {
    const page = readFileSync(path.join(site, "index.html"), "utf8");
    const meta = /http-equiv="Content-Security-Policy"\s+content="([^"]*)"/.exec(page)[1];
    assert.match(meta, /connect-src 'none'/);
    const files = readdirSync(site).filter((name) => name !== "_headers");
    for (const name of ["", ...files]) {
      const response = await fetch(new URL(name, server.url));
      assert.equal(response.status, 200, name);
      const policy = response.headers.get("content-security-policy");
      assert.equal(policy, name === "service-worker.js" ?
        meta.replace("connect-src 'none'", "connect-src 'self'") : meta, name);
    }
  });

  test("a request from the worker fails and reaches no server", async () => {
    const page = await openPage(browser.context, server.url);
    const [worker] = page.workers();
    const before = (await serverCaughtUp(), server.requests.length);
    const tries = await worker.evaluate(async () => {
      const outcome = async (send) => {
        try {
          await send();
          return "sent";
        } catch (error) {
          return error.name;
        }
      };
      const url = "/index.html?from-the-worker";
      return {
        fetch: await outcome(() => fetch(url)),
        XMLHttpRequest: await outcome(() => {
          const request = new XMLHttpRequest();
          request.open("GET", url, false);
          request.send();
        }),
        WebSocket: await outcome(() => new WebSocket("ws://127.0.0.1:9/")),
        EventSource: await outcome(() => new EventSource(url)),
        importScripts: await outcome(() => importScripts(url)),
        // A worker of its own from a Blob, which would have a fetch of its own, may not start.
        nested: await outcome(() => new Promise((resolve, reject) => {
          const source = `fetch(${JSON.stringify(new URL(url, self.location).href)})` +
            ".then(() => postMessage('sent'), (e) => postMessage(e.name))";
          const nested = new Worker(URL.createObjectURL(new Blob([source])));
          nested.onmessage = ({ data }) => (data === "sent" ? resolve() : reject(new TypeError(data)));
          nested.onerror = () => reject(new DOMException("not started", "SecurityError"));
        })),
      };
    });
    assert.deepEqual(tries, { fetch: "ReferenceError", XMLHttpRequest: "ReferenceError",
      WebSocket: "ReferenceError", EventSource: "ReferenceError", importScripts: "ReferenceError",
      nested: "SecurityError" });
    // The browser may fetch an icon meanwhile; nothing the worker tried came.
    await serverCaughtUp();
    assert.deepEqual(server.requests.slice(before).filter((url) => url.includes("from-the-worker")), []);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("after load the page makes no request, and it loads again offline", async () => {
    const page = await openPage(browser.context, server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const requests = [];
    browser.context.on("request", (request) => requests.push(request.url()));
    await seedBox(page).fill("5");
    await page.getByRole("button", { name: "Copy", exact: true }).click();
    await page.waitForFunction(() => document.getElementById("settings-code").value !== "");
    await codeBox(page).fill("KRV1-XXXXXX");
    await page.getByRole("button", { name: "Apply" }).click();
    await page.waitForFunction(() => document.getElementById("error").textContent !== "");
    assert.deepEqual(requests, []);

    // A script in the page cannot reach the network either.
    const blocked = await page.evaluate(() => fetch("/index.html").then(() => false, () => true));
    assert.ok(blocked);

    await server.stop();
    try {
      await page.reload();
      await page.waitForSelector("html[data-ready=true]");
      assert.equal(await page.getByRole("button", { name: "Randomize" }).isEnabled(), true);
    } finally {
      server = await startServer();
    }
    await page.close();
  });
});
