// Earlier versions in Debian's chromium: the file as opened is kept in the
// browser's storage before the page first writes into it, and the file as
// it was before each later save and each put back, each row saying which it
// is; they come back as a download or written into the file; the limits of what is kept; storage
// that refuses; and the browsers that only download.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { KIND, privateDir, startServer, launch, openPage, openFile, message, editInPage, saveByDownload, samples } from "./harness.mjs";

let server;
let browser;
let files;

before(async () => {
  server = await startServer();
  browser = await launch();
  files = samples(privateDir("earlier"));
});

after(async () => {
  await browser?.close();
  server?.stop();
});

const sample = (name) => files.find((f) => f.name === name);

// Opens `bytes` as `name` through a real file handle (of the page's private
// file system) that the picker hands over, as the system's picker would.
async function openThroughHandle(page, name, bytes) {
  await page.evaluate(async ([name, bytes]) => {
    const root = await navigator.storage.getDirectory();
    const handle = await root.getFileHandle(name, { create: true });
    const writable = await handle.createWritable();
    await writable.write(new Uint8Array(bytes));
    await writable.close();
    window.showOpenFilePicker = async () => [handle];
  }, [name, [...bytes]]);
  await page.getByRole("button", { name: "Open a File" }).click();
  await page.waitForFunction((n) => document.querySelector("#file-name").textContent.includes(n), name);
}

// What the file of the page's private file system holds now.
const fileNow = async (page, name) => Buffer.from(await page.evaluate(async (name) => {
  const handle = await (await navigator.storage.getDirectory()).getFileHandle(name);
  return [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
}, name));

const rows = (page) => page.locator("#earlier-versions li");

async function saveInPlace(page) {
  await page.evaluate(() => { document.getElementById("message").textContent = ""; });
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await page.waitForFunction(() => /^Save Complete$/.test(document.getElementById("message").textContent));
}

// A row: the name, what the copy is, the time to the second, the size to the byte.
const rowPattern = (what, size) =>
  new RegExp(`^fceux\\.fc1${what}.*\\d{1,2}:\\d{2}:\\d{2}.*${size.toLocaleString("en")} bytesDownloadPut back$`);

test("each copy says what it is: as opened, before save N, before Put back; after two saves and two put backs", async () => {
  const original = readFileSync(sample("fceux.fc1").path);
  const page = await openPage(browser, server.url, { fileAccess: true });
  await openThroughHandle(page, "fceux.fc1", original);
  const gold = page.getByLabel("Gold", { exact: true });
  const openedGold = await gold.inputValue();
  assert.equal(await rows(page).count(), 0);

  await editInPage(page, "gold 4242\n");
  await saveInPlace(page);
  await rows(page).first().waitFor();
  const firstSave = await fileNow(page, "fceux.fc1");
  // The first save keeps the file as opened only: before it, the file held that.
  assert.equal(await rows(page).count(), 1);
  await editInPage(page, "gold 4243\nwages 17\n");
  await saveInPlace(page);
  const secondSave = await fileNow(page, "fceux.fc1");
  assert.ok(Buffer.compare(secondSave, original) !== 0);
  // Newest first: the file just before the second save, then as opened.
  assert.equal(await rows(page).count(), 2);
  assert.match(await rows(page).nth(0).textContent(), rowPattern("before save 2", firstSave.length));
  assert.match(await rows(page).nth(1).textContent(), rowPattern("as opened", original.length));

  const [download] = await Promise.all([page.waitForEvent("download"),
    page.getByRole("button", { name: /^Download fceux\.fc1 as opened of / }).click()]);
  assert.equal(download.suggestedFilename(), "fceux.fc1");
  assert.ok(Buffer.compare(readFileSync(await download.path()), original) === 0, "the download is not the file as opened");

  // The first put back, of the copy as opened: the question and the message
  // say what it holds; the file holds the opened bytes again, the editor
  // shows them, and the second save is kept in its turn.
  await page.getByRole("button", { name: /^Put back fceux\.fc1 as opened of / }).click();
  await page.locator("#ask").waitFor();
  assert.match(await page.locator("#ask-text").textContent(),
    new RegExp("^Put back fceux\\.fc1 as it was when you opened it \\(the copy as opened, kept .*, " +
      `${original.length.toLocaleString("en")} bytes\\)\\? What the file holds now is kept as a copy first\\.$`));
  await page.locator("#ask-yes").click();
  await page.waitForFunction(() => /is back/.test(document.getElementById("message").textContent));
  assert.match(await message(page), /^fceux\.fc1 is back as it was when you opened it \(the copy as opened, kept /);
  assert.ok(Buffer.compare(await fileNow(page, "fceux.fc1"), original) === 0, "the file is not as it was opened");
  assert.equal(await gold.inputValue(), openedGold);
  assert.equal(await rows(page).count(), 3);
  assert.match(await rows(page).nth(0).textContent(), rowPattern("before Put back", secondSave.length));

  // The second put back, of the copy before save 2: it holds the first save.
  await page.evaluate(() => { document.getElementById("message").textContent = ""; });
  await page.getByRole("button", { name: /^Put back fceux\.fc1 before save 2 of / }).click();
  await page.locator("#ask").waitFor();
  assert.match(await page.locator("#ask-text").textContent(),
    /^Put back fceux\.fc1 as it was just before save 2 \(the copy before save 2, kept .*\)\?/);
  await page.locator("#ask-yes").click();
  await page.waitForFunction(() => /is back/.test(document.getElementById("message").textContent));
  assert.match(await message(page), /^fceux\.fc1 is back as it was just before save 2 /);
  assert.ok(Buffer.compare(await fileNow(page, "fceux.fc1"), firstSave) === 0, "the first save did not come back");
  assert.equal(await gold.inputValue(), "4242");
  // What it held just before, the file as opened, is a copy already.
  assert.equal(await rows(page).count(), 3);

  // Kept across a reload, with the way into the file: with no file open, the
  // newest copy (the second save, kept by the first put back) goes back into it.
  await page.reload();
  await page.waitForSelector("body[data-ready=true]");
  await rows(page).nth(2).waitFor();
  await page.getByRole("button", { name: /^Put back fceux\.fc1 before Put back of / }).click();
  await page.locator("#ask-yes").click();
  await page.waitForFunction(() => /is back/.test(document.getElementById("message").textContent));
  assert.ok(Buffer.compare(await fileNow(page, "fceux.fc1"), secondSave) === 0, "the second save did not come back");
  await page.getByRole("button", { name: "Forget all earlier versions" }).click();
  await page.locator("#ask-yes").click();
  await page.waitForFunction(() => /keeps no earlier versions/.test(document.getElementById("message").textContent));
  assert.equal(await rows(page).count(), 0);
  assert.equal(await page.evaluate(() => earlierCopies().then((c) => c.length)), 0);
  assert.deepEqual(page.alerts, []);
  await page.context().close();
});

test("the newest 20 copies and 50 MB are kept, the oldest going first", async () => {
  const page = await openPage(browser, server.url, { fileAccess: true });
  const names = await page.evaluate(async () => {
    for (let i = 0; i < 22; i++) await keepEarlierVersion(`s${i}.fc0`, new Uint8Array([i, 1, 2]), null);
    const small = (await earlierCopies()).map((c) => c.name);
    const big = 20 * 1024 * 1024;
    for (let i = 0; i < 3; i++) await keepEarlierVersion(`b${i}.fc0`, new Uint8Array(big).fill(i), null);
    return { small, after: (await earlierCopies()).map((c) => c.name) };
  });
  assert.deepEqual(names.small, Array.from({ length: 20 }, (_, i) => `s${i + 2}.fc0`));
  // Two of 20 MB fit beside nothing older: the third and every older copy go.
  assert.deepEqual(names.after, ["b1.fc0", "b2.fc0"]);
  await page.context().close();
});

// The storage refused outright (site data blocked), and full: the open of
// the store throws, or the copy's write fails as a full disk makes it.
const STORAGE_TROUBLES = [
  { name: "refused", note: /storage is not open to the page/,
    script: () => { indexedDB.open = () => { throw new DOMException("The storage is refused.", "SecurityError"); }; } },
  { name: "full", note: /keeps the file as it was/,
    script: () => {
      IDBObjectStore.prototype.add = function () { throw new DOMException("The quota is full.", "QuotaExceededError"); };
    } },
];

test("storage refused or full: the page says no copy could be kept and asks before writing", async () => {
  const original = readFileSync(sample("mesen.mss").path);
  for (const trouble of STORAGE_TROUBLES) {
    const page = await openPage(browser, server.url, { fileAccess: true });
    await page.context().addInitScript(trouble.script);
    await page.reload();
    await page.waitForSelector("body[data-ready=true]");
    await openThroughHandle(page, "mesen.mss", original);
    assert.match(await page.locator("#earlier-versions").textContent(), trouble.note, trouble.name);
    await editInPage(page, "gold 999\n");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await page.locator("#ask").waitFor();
    assert.match(await page.locator("#ask-text").textContent(),
      /^No copy of mesen\.mss as it was opened could be kept: the browser's storage is full or refused it\. Save anyway\?/);
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.waitForFunction(() => /not saved/.test(document.getElementById("message").textContent));
    assert.ok(Buffer.compare(await fileNow(page, "mesen.mss"), original) === 0, `${trouble.name}: written although the player said no`);

    await page.getByRole("button", { name: "Save", exact: true }).click();
    await page.getByRole("button", { name: "Save anyway" }).click();
    await page.waitForFunction(() => /^Save Complete$/.test(document.getElementById("message").textContent));
    assert.ok(Buffer.compare(await fileNow(page, "mesen.mss"), original) !== 0, trouble.name);
    await page.context().close();
  }
});

test("where the page only downloads: the file is untouched, the page says so and keeps nothing", async () => {
  const page = await openPage(browser, server.url);
  await openFile(page, sample("nesticle.sta").path, KIND.nesticle);
  assert.match(await page.locator("#earlier-versions").textContent(),
    /cannot write into your file: Save downloads the edited file, and the file you opened stays as it was/);
  await editInPage(page, "gold 777\n");
  await saveByDownload(page);
  assert.match(await message(page), /Save Complete/);
  assert.deepEqual(await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name)), []);
  await page.context().close();
});
