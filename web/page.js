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

function checkControl(type, name, id, labelText, hintText) {
  const box = document.createElement("div");
  box.className = "check";
  const input = document.createElement("input");
  input.type = type;
  input.id = id;
  if (name) input.name = name;
  const label = document.createElement("label");
  label.htmlFor = id;
  label.textContent = labelText;
  box.append(input, label);
  const hint = describe(input, id + "-hint", hintText);
  if (hint) box.append(hint);
  return { box, input };
}

function labelOf(widget, fallback) {
  return (widget && texts[widget] && texts[widget].text) || fallback;
}

// A radio group: one fieldset with the panel's heading, a button per choice that has one.
function choicePanel(row) {
  const fieldset = document.createElement("fieldset");
  fieldset.id = "option-" + row.field;
  const first = row.choices.find((c) => c.widget);
  const legend = document.createElement("legend");
  legend.textContent = (first && texts[first.widget] && texts[first.widget].heading) ||
    labelOf(row.heading, row.title || row.field);
  fieldset.append(legend);
  if (row.headingToolTip) {
    const hint = describe(fieldset, fieldset.id + "-hint", row.headingToolTip);
    fieldset.append(hint);
  }
  const radios = [];
  row.choices.forEach((choice, value) => {
    if (!choice.widget) return;
    const { box, input } = checkControl("radio", row.field, `${row.field}-${choice.word || value}`,
      labelOf(choice.widget, choice.word), choice.toolTip);
    input.value = String(value);
    radios.push(input);
    fieldset.append(box);
  });
  rowInputs.set(row.index, { kind: row.kind, radios, row });
  return fieldset;
}

function flagControl(row) {
  const { box, input } = checkControl("checkbox", null, "option-" + row.field,
    labelOf(row.widget, row.title || row.field), row.toolTip);
  rowInputs.set(row.index, { kind: row.kind, input, row });
  return box;
}

function wholeControl(row) {
  const box = document.createElement("div");
  box.className = "whole";
  const input = document.createElement("input");
  input.type = "number";
  input.id = "option-" + row.field;
  input.min = "0";
  input.max = String(row.valueCount - 1);
  input.step = "1";
  const label = document.createElement("label");
  label.htmlFor = input.id;
  label.textContent = row.title || row.field;
  box.append(label, input);
  const hint = describe(input, input.id + "-hint", row.help);
  if (hint) box.append(hint);
  rowInputs.set(row.index, { kind: row.kind, input, row });
  return box;
}

// The outputs the core offers the page, the first chosen; each radio's value is the output's word.
function buildOutputs(outputs) {
  const fieldset = byId("output-choice");
  outputs.forEach((output, i) => {
    const { box, input } = checkControl("radio", "output", "output-" + output.word, output.text,
      output.help);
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
  for (const row of rows) {
    if (row.kind === "choice") {
      panels.append(choicePanel(row));
    } else if (row.kind === "flag" || row.kind === "whole") {
      if (!extras) {
        extras = document.createElement("fieldset");
        extras.id = "option-extras";
        const legend = document.createElement("legend");
        legend.textContent = (row.widget && texts[row.widget] && texts[row.widget].heading) ||
          "Extras";
        extras.append(legend);
        panels.append(extras);
      }
      extras.append(row.kind === "flag" ? flagControl(row) : wholeControl(row));
    } else if (row.kind === "seed") {
      rowInputs.set(row.index, { kind: row.kind, input: byId("seed"), row });
      const hint = row.widget && texts[row.widget] && texts[row.widget].placeholder;
      if (hint) byId("seed-hint").textContent = hint;
    }
  }
  // A row that another turns on (the multiplier's check box) enables its input.
  for (const row of rows) {
    if (row.enables === null) continue;
    const source = rowInputs.get(row.enables).input;
    const target = rowInputs.get(row.index).input;
    const follow = () => { target.disabled = !source.checked; };
    source.addEventListener("change", follow);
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
    return;
  }
  setValues(answer.values);
  byId("settings-code").value = answer.code;
  lastJobCode = "";
  showStatus("Options and seed set from the settings code.");
}

// ---- files ----

let chosenFiles = [];

function chooseFiles(files) {
  chosenFiles = Array.from(files);
  const list = byId("chosen-files");
  list.replaceChildren(...chosenFiles.map((file) => {
    const item = document.createElement("li");
    item.textContent = `${file.name} (${file.size.toLocaleString("en")} bytes)`;
    return item;
  }));
  clearError();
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

function addDownload(blob, name, what) {
  const url = URL.createObjectURL(blob);
  downloadUrls.push(url);
  const item = document.createElement("li");
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.textContent = `Download ${what}: ${name}`;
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

// "== FILE: … ==" starts a file's changes; each line after it is "entry: changes".
function spoilerRows(text) {
  const result = [];
  let file = null;
  for (const line of text.split("\n")) {
    const heading = /^== ([^:]+): .* ==$/.exec(line);
    if (heading) {
      file = heading[1];
    } else if (file && line) {
      const colon = line.indexOf(": ");
      result.push(colon < 0 ? [file, line, ""] : [file, line.slice(0, colon), line.slice(colon + 2)]);
    }
  }
  return result;
}

function showSpoiler(text) {
  const table = byId("spoiler-table");
  const head = document.createElement("tr");
  for (const name of ["File", "Entry", "Changes"]) {
    const cell = document.createElement("th");
    cell.scope = "col";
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

function filterSpoiler() {
  const words = byId("spoiler-search").value.toLowerCase().split(/\s+/).filter(Boolean);
  let shown = 0;
  const all = byId("spoiler-table").tBodies[0].rows;
  for (const row of all) {
    const text = row.textContent.toLowerCase();
    row.hidden = !words.every((word) => text.includes(word));
    if (!row.hidden) shown++;
  }
  byId("spoiler-count").textContent = `${shown} of ${all.length} changes shown`;
}

async function randomize(event) {
  event.preventDefault();
  clearResults();
  const button = byId("randomize");
  const started = performance.now();
  try {
    const values = await readValues();
    button.disabled = true;
    showStatus("Randomizing…");
    const answer = await core.call({
      type: "randomize",
      files: chosenFiles,
      values,
      spoiler: byId("write-spoiler").checked,
      output: document.querySelector("input[name=output]:checked").value,
    });
    if (answer.error) {
      showError(answer.error);
      return;
    }
    showResult(answer);
    const elapsed = performance.now() - started;
    showStatus(`Done in ${(elapsed / 1000).toFixed(2)} s.`);
    // For the benchmark and the tests: the job's time from the press of Randomize to the result
    // shown, what the worker held of memory and of the player's files, and how much of the
    // files it read.
    document.documentElement.dataset.jobMs = elapsed.toFixed(0);
    document.documentElement.dataset.workerBytes = String(answer.heldBytes);
    document.documentElement.dataset.readBytes = String(answer.readBytes);
  } catch (error) {
    showError(error.message);
  } finally {
    button.disabled = false;
  }
}

function showResult(answer) {
  byId("result-settings").textContent = answer.settingsCode;
  byId("result-checksum").textContent = answer.checksum;
  byId("result-seed").textContent = String(answer.seed);
  lastJobCode = answer.settingsCode;
  byId("settings-code").value = answer.settingsCode;
  for (const file of answer.files) addDownload(file.blob, file.name, file.what);
  const note = byId("patch-note");
  note.hidden = !answer.patchFor;
  if (answer.patchFor) {
    note.textContent = "Emulators apply the patch when it lies beside the image with the same " +
      `name: keep ${answer.files[0].name} beside ${answer.patchFor}.`;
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
  byId("copy-code").addEventListener("click", copyCode);
  byId("options").addEventListener("submit", randomize);
  byId("spoiler-search").addEventListener("input", filterSpoiler);
  // Any change of an option or the seed makes the last job's code stale.
  byId("options").addEventListener("input", (event) => {
    if (byId("option-panels").contains(event.target) || event.target.id === "seed") {
      lastJobCode = "";
    }
  });
  try {
    const answer = await core.ready;
    buildOptions(answer);
    buildOutputs(answer.outputs);
    describeImageForms(answer.imageForms);
    document.title = `KRV Randomizer ${answer.version}`;
    byId("randomize").disabled = false;
    showStatus("Ready.");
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
