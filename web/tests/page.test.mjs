// The browser edition in Debian's chromium, driven through its labelled
// inputs as a player would use it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync, truncateSync, closeSync, openSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import {
  KIND, EVERY_EDITOR, privateDir, startServer, launch, openPage, openFile, message, editInPage,
  saveByDownload, nativeSave, checkByModel, samples,
} from "./harness.mjs";

let server;
let browser;
let dir;
let files;

before(async () => {
  server = await startServer();
  browser = await launch();
  dir = privateDir("page");
  files = samples(dir);
});

after(async () => {
  await browser?.close();
  server?.stop();
});

const sample = (name) => files.find((f) => f.name === name);

test("every sample: edits of every editor save the native core's very bytes, and the model finds them", async () => {
  for (const file of files) {
    const page = await openPage(browser, server.url);
    await openFile(page, file.path, file.kind);
    assert.match(await page.locator("#file-name").textContent(), new RegExp(`Editing ${file.name}`), file.name);
    await editInPage(page, EVERY_EDITOR);
    const saved = await saveByDownload(page);
    assert.equal(saved.name, file.name, "downloaded under the file's own name");
    const native = nativeSave(dir, file.kind, file.path, EVERY_EDITOR);
    assert.ok(Buffer.compare(saved.bytes, native) === 0, `${file.name}: the page's file differs from the native core's`);
    checkByModel(dir, file.kind, saved.bytes, EVERY_EDITOR);
    assert.match(await message(page), /Save Complete/);
    assert.deepEqual(page.alerts, []);
    await page.context().close();
  }
});

test("refused files: the reason stands on the page, nothing is loaded, no alert", async () => {
  const fceux = readFileSync(sample("fceux.fc1").path);
  const damaged = join(dir, "damaged.fc1");
  const cut = Buffer.from(fceux);
  cut.fill(0x55, 16, 40); // the zlib stream no longer inflates
  writeFileSync(damaged, cut);
  // gzip members that are no Mednafen state.
  const noise = join(dir, "noise.mc0");
  const random = Buffer.alloc(600);
  for (let i = 0, x = 1; i < random.length; i++, x = (Math.imul(x, 1103515245) + 12345) >>> 0) random[i] = x >>> 16;
  random.set([0x1f, 0x8b, 0x08, 0]);
  writeFileSync(noise, random);
  const cutGzip = join(dir, "cut.mc0");
  const member = gzipSync(Buffer.concat([Buffer.from("MDFNSVST"), Buffer.alloc(4096, 7)]));
  writeFileSync(cutGzip, member.subarray(0, member.length - 1));
  const otherGzip = join(dir, "fceux.fc1.gz");
  writeFileSync(otherGzip, gzipSync(fceux));
  const gzipDamaged = /^[^\n]+\nThis file looks like a gzip-compressed file\. It does not inflate to a Mednafen save state: it may be one that is damaged or cut short\. Nothing was loaded\.$/;
  const short = join(dir, "short.sta");
  writeFileSync(short, Buffer.alloc(100));
  const huge = join(dir, "huge.fc1");
  closeSync(openSync(huge, "w"));
  truncateSync(huge, 64 * 1024 * 1024 + 1);
  const aresOther = join(dir, "other-version.bs1");
  const ares = Buffer.from(readFileSync(sample("ares.bs1").path));
  ares.write("999", 5, "latin1"); // the version string after "BST1" and its flag
  writeFileSync(aresOther, ares);

  // A BizHawk state cut short: its zip's directory is gone.
  const cutZip = join(dir, "cut.QuickNes.QuickSave1.State");
  const bizhawk = readFileSync(sample("bizhawk.QuickNes.QuickSave1.State").path);
  writeFileSync(cutZip, bizhawk.subarray(0, bizhawk.length - 40));

  const cases = [
    [damaged, KIND.newer, /looks like an FCEUX save state\. Its compressed data does not unpack/],
    [cutZip, KIND.newer, /looks like a zip archive\. Its zip directory, headers and sizes do not agree: the file is damaged or cut short\./],
    [sample("bizhawk.NesHawk.QuickSave2.State").path, KIND.fceultra, /looks like a BizHawk save state, not a state of FCEUltra\. Choose "FCEUX, Mesen, Nestopia UE, RetroArch"/],
    [noise, KIND.newer, gzipDamaged],
    [cutGzip, KIND.newer, gzipDamaged],
    [otherGzip, KIND.newer, /^[^\n]+\nThis file looks like a gzip-compressed file\. It inflates to something that is not a Mednafen save state: it holds another kind of file\. Nothing was loaded\.$/],
    [sample("fceux.fc1").path, KIND.nesticle, /looks like an FCEUX save state, not a state of Nesticle\. Choose "FCEUX, Mesen, Nestopia UE, RetroArch"/],
    [sample("fceultra.fc0").path, KIND.nestopia, /looks like an FCEUltra save state, not a state of Nestopia\. Choose "FCEUltra"/],
    [sample("nestopia.ns1").path, KIND.fceultra, /a state of the original Nestopia, not a state of FCEUltra\. Choose "Nestopia"/],
    [sample("nestopia-ue.nst").path, KIND.nestopia, /a Nestopia UE save state, not a state of Nestopia\. Choose "FCEUX, Mesen, Nestopia UE, RetroArch"/],
    [sample("nestopia.ns1").path, KIND.newer, /a state of the original Nestopia\. It has one of the older layouts: choose "Nestopia" as the emulator and open it again\. If it is a Nestopia UE state instead, it is damaged\./],
    [sample("fceultra.fc0").path, KIND.newer, /older layouts: choose "FCEUltra" as the emulator/],
    [short, KIND.nesticle, /too short to be a save state of the chosen emulator/],
    [huge, KIND.newer, /far too large to be a state/],
    [aresOther, KIND.newer, /looks like an ares save state\. It was written by a version of ares whose states the editor cannot read: it reads those of ares 126/],
    [sample("mednafen.mc0").path, KIND.nestopia, /looks like a compressed Mednafen save state, not a state of Nestopia\. Choose "FCEUX, Mesen, Nestopia UE, RetroArch"/],
  ];
  const page = await openPage(browser, server.url);
  for (const [path, kind, reason] of cases) {
    await openFile(page, path, kind);
    const text = await message(page);
    assert.match(text, reason, path);
    assert.match(text, /Nothing was loaded\./);
    assert.equal(await page.locator("#message").getAttribute("class"), "error");
    assert.ok(await page.getByRole("button", { name: "Save", exact: true }).isDisabled(), "nothing to save");
  }
  // A refused file after a loaded one leaves the loaded one in the editor.
  await openFile(page, sample("mesen.mss").path, KIND.newer);
  await page.getByLabel("Gold", { exact: true }).fill("4321");
  const opening = openFile(page, damaged, KIND.newer);
  await page.locator("#ask").waitFor();
  assert.match(await page.locator("#ask-text").textContent(), /Your edits of mesen\.mss are not saved/);
  await page.getByRole("button", { name: "Open", exact: true }).click();
  await opening;
  assert.match(await message(page), /Nothing was loaded/);
  assert.equal(await page.getByLabel("Gold", { exact: true }).inputValue(), "4321");
  assert.match(await page.locator("#file-name").textContent(), /mesen\.mss/);
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test("number boxes refuse what is no number and state what a field keeps", async () => {
  const page = await openPage(browser, server.url);
  await openFile(page, sample("fceux.fc1").path, KIND.newer);
  const hp = page.getByLabel("HP 1", { exact: true });
  const level = page.getByLabel("Level", { exact: true });
  const before = await hp.inputValue();
  const noteOf = async (box) => page.locator(`#${await box.getAttribute("id")}-note`).textContent();
  const cases = [
    [hp, "70000", /^kept as 4464: HP holds 0–65535$/],
    [hp, "65535", /^$/],
    [hp, "12a", new RegExp(`^Not a number: HP 1 still holds 65535$`)],
    [hp, "", /^Enter a number: HP 1 still holds 65535$/],
    [hp, "99999999999", /^Too large: HP holds 0–65535; it still holds 65535$/],
    [level, "300", /^kept as 44: Level holds 0–255$/],
    [page.getByLabel("Gold", { exact: true }), "16777216", /^kept as 0: Gold holds 0–16777215$/],
    [page.getByLabel("Luck", { exact: true }), "-3", /^Not a number: Luck still holds/],
  ];
  assert.notEqual(before, "65535");
  for (const [box, text, note] of cases) {
    await box.fill(text);
    assert.match(await noteOf(box), note, text);
  }
  // Leaving a refused box shows the value kept; the level kept its low byte.
  await hp.fill("abc");
  await page.getByLabel("Gold", { exact: true }).focus();
  assert.equal(await hp.inputValue(), "65535");
  await page.getByLabel("Hero", { exact: true }).selectOption("1");
  await page.getByLabel("Hero", { exact: true }).selectOption("0");
  assert.equal(await level.inputValue(), "44");
  await page.context().close();
});

test("the hero's name: eight letters, one name code each, a blank for a letter without one", async () => {
  const cases = [
    ["Zoë#12345", "Zoë#1234"], // cut to eight letters; ë and # are blanks
    ["A𝔸b-c", "A𝔸b-c"], // a letter beyond 16 bits is one letter too
    ["Taloon", "Taloon"],
  ];
  const file = sample("nesticle.sta");
  for (const [typed, kept] of cases) {
    const page = await openPage(browser, server.url);
    await openFile(page, file.path, file.kind);
    const edits = `hero ${typed} 0\n`;
    await editInPage(page, edits);
    assert.equal(await page.getByLabel("Name", { exact: true }).inputValue(), kept);
    const note = await page.locator("#hero-name-note").textContent();
    assert.equal(note !== "", /[^0-9A-Za-z]/.test(kept), typed);
    const saved = await saveByDownload(page);
    assert.ok(Buffer.compare(saved.bytes, nativeSave(dir, file.kind, file.path, edits)) === 0, typed);
    checkByModel(dir, file.kind, saved.bytes, edits);
    await page.context().close();
  }
});

test("unsaved edits: leaving asks first; the file as opened comes back on request", async () => {
  const page = await openPage(browser, server.url);
  await openFile(page, sample("nesticle.sta").path, KIND.nesticle);
  const gold = page.getByLabel("Gold", { exact: true });
  const opened = await gold.inputValue();
  await gold.fill("999");
  await page.getByRole("button", { name: "Back to the file as opened" }).click();
  await page.getByRole("button", { name: "Go back" }).click();
  assert.equal(await gold.inputValue(), opened);
  assert.match(await message(page), /Back to nesticle\.sta as it was opened/);

  // The reload is asked about and refused: the edit stays.
  await gold.fill("998");
  await page.reload({ timeout: 3000 }).catch(() => {});
  assert.deepEqual(page.alerts, ["beforeunload"]);
  assert.equal(await gold.inputValue(), "998");
  await page.context().close();
});

test("written back through the File System Access API: the changed-file question and the read-back check", async () => {
  const original = readFileSync(sample("fceux.fc1").path);
  const page = await openPage(browser, server.url, { fileAccess: true });
  // A file handle of the test's own in place of the system's picker.
  await page.evaluate((bytes) => {
    const store = { bytes: new Uint8Array(bytes), writes: 0, spoil: false };
    window.testFile = store;
    const handle = {
      kind: "file", name: "fceux.fc1",
      getFile: async () => new File([store.bytes], "fceux.fc1"),
      requestPermission: async () => "granted",
      createWritable: async () => {
        let written = new Uint8Array(0);
        return {
          write: async (data) => { written = new Uint8Array(data); },
          close: async () => {
            store.writes++;
            store.bytes = store.spoil ? written.slice(1) : written;
          },
        };
      },
    };
    window.showOpenFilePicker = async () => [handle];
  }, [...original]);
  await page.getByRole("button", { name: "Open a File" }).click();
  await page.waitForFunction(() => document.querySelector("#file-name").textContent.includes("fceux.fc1"));
  const edits = "gold 4242\nwages 17\n";
  await editInPage(page, edits);

  // Another program changed the file: the page asks, and Cancel writes nothing.
  const other = nativeSave(dir, KIND.newer, sample("fceux.fc1").path, "coins 31\n");
  await page.evaluate((bytes) => { window.testFile.bytes = new Uint8Array(bytes); }, [...other]);
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.locator("#ask").waitFor();
  assert.match(await page.locator("#ask-text").textContent(), /has changed since it was opened/);
  await page.getByRole("button", { name: "Cancel" }).click();
  assert.equal(await page.evaluate(() => window.testFile.writes), 0);
  assert.match(await message(page), /not saved/);

  // Overwrite: the edits go into the file as it is now.
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.locator("#ask").waitFor();
  await page.getByRole("button", { name: "Overwrite" }).click();
  await page.waitForFunction(() => window.testFile.writes === 1);
  // All nine blocks come from the editor, as the Windows program writes
  // them over a changed file: the other program's coins give way.
  const written = Buffer.from(await page.evaluate(() => [...window.testFile.bytes]));
  assert.ok(Buffer.compare(written, nativeSave(dir, KIND.newer, sample("fceux.fc1").path, edits)) === 0);
  assert.ok(Buffer.compare(written, other) !== 0);
  assert.match(await message(page), /^Save Complete$/);

  // A write that does not read back as written is reported, never as saved.
  await editInPage(page, "gold 4243");
  await page.evaluate(() => { window.testFile.spoil = true; });
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.waitForFunction(() => window.testFile.writes === 2);
  await page.waitForFunction(() => document.querySelector("#message").textContent.includes("read back"));
  assert.match(await message(page), /The file was not saved: The file, read back after writing, does not hold what was written\./);
  await page.context().close();
});

test("keyboard alone: Tab reaches the editors, Enter and Space work them", async () => {
  const page = await openPage(browser, server.url);
  await openFile(page, sample("mesen.mss").path, KIND.newer);
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  let found = false;
  for (let i = 0; i < 30 && !found; i++) {
    await page.keyboard.press("Tab");
    found = (await focused()) === "tab-casino";
  }
  assert.ok(found, "Tab reaches the Casino Stats tab");
  await page.keyboard.press("Enter");
  assert.ok(await page.locator("#editor-casino").isVisible());
  // The next Tab lands on the first casino box.
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.labels[0].textContent), "Royal Flush");
  await page.keyboard.press("Control+A");
  await page.keyboard.type("12");
  assert.equal(await page.getByLabel("Royal Flush", { exact: true }).inputValue(), "12");
  await page.keyboard.press("Enter"); // no form is sent and nothing closes
  assert.equal(await page.getByLabel("Royal Flush", { exact: true }).inputValue(), "12");
  await page.context().close();
});

test("phone width: every editor fits 360 px, nothing overlaps, no horizontal scroll, touch works", async () => {
  const page = await openPage(browser, server.url, { viewport: { width: 360, height: 740 } });
  await openFile(page, sample("retroarch.state").path, KIND.newer);
  // The member page comes first.
  assert.ok(await page.locator("#editor-member").isVisible());
  for (const key of ["member", "act3", "return", "hero", "spells", "casino"]) {
    await page.locator(`#tab-${key}`).tap();
    const problems = await page.evaluate((key) => {
      const out = [];
      const width = document.documentElement.clientWidth;
      if (document.documentElement.scrollWidth > width) out.push(`scrolls to ${document.documentElement.scrollWidth}`);
      const shown = [...document.querySelectorAll(`header *, nav button, #editor-${key} :is(input, select, label, button, legend, h2)`)]
        .filter((e) => e.getClientRects().length && !e.closest(".sr, .hidden") && getComputedStyle(e).visibility !== "hidden");
      const boxes = shown.map((e) => [e, e.getBoundingClientRect()]);
      for (const [e, r] of boxes) if (r.left < 0 || r.right > width + 0.5) out.push(`${e.id || e.textContent.trim()} cut off`);
      const controls = boxes.filter(([e]) => e.matches("input, select, button"));
      for (let i = 0; i < controls.length; i++)
        for (let j = i + 1; j < controls.length; j++) {
          const [a, ra] = controls[i];
          const [b, rb] = controls[j];
          if (ra.left < rb.right - 1 && rb.left < ra.right - 1 && ra.top < rb.bottom - 1 && rb.top < ra.bottom - 1)
            out.push(`${a.id || a.textContent.trim()} overlaps ${b.id || b.textContent.trim()}`);
        }
      return out;
    }, key);
    assert.deepEqual(problems, [], key);
  }
  await page.locator("#tab-hero").tap();
  await page.getByLabel("Female", { exact: true }).tap();
  assert.ok(await page.getByLabel("Female", { exact: true }).isChecked());
  await page.context().close();
});

test("the page asks nothing of the network beyond its own files, and once loaded works offline", async () => {
  const page = await openPage(browser, server.url);
  await page.context().setOffline(true);
  await openFile(page, sample("fceux.fc1").path, KIND.newer);
  await editInPage(page, "gold 1\ncasino 0 2\n");
  await saveByDownload(page);
  const own = new Set(["", "index.html", "page.css", "page.js", "core.js", "core.wasm", "icon.svg"].map((f) => server.url + f));
  const others = page.requests.filter((url) => !own.has(url) && !url.startsWith("blob:"));
  assert.deepEqual(others, []);
  // The policy allows nothing else either.
  const policy = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute("content");
  assert.match(policy, /default-src 'none'/);
  assert.doesNotMatch(policy, /'unsafe-eval'|'unsafe-inline'|https?:|\*/);
  await page.context().close();
});
