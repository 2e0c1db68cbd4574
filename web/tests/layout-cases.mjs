// The page at a phone's width (360 × 740), and a desktop's, in every engine, each engine's file
// calling layoutCases(name, cases) with what engineCases(name) gave: before
// a file is open and in each editor, in the light and the dark scheme,
//
// - nothing makes the page scroll sideways or stands cut off at its edge;
// - every control is 44 px or more each way (a check box with its row, which
//   is its label), and no two controls touch (4 px of room or more);
// - a list's longest entry (every item's name) fits its box whole, and so
//   does the widest number a box may show;
// - every control's edge (or its fill, for a filled one) stands at 3:1 or
//   more against what lies behind it;
// - after editing the last field of an editor, and gold, Save is on screen
//   and the field is not under the bar.
//
// Each scheme is a tab of its own, in the scheme as the engine is told it
// (web/tests/engines.mjs), so that the dark run is the page's own dark.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { engineMissing } from "./engines.mjs";
import { privateDir } from "./harness.mjs";

const PHONE = { width: 360, height: 740 };
const DESKTOP = { width: 1100, height: 820 };
const EDITORS = ["member", "act3", "return", "hero", "spells", "casino"];

// What is wrong with the layout as it stands. Runs in the page.
export function layoutProblems() {
  const out = [];
  const doc = document.documentElement;
  const width = doc.clientWidth;
  if (doc.scrollWidth > width) out.push(`the page scrolls sideways to ${doc.scrollWidth} px`);
  const shown = (e) => e.getClientRects().length && getComputedStyle(e).visibility !== "hidden" &&
    !e.closest(".sr, .hidden, [hidden]");
  const nameOf = (e) => e.id || (e.labels && e.labels[0] ? e.labels[0].textContent.trim() : e.textContent.trim());
  const controls = [...document.querySelectorAll("input:not([type=file]), select, button")].filter(shown);
  // A check box is worked through its row, which is its label.
  const target = (e) => (e.matches("[type=checkbox], [type=radio]") && e.closest("label")) || e;
  const boxes = controls.map((e) => ({ e, r: target(e).getBoundingClientRect(), foot: !!e.closest("footer") }));
  for (const { e, r } of boxes) {
    if (r.height < 43.5 || r.width < 43.5) out.push(`${nameOf(e)} is ${Math.round(r.width)} × ${Math.round(r.height)} px`);
    if (r.left < -0.5 || r.right > width + 0.5) out.push(`${nameOf(e)} stands cut off at the side`);
  }
  for (let i = 0; i < boxes.length; i++)
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, b] = [boxes[i], boxes[j]];
      if (a.foot !== b.foot) continue; // the bar stands over the page
      const apart = Math.max(b.r.left - a.r.right, a.r.left - b.r.right, b.r.top - a.r.bottom, a.r.top - b.r.bottom);
      if (apart < 3.5) out.push(`${nameOf(a.e)} and ${nameOf(b.e)} have ${Math.round(apart)} px between them`);
    }

  // A list's entries, and the widest number of a box, measured in the
  // control's own font against its room.
  for (const list of controls.filter((e) => e.matches("select, [data-max]"))) {
    const style = getComputedStyle(list);
    const room = list.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const texts = list.matches("select") ? [...list.options].map((o) => o.textContent) : [list.dataset.max];
    const probe = document.createElement("span");
    for (const key of ["fontFamily", "fontSize", "fontWeight", "fontStyle", "letterSpacing"]) probe.style[key] = style[key];
    probe.style.position = "absolute";
    probe.style.whiteSpace = "pre";
    probe.style.visibility = "hidden";
    document.body.append(probe);
    let widest = { text: "", width: 0 };
    for (const text of texts) {
      probe.textContent = text;
      const w = probe.getBoundingClientRect().width;
      if (w > widest.width) widest = { text, width: w };
    }
    probe.remove();
    if (widest.width > room + 0.5)
      out.push(`${nameOf(list)}: "${widest.text}" needs ${Math.ceil(widest.width)} px, the control has ${Math.floor(room)}`);
  }

  // Contrast of a control's edge, or of its fill, with what is behind it.
  const rgb = (text) => {
    const m = /rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:\s*[,/]\s*([\d.]+%?))?/.exec(text);
    if (!m) return null;
    const alpha = m[4] === undefined ? 1 : m[4].endsWith("%") ? parseFloat(m[4]) / 100 : Number(m[4]);
    return { c: [m[1], m[2], m[3]].map(Number), alpha };
  };
  const luminance = ({ c }) => {
    const [r, g, b] = c.map((v) => {
      const s = v / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (x, y) => {
    const [a, b] = [luminance(x), luminance(y)].sort((p, q) => q - p);
    return (a + 0.05) / (b + 0.05);
  };
  const behind = (e) => {
    for (let p = e.parentElement; p; p = p.parentElement) {
      const c = rgb(getComputedStyle(p).backgroundColor);
      if (c && c.alpha > 0.5) return c;
    }
    return { c: [255, 255, 255], alpha: 1 };
  };
  for (const e of controls) {
    if (e.disabled) continue;
    const style = getComputedStyle(e);
    const back = behind(e);
    const edge = parseFloat(style.borderTopWidth) > 0 && style.borderTopStyle !== "none" ? rgb(style.borderTopColor) : null;
    const fill = rgb(style.backgroundColor);
    const best = Math.max(edge && edge.alpha > 0.5 ? ratio(edge, back) : 1, fill && fill.alpha > 0.5 ? ratio(fill, back) : 1);
    if (best < 3) out.push(`${nameOf(e)}: its edge stands at ${best.toFixed(2)}:1`);
  }
  return out;
}

// Where Save and a field stand once the field has been edited. Runs in the page.
export function barProblems(selector) {
  const out = [];
  const save = document.getElementById("save").getBoundingClientRect();
  if (save.top < 0 || save.bottom > innerHeight + 0.5) out.push(`Save stands at ${Math.round(save.top)}–${Math.round(save.bottom)} px`);
  const bar = document.querySelector("footer").getBoundingClientRect();
  const field = document.querySelector(selector);
  const r = ((field.matches("[type=checkbox]") && field.closest("label")) || field).getBoundingClientRect();
  if (r.bottom > bar.top + 0.5) out.push(`${field.id} is under the bar (${Math.round(r.bottom)} px, the bar at ${Math.round(bar.top)})`);
  if (r.top < -0.5) out.push(`${field.id} is above the screen`);
  return out;
}

// Marks the last control of the open editor and gives it focus, as a player
// who reached it would; resolves to its kind.
function focusLast() {
  const panel = document.querySelector("[role=tabpanel]:not([hidden])");
  const all = [...panel.querySelectorAll("input, select")].filter((e) => e.getClientRects().length);
  for (const e of document.querySelectorAll("[data-last]")) e.removeAttribute("data-last");
  const last = all[all.length - 1];
  last.setAttribute("data-last", "");
  last.focus();
  return last.matches("select") ? "select" : last.type;
}

export function layoutCases(name, cases) {
  const missing = engineMissing(name);
  const skip = missing ? { skip: `${missing} is not installed` } : {};
  test(`${name}: at 360 px and at a desktop's width, in both schemes, nothing is cut or off the side, controls are 44 px with room, ` +
    "item names are whole, edges stand at 3:1, and Save stays in view", skip, async () => {
    let tab = null;
    try {
      for (const colorScheme of ["light", "dark"]) {
        tab = await cases.engine.newTab({ ...PHONE, colorScheme });
        await tab.goto(cases.server.url);
        await tab.ready();
        assert.equal(await tab.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches), colorScheme === "dark",
          `${name}: a ${colorScheme} tab`);
        const check = async (where) => {
          assert.deepEqual(await tab.evaluate(layoutProblems), [], `${name}, ${where}, ${colorScheme}`);
        };
        await check("the welcome");
        // A refusal stands in the bar at the foot, with its close button.
        const picture = join(privateDir(`layout-${name}`), "picture.png");
        writeFileSync(picture, Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"), Buffer.alloc(4000, 7)]));
        await tab.openFile(picture, cases.KIND.newer);
        assert.match(await tab.message(), /Nothing was loaded/);
        await check("a refusal");
        const file = cases.sample("fceux.fc1");
        await tab.openFile(file.path, file.kind);
        for (const key of EDITORS) {
          await tab.openTab(key);
          await tab.evaluate(() => window.scrollTo(0, 0));
          await check(key);
          const kind = await tab.evaluate(focusLast);
          if (kind === "text") await tab.fill("[data-last]", "1");
          else if (kind === "select") await tab.select("[data-last]", "3");
          else await tab.click("[data-last]");
          assert.deepEqual(await tab.evaluate(barProblems, "[data-last]"), [], `${name}, ${key}: after its last field`);
        }
        // Gold, at the foot of the party's fields.
        await tab.openTab("member");
        await tab.evaluate(() => window.scrollTo(0, 0));
        const gold = await tab.find({ label: "Gold" });
        await tab.evaluate((s) => document.querySelector(s).focus(), gold);
        await tab.fill(gold, "4321");
        assert.deepEqual(await tab.evaluate(barProblems, gold), [], `${name}: after gold`);
        assert.equal(await tab.evaluate(() => document.querySelector("#file-state").textContent), "unsaved edits");
        assert.deepEqual(await tab.errors(), []);
        // A desktop's width shows more at once, by the same rules.
        await tab.close();
        tab = await cases.engine.newTab({ ...DESKTOP, colorScheme });
        await tab.goto(cases.server.url);
        await tab.ready();
        await check("the welcome, at desktop width");
        await tab.openFile(file.path, file.kind);
        for (const key of EDITORS) {
          await tab.openTab(key);
          await check(`${key}, at desktop width`);
        }
        await tab.close();
        tab = null;
      }
    } finally {
      await tab?.close();
    }
  });
  return cases;
}
