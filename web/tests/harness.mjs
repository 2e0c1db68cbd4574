// What the page tests share: the local server, Debian's chromium driven by
// playwright-core, the edits made through the page's labelled inputs, and
// the native core's side (build/native/tools/page_edits/quillfen_page_edits).
import { chromium } from "playwright-core";
import { makeEdits } from "./edits.mjs";
export { CASINO_LABELS } from "./edits.mjs";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

export const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const dist = join(root, "dist", "web");
// The native build whose tools the tests use (tools/bench gives its own).
export const nativeBuild = process.env.QUILLFEN_NATIVE_BUILD || join(root, "build", "native");
export const tool = join(nativeBuild, "tools", "page_edits", "quillfen_page_edits");

// The bound of a start that is slow only because the machine is busy (a
// browser, WebKitWebDriver and its MiniBrowser, the page's server): room to
// spare over the longest seen with every core kept busy by another process
// (README, "How long the tests take"). What the page does once it runs keeps
// the tests' own, shorter bounds.
export const START_MS = 120000;

export const KIND = { nesticle: 1, nnnesterj: 2, fceultra: 3, nestopia: 4, newer: 5 };

// A folder of the test's own, removed when the test process ends.
const madeDirs = [];
process.on("exit", () => {
  for (const dir of madeDirs) rmSync(dir, { recursive: true, force: true });
});

export function privateDir(tag) {
  const dir = mkdtempSync(join(tmpdir(), `quillfen-web-${tag}-`));
  madeDirs.push(dir);
  return dir;
}

// Starts the page's server on a free port; resolves to { url, stop }.
export function startServer() {
  const server = spawn(process.execPath, [join(root, "web", "serve.mjs"), dist, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the page's server did not say where it serves in ${START_MS} ms`)),
      START_MS);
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
    timeout: START_MS,
  });
}

// "ready" once the editor is ready, the page's words where it says that it
// could not start, or false while it is still starting. Runs in the page.
export function readyOrWhyNot() {
  if (document.body && document.body.dataset.ready === "true") return "ready";
  const text = document.querySelector("#loading")?.textContent || "";
  return text.startsWith("The editor could not start.") && text;
}

// A page on the editor, ready (failing at once where it cannot start); every request it makes is kept in `requests`.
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
  const said = await (await page.waitForFunction(readyOrWhyNot)).jsonValue();
  if (said !== "ready") throw new Error(said);
  return page;
}

export async function openFile(page, path, kind) {
  await page.getByLabel("Emulator").selectOption({ value: String(kind) });
  const opens = await page.evaluate(() => document.body.dataset.opens || "0");
  await page.setInputFiles("#file-input", path);
  await page.waitForFunction((n) => (document.body.dataset.opens || "0") !== n, opens);
}

export const message = (page) => page.locator("#message").textContent();

// Makes the edits of an edit list (tools/page_edits/page_edits.h) through the
// page's labelled inputs, as a player would (web/tests/edits.mjs).
export const editInPage = (page, edits) => makeEdits(playwrightActions(page), edits);

function playwrightActions(page) {
  const find = (q) => q.nth !== undefined ? page.locator(q.within).locator("input, select").nth(q.nth)
    : q.endsWith ? page.locator(q.within).getByLabel(new RegExp(`${q.endsWith.replace(/[()]/g, "\\$&")}$`))
    : page.getByLabel(q.label, { exact: true });
  return {
    tab: (name) => page.getByRole("tab", { name, exact: true }).click(),
    // A number box reads what was typed on Enter; a refusal stops the edits.
    fill: async (q, text) => {
      const box = find(q);
      await box.fill(text);
      await box.press("Enter");
      if (await box.getAttribute("aria-invalid"))
        throw new Error(`the page refused ${text}: ${await box.evaluate((e) => document.getElementById(`${e.id}-note`).textContent)}`);
    },
    select: (q, value) => find(q).selectOption({ value }),
    check: (q, on) => find(q).setChecked(on),
  };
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
    ["punes-0.112.p00", KIND.newer], ["ares-v154.bs1", KIND.newer], ["lemuroid.slot1", KIND.newer],
  ].map(([name, kind]) => ({ name, kind, path: join(dir, name) }));
}

// One edit of every editor, with the largest values some fields hold.
export const EVERY_EDITOR = `
member 0 level 255
member 2 hp1 65535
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
