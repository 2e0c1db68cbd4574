// What a player meets around the edits, in every engine, each engine's file
// calling startCases(name, cases) with what engineCases(name) gave:
//
// - on a slowed start (the core held back by the server) the words stand
//   on the first screen of a phone, in place of the Emulator list; Open is
//   live only once it takes a file; a file chosen, then one dropped, before
//   the core is ready are held (the drop kept from the browser), and the
//   last of them opens once it is; index.html opened from a folder says on
//   the first screen why it cannot start, with no Open to press;
// - after a save of a file with a long name, upright and on its side, the
//   foot takes a third of the screen at most, shows the name once, cut in
//   its middle, and scrolls nothing; the word of success goes by itself, a
//   refusal stays;
// - a double tap on Save downloads once;
// - with the browser's text at 150 %, the page at 360 px holds;
// - served under a sub-path, the app's id is the page's folder; headings go
//   in order at every width; a dark tab is dark.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { By } from "selenium-webdriver";
import { servePage } from "../serve.mjs";
import { engineMissing, NARROW_FRAME } from "./engines.mjs";
import { dist, privateDir } from "./harness.mjs";
import { layoutProblems } from "./layout-cases.mjs";

const PHONE = { width: 360, height: 740 };
const SIDEWAYS = { width: 740, height: 360 };
const DESKTOP = { width: 1100, height: 820 };
const LONG_NAME = "The Long Quest of Chapters (USA) (Rev 1).QuickNes.QuickSave1.State";
const HELD_MS = 4000; // the core held back for this long
const SAID_MS = 8000; // page.js: how long a word of success stays

// Where the page stands while it starts. Runs in the page.
// `want`: "page" (once the page is there, not the page before it), "live"
// (only once Open is live), "opening" (only once the page
// says it opens a file), "settled" (once it is ready or failed), or none.
function startingView(want) {
  const shown = (e) => Boolean(e && e.getClientRects().length && !e.closest("[hidden]"));
  const words = document.getElementById("loading");
  const open = document.getElementById("open");
  const r = words && words.getBoundingClientRect();
  const welcome = document.getElementById("welcome");
  const view = {
    ready: document.body?.dataset.ready === "true",
    failed: Boolean(document.body?.classList.contains("failed")),
    opens: document.body?.dataset.opens || "0",
    words: words ? words.textContent : "",
    onFirstScreen: Boolean(r && shown(words) && r.top >= 0 && r.bottom <= innerHeight + 0.5),
    aboveWelcome: Boolean(r && welcome && r.bottom <= welcome.getBoundingClientRect().top + 0.5),
    openShown: shown(open),
    openLive: shown(open) && !open.disabled,
    takes: typeof takeChoice === "function",
    emulatorShown: shown(document.getElementById("emulator")),
  };
  if (!document.getElementById("bar")) return null;
  if (want === "live" && !view.openLive) return null;
  if (want === "opening" && !view.words.startsWith("Opening")) return null;
  if (want === "settled" && !view.ready && !view.failed) return null;
  return view;
}

// A drop of a file as the browser hands it over; true when the page kept
// it from the browser. Runs in the page.
function dropFile([name, bytes]) {
  const event = new Event("drop", { bubbles: true, cancelable: true });
  const file = new File([new Uint8Array(bytes)], name);
  Object.defineProperty(event, "dataTransfer", { value: { items: [], files: [file] } });
  document.dispatchEvent(event);
  return event.defaultPrevented;
}

// The foot as it stands. Runs in the page.
function footView() {
  const foot = document.getElementById("bar");
  const row = document.querySelector(".message-row");
  const scrolls = [foot, row, document.getElementById("message"), document.getElementById("save-bar")]
    .filter((e) => /auto|scroll/.test(getComputedStyle(e).overflowY) || e.scrollHeight > e.clientHeight + 1 &&
      getComputedStyle(e).overflowY !== "hidden").map((e) => e.id || e.className);
  const save = document.getElementById("save").getBoundingClientRect();
  return {
    height: foot.getBoundingClientRect().height,
    screen: innerHeight,
    message: row.hidden ? "" : document.getElementById("message").textContent,
    kind: document.getElementById("message").className,
    more: !document.getElementById("message-more").hidden,
    name: document.getElementById("name-shown").textContent,
    nameFits: document.getElementById("name-shown").scrollWidth <= document.getElementById("name-shown").clientWidth + 0.5,
    scrolls,
    saveInView: save.top >= 0 && save.bottom <= innerHeight + 0.5,
  };
}

// Each heading the page offers (to the eye or to a screen reader), by
// level, in the page's order. Runs in the page.
function headingLevels() {
  return [...document.querySelectorAll("h1, h2, h3, h4, h5, h6")]
    .filter((h) => h.getClientRects().length && !h.closest("[hidden]"))
    .map((h) => Number(h.tagName[1]));
}

// Two presses as quick as a double tap, each engine's own way (a driver's
// single clicks wait until a control no longer says it is busy).
async function doubleTap(tab, selector) {
  if (tab.engine.name === "chromium") await tab.page.click(selector, { clickCount: 2 });
  else if (tab.engine.name === "firefox") await tab.page.click(selector, { count: 2 });
  else {
    await tab.clear(selector);
    await tab.driver.actions().doubleClick(await tab.driver.findElement(By.css(selector))).perform();
  }
}

export function startCases(name, cases) {
  const missing = engineMissing(name);
  const options = missing ? { skip: `${missing} is not installed` } : {};
  const downloads = () => readdirSync(cases.engine.downloads).filter((n) => !/\.(part|download|crdownload)$/.test(n) &&
    !n.startsWith(".goutputstream"));

  // Waits on the page while it may be between two documents.
  async function settle(tab, fn, arg, what, timeout = 15000) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await tab.evaluate(fn, arg).catch(() => null);
      if (value) return value;
      if (Date.now() > end) throw new Error(`${name}: waited ${timeout} ms for ${what}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  test(`${name}: on a slowed start the words stand on the first screen, Open is live only once it takes a file, and ` +
    "what is chosen early opens once the editor is ready; from a folder, the reason stands there with no Open", options,
  async () => {
    const log = [];
    const site = await servePage(dist, {
      frames: true, log, delay: { "core.wasm": HELD_MS },
      extra: { ...NARROW_FRAME, "blank.html": () => "<!doctype html><title>Blank</title>" },
    });
    const fceux = cases.sample("fceux.fc1");
    const mesen = cases.sample("mesen.mss");
    let tab = await cases.engine.newTab(PHONE);
    try {
      // From a page of the server, so that the test does not wait for the
      // page's load (which waits for the core).
      await tab.goto(`${site.url}blank.html`);
      await tab.evaluate((url) => { setTimeout(() => { location.href = url; }, 0); }, site.url);
      let view = await settle(tab, startingView, "page", "the page, starting");
      const check = (view, when) => {
        assert.equal(view.ready, false, `${name}: the core is still held back (${when})`);
        assert.ok(view.onFirstScreen && view.aboveWelcome, `${name}: the words stand on the first screen (${when})`);
        assert.equal(view.emulatorShown, false, `${name}: no Emulator list before there is one (${when})`);
        if (view.openLive) assert.ok(view.takes, `${name}: a live Open takes the file (${when})`);
      };
      check(view, "at once");
      assert.equal(view.words, "Loading the editor\u2026");
      view = await settle(tab, startingView, "live", "a live Open");
      check(view, "Open live");
      await tab.setFile(fceux.path);
      view = await settle(tab, startingView, "opening", "the word on the file chosen");
      assert.equal(view.words, "Opening fceux.fc1\u2026");
      check(view, "a file chosen");
      // A drop then: the page keeps it from the browser, and opens it, the
      // last of the two.
      assert.equal(await tab.evaluate(dropFile, ["mesen.mss", [...readFileSync(mesen.path)]]), true, `${name}: the drop is the page's`);
      view = await tab.evaluate(startingView);
      assert.equal(view.words, "Opening mesen.mss\u2026");
      check(view, "a file dropped");
      await tab.waitFor(() => document.body.dataset.ready === "true" && document.body.dataset.opens === "1", null,
        "the file held to open", HELD_MS + 15000);
      assert.match(await tab.evaluate(() => document.querySelector("#file-name").textContent), /^Editing mesen\.mss \(/);
      assert.equal(await tab.evaluate(() => document.querySelector("#emulator").disabled), false);
      assert.equal(log.filter((e) => e.name === "core.wasm" && !e.fresh).length, 1, `${name}: the core is fetched once`);
      assert.deepEqual(await tab.errors(), []);
      await tab.close();

      // From a folder (WebKit's narrowest window, which frames no file).
      const folderTab = name === "webkit" ? { width: 480, height: 740 } : PHONE;
      tab = await cases.engine.newTab(folderTab);
      await tab.goto(pathToFileURL(join(dist, "index.html")).href);
      view = await tab.waitFor(startingView, "settled", "the page to start or say why not");
      if (name === "firefox") assert.equal(view.ready, true, "firefox loads the files beside the page");
      else {
        assert.match(view.words, /^The editor could not start\. .*Open quillfen\.html instead/);
        assert.ok(view.onFirstScreen && view.aboveWelcome, `${name}: the reason stands on the first screen`);
        assert.equal(view.openShown, false, `${name}: no Open`);
        assert.equal(view.emulatorShown, false, `${name}: no Emulator list`);
        assert.equal(await tab.evaluate(dropFile, ["fceux.fc1", [1, 2, 3]]), true, `${name}: a drop stays the page's`);
        assert.equal((await tab.evaluate(startingView)).opens, "0");
      }
    } finally {
      await tab.close();
      await site.stop();
    }
  });

  test(`${name}: after a save of a long-named file the foot takes a third of the screen at most, upright and on its ` +
    "side, with the name once, cut in its middle; success goes by itself, a refusal stays, nothing scrolls", options,
  async () => {
    const dir = privateDir(`foot-${name}`);
    const long = join(dir, LONG_NAME);
    copyFileSync(cases.sample("bizhawk.QuickNes.QuickSave1.State").path, long);
    const junk = join(dir, "picture.png");
    writeFileSync(junk, Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"), Buffer.alloc(4000, 7)]));
    // One tab at a time: WebKit's driver runs one session.
    let tab = null;
    try {
      for (const [size, how] of [[PHONE, "upright"], [SIDEWAYS, "on its side"]]) {
        tab = await cases.engine.newTab(size);
        await tab.goto(cases.server.url);
        await tab.ready();
        await tab.openFile(long, cases.KIND.newer);
        await tab.edit("gold 4321\n");
        const saved = await tab.saveByDownload();
        assert.equal(saved.name, LONG_NAME);
        const view = await tab.evaluate(footView);
        assert.ok(view.height <= view.screen / 3 + 0.5, `${name}, ${how}: the foot is ${view.height} of ${view.screen} px`);
        assert.match(view.message, /^Save Complete/);
        assert.ok(!view.message.includes("Long Quest"), `${name}, ${how}: the message names the file again: ${view.message}`);
        // Cut in its middle where it does not fit (a phone upright), whole where it does.
        if (how === "upright") assert.match(view.name, /^The Long.*\u2026.*\.State$/, `${name}, ${how}: the name cut in its middle`);
        else assert.ok(view.name === LONG_NAME || /^The Long.*\u2026.*\.State$/.test(view.name), view.name);
        assert.ok(view.nameFits && view.saveInView, `${name}, ${how}: ${JSON.stringify(view)}`);
        assert.deepEqual(view.scrolls, [], `${name}, ${how}: nothing scrolls in the foot`);
        if (how === "upright") {
          // The word of success goes by itself.
          await tab.waitFor(() => document.querySelector(".message-row").hidden, null, "the word of success to go",
            SAID_MS + 6000);
          assert.deepEqual(await tab.errors(), []);
          await tab.close();
        }
      }
      // A refusal, with the file still open: it too keeps to a third, the
      // rest of it a tap away; and it stays.
      const sideways = tab;
      await sideways.openFile(junk, cases.KIND.newer);
      const refused = await sideways.evaluate(footView);
      assert.equal(refused.kind, "error");
      assert.ok(refused.height <= refused.screen / 3 + 0.5, `${name}: a refusal's foot is ${refused.height} of ${refused.screen} px`);
      assert.deepEqual(refused.scrolls, []);
      if (refused.more) {
        await sideways.click("#message-more");
        assert.equal(await sideways.evaluate(() => document.getElementById("whole").open &&
          document.getElementById("whole-text").textContent), refused.message);
        await sideways.click("#whole-close");
      }
      await new Promise((r) => setTimeout(r, SAID_MS + 1000));
      const still = await sideways.evaluate(footView);
      assert.match(still.message, /Nothing was loaded/, `${name}: the refusal stays`);
      assert.deepEqual(await sideways.errors(), []);
    } finally {
      await tab?.close();
    }
  });

  test(`${name}: a double tap on Save downloads once, and Save says it is saving meanwhile`, options, async () => {
    const tab = await cases.engine.newTab();
    let count = 0;
    try {
      await tab.goto(cases.server.url);
      await tab.ready();
      const file = cases.sample("fceux.fc1");
      await tab.openFile(file.path, file.kind);
      await tab.edit("gold 77\n");
      rmSync(cases.engine.downloads, { recursive: true, force: true });
      mkdirSync(cases.engine.downloads, { recursive: true });
      if (tab.page && tab.context && name === "chromium") tab.page.on("download", () => count++);
      await doubleTap(tab, "#save");
      assert.equal(await tab.evaluate(() => document.getElementById("save").textContent), "Saving\u2026");
      await new Promise((r) => setTimeout(r, 3000));
      if (name !== "chromium") count = downloads().length;
      assert.equal(count, 1, `${name}: downloads for a double tap`);
      await tab.waitFor(() => document.getElementById("save").textContent === "Save", null, "Save again");
      assert.deepEqual(await tab.errors(), []);
    } finally {
      await tab.close();
    }
  });

  test(`${name}: with the browser's text at 150 %, the page at 360 px holds, Save in reach`, options, async () => {
    const tab = await cases.engine.newTab({ ...PHONE, fontSize: 24 });
    try {
      await tab.goto(cases.server.url);
      await tab.ready();
      assert.equal(await tab.evaluate(() => getComputedStyle(document.body).fontSize), "24px", "the browser's own size");
      // The rules of the layout at any width, but that a list shows its
      // longest entry whole: 360 px holds no such line at this size (the
      // list's own choices show it whole).
      const problems = async () => (await tab.evaluate(layoutProblems)).filter((p) => !/needs \d+ px, the control has/.test(p));
      assert.deepEqual(await problems(), [], `${name}, the welcome`);
      const file = cases.sample("fceux.fc1");
      await tab.openFile(file.path, file.kind);
      for (const key of ["member", "act3", "return", "hero", "spells", "casino"]) {
        await tab.openTab(key);
        await tab.evaluate(() => window.scrollTo(0, 0));
        assert.deepEqual(await problems(), [], `${name}, ${key}`);
        await tab.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        const view = await tab.evaluate(footView);
        assert.ok(view.saveInView && view.height <= view.screen / 3 + 0.5, `${name}, ${key}: ${JSON.stringify(view)}`);
      }
      assert.deepEqual(await tab.errors(), []);
    } finally {
      await tab.close();
    }
  });

  test(`${name}: under a sub-path the app's id is the page's folder; headings go in order at every width; ` +
    "a dark tab is dark", options, async () => {
    const site = await servePage(dist, { base: "/games/quillfen/", frames: true, extra: NARROW_FRAME });
    let tab = await cases.engine.newTab({ ...DESKTOP, colorScheme: "dark" });
    try {
      await tab.goto(site.url);
      await tab.ready();
      // The manifest's id, as the manifest's rules resolve it: its own id
      // against the start URL's origin, or the start URL.
      const app = await tab.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const manifest = await (await fetch(link.href)).json();
        const start = new URL(manifest.start_url, link.href);
        const id = "id" in manifest ? new URL(manifest.id, start.origin).href : start.href;
        return { id, folder: new URL(".", location.href).href };
      });
      assert.equal(app.id, app.folder);
      assert.match(app.folder, /\/games\/quillfen\/$/);
      if (name === "chromium") {
        const cdp = await tab.context.newCDPSession(tab.page);
        assert.equal((await cdp.send("Page.getAppId")).appId, app.folder);
      }
      const scheme = () => ({ dark: matchMedia("(prefers-color-scheme: dark)").matches,
        panel: getComputedStyle(document.documentElement).getPropertyValue("--panel").trim() });
      assert.deepEqual(await tab.evaluate(scheme), { dark: true, panel: "#22252b" }, `${name}: a dark tab`);
      await tab.close();
      tab = await cases.engine.newTab(PHONE);
      await tab.goto(cases.server.url);
      await tab.ready();
      assert.deepEqual(await tab.evaluate(scheme), { dark: false, panel: "#ffffff" }, `${name}: a light tab`);
      const file = cases.sample("fceux.fc1");
      for (const size of [PHONE, DESKTOP]) {
        if (size !== PHONE) {
          await tab.close();
          tab = await cases.engine.newTab(size);
          await tab.goto(cases.server.url);
          await tab.ready();
        }
        const before = await tab.evaluate(headingLevels);
        await tab.openFile(file.path, file.kind);
        for (const key of ["member", "act3", "return", "hero", "spells", "casino"]) {
          await tab.openTab(key);
          for (const levels of [before, await tab.evaluate(headingLevels)]) {
            assert.equal(levels[0], 1, `${name}, ${size.width} px: the page's heading first`);
            levels.forEach((level, i) => assert.ok(i === 0 || level <= levels[i - 1] + 1,
              `${name}, ${size.width} px, ${key}: headings ${levels.join(" ")}`));
          }
        }
      }
    } finally {
      await tab.close();
      await site.stop();
    }
  });
  return cases;
}
