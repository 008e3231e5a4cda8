// The page: builds the option controls from the core's option table, keeps the settings code
// box, and hands the chosen files and options to the worker, which runs the job.
"use strict";

const texts = self.krvLayoutTexts || {};
const byId = (id) => document.getElementById(id);

// One request to the worker at a time per id; answers come back with the same id.
// The page as one file ("KRV Randomizer.html", opened from the disk) holds the worker's code
// itself: a page from file:// may start no worker from another file.
const workerSource = byId("krv-worker-source");

class Core {
  constructor() {
    this.worker = new Worker(workerSource ? URL.createObjectURL(new Blob([workerSource.textContent],
      { type: "text/javascript" })) : "worker.js");
    this.next = 1;
    this.waiting = new Map();
    this.ready = new Promise((resolve, reject) => {
      this.worker.onmessage = ({ data }) => {
        if (data.type === "ready") {
          resolve(data);
        } else if (data.type === "failed") {
          reject(new Error(data.message));
        } else if (this.waiting.has(data.id)) {
          const { resolve: answer, progress } = this.waiting.get(data.id);
          if (data.type === "progress") {
            if (progress) progress(data);
            return;
          }
          this.waiting.delete(data.id);
          answer(data);
        }
      };
      this.worker.onerror = (event) => reject(new Error(event.message || "The worker failed"));
    });
  }
  call(request, transfer = [], progress = null) {
    const id = this.next++;
    return new Promise((resolve) => {
      this.waiting.set(id, { resolve, progress });
      this.worker.postMessage({ ...request, id }, transfer);
    });
  }
}

// ---- option controls from the option table ----

let rows = [];
const rowInputs = new Map(); // row index -> {kind, radios | input}

function describe(input, id, text) {
  if (!text) return null;
  const hint = document.createElement("p");
  hint.className = "hint";
  hint.id = id;
  hint.textContent = text;
  input.setAttribute("aria-describedby", id);
  return hint;
}

// A check box or radio button with its label and hint. Its accessible name says its group
// ("Map models: Unchanged"): several groups have an "Unchanged" or a "Same rank".
function checkControl(type, name, id, labelText, hintText, group, spoken = labelText) {
  const box = document.createElement("div");
  box.className = "check";
  const input = document.createElement("input");
  input.type = type;
  input.id = id;
  if (name) input.name = name;
  if (group) input.setAttribute("aria-label", `${group}: ${spoken}`);
  const label = document.createElement("label");
  label.htmlFor = id;
  label.textContent = labelText;
  box.append(input, label);
  const hint = describe(input, id + "-hint", hintText);
  if (hint) box.append(hint);
  return { box, input, label };
}

// The window's caption of a widget, its spaces as one.
function labelOf(widget, fallback) {
  const text = widget && texts[widget] && texts[widget].text;
  return text ? text.replace(/\s+/g, " ").trim() : fallback;
}

// What a screen reader says where the window's caption is a sign ("Exp / Bits ×"); the
// window names the multiplier's box so too.
const spokenNames = {
  multiplierCheckBox: "Multiply Exp/Bits",
  multiplierSpinButton: "Exp/Bits multiplier",
};
const spokenName = (widget, fallback) => spokenNames[widget] || fallback;

function headingOf(widget) {
  return widget && texts[widget] && texts[widget].heading;
}

// A radio group: one fieldset with the panel's heading, a button per choice that has one.
function choicePanel(row) {
  const fieldset = document.createElement("fieldset");
  fieldset.id = "option-" + row.field;
  const first = row.choices.find((c) => c.widget);
  const legend = document.createElement("legend");
  legend.textContent = headingOf(first && first.widget) || labelOf(row.heading, row.title || row.field);
  fieldset.append(legend);
  if (row.headingToolTip) {
    const hint = describe(fieldset, fieldset.id + "-hint", row.headingToolTip);
    fieldset.append(hint);
  }
  const radios = [];
  row.choices.forEach((choice, value) => {
    if (!choice.widget) return;
    const { box, input } = checkControl("radio", row.field, `${row.field}-${choice.word || value}`,
      labelOf(choice.widget, choice.word), choice.toolTip, legend.textContent);
    input.value = String(value);
    radios.push(input);
    fieldset.append(box);
  });
  rowInputs.set(row.index, { kind: row.kind, radios, row });
  return fieldset;
}

function flagControl(row, group) {
  const label = labelOf(row.widget, row.title || row.field);
  const control = checkControl("checkbox", null, "option-" + row.field, label, row.toolTip, group,
    spokenName(row.widget, label));
  rowInputs.set(row.index, { kind: row.kind, input: control.input, row });
  return control;
}

// A whole number, beside the check box that turns it on, as in the window ("Exp / Bits × 2").
function wholeControl(row, group) {
  const input = document.createElement("input");
  input.type = "number";
  input.id = "option-" + row.field;
  input.min = "0";
  input.max = String(row.valueCount - 1);
  input.step = "1";
  input.setAttribute("aria-label", `${group}: ${spokenName(row.widget, row.title || row.field)}`);
  rowInputs.set(row.index, { kind: row.kind, input, row });
  return input;
}

// The outputs the core offers the page, the first chosen; each radio's value is the output's word.
function buildOutputs(outputs) {
  const fieldset = byId("output-choice");
  const group = fieldset.querySelector("legend").textContent;
  outputs.forEach((output, i) => {
    const { box, input } = checkControl("radio", "output", "output-" + output.word, output.text,
      output.help, group);
    input.value = output.word;
    input.checked = i === 0;
    fieldset.append(box);
  });
}

// "one .bin or .img; or a .cue with its .bin and .img": what the picker takes, by form.
function describeImageForms(forms) {
  const alone = new Set();
  const parts = [];
  for (const { suffixes, companions } of forms) {
    if (companions.length) {
      parts.push(`a ${suffixes.join(" or ")} with its ${companions.join(" and ")}`);
    } else {
      alone.add(suffixes.join(" or "));
    }
  }
  const choices = [...[...alone].map((files) => "one " + files), ...parts];
  byId("image-files-hint").textContent =
    `Choose or drop the image's files together: ${choices.join("; or ")}.`;
}

function buildOptions(answer) {
  rows = answer.rows;
  const panels = byId("option-panels");
  let extras = null;
  let group = "";
  const flags = new Map(); // row index -> its check box's control
  for (const row of rows) {
    if (row.kind === "choice") {
      panels.append(choicePanel(row));
    } else if (row.kind === "flag" || row.kind === "whole") {
      if (!extras) {
        extras = document.createElement("fieldset");
        extras.id = "option-extras";
        const legend = document.createElement("legend");
        group = headingOf(row.widget) || "Extras";
        legend.textContent = group;
        extras.append(legend);
        panels.append(extras);
      }
      if (row.kind === "flag") {
        const control = flagControl(row, group);
        flags.set(row.index, control);
        extras.append(control.box);
      } else {
        const input = wholeControl(row, group);
        const owner = flags.get(row.enables);
        if (owner) {
          owner.label.after(input);
          owner.box.classList.add("with-value");
        } else {
          extras.append(input);
        }
      }
    } else if (row.kind === "seed") {
      rowInputs.set(row.index, { kind: row.kind, input: byId("seed"), row });
      const hint = row.widget && texts[row.widget] && texts[row.widget].placeholder;
      if (hint) byId("seed-hint").textContent = hint;
    }
  }
  for (const row of rows) {
    if (row.enables === null) continue;
    rowInputs.get(row.enables).input.addEventListener("change", followEnables);
  }
  setValues(rows.map((row) => row.default));
}

// Every row's value as a whole number, as the window reads its widgets.
async function readValues() {
  const values = [];
  for (const row of rows) {
    const entry = rowInputs.get(row.index);
    if (entry.kind === "choice") {
      const checked = entry.radios.find((r) => r.checked);
      values.push(checked ? Number(checked.value) : row.whenNoneChecked);
    } else if (entry.kind === "flag") {
      values.push(entry.input.checked ? 1 : 0);
    } else if (entry.kind === "whole") {
      const number = Math.trunc(Number(entry.input.value));
      values.push(Number.isFinite(number) ? Math.min(Math.max(number, 0), row.valueCount - 1) : 0);
    } else {
      const answer = await core.call({ type: "seed", text: entry.input.value });
      if (answer.error) throw new Error(answer.error);
      values.push(answer.value);
    }
  }
  return values;
}

function setValues(values) {
  for (const row of rows) {
    const entry = rowInputs.get(row.index);
    const value = values[row.index];
    if (entry.kind === "choice") {
      for (const radio of entry.radios) radio.checked = Number(radio.value) === value;
    } else if (entry.kind === "flag") {
      entry.input.checked = value === 1;
    } else if (entry.kind === "whole") {
      entry.input.value = String(value);
    } else {
      entry.input.value = value === 0 ? "" : String(value - 1);
    }
  }
  followEnables();
}

// A row that another turns on (the multiplier's check box) takes input only while it is on.
function followEnables() {
  for (const row of rows) {
    if (row.enables === null) continue;
    rowInputs.get(row.index).input.disabled = !rowInputs.get(row.enables).input.checked;
  }
}

// ---- messages ----

function showError(message) {
  byId("status").textContent = "";
  byId("error").textContent = message;
}
function showStatus(message) {
  byId("error").textContent = "";
  byId("status").textContent = message;
}

// ---- settings code ----

let lastJobCode = "";

async function copyCode() {
  try {
    const code = lastJobCode || await codeOfOptions();
    const box = byId("settings-code");
    box.value = code;
    box.select();
    try {
      await navigator.clipboard.writeText(code);
      showStatus("Settings code copied.");
    } catch {
      showStatus("Settings code in the box.");
    }
  } catch (error) {
    showError(error.message);
  }
}

async function codeOfOptions() {
  const answer = await core.call({ type: "code", values: await readValues() });
  if (answer.error) throw new Error(answer.error);
  return answer.code;
}

async function applyCode() {
  const answer = await core.call({ type: "read-code", text: byId("settings-code").value });
  if (answer.error) {
    showError(answer.error);
    return false;
  }
  setValues(answer.values);
  byId("settings-code").value = answer.code;
  lastJobCode = "";
  remember();
  showStatus("Options and seed set from the settings code.");
  return true;
}

// ---- the link that carries the game ----

// "#KRV1-…" opens the page with that code applied, in any form the code box takes.
async function applyLinkCode() {
  let text = location.hash.slice(1);
  try {
    text = decodeURIComponent(text).trim();
  } catch {
    // Not percent-encoding: the code box's message names it as it stands.
  }
  if (!text) return false;
  byId("settings-code").value = text;
  return applyCode();
}

function linkOf(code) {
  const url = new URL(location.href);
  url.hash = code;
  return url.href;
}

async function copyLink() {
  try {
    const code = lastJobCode || await codeOfOptions();
    const link = linkOf(code);
    byId("settings-code").value = code;
    history.replaceState(null, "", link);
    try {
      await navigator.clipboard.writeText(link);
      showStatus("Link to this game copied.");
    } catch {
      showStatus(`Link to this game (in the address bar too): ${link}`);
    }
  } catch (error) {
    showError(error.message);
  }
}

// ---- the last choices, kept in this browser ----

// The options, the seed box, Write spoiler and the output as the controls hold them, by the
// rows' field names; nothing of the image.
const storageKey = "krv-randomizer-choices";

function choicesOnScreen() {
  const options = {};
  for (const row of rows) {
    const entry = rowInputs.get(row.index);
    if (entry.kind === "choice") {
      const checked = entry.radios.find((r) => r.checked);
      options[row.field] = checked ? Number(checked.value) : null;
    } else if (entry.kind === "flag") {
      options[row.field] = entry.input.checked;
    } else {
      options[row.field] = entry.input.value;
    }
  }
  return { options, spoiler: byId("write-spoiler").checked,
    output: document.querySelector("input[name=output]:checked").value };
}

function showChoices({ options, spoiler, output }) {
  for (const row of rows) {
    const entry = rowInputs.get(row.index);
    const value = options[row.field];
    if (value === undefined) continue;
    if (entry.kind === "choice") {
      for (const radio of entry.radios) radio.checked = Number(radio.value) === value;
    } else if (entry.kind === "flag") {
      entry.input.checked = value === true;
    } else {
      entry.input.value = String(value);
    }
  }
  byId("write-spoiler").checked = spoiler === true;
  const radio = document.querySelector(`input[name=output][value="${CSS.escape(String(output))}"]`);
  if (radio) radio.checked = true;
  followEnables();
}

function remember() {
  try {
    localStorage.setItem(storageKey, JSON.stringify(choicesOnScreen()));
  } catch {
    // A browser that keeps nothing still runs every job.
  }
}

function rememberedChoices() {
  try {
    const kept = JSON.parse(localStorage.getItem(storageKey));
    return kept && typeof kept.options === "object" ? kept : null;
  } catch {
    return null;
  }
}

function resetOptions() {
  setValues(rows.map((row) => row.default));
  byId("write-spoiler").checked = false;
  document.querySelector("input[name=output]").checked = true;
  byId("settings-code").value = "";
  lastJobCode = "";
  try {
    localStorage.removeItem(storageKey);
  } catch {
    // Nothing was kept.
  }
  if (location.hash) history.replaceState(null, "", linkOf(""));
  showStatus("Options as the page first showed them.");
}

// ---- files ----

let chosenFiles = [];
let pickChecks = 0; // the latest check's number: an answer to an older one is passed over

function chooseFiles(files) {
  chosenFiles = Array.from(files);
  const list = byId("chosen-files");
  list.replaceChildren(...chosenFiles.map((file) => {
    const item = document.createElement("li");
    item.textContent = `${file.name} (${file.size.toLocaleString("en")} bytes)`;
    return item;
  }));
  clearError();
  checkPick();
}

// Says what the chosen files hold, or what is wrong with them, beside the picker: before
// Randomize, which may be far below on a phone. The section's data-pick is "checking", then
// "found" or "refused".
async function checkPick() {
  const number = ++pickChecks;
  const section = byId("image-section");
  section.dataset.pick = "checking";
  byId("pick-found").textContent = "";
  byId("pick-error").textContent = "";
  try {
    await core.ready;
  } catch {
    return; // the page already says that the randomizer could not start
  }
  const answer = await core.call({ type: "check", files: chosenFiles });
  if (number !== pickChecks) return;
  if (answer.error) {
    byId("pick-error").textContent = answer.error;
  } else {
    byId("pick-found").textContent = answer.found;
  }
  section.dataset.pick = answer.error ? "refused" : "found";
}

function clearError() {
  byId("error").textContent = "";
}

function setUpDrop() {
  const zone = byId("drop-zone");
  const stop = (event) => { event.preventDefault(); event.stopPropagation(); };
  for (const name of ["dragenter", "dragover"]) {
    zone.addEventListener(name, (event) => { stop(event); zone.classList.add("dragging"); });
  }
  zone.addEventListener("dragleave", (event) => { stop(event); zone.classList.remove("dragging"); });
  zone.addEventListener("drop", (event) => {
    stop(event);
    zone.classList.remove("dragging");
    if (event.dataTransfer && event.dataTransfer.files.length) chooseFiles(event.dataTransfer.files);
  });
  // The list below the input shows the choice; the input itself is emptied, so that choosing
  // the same files again (changed on disk meanwhile) is a new choice.
  byId("image-files").addEventListener("change", (event) => {
    chooseFiles(event.target.files);
    event.target.value = "";
  });
}

// ---- the job ----

let downloadUrls = [];

// A download made of slices of a chosen file (source) reads that file only when it is saved:
// the file is read first, and one that changed or went since it was chosen is named instead of
// a download the browser would break off.
function addDownload(blob, name, what, source = null) {
  const url = URL.createObjectURL(blob);
  downloadUrls.push(url);
  const item = document.createElement("li");
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.textContent = `Download ${what}: ${name}`;
  if (source) {
    let checked = false;
    link.addEventListener("click", async (event) => {
      if (checked) {
        checked = false;
        return;
      }
      event.preventDefault();
      try {
        await source.slice(0, 1).arrayBuffer();
      } catch {
        showError(`Cannot download ${name}: ${source.name} changed or is gone since it was ` +
          "chosen. Choose the image's files again and press Randomize.");
        byId("error").scrollIntoView({ block: "nearest" });
        return;
      }
      checked = true;
      link.click();
    });
  }
  item.append(link);
  byId("downloads").append(item);
}

function clearResults() {
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  byId("downloads").replaceChildren();
  byId("results").hidden = true;
  byId("spoiler").hidden = true;
}

// "== FILE: … ==" starts a file's changes; each line after it is "entry: change; change; …",
// one row a change, so that a row stays short enough to read on a phone.
function spoilerRows(text) {
  const result = [];
  let inFile = false;
  for (const line of text.split("\n")) {
    if (/^== [^:]+: .* ==$/.test(line)) {
      inFile = true;
    } else if (inFile && line) {
      const colon = line.indexOf(": ");
      if (colon < 0) {
        result.push([line, ""]);
        continue;
      }
      const entry = line.slice(0, colon);
      for (const change of line.slice(colon + 2).split("; ")) result.push([entry, change]);
    }
  }
  return result;
}

function showSpoiler(text) {
  const table = byId("spoiler-table");
  const head = document.createElement("tr");
  for (const [name, kind] of [["Entry", "entry"], ["Change", "change"]]) {
    const cell = document.createElement("th");
    cell.scope = "col";
    cell.className = kind;
    cell.textContent = name;
    head.append(cell);
  }
  table.tHead.replaceChildren(head);
  const body = table.tBodies[0];
  body.replaceChildren(...spoilerRows(text).map((cells) => {
    const row = document.createElement("tr");
    for (const text of cells) {
      const cell = document.createElement("td");
      cell.textContent = text;
      row.append(cell);
    }
    return row;
  }));
  byId("spoiler-search").value = "";
  filterSpoiler();
  byId("spoiler").hidden = false;
}

// A row is shown when it holds what is typed as one phrase ("slot 1 id"), letter case and runs
// of spaces aside, read as "entry: change".
const searchText = (text) => text.toLowerCase().replace(/\s+/g, " ").trim();

function filterSpoiler() {
  const phrase = searchText(byId("spoiler-search").value);
  let shown = 0;
  const all = byId("spoiler-table").tBodies[0].rows;
  for (const row of all) {
    const text = searchText(`${row.cells[0].textContent}: ${row.cells[1].textContent}`);
    row.hidden = !text.includes(phrase);
    if (!row.hidden) shown++;
  }
  byId("spoiler-count").textContent = `${shown} of ${all.length} changes shown`;
}

// While a job runs, Randomize stays where the focus is (a disabled button would drop it to the
// page) and takes no second press.
let jobRunning = false;

async function randomize(event) {
  event.preventDefault();
  if (jobRunning) return;
  clearResults();
  const button = byId("randomize");
  const started = performance.now();
  jobRunning = true;
  button.setAttribute("aria-disabled", "true");
  try {
    const values = await readValues();
    showStatus("Randomizing…");
    const answer = await core.call({
      type: "randomize",
      files: chosenFiles,
      values,
      spoiler: byId("write-spoiler").checked,
      output: document.querySelector("input[name=output]:checked").value,
    }, [], showProgress);
    if (answer.error) {
      showError(answer.error);
      byId("error").scrollIntoView({ block: "nearest" });
      return;
    }
    showResult(answer);
    const elapsed = performance.now() - started;
    showStatus(`Done in ${(elapsed / 1000).toFixed(2)} s.`);
    // The result is what the player looks for next, also on a phone far below the options.
    byId("results").scrollIntoView({ block: "start" });
    byId("results-heading").focus({ preventScroll: true });
    // For the benchmark and the tests: the job's time from the press of Randomize to the result
    // shown, what the worker held of memory and of the player's files, and how much of the
    // files it read.
    document.documentElement.dataset.jobMs = elapsed.toFixed(0);
    document.documentElement.dataset.workerBytes = String(answer.heldBytes);
    document.documentElement.dataset.readBytes = String(answer.readBytes);
  } catch (error) {
    showError(error.message);
  } finally {
    jobRunning = false;
    button.removeAttribute("aria-disabled");
    byId("progress").hidden = true;
  }
}

// The worker's progress through a new image it reads whole (a CHD's tracks).
function showProgress({ done, total }) {
  const bar = byId("progress");
  bar.max = total;
  bar.value = done;
  bar.hidden = false;
}

function showResult(answer) {
  byId("result-settings").textContent = answer.settingsCode;
  byId("result-checksum").textContent = answer.checksum;
  byId("result-seed").textContent = String(answer.seed);
  lastJobCode = answer.settingsCode;
  byId("settings-code").value = answer.settingsCode;
  for (const file of answer.files) addDownload(file.blob, file.name, file.what, file.source);
  const note = byId("patch-note");
  note.hidden = !answer.patchFor;
  if (answer.patchFor) {
    note.textContent = "Emulators apply the patch when it lies beside the image with the same " +
      `name: keep ${answer.files[0].name} beside ${answer.patchFor}.`;
    if (answer.patchNote) note.textContent += " " + answer.patchNote;
  }
  addDownload(new Blob([answer.log], { type: "text/plain" }), "krv_randomizer.log", "the log");
  if (answer.spoiler !== null) {
    addDownload(new Blob([answer.spoiler], { type: "text/plain" }), "krv_randomizer_spoiler.txt",
      "the spoiler");
    showSpoiler(answer.spoiler);
  }
  byId("results").hidden = false;
}

// ---- start ----

const core = new Core();

function fillHints() {
  const hint = (id, widget) => {
    const text = texts[widget] && texts[widget].toolTip;
    if (text) byId(id).textContent = text;
  };
  hint("settings-code-hint", "settingsCodeEditBox");
  hint("apply-code-hint", "settingsApplyButton");
  hint("copy-code-hint", "settingsCopyButton");
}

async function start() {
  fillHints();
  setUpDrop();
  byId("apply-code").addEventListener("click", applyCode);
  // Enter in the code box applies the code, as Apply does; it never starts a job.
  byId("settings-code").addEventListener("keydown", (event) => {
    if (event.key !== "Enter" || event.isComposing) return;
    event.preventDefault();
    applyCode();
  });
  byId("copy-code").addEventListener("click", copyCode);
  byId("copy-link").addEventListener("click", copyLink);
  byId("reset-options").addEventListener("click", resetOptions);
  addEventListener("hashchange", applyLinkCode);
  byId("options").addEventListener("submit", randomize);
  byId("spoiler-search").addEventListener("input", filterSpoiler);
  // Any change of an option or the seed makes the last job's code stale; every choice is kept.
  for (const kind of ["input", "change"]) {
    byId("options").addEventListener(kind, (event) => {
      if (event.target.id === "settings-code") return;
      if (byId("option-panels").contains(event.target) || event.target.id === "seed") {
        lastJobCode = "";
      }
      remember();
    });
  }
  try {
    const answer = await core.ready;
    buildOptions(answer);
    buildOutputs(answer.outputs);
    describeImageForms(answer.imageForms);
    const kept = rememberedChoices();
    if (kept) showChoices(kept);
    document.title = `KRV Randomizer ${answer.version}`;
    byId("version").textContent = `Version ${answer.version}`;
    byId("randomize").disabled = false;
    showStatus("Ready.");
    // On a narrow screen the options fold away at first, so that Randomize is near the picker.
    if (matchMedia("(max-width: 40rem)").matches) byId("options-details").open = false;
    // A game the link carries goes over the last choices.
    await applyLinkCode();
    // Milliseconds from the start of the navigation, for the benchmark.
    document.documentElement.dataset.readyMs = performance.now().toFixed(0);
    document.documentElement.dataset.ready = "true";
  } catch (error) {
    showError(error.message);
  }
  if ("serviceWorker" in navigator && !workerSource) {
    navigator.serviceWorker.register("service-worker.js").catch(() => {});
  }
}

start();
