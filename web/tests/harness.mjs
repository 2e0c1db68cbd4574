// What the page tests share: the local server, Debian's chromium driven by
// playwright-core, the edits made through the page's labelled inputs, and
// the native core's side (build/native/tools/page_edits/quillfen_page_edits).
import { chromium } from "playwright-core";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

export const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const dist = join(root, "dist", "web");
// The native build whose tools the tests use (tools/bench gives its own).
export const nativeBuild = process.env.QUILLFEN_NATIVE_BUILD || join(root, "build", "native");
export const tool = join(nativeBuild, "tools", "page_edits", "quillfen_page_edits");

export const KIND = { nesticle: 1, nnnesterj: 2, fceultra: 3, nestopia: 4, newer: 5 };

export function privateDir(tag) {
  return mkdtempSync(join(tmpdir(), `quillfen-web-${tag}-`));
}

// Starts the page's server on a free port; resolves to { url, stop }.
export function startServer() {
  const server = spawn(process.execPath, [join(root, "web", "serve.mjs"), dist, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the server did not start")), 10000);
    server.stdout.on("data", (data) => {
      const found = String(data).match(/serving (http:\S+)/);
      if (found) {
        clearTimeout(timer);
        resolve({ url: found[1], stop: () => server.kill() });
      }
    });
  });
}

export function chromiumPath() {
  if (process.env.QUILLFEN_CHROMIUM) return process.env.QUILLFEN_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    const path = join(dir, "chromium");
    if (dir && existsSync(path)) return path;
  }
  return "/usr/bin/chromium";
}

export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
    timeout: 30000,
  });
}

// A page on the editor, ready; every request it makes is kept in `requests`.
// With `fileAccess: false` the page has no File System Access API, so that
// it opens through its file input and saves by download.
export async function openPage(browser, url,
  { fileAccess = false, viewport = { width: 1200, height: 900 }, colorScheme = "light" } = {}) {
  const context = await browser.newContext({ viewport, colorScheme, acceptDownloads: true, hasTouch: viewport.width < 600 });
  if (!fileAccess)
    await context.addInitScript(() => {
      delete window.showOpenFilePicker;
      delete window.showSaveFilePicker;
    });
  const page = await context.newPage();
  page.requests = [];
  page.alerts = [];
  page.on("request", (request) => page.requests.push(request.url()));
  page.on("dialog", (dialog) => {
    page.alerts.push(dialog.type());
    dialog.dismiss().catch(() => {});
  });
  page.setDefaultTimeout(10000);
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]");
  return page;
}

export async function openFile(page, path, kind) {
  await page.getByLabel("Emulator").selectOption({ value: String(kind) });
  const opens = await page.evaluate(() => document.body.dataset.opens || "0");
  await page.setInputFiles("#file-input", path);
  await page.waitForFunction((n) => (document.body.dataset.opens || "0") !== n, opens);
}

export const message = (page) => page.locator("#message").textContent();

const MEMBER_LABELS = {
  level: "Level", strength: "Strength", agility: "Agility", vitality: "Vitality", intelligence: "Intelligence",
  luck: "Luck", hp1: "HP 1", hp2: "HP 2", mp1: "MP 1", mp2: "MP 2", experience: "Experience",
};
export const CASINO_LABELS = ["Royal Flush", "5 of a Kind", "Straight Flush", "4 of a Kind", "Full House", "Flush",
  "Straight", "3 of a kind", "2 Pairs", "Top Score of Double Up", "Top Takes of Double Up", "Total Bets", "Total Takes"];
const STOCK_LABELS = ["Boomerang In Stock", "Chain Sickle In Stock", "Sword of Malice In Stock"];
const TABS = { member: "Hero Stat and Item edit", act3: "Act 3 Taloon", return: "Return Locations",
  hero: "Zenithian Hero", spells: "Spells", casino: "Casino Stats" };

const exact = (page, label) => page.getByLabel(label, { exact: true });
const tab = (page, key) => page.locator("nav").getByRole("button", { name: TABS[key], exact: true }).click();

// Makes the edits of an edit list (tools/page_edits/page_edits.h) through the
// page's labelled inputs, as a player would.
export async function editInPage(page, edits) {
  for (const line of edits.trim().split("\n")) {
    const [what, ...w] = line.trim().split(/\s+/);
    switch (what) {
      case "member":
        await tab(page, "member");
        await exact(page, "Hero").selectOption({ value: w[0] });
        await exact(page, MEMBER_LABELS[w[1]]).fill(w[2]);
        break;
      case "item":
        await tab(page, "member");
        await exact(page, "Hero").selectOption({ value: w[0] });
        await exact(page, `Items, slot ${Number(w[1]) + 1}`).selectOption({ value: w[2] });
        await exact(page, `Equipped ${Number(w[1]) + 1}`).setChecked(w[3] === "1");
        break;
      case "gold": case "coins":
        await tab(page, "member");
        await exact(page, what === "gold" ? "Gold" : "Coins").fill(w[0]);
        break;
      case "spell": {
        await tab(page, "spells");
        await exact(page, "Magic").selectOption({ value: w[0] });
        const n = Number(w[1]);
        const name = n < 16 ? `battle ${n + 1}` : `command ${n - 15}`;
        await page.locator("#editor-spells").getByLabel(new RegExp(`\\(${name}\\)$`)).setChecked(w[2] === "1");
        break;
      }
      case "return":
        await tab(page, "return");
        await page.locator("#editor-return").getByLabel(new RegExp(`\\(${Number(w[0]) + 1}\\)$`)).setChecked(w[1] === "1");
        break;
      case "hero":
        await tab(page, "hero");
        await exact(page, "Name").fill(w[0] === "-" ? "" : w[0]);
        await exact(page, w[1] === "1" ? "Female" : "Male").check();
        break;
      case "wages": case "profits":
        await tab(page, "act3");
        await exact(page, what === "wages" ? "Wages" : "Profits").fill(w[0]);
        break;
      case "stock":
        await tab(page, "act3");
        await exact(page, STOCK_LABELS[Number(w[0])]).setChecked(w[1] === "1");
        break;
      case "shop":
        await tab(page, "act3");
        await exact(page, "Slot").selectOption({ value: w[0] });
        await exact(page, "Item").selectOption({ value: w[1] });
        break;
      case "casino":
        await tab(page, "casino");
        await exact(page, CASINO_LABELS[Number(w[0])]).fill(w[1]);
        break;
      default:
        throw new Error(`not an edit: ${line}`);
    }
  }
}

// Saves by download; resolves to the saved bytes and the name offered.
export async function saveByDownload(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("button", { name: "Save", exact: true }).click()]);
  return { bytes: readFileSync(await download.path()), name: download.suggestedFilename() };
}

// The native core's file for the same input and edits.
export function nativeSave(dir, kind, input, edits) {
  const editsPath = join(dir, "edits.txt");
  const out = join(dir, "native.out");
  writeFileSync(editsPath, edits);
  execFileSync(tool, ["apply", String(kind), input, editsPath, out], { stdio: ["ignore", "ignore", "pipe"] });
  return readFileSync(out);
}

// Checks a saved file by the layout model; throws with what differs.
export function checkByModel(dir, kind, bytes, edits) {
  const editsPath = join(dir, "edits.txt");
  const file = join(dir, "check.bin");
  writeFileSync(editsPath, edits);
  writeFileSync(file, bytes);
  execFileSync(tool, ["check", String(kind), file, editsPath], { stdio: ["ignore", "ignore", "pipe"] });
}

export function samples(dir) {
  execFileSync(join(nativeBuild, "samples", "quillfen_samples"), [dir], { stdio: "ignore" });
  return [
    ["nesticle.sta", KIND.nesticle], ["nnnesterj.ss0", KIND.nnnesterj], ["fceultra.fc0", KIND.fceultra],
    ["nestopia.ns1", KIND.nestopia], ["fceux.fc1", KIND.newer], ["nestopia-ue.nst", KIND.newer],
    ["mesen.mss", KIND.newer], ["retroarch.state", KIND.newer], ["quicknes.state", KIND.newer],
    ["mednafen.mc0", KIND.newer], ["ares.bs1", KIND.newer], ["punes.p00", KIND.newer],
    ["bizhawk.QuickNes.QuickSave1.State", KIND.newer], ["bizhawk.NesHawk.QuickSave2.State", KIND.newer],
  ].map(([name, kind]) => ({ name, kind, path: join(dir, name) }));
}

// One edit of every editor, with values wider than their fields.
export const EVERY_EDITOR = `
member 0 level 300
member 2 hp1 70000
member 1 experience 123456
member 3 luck 77
item 0 3 11 1
item 4 7 127 0
gold 54321
coins 777
spell 1 4 1
spell 0 20 1
return 12 1
return 0 0
hero Ragnar1 1
wages 5000
stock 1 1
shop 2 5
profits 4242
casino 3 999
casino 12 16777215
`;
