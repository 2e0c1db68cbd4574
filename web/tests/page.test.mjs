// The browser edition in Debian's chromium, driven through its labelled
// inputs as a player would use it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, writeFileSync, truncateSync, closeSync, openSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import {
  KIND, EVERY_EDITOR, dist, privateDir, startServer, launch, openPage, openFile, message, editInPage,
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
  const otherGzip = join(dir, "other.gz");
  writeFileSync(otherGzip, gzipSync(Buffer.alloc(4096, 0x5a)));
  const gzipDamaged = /^[^\n]+\nThis file looks like a compressed file\. It does not unpack to a save state: it may be a Mednafen state that is damaged or cut short\. Save the state again in the emulator, or open a copy you kept\. Nothing was loaded\.$/;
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
    [damaged, KIND.newer, /looks like an FCEUX save state\. The file is damaged: its packed part does not unpack\. Save the state again/],
    [cutZip, KIND.newer, /looks like a BizHawk save state\. Its zip directory, headers and sizes do not agree: the file is damaged or cut short\./],
    [sample("bizhawk.NesHawk.QuickSave2.State").path, KIND.fceultra, /looks like a BizHawk save state, not a state of FCEUltra\. Choose "Any Emulator \(Detect from File\)"/],
    [noise, KIND.newer, gzipDamaged],
    [cutGzip, KIND.newer, gzipDamaged],
    [otherGzip, KIND.newer, /^[^\n]+\nThis file looks like a compressed file\. It holds some other kind of file, not a save state the editor reads\. Nothing was loaded\.$/],
    [sample("fceux.fc1").path, KIND.nesticle, /looks like an FCEUX save state, not a state of Nesticle\. Choose "Any Emulator \(Detect from File\)"/],
    [sample("fceultra.fc0").path, KIND.nestopia, /looks like an FCEUltra save state, not a state of Nestopia\. Choose "FCEUltra"/],
    [sample("nestopia.ns1").path, KIND.fceultra, /a state of the original Nestopia, not a state of FCEUltra\. Choose "Nestopia"/],
    [sample("nestopia-ue.nst").path, KIND.nestopia, /a Nestopia UE save state, not a state of Nestopia\. Choose "Any Emulator \(Detect from File\)"/],
    [short, KIND.nesticle, /too short to be a save state of the chosen emulator/],
    [huge, KIND.newer, /far too large to be a state/],
    [aresOther, KIND.newer, /looks like an ares save state\. It was written by a version of ares whose states the editor cannot read: it reads those of ares 126/],
    [sample("mednafen.mc0").path, KIND.nestopia, /looks like a compressed Mednafen save state, not a state of Nestopia\. Choose "Any Emulator \(Detect from File\)"/],
  ];
  const page = await openPage(browser, server.url);
  for (const [path, kind, reason] of cases) {
    await openFile(page, path, kind);
    const text = await message(page);
    assert.match(text, reason, path);
    assert.match(text, /Nothing was loaded\./);
    assert.equal(await page.locator("#message").getAttribute("class"), "error");
    assert.ok(await page.locator("#save-bar").isHidden(), "nothing to save");
    assert.ok(await page.locator("#welcome").isVisible(), "the welcome stays");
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

test("one Open: older layouts open as through their own choice; a file with no mark is read as Nesticle's only when the player says so", async () => {
  const page = await openPage(browser, server.url);
  const gold = page.getByLabel("Gold", { exact: true });
  for (const [name, own, shown] of [["nnnesterj.ss0", KIND.nnnesterj, "NNNesterJ"], ["fceultra.fc0", KIND.fceultra, "FCEUltra"],
    ["nestopia.ns1", KIND.nestopia, "Nestopia"]]) {
    await openFile(page, sample(name).path, KIND.newer);
    assert.equal(await page.locator("#file-name").textContent(), `Editing ${name} (${shown} save state)`);
    assert.equal(await message(page), "");
    await gold.fill("4321");
    await gold.press("Enter");
    const saved = await saveByDownload(page);
    assert.ok(Buffer.compare(saved.bytes, nativeSave(dir, own, sample(name).path, "gold 4321")) === 0, name);
  }

  // A file with no mark: the question shows what the bytes read as.
  const answer = async (path, kind, button, words) => {
    const opening = openFile(page, path, kind);
    await page.locator("#ask").waitFor();
    assert.match(await page.locator("#ask-text").textContent(), words);
    await page.getByRole("button", { name: button, exact: true }).click();
    await opening;
  };
  const nesticle = sample("nesticle.sta").path;
  await answer(nesticle, KIND.newer, "Cancel", /carries no emulator's mark/);
  assert.equal(await message(page), "nesticle.sta\nNothing was loaded.");
  assert.match(await page.locator("#file-name").textContent(), /nestopia\.ns1/);
  await answer(nesticle, KIND.newer, "Open",
    /^nesticle\.sta\nThis file carries no emulator's mark, as only a Nesticle save state has none\. Read as a Nesticle state, it looks like one of this game: the hero's name is "Solo" and the levels are 12, 15, 18, 21, 24, 27, 30 and 33\.\n\nOpen it as a Nesticle state\?$/);
  assert.equal(await page.locator("#file-name").textContent(), "Editing nesticle.sta (Nesticle save state)");
  // Back to the file as opened asks nothing more of it.
  await gold.fill("77");
  await gold.press("Enter");
  await page.locator("#revert").click();
  await page.getByRole("button", { name: "Go back", exact: true }).click();
  await page.waitForFunction(() => /Back to/.test(document.getElementById("message").textContent));
  assert.equal(await gold.inputValue(), "12345");

  const random = join(dir, "random.sta");
  const bytes = Buffer.alloc(22992);
  for (let i = 0, x = 7; i < bytes.length; i++, x = (Math.imul(x, 1103515245) + 12345) >>> 0) bytes[i] = x >>> 16;
  writeFileSync(random, bytes);
  await answer(random, KIND.nesticle, "Cancel", /^random\.sta\nThis file does not look like a Nesticle save state of this game\. Read as one, the hero's name is .* and the levels are .*; but .*\n\nOpen it as a Nesticle state anyway\?/);
  assert.equal(await message(page), "random.sta\nNothing was loaded.");

  // Plainly no state, and a file without the chosen layout's first bytes.
  const png = join(dir, "picture.state");
  writeFileSync(png, Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"), bytes.subarray(8)]));
  const empty = join(dir, "empty.sta");
  writeFileSync(empty, Buffer.alloc(0));
  const cut = join(dir, "cut.fc0");
  writeFileSync(cut, readFileSync(sample("fceultra.fc0").path).subarray(0, 100));
  for (const [path, kind, words] of [
    [png, KIND.newer, /^picture\.state\nThis is a PNG picture, not a save state\. Nothing was loaded\.$/],
    [empty, KIND.nesticle, /^empty\.sta\nThe file is empty: it holds no state at all\. Save the state again in the emulator, or open a copy you kept\. Nothing was loaded\.$/],
    [cut, KIND.newer, /^cut\.fc0\nThis file looks like an FCEUltra save state, but it is too short to be one: it ends before the last of that layout's blocks\. Nothing was loaded\.$/],
    [nesticle, KIND.fceultra, /^nesticle\.sta\nThis file does not begin with "FCS", as every state of FCEUltra does: it is no such state\. A Nesticle state begins with no mark of its own: if it is one, choose "Nesticle" as the emulator and open it again\. Nothing was loaded\.$/],
  ]) {
    await openFile(page, path, kind);
    assert.match(await message(page), words);
    assert.equal(await page.locator("#message").getAttribute("class"), "error");
  }
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test("number boxes take what their field holds, by the core's rule, and Save stops at a box it cannot take", async () => {
  const file = sample("fceux.fc1");
  const page = await openPage(browser, server.url);
  let downloads = 0;
  page.on("download", () => downloads++);
  await openFile(page, file.path, file.kind);
  const box = (label) => page.getByLabel(label, { exact: true });
  const noteOf = async (label) => page.locator(`#${await box(label).getAttribute("id")}-note`).textContent();
  const state = () => page.locator("#file-state").textContent();
  const typeInto = async (label, text) => {
    await box(label).click();
    await box(label).selectText();
    await page.keyboard.press("Backspace");
    if (text) await page.keyboard.type(text); // letter by letter, as a player types
  };

  // A narrow, a wide and a casino field: what each takes, and what it
  // refuses with the core's words.
  const fields = [
    { label: "Level", tab: "Hero Stat and Item edit", most: 255 },
    { label: "Gold", tab: "Hero Stat and Item edit", most: 16777215 },
    { label: "Royal Flush", tab: "Casino Stats", most: 255 },
  ];
  const texts = (most) => [
    ["abc", "Not a number", null],
    ["\u22127", "Below 0", null], // U+2212, the minus sign
    ["-7", "Below 0", null],
    ["1e3", "Not a number", null],
    ["99999999", "Too large", null],
    ["  42 ", null, "42"],
    ["\uff11\uff12", null, "12"], // full-width digits
    [String(most + 1), "Too large", null],
    [String(most), null, String(most)],
  ];
  for (const { label, tab, most } of fields) {
    await page.getByRole("tab", { name: tab, exact: true }).click();
    for (const [text, reason, shown] of texts(most)) {
      const held = await box(label).inputValue();
      await typeInto(label, text);
      await page.keyboard.press("Enter");
      if (!reason) {
        assert.equal(await box(label).inputValue(), shown, `${label} "${text}"`);
        assert.equal(await noteOf(label), "");
        assert.equal(await state(), "unsaved edits");
        continue;
      }
      const words = `${reason}: ${label} takes 0 to ${most}${reason === "Not a number" ? ", in digits only," : ""} and still holds ${held}.`;
      assert.equal(await noteOf(label), words, `${label} "${text}"`);
      assert.equal(await box(label).getAttribute("aria-invalid"), "true");
      // Leaving the box leaves the refused text in it, with its note.
      await page.keyboard.press("Tab");
      assert.equal(await box(label).inputValue(), text);
      assert.equal(await noteOf(label), words);
      // Save stops there: it names the box, writes and downloads nothing.
      await page.getByRole("button", { name: "Save", exact: true }).click();
      assert.equal(await message(page), `${words} The file was not saved.`);
      assert.equal(await page.locator("#message").getAttribute("class"), "error");
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-invalid")), "true");
      // Put right, the box is taken again.
      await typeInto(label, held);
      await page.keyboard.press("Enter");
      assert.equal(await box(label).getAttribute("aria-invalid"), null);
    }
  }
  await page.waitForTimeout(300);
  assert.equal(downloads, 0, "no refused Save downloaded anything");

  // A member switch reads the boxes first, and stops at one it cannot take.
  await page.getByRole("tab", { name: "Hero Stat and Item edit", exact: true }).click();
  await typeInto("Strength", "300");
  await box("Party member").selectOption("1");
  assert.equal(await box("Party member").inputValue(), "0", "the member shown stays");
  assert.equal(await box("Strength").inputValue(), "300");
  await typeInto("Strength", "007");
  await box("Party member").selectOption("1");
  await box("Party member").selectOption("0");
  assert.equal(await box("Strength").inputValue(), "7");
  const saved = await saveByDownload(page);
  const edits = "member 0 level 255\nmember 0 strength 7\ngold 16777215\ncasino 0 255\n";
  assert.ok(Buffer.compare(saved.bytes, nativeSave(dir, file.kind, file.path, edits)) === 0,
    "the saved file holds the numbers taken and nothing of the refused ones");

  // A refused text counts as an unsaved edit: leaving the page asks.
  await typeInto("Luck", "abc");
  await page.keyboard.press("Enter");
  assert.equal(await state(), "unsaved edits");
  await page.reload({ timeout: 3000 }).catch(() => {});
  assert.deepEqual(page.alerts, ["beforeunload"]);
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
    // The core's words name each letter the name cannot hold.
    const note = await page.locator("#hero-name-note").textContent();
    const misfits = [...new Set(Array.from(kept).filter((c) => !/^[0-9A-Za-z ]$/.test(c)))];
    assert.equal(note !== "", misfits.length > 0, typed);
    for (const letter of misfits) assert.ok(note.includes(`"${letter}"`), `${typed}: ${note}`);
    if (misfits.length) assert.match(note, /the game's names have only the letters A to Z and a to z and the digits 0 to 9\. (It is|They are) kept as blanks?\.$/);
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
  await page.locator("#revert").click();
  await page.getByRole("button", { name: "Go back" }).click();
  assert.equal(await gold.inputValue(), opened);
  assert.match(await message(page), /Back to nesticle\.sta as it was opened/);

  // The reload is asked about and refused: the edit stays.
  await gold.fill("998");
  await page.reload({ timeout: 3000 }).catch(() => {});
  assert.deepEqual(page.alerts, ["beforeunload"]);
  assert.equal(await gold.inputValue(), "998");

  // Back to the file as opened after a save: the file holds the save, the
  // page no longer does, so the page counts as changed.
  await saveByDownload(page);
  assert.equal(await page.locator("#file-state").textContent(), "saved");
  await page.getByRole("button", { name: "Back to the file as opened" }).click();
  await page.waitForFunction(() => document.querySelector("#message").textContent.startsWith("Back to"));
  assert.equal(await gold.inputValue(), opened);
  assert.equal(await page.locator("#file-state").textContent(), "unsaved edits");
  await page.reload({ timeout: 3000 }).catch(() => {});
  assert.deepEqual(page.alerts, ["beforeunload", "beforeunload"]);
  await page.context().close();
});

test("an older layout opened through the one Open is not written once its first bytes are gone", async () => {
  const original = readFileSync(sample("fceultra.fc0").path);
  const page = await openPage(browser, server.url, { fileAccess: true });
  await page.evaluate((bytes) => {
    const store = { bytes: new Uint8Array(bytes), writes: 0 };
    window.testFile = store;
    const handle = {
      kind: "file", name: "fceultra.fc0",
      getFile: async () => new File([store.bytes], "fceultra.fc0"),
      requestPermission: async () => "granted",
      createWritable: async () => ({ write: async () => {}, close: async () => { store.writes++; } }),
    };
    window.showOpenFilePicker = async () => [handle];
  }, [...original]);
  await page.getByRole("button", { name: "Open a File" }).click();
  await page.waitForFunction(() => document.querySelector("#file-name").textContent === "Editing fceultra.fc0 (FCEUltra save state)");
  await editInPage(page, "gold 4242\n");
  await page.evaluate(() => { window.testFile.bytes = window.testFile.bytes.slice(); window.testFile.bytes[0] = 0x58; });
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.waitForFunction(() => /not saved/.test(document.getElementById("message").textContent));
  assert.equal(await page.locator("#ask").isVisible(), false);
  assert.match(await message(page), /^fceultra\.fc0\nThis file does not begin with "FCS", as every state of FCEUltra does: it is no such state\./);
  assert.equal(await page.evaluate(() => window.testFile.writes), 0);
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

  // Another emulator's state in its place takes no save, and is named at
  // once: no question whose Yes could not be kept.
  const mesen = readFileSync(sample("mesen.mss").path);
  await page.evaluate((bytes) => { window.testFile.bytes = new Uint8Array(bytes); }, [...mesen]);
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.waitForFunction(() => document.querySelector("#message").textContent.includes("not saved"));
  assert.equal(await page.locator("#ask").isVisible(), false);
  assert.match(await message(page), /This file is now a Mesen 2 or MesenCE save state: another emulator has saved its own state in its place/);
  assert.equal(await page.evaluate(() => window.testFile.writes), 1);
  await page.evaluate((bytes) => { window.testFile.bytes = new Uint8Array(bytes); }, [...written]);

  // A write that does not read back as written is reported, never as saved.
  await editInPage(page, "gold 4243");
  await page.evaluate(() => { window.testFile.spoil = true; });
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.waitForFunction(() => window.testFile.writes === 2);
  await page.waitForFunction(() => document.querySelector("#message").textContent.includes("read back"));
  assert.match(await message(page), /The file was not saved: The file, read back after writing, does not hold what was written\./);
  await page.context().close();
});

test("keyboard alone: the editors are a tab list, Enter and Space work the controls", async () => {
  const page = await openPage(browser, server.url);
  await openFile(page, sample("mesen.mss").path, KIND.newer);
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  const selected = () => page.locator("[role=tab][aria-selected=true]").getAttribute("id");
  let found = false;
  for (let i = 0; i < 30 && !found; i++) {
    await page.keyboard.press("Tab");
    found = (await focused()) === "tab-member";
  }
  assert.ok(found, "Tab reaches the open tab");
  // The arrow keys, Home and End move between tabs and open each; only the
  // open tab is in the Tab order, and its panel is the one shown.
  const keys = [["ArrowRight", "tab-act3"], ["ArrowRight", "tab-return"], ["ArrowLeft", "tab-act3"],
    ["End", "tab-casino"], ["ArrowRight", "tab-member"], ["ArrowLeft", "tab-casino"], ["Home", "tab-member"],
    ["End", "tab-casino"]];
  for (const [key, tab] of keys) {
    await page.keyboard.press(key);
    assert.equal(await focused(), tab, key);
    assert.equal(await selected(), tab, key);
    const tabbable = await page.locator("[role=tab]").evaluateAll((tabs) => tabs.filter((t) => t.tabIndex === 0).map((t) => t.id));
    assert.deepEqual(tabbable, [tab]);
    const panel = await page.locator("[role=tabpanel]:not([hidden])").evaluateAll((p) => p.map((e) => e.getAttribute("aria-labelledby")));
    assert.deepEqual(panel, [tab]);
  }
  assert.equal(await page.getByRole("tablist").getByRole("tab").count(), 6);
  assert.ok(await page.getByRole("tabpanel", { name: "Casino Stats" }).isVisible());
  // The next Tab lands on the first casino box.
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.labels[0].textContent), "Royal Flush");
  await page.keyboard.press("Control+A");
  await page.keyboard.type("12");
  await page.keyboard.press("Enter"); // no form is sent and nothing closes
  assert.equal(await page.getByLabel("Royal Flush", { exact: true }).inputValue(), "12");
  assert.equal(await page.locator("#file-state").textContent(), "unsaved edits");
  // A tab chosen by a click takes the focus too, so that it is announced.
  await page.getByRole("tab", { name: "Spells" }).click();
  assert.equal(await focused(), "tab-spells");
  await page.context().close();
});

test("before a file: a welcome and no editor; a file opened: the editors, its name and state in the bar", async () => {
  const page = await openPage(browser, server.url, { viewport: { width: 360, height: 740 } });
  const welcome = await page.locator("#welcome").textContent();
  for (const words of [/never leaves your device/, /FCEUX/, /Nesticle/, /Lemuroid/, /\.oesavestate/, /Open a File/, /drop the file/])
    assert.match(welcome, words);
  // Nothing stands for values no file gave: no editor, no tab, no Save.
  for (const gone of ["[role=tablist]", "[role=tabpanel]", "#save-bar", "#revert"])
    assert.ok(await page.locator(gone).first().isHidden(), gone);
  assert.equal(await page.getByRole("combobox", { name: "Items, slot 1" }).count(), 0);
  await openFile(page, sample("fceux.fc1").path, KIND.newer);
  assert.ok(await page.locator("#welcome").isHidden());
  assert.ok(await page.getByRole("tabpanel", { name: "Hero Stat and Item edit" }).isVisible());
  assert.match(await page.locator("#file-name").textContent(), /^Editing fceux\.fc1 \(/);
  assert.equal(await page.locator("#file-state").textContent(), "no edits yet");
  // Labels in a player's words: which is current and which the maximum, the
  // lists named for what they hold, return locations of one name told apart.
  for (const label of ["Current HP", "Maximum HP", "Current MP", "Maximum MP", "Party member"])
    assert.equal(await page.getByLabel(label, { exact: true }).count(), 1, label);
  await page.getByRole("tab", { name: "Return Locations" }).tap();
  const names = await page.locator("#editor-return .check-text").evaluateAll((l) => l.map((e) => e.textContent));
  assert.equal(names.length, 40);
  assert.equal(new Set(names).size, 40, "every return location reads differently");
  assert.ok(names.includes("Endor 1 of 2") && names.includes("Endor 2 of 2"));
  assert.match(await page.locator("#editor-return .about").textContent(), /\(bug\)” marks a flag with no town/);
  await page.getByRole("tab", { name: "Spells" }).tap();
  assert.equal(await page.getByLabel("Spell user", { exact: true }).count(), 1);
  await page.context().close();
});

test("saving where the page cannot write the file: shared where the browser shares files, downloaded elsewhere", async () => {
  const file = sample("mesen.mss");
  const edits = "gold 777\ncasino 4 12\n";
  const native = nativeSave(dir, file.kind, file.path, edits);
  // A browser that shares files; the test's share sheet is chosen, or closed.
  const sharing = async (answer) => {
    const page = await openPage(browser, server.url, { viewport: { width: 360, height: 740 } });
    await page.evaluate((answer) => {
      window.shared = [];
      navigator.canShare = (data) => Boolean(data && data.files && data.files.length === 1);
      navigator.share = async ({ files }) => {
        window.shared.push({ name: files[0].name, bytes: [...new Uint8Array(await files[0].arrayBuffer())] });
        if (answer === "closed") throw new DOMException("closed", "AbortError");
      };
    }, answer);
    await openFile(page, file.path, file.kind);
    await editInPage(page, edits);
    return page;
  };

  let page = await sharing("chosen");
  let downloads = 0;
  page.on("download", () => downloads++);
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.waitForFunction(() => document.querySelector("#message").textContent.startsWith("Save Complete"));
  const [shared] = await page.evaluate(() => window.shared);
  assert.equal(shared.name, "mesen.mss");
  assert.ok(Buffer.compare(Buffer.from(shared.bytes), native) === 0, "the shared file is the native core's");
  assert.match(await message(page), /shared\. Put it in place of the emulator's mesen\.mss, under that name\./);
  assert.equal(await page.locator("#file-state").textContent(), "saved");
  assert.equal(downloads, 0);
  await page.context().close();

  // The share sheet closed without a choice: nothing is saved, and the
  // download is offered instead.
  page = await sharing("closed");
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.waitForFunction(() => document.querySelector("#message").textContent.includes("not shared"));
  assert.equal(await page.locator("#file-state").textContent(), "unsaved edits");
  const [download] = await Promise.all([page.waitForEvent("download"),
    page.getByRole("button", { name: "Download it instead" }).click()]);
  assert.ok(Buffer.compare(readFileSync(await download.path()), native) === 0);
  assert.equal(download.suggestedFilename(), "mesen.mss");
  await page.context().close();

  // No sharing: the download, and where to look for it.
  page = await openPage(browser, server.url);
  await openFile(page, file.path, file.kind);
  await editInPage(page, edits);
  const saved = await saveByDownload(page);
  assert.ok(Buffer.compare(saved.bytes, native) === 0);
  assert.match(await message(page), /^Save Complete: the edited mesen\.mss is in your downloads \(as “mesen \(1\)\.mss” or the like if one was there before\)\. Put it in place of the emulator's mesen\.mss, under that name\.$/);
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
      const shown = [...document.querySelectorAll(`header *, [role=tab], #editor-${key} :is(input, select, label, button, legend, h2)`)]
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
  // The page's own files: those of its folder (its service worker among them).
  const own = new Set(["", ...readdirSync(dist)].map((f) => server.url + f));
  const others = page.requests.filter((url) => !own.has(url) && !url.startsWith("blob:"));
  assert.deepEqual(others, []);
  // The policy allows nothing else either.
  const policy = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute("content");
  assert.match(policy, /default-src 'none'/);
  assert.doesNotMatch(policy, /'unsafe-eval'|'unsafe-inline'|https?:|\*/);
  await page.context().close();
});

// OpenEmu's .oesavestate is a folder holding the file State: dropped whole,
// the page opens its State, saves the same bytes as the native core, and
// where it can only download, says where the file goes back.
test("an OpenEmu .oesavestate folder dropped on the page: its State is edited and the page says where it goes back", async () => {
  const path = join(dir, "openemu.oesavestate", "State");
  const page = await openPage(browser, server.url);
  await page.getByLabel("Emulator").selectOption({ value: String(KIND.newer) });
  // A drop as the browser hands over a folder: a directory entry.
  const drop = (folder, withState) => page.evaluate(([bytes, folder, withState]) => {
    const state = new File([new Uint8Array(bytes)], "State");
    const entry = {
      isDirectory: true,
      name: folder,
      getFile: (name, options, found, missing) =>
        withState && name === "State" ? found({ file: (give) => give(state) }) : missing(new Error("no such file")),
    };
    const event = new Event("drop", { bubbles: true, cancelable: true });
    Object.defineProperty(event, "dataTransfer", { value: { items: [{ kind: "file", webkitGetAsEntry: () => entry }], files: [] } });
    document.dispatchEvent(event);
  }, [[...readFileSync(path)], folder, withState]);

  await drop("Empty.oesavestate", false);
  await page.waitForFunction(() => /holds no file named State/.test(document.getElementById("message").textContent));
  assert.match(await message(page), /^Empty\.oesavestate\nThis folder holds no file named State/);

  const opens = await page.evaluate(() => document.body.dataset.opens || "0");
  await drop("Game (1).oesavestate", true);
  await page.waitForFunction((n) => (document.body.dataset.opens || "0") !== n, opens);
  assert.match(await page.locator("#file-name").textContent(), /Editing Game \(1\)\.oesavestate\/State \(Nestopia UE save state\)/);
  await editInPage(page, EVERY_EDITOR);
  const saved = await saveByDownload(page);
  assert.equal(saved.name, "State", "downloaded as State, the name OpenEmu reads");
  assert.ok(Buffer.compare(saved.bytes, nativeSave(dir, KIND.newer, path, EVERY_EDITOR)) === 0, "the native core's file");
  assert.match(await message(page), /Put it back as the file State inside Game \(1\)\.oesavestate, in place of the old one \(in the Finder: right-click the \.oesavestate, Show Package Contents\)/);
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});
