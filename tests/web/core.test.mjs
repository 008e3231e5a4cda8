// The core as the page's worker runs it, loaded straight into node: the option rows it hands
// the page and the settings code both ways.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import { loadCore } from "./support.mjs";

let core;
before(async () => { core = await loadCore(); });

const rowsOf = () => core.ask("krv_option_rows").rows;
const valuesOf = (changes) => {
  const rows = rowsOf();
  const values = rows.map((row) => row.default);
  for (const [field, value] of Object.entries(changes)) {
    values[rows.find((row) => row.field === field).index] = value;
  }
  return values;
};

describe("option rows", () => {
  test("every row comes in table order with its kind, default and choices", () => {
    const rows = rowsOf();
    assert.deepEqual(rows.map((row) => [row.field, row.kind]), [
      ["models", "choice"], ["moves", "choice"], ["creatures", "choice"], ["innate", "choice"],
      ["evolutions", "choice"], ["uncatchable", "flag"], ["safety", "choice"],
      ["multiplier_enabled", "flag"], ["multiplier", "whole"], ["tech_effects", "flag"],
      ["domain_music", "flag"], ["seed", "seed"],
    ]);
    rows.forEach((row, i) => assert.equal(row.index, i));
    const byField = Object.fromEntries(rows.map((row) => [row.field, row]));
    // The defaults the command line and the window share.
    assert.equal(byField.models.choices[byField.models.default].word, "random");
    assert.equal(byField.creatures.choices[byField.creatures.default].word, "rank");
    assert.equal(byField.safety.choices[byField.safety.default].word, "vanilla");
    assert.equal(byField.seed.default, 0);
    assert.equal(byField.multiplier.enables, byField.multiplier_enabled.index);
    assert.equal(byField.seed.valueCount, 2 ** 32 + 1);
  });

  test("tool tips reach the page untouched, quotes and all", () => {
    const rows = rowsOf();
    const models = rows.find((row) => row.field === "models");
    assert.equal(models.headingToolTip, "Randomize the models seen when navigating the domains?");
    assert.equal(models.choices[4].toolTip,
      "Randomize models within all possible options (vexbeetles, chests...)");
    assert.equal(rows.find((row) => row.field === "tech_effects").toolTip,
      "Randomize the visual effects of techs (power remains unchanged)?");
  });
});

describe("seed box", () => {
  const cases = [
    ["", 0], ["   ", 0], ["0", 1], [" 42 ", 43], ["4294967295", 4294967296],
    ["4294967296", null], ["-1", null], ["+5", null], ["12a", null], ["1.5", null], ["0x10", null],
  ];
  for (const [text, value] of cases) {
    test(`"${text}"`, () => {
      const answer = core.ask("krv_parse_seed", text);
      if (value === null) {
        assert.equal(answer.error, "The seed must be a whole number from 0 to 4294967295");
      } else {
        assert.deepEqual(answer, { value });
      }
    });
  }
});

describe("settings code", () => {
  const sets = [
    [{}, 1],
    [{ models: 4, moves: 2, innate: 3, evolutions: 3, uncatchable: 1, tech_effects: 1,
       domain_music: 1, multiplier_enabled: 1, multiplier: 2147483647 }, 4294967296],
    [{ safety: 2, models: 1, creatures: 1, multiplier_enabled: 1, multiplier: 0 }, 123457],
    // A choice no button stands for (no move randomizer) still goes through the code.
    [{ moves: 0, safety: 1 }, 8],
  ];
  for (const [changes, seedValue] of sets) {
    test(`round trip of ${JSON.stringify(changes)}, seed ${seedValue - 1}`, () => {
      const values = valuesOf({ ...changes, seed: seedValue });
      const { code } = core.ask("krv_settings_code", values.join(","));
      assert.match(code, /^KRV1-[0-9A-HJKMNP-TV-Z-]+$/);
      assert.ok(code.length <= 40);
      const read = core.ask("krv_read_settings_code", code);
      assert.equal(read.code, code);
      // The multiplier is only in the code while it is on.
      const expected = values.slice();
      const rows = rowsOf();
      const enabled = rows.find((row) => row.field === "multiplier_enabled").index;
      const multiplier = rows.find((row) => row.field === "multiplier").index;
      if (expected[enabled] === 0) expected[multiplier] = 1;
      assert.deepEqual(read.values, expected);
    });
  }

  test("read in any form a player types: lower case, no dashes, look-alikes, spaces", () => {
    const { code } = core.ask("krv_settings_code", valuesOf({ seed: 99 }).join(","));
    const loose = "  " + code.toLowerCase().replaceAll("-", "").replaceAll("0", "o") + " ";
    assert.equal(core.ask("krv_read_settings_code", loose).code, code);
  });

  test("a mistyped, cut or foreign code is refused with the one message", () => {
    const { code } = core.ask("krv_settings_code", valuesOf({ seed: 5 }).join(","));
    const last = code.at(-1);
    const changed = code.slice(0, -1) + (last === "7" ? "8" : "7");
    for (const text of [changed, code.slice(0, -2), "KRV9-ABCDEF", "hello", ""]) {
      assert.deepEqual(core.ask("krv_read_settings_code", text),
        { error: `Not a valid settings code: ${text}` },
        text);
    }
  });

  test("no code without a seed: the seed box's message", () => {
    assert.deepEqual(core.ask("krv_settings_code", valuesOf({}).join(",")),
      { error: "The seed must be a whole number from 0 to 4294967295" });
  });
});
