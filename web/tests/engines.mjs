// The page in three engines, behind one set of steps, so that the same test
// cases run in each:
//
//   chromium  Debian's chromium, driven by playwright-core
//   firefox   Debian's firefox-esr, driven by puppeteer-core over WebDriver BiDi
//   webkit    WebKit's MiniBrowser (Debian's webkit2gtk-driver), driven by
//             selenium-webdriver through WebKitWebDriver, on a private Xvfb
//
// startEngine(name) resolves to an engine; engine.newTab({ width, height,
// colorScheme, fontSize }) to a tab with the steps below: in the colour
// scheme asked, each engine's own way (chromium's emulation; firefox's pref
// layout.css.prefers-color-scheme.content-override, which needs a browser
// of its own; WebKit's GTK theme), and with the browser's default text size
// at `fontSize` px where given (chromium's font sizes, firefox's pref
// font.size.variable.x-western, WebKit's settings through a GTK module of
// ours, web/tests/webkit-text-size.c). A tab narrower than WebKit's
// window can be (447 px) shows the page in a frame of that width inside a
// page of the test server (serve the page with `frames: true` and
// NARROW_FRAME), and every step acts inside the frame; so does one lower
// than 480 px.
//
// Tab steps (all asynchronous): goto(url), reload(), ready(), evaluate(fn, arg),
// waitFor(fn, arg, what), find(query) (a CSS selector for the one visible
// control a query names: web/tests/edits.mjs), click(selector), fill, select,
// check, setFile(path), saveByDownload() ({ bytes, name }), openFile(path,
// kind), edit(edits), message(), errors() (the page's uncaught errors),
// screenshot(path) (the window, as a PNG), close().
import { chromium as playwrightChromium } from "playwright-core";
import puppeteer from "puppeteer-core";
import { Builder, By, Capabilities, Key } from "selenium-webdriver";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromiumPath, privateDir, readyOrWhyNot, START_MS } from "./harness.mjs";
import { makeEdits, TABS } from "./edits.mjs";

export const ENGINES = ["chromium", "firefox", "webkit"];
const FIREFOX = process.env.QUILLFEN_FIREFOX || "/usr/bin/firefox-esr";
const WEBKIT_DRIVER = process.env.QUILLFEN_WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver";
const MINIBROWSER = process.env.QUILLFEN_MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const TEXT_SIZE_MODULE = join(dirname(fileURLToPath(import.meta.url)), "webkit-text-size.c");
const WEBKIT_NARROWEST = 447;
const WEBKIT_LOWEST = 480;
const STEP_MS = 15000;
// MiniBrowser coming up for a new WebKit session: slow on a busy machine, and
// now and then it never comes up at all; so a second try, on a fresh
// WebKitWebDriver, after the first had no answer in this time.
const SESSION_MS = 90000;
const SESSION_TRIES = 2;

// A page of the test server that shows the page in a frame of the size asked.
export const NARROW_FRAME = {
  "narrow.html": (q) => `<!doctype html><meta charset="utf-8"><style>body{margin:0}iframe{border:0;display:block}</style>` +
    `<iframe id="narrow" src="${encodeURI(q.get("src") || "index.html")}" width="${Number(q.get("w")) || 360}" ` +
    `height="${Number(q.get("h")) || 740}"></iframe>`,
};

const timeLimit = (promise, ms, what) => {
  let timer;
  return Promise.race([
    Promise.resolve(promise).finally(() => clearTimeout(timer)),
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what}: no answer in ${ms} ms`)), ms); }),
  ]);
};

// Marks the one visible control that a query names (web/tests/edits.mjs), or
// tells why there is not exactly one. Runs in the page.
function markControl(query) {
  const clean = (t) => (t || "").replace(/\s+/g, " ").trim();
  const nameOf = (e) => {
    if (e.getAttribute("aria-label")) return e.getAttribute("aria-label");
    const by = e.getAttribute("aria-labelledby");
    if (by) return by.split(/\s+/).map((id) => document.getElementById(id)?.textContent).join(" ");
    if (e.labels && e.labels.length) return [...e.labels].map((l) => l.textContent).join(" ");
    return e.textContent;
  };
  const scope = query.within ? document.querySelector(query.within) : document;
  const kinds = query.tab ? "nav button, [role=tab]" : "input, select, textarea, button";
  const hits = [...(scope ? scope.querySelectorAll(kinds) : [])].filter((e) => {
    if (!e.getClientRects().length) return false;
    const name = clean(nameOf(e));
    if (query.nth !== undefined) return true;
    return query.endsWith ? name.endsWith(query.endsWith) : name === (query.tab || query.label);
  });
  if (query.nth !== undefined) hits.splice(0, hits.length, ...hits.slice(query.nth, query.nth + 1));
  for (const e of document.querySelectorAll("[data-test-target]")) e.removeAttribute("data-test-target");
  if (hits.length !== 1) return `${hits.length} controls named ${JSON.stringify(query)}`;
  hits[0].setAttribute("data-test-target", "");
  return "";
}

class Tab {
  constructor(engine) {
    this.engine = engine;
  }

  async waitFor(fn, arg, what = "the page", timeout = STEP_MS) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, arg);
      if (value) return value;
      if (Date.now() > end) throw new Error(`${this.engine.name}: waited ${timeout} ms for ${what}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // Waits for the editor to be ready; fails at once where it says that it
  // could not start.
  async ready() {
    const said = await this.waitFor(readyOrWhyNot, null, "a ready editor");
    if (said !== "ready") throw new Error(`${this.engine.name}: ${said}`);
  }

  async find(query) {
    const problem = await this.evaluate(markControl, query);
    if (problem) throw new Error(`${this.engine.name}: ${problem}`);
    return "[data-test-target]";
  }

  // The four actions of web/tests/edits.mjs, through this engine's own
  // clicks and keys.
  actions() {
    return {
      tab: async (name) => this.click(await this.find({ tab: name })),
      fill: async (q, text) => this.fill(await this.find(q), text),
      select: async (q, value) => this.select(await this.find(q), value),
      check: async (q, on) => this.check(await this.find(q), on),
    };
  }

  edit(edits) {
    return makeEdits(this.actions(), edits);
  }

  async check(selector, on) {
    if ((await this.evaluate((s) => document.querySelector(s).checked, selector)) !== on) await this.click(selector);
  }

  async openFile(path, kind) {
    await this.select(await this.find({ label: "Emulator" }), String(kind));
    const opens = await this.evaluate(() => document.body.dataset.opens || "0");
    await this.setFile(path);
    await this.waitFor((n) => (document.body.dataset.opens || "0") !== n, opens, "the file to open");
  }

  message() {
    return this.evaluate(() => document.querySelector("#message").textContent);
  }

  async openTab(name) {
    await this.click(await this.find({ tab: TABS[name] || name }));
  }
}

// ---- chromium ---------------------------------------------------------------

class ChromiumTab extends Tab {
  async start({ width, height, colorScheme, fontSize }) {
    this.context = await this.engine.browser.newContext({ viewport: { width, height }, colorScheme, acceptDownloads: true,
      hasTouch: width < 600 });
    // The path of the engines without the File System Access API: the file
    // input and the download (the API's own path has its tests of its own).
    await this.context.addInitScript(() => {
      delete window.showOpenFilePicker;
      delete window.showSaveFilePicker;
    });
    this.page = await this.context.newPage();
    this.page.setDefaultTimeout(STEP_MS);
    if (fontSize) {
      const cdp = await this.context.newCDPSession(this.page);
      await cdp.send("Page.setFontSizes", { fontSizes: { standard: fontSize, fixed: Math.round(fontSize * 13 / 16) } });
    }
    this.pageErrors = [];
    this.page.on("pageerror", (e) => this.pageErrors.push(String(e)));
    this.page.on("dialog", (d) => d.dismiss().catch(() => {}));
  }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  click(selector) { return this.page.click(selector); }
  async fill(selector, text) {
    await this.page.fill(selector, text);
    await this.page.press(selector, "Enter");
  }
  select(selector, value) { return this.page.selectOption(selector, { value }); }
  setFile(path) { return this.page.setInputFiles("#file-input", path); }
  async saveByDownload() {
    const [download] = await Promise.all([this.page.waitForEvent("download"), this.click("#save")]);
    return { bytes: readFileSync(await download.path()), name: download.suggestedFilename() };
  }
  errors() { return this.pageErrors; }
  screenshot(path) { return this.page.screenshot({ path }); }
  close() { return this.context.close(); }
}

// ---- firefox ----------------------------------------------------------------

// Where a download has landed in a folder that held nothing before: the one
// file there once the browser's partial file has gone and its size holds.
async function landedDownload(folder, what) {
  const end = Date.now() + STEP_MS;
  let last = "";
  for (;;) {
    const names = readdirSync(folder);
    const partial = names.some((n) => /\.(part|download|crdownload)$/.test(n) || n.startsWith(".goutputstream"));
    if (names.length === 1 && !partial) {
      const seen = `${names[0]} ${statSync(join(folder, names[0])).size}`;
      if (seen === last) return { bytes: readFileSync(join(folder, names[0])), name: names[0] };
      last = seen;
    } else last = "";
    if (Date.now() > end) throw new Error(`${what}: no download in ${folder} within ${STEP_MS} ms (${names.join(", ")})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const emptyFolder = (folder) => {
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
};

// Firefox takes the scheme and the text size from prefs, which hold for the
// whole browser: one browser for each pair, started when first asked for.
function firefoxFor(engine, colorScheme, fontSize) {
  const key = `${colorScheme === "dark" ? "dark" : "light"} ${fontSize || ""}`;
  engine.firefoxes ??= new Map();
  if (!engine.firefoxes.has(key)) {
    const prefs = {
      "browser.download.dir": engine.downloads, "browser.download.folderList": 2, "browser.download.useDownloadDir": true,
      "browser.download.start_downloads_in_tmp_dir": false, "browser.download.always_ask_before_handling_new_types": false,
      // 0 dark, 1 light: the page's prefers-color-scheme.
      "layout.css.prefers-color-scheme.content-override": colorScheme === "dark" ? 0 : 1,
    };
    if (fontSize) prefs["font.size.variable.x-western"] = fontSize;
    engine.firefoxes.set(key, puppeteer.launch({
      browser: "firefox", executablePath: FIREFOX, headless: true, timeout: START_MS, extraPrefsFirefox: prefs,
    }));
  }
  return engine.firefoxes.get(key);
}

class FirefoxTab extends Tab {
  async start({ width, height, colorScheme, fontSize }) {
    const browser = await firefoxFor(this.engine, colorScheme, fontSize);
    this.context = await browser.createBrowserContext();
    this.page = await this.context.newPage();
    this.page.setDefaultTimeout(STEP_MS);
    await this.page.setViewport({ width, height });
    this.pageErrors = [];
    this.page.on("pageerror", (e) => this.pageErrors.push(String(e.message || e)));
    this.page.on("dialog", (d) => d.dismiss().catch(() => {}));
  }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  click(selector) { return this.page.click(selector); }
  async fill(selector, text) {
    // Over BiDi a triple click does not select a box's text: select it,
    // then type over it as a player would.
    await this.page.$eval(selector, (e) => { e.focus(); e.select(); });
    if (text) await this.page.keyboard.type(text);
    else await this.page.keyboard.press("Backspace");
    await this.page.keyboard.press("Enter");
  }
  async select(selector, value) { await this.page.select(selector, value); }
  async setFile(path) { await (await this.page.$("#file-input")).uploadFile(path); }
  async saveByDownload() {
    emptyFolder(this.engine.downloads);
    await this.click("#save");
    return landedDownload(this.engine.downloads, "firefox");
  }
  errors() { return this.pageErrors; }
  screenshot(path) { return this.page.screenshot({ path }); }
  close() { return this.context.close(); }
}

// ---- webkit -----------------------------------------------------------------

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Errors thrown in the page, kept where a WebDriver without a log can read them.
function watchErrors() {
  if (window.testErrors) return;
  window.testErrors = [];
  window.addEventListener("error", (e) => window.testErrors.push(String(e.message)));
  window.addEventListener("unhandledrejection", (e) => window.testErrors.push(String(e.reason)));
}

class WebKitTab extends Tab {
  async start({ width, height, colorScheme, fontSize }) {
    this.driver = await this.engine.newSession(this.engine.browserFor(colorScheme, fontSize));
    await this.driver.manage().setTimeouts({ script: STEP_MS, pageLoad: 30000 });
    // Its window goes no narrower than 447 px, and its own bars take some of
    // its height: a narrower or a low page (a phone on its side) is a frame.
    this.narrow = width < WEBKIT_NARROWEST || height < WEBKIT_LOWEST ? { width, height } : null;
    await this.driver.manage().window().setRect(this.narrow ? { width: 800, height: height + 200 } : { width, height });
  }
  async goto(url) {
    if (this.narrow) {
      const frame = new URL(`narrow.html?w=${this.narrow.width}&h=${this.narrow.height}`, url);
      frame.searchParams.set("src", url);
      await this.driver.get(frame.href);
      await this.driver.switchTo().frame(await this.driver.findElement(By.css("#narrow")));
    } else await this.driver.get(url);
    await this.evaluate(watchErrors).catch(() => {});
  }
  async reload() {
    if (this.narrow) await this.evaluate(() => location.reload());
    else await this.driver.navigate().refresh();
    await new Promise((r) => setTimeout(r, 200));
    await this.waitFor(() => document.readyState !== "loading", null, "the page to load again");
    await this.evaluate(watchErrors).catch(() => {});
  }
  async evaluate(fn, arg) {
    // An asynchronous script, so that a promise the function gives is waited for.
    const got = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${fn}).call(null, arguments[0]))
         .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String(e) }));`, arg);
    if (got.error) throw new Error(`webkit: ${got.error}`);
    return got.value;
  }
  // WebDriver scrolls a control only just into view, where the page's bar
  // at the foot covers it: a player scrolls it clear first, as this does.
  clear(selector) {
    return this.evaluate((s) => document.querySelector(s).scrollIntoView({ block: "center" }), selector);
  }
  async click(selector) {
    await this.clear(selector);
    await this.driver.findElement(By.css(selector)).click();
  }
  async fill(selector, text) {
    await this.clear(selector);
    const box = await this.driver.findElement(By.css(selector));
    await this.evaluate((s) => { const e = document.querySelector(s); e.focus(); e.select(); }, selector);
    await box.sendKeys(text || Key.BACK_SPACE, Key.ENTER);
  }
  async select(selector, value) {
    await this.clear(selector);
    await this.driver.findElement(By.css(`${selector} option[value="${value}"]`)).click();
  }
  async setFile(path) {
    // WebDriver puts a file into a file input that the page keeps hidden.
    await this.driver.findElement(By.css("#file-input")).sendKeys(path);
  }
  async saveByDownload() {
    emptyFolder(this.engine.downloads);
    await this.click("#save");
    return landedDownload(this.engine.downloads, "webkit");
  }
  async errors() {
    return (await this.evaluate(() => window.testErrors || [])) || [];
  }
  async screenshot(path) {
    writeFileSync(path, Buffer.from(await this.driver.takeScreenshot(), "base64"));
  }
  close() { return this.driver.quit(); }
}

// ---- engines ----------------------------------------------------------------

// Starts an engine: resolves to { name, newTab(options), stop() }.
export async function startEngine(name) {
  const engine = { name, processes: [] };
  const dir = privateDir(name);
  engine.downloads = join(dir, "downloads");
  mkdirSync(engine.downloads);
  let TabKind;
  if (name === "chromium") {
    engine.browser = await playwrightChromium.launch({
      executablePath: chromiumPath(),
      args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync"],
      timeout: START_MS,
    });
    engine.stopBrowser = () => engine.browser.close();
    TabKind = ChromiumTab;
  } else if (name === "firefox") {
    await firefoxFor(engine, "light");
    engine.stopBrowser = async () => {
      for (const browser of engine.firefoxes.values()) await (await browser).close().catch(() => {});
    };
    TabKind = FirefoxTab;
  } else if (name === "webkit") {
    // No headless mode: a private X display of its own.
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
      { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    engine.processes.push(xvfb);
    const display = await timeLimit(new Promise((resolve) => xvfb.stdio[3].on("data", (d) => resolve(String(d).trim()))),
      START_MS, "Xvfb giving its display number");
    // Downloads go to the XDG download folder.
    const config = join(dir, "config");
    mkdirSync(config);
    writeFileSync(join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${engine.downloads}"\n`);
    // The dark scheme is GTK's dark theme, and a default text size comes from
    // a GTK module of ours (MiniBrowser's command line takes none), each given
    // to MiniBrowser by a script that starts it.
    const browsers = new Map();
    engine.browserFor = (colorScheme, fontSize) => {
      const dark = colorScheme === "dark";
      if (!dark && !fontSize) return MINIBROWSER;
      const key = `minibrowser-${dark ? "dark" : "light"}-${fontSize || "default"}`;
      if (browsers.has(key)) return browsers.get(key);
      const env = dark ? ["GTK_THEME=Adwaita:dark"] : [];
      if (fontSize) {
        const module = join(dir, "webkit-text-size.so");
        if (!existsSync(module)) {
          execFileSync("cc", ["-shared", "-fPIC", "-O2", "-Wall", "-Werror", "-o", module, TEXT_SIZE_MODULE,
            "-ldl", "-l:libgtk-3.so.0", "-l:libgobject-2.0.so.0"], { stdio: ["ignore", "ignore", "pipe"] });
        }
        env.push(`GTK_MODULES="${module}"`, `QUILLFEN_FONT_SIZE=${fontSize}`,
          `QUILLFEN_MONO_SIZE=${Math.round(fontSize * 13 / 16)}`);
      }
      const path = join(dir, key);
      writeFileSync(path, `#!/bin/sh\n${env.join(" ")} exec "${MINIBROWSER}" "$@"\n`, { mode: 0o755 });
      browsers.set(key, path);
      return path;
    };
    // WebKitWebDriver in a process group of its own, which its MiniBrowsers
    // join: stopping the group ends them all.
    let driver;
    const startDriver = async () => {
      const port = await freePort();
      driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], {
        env: { ...process.env, DISPLAY: `:${display}`, XDG_CONFIG_HOME: config, HOME: dir }, stdio: "ignore",
        detached: true,
      });
      engine.server = `http://127.0.0.1:${port}`;
      const end = Date.now() + START_MS;
      for (;;) {
        const up = await fetch(`${engine.server}/status`).then((r) => r.ok, () => false);
        if (up) break;
        if (Date.now() > end) throw new Error(`WebKitWebDriver did not answer at ${engine.server}/status in ${START_MS} ms`);
        await new Promise((r) => setTimeout(r, 100));
      }
    };
    const stopDriver = () => {
      try {
        process.kill(-driver.pid, "SIGKILL");
      } catch {}
    };
    await startDriver();
    process.once("exit", stopDriver);
    engine.newSession = async (binary) => {
      const caps = new Capabilities({ browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary, args: ["--automation"] } });
      for (let attempt = 1; ; attempt++) {
        const pending = new Builder().usingServer(engine.server).withCapabilities(caps).build();
        try {
          return await timeLimit(pending, SESSION_MS,
            `webkit: a new session (MiniBrowser starting), try ${attempt} of ${SESSION_TRIES}`);
        } catch (e) {
          if (attempt === SESSION_TRIES || !/no answer/.test(e.message)) throw e;
          // The session that did not come up goes with its driver (which
          // holds one session at a time).
          Promise.resolve(pending).catch(() => {});
          stopDriver();
          await startDriver();
        }
      }
    };
    engine.stopBrowser = async () => stopDriver();
    TabKind = WebKitTab;
  } else throw new Error(`no engine ${name}`);

  const tabs = new Set();
  engine.newTab = async ({ width = 1200, height = 900, colorScheme = "light", fontSize = 0 } = {}) => {
    const tab = new TabKind(engine);
    await tab.start({ width, height, colorScheme, fontSize });
    tabs.add(tab);
    const close = tab.close.bind(tab);
    tab.close = async () => {
      tabs.delete(tab);
      await close().catch(() => {});
    };
    return tab;
  };
  engine.stop = async () => {
    for (const tab of tabs) await tab.close();
    await engine.stopBrowser().catch(() => {});
    for (const p of engine.processes.reverse()) p.kill();
    rmSync(dir, { recursive: true, force: true });
  };
  return engine;
}

// Whether an engine's programs are on this machine (the tests say which are not).
export function engineMissing(name) {
  const need = { chromium: [chromiumPath()], firefox: [FIREFOX], webkit: [WEBKIT_DRIVER, MINIBROWSER] }[name];
  return need.find((path) => !existsSync(path)) || "";
}
