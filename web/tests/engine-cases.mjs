// The cases that run alike in every engine (web/tests/engines.mjs), each
// engine's file calling engineCases(name) so that node's test runner runs
// the engines side by side:
//
// - a sample of each family, edited in every editor, saved through the
//   engine's path (the download where there is no File System Access API),
//   is the native core's very file for the same edits;
// - once visited, the page reloads and works with the server gone, under a
//   sub-path, and a new version takes the old one's place and says so;
// - quillfen.html opened from a folder works whole; index.html opened from
//   a folder, or served without all of its files or under a policy that
//   forbids compiling the core, says why and what to do.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { cpSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { servePage, POLICY } from "../serve.mjs";
import { startEngine, engineMissing, NARROW_FRAME } from "./engines.mjs";
import { dist, EVERY_EDITOR, KIND, privateDir, readyOrWhyNot, samples, nativeSave, checkByModel } from "./harness.mjs";

// One sample of each family of formats (its container and layout): the
// fixed older layouts, zlib (FCEUX), chunked (Nestopia UE, Mesen), rzip
// (RetroArch), gzip (Mednafen), those of QuickNES, ares and puNES, and
// BizHawk's zip with each of its two cores.
export const FAMILIES = ["nesticle.sta", "fceultra.fc0", "fceux.fc1", "nestopia-ue.nst", "mesen.mss", "retroarch.state",
  "quicknes.state", "mednafen.mc0", "ares.bs1", "punes.p00", "bizhawk.QuickNes.QuickSave1.State",
  "bizhawk.NesHawk.QuickSave2.State"];

const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

export function engineCases(name) {
  const missing = engineMissing(name);
  const options = missing ? { skip: `${missing} is not installed` } : {};
  let engine;
  let server;
  let dir;
  let files;
  const sample = (file) => files.find((f) => f.name === file);

  before(async () => {
    if (missing) return;
    dir = privateDir(`engine-${name}`);
    files = samples(dir);
    engine = await startEngine(name);
    server = await servePage(dist, { frames: true, extra: NARROW_FRAME });
  });
  after(async () => {
    await engine?.stop();
    await server?.stop();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  // Opens, edits and saves one file; checks the bytes against the native core.
  async function editAndSave(tab, file, edits = EVERY_EDITOR) {
    await tab.openFile(file.path, file.kind);
    assert.match(await tab.evaluate(() => document.querySelector("#file-name").textContent), new RegExp(file.name), name);
    await tab.edit(edits);
    const saved = await tab.saveByDownload();
    assert.equal(saved.name, file.name, `${name}: downloaded under the file's own name`);
    assert.ok(same(saved.bytes, nativeSave(dir, file.kind, file.path, edits)),
      `${name}, ${file.name}: the saved file differs from the native core's`);
    checkByModel(dir, file.kind, saved.bytes, edits);
    assert.match(await tab.message(), /Save Complete/);
  }

  test(`${name}: a sample of each family, edited in every editor and saved, is the native core's file`, options, async () => {
    const tab = await engine.newTab();
    try {
      for (const file of FAMILIES.map(sample)) {
        await tab.goto(server.url);
        await tab.ready();
        await editAndSave(tab, file);
      }
      assert.deepEqual(await tab.errors(), []);
    } finally {
      await tab.close();
    }
  });

  test(`${name}: once visited, the page works with no network, under a sub-path; a new version replaces it and says so`,
    options, async () => {
      // A folder of its own, so that a new version can be put in its place.
      const folder = join(dir, "site");
      cpSync(dist, folder, { recursive: true });
      const base = "/games/quillfen/";
      const log = [];
      let site = await servePage(folder, { base, log });
      const { port } = site;
      const tab = await engine.newTab();
      try {
        await tab.goto(site.url);
        await tab.ready();
        const kept = await tab.waitFor(async () => {
          if (!navigator.serviceWorker.controller) return "";
          return (await caches.keys()).join(" ");
        }, null, "the service worker to keep the page");
        assert.match(kept, /^quillfen-[0-9a-f]{16}$/);
        // Every path is relative: nothing was asked for outside the sub-path.
        assert.deepEqual(log.filter((e) => e.missing).map((e) => e.name), []);
        assert.ok(log.some((e) => e.name === "core.wasm"));
        await site.stop();

        // No server: the page comes from the worker's cache and works whole.
        await tab.reload();
        await tab.ready();
        await editAndSave(tab, sample("fceux.fc1"), "gold 321\ncasino 2 17\nhero Ann 1\n");

        // A new version on the server: it is fetched, takes over, drops the
        // old version's cache, and the page says that it is ready.
        const sw = readFileSync(join(folder, "sw.js"), "utf8");
        writeFileSync(join(folder, "sw.js"), sw.replace(/const VERSION = "([0-9a-f]+)"/, 'const VERSION = "0000$1"'));
        const page = readFileSync(join(folder, "index.html"), "utf8");
        writeFileSync(join(folder, "index.html"), page.replace("<title>", '<meta name="test-version" content="2">\n<title>'));
        site = await servePage(folder, { base, port });
        await tab.evaluate(async () => { await (await navigator.serviceWorker.getRegistration()).update(); });
        const note = await tab.waitFor(() => {
          const shown = document.querySelector("#update");
          return shown && shown.getClientRects().length > 0 && shown.textContent;
        }, null, "the new version's note, in sight");
        assert.match(note, /A new version of the editor is ready\. It starts when the page is reloaded\./);
        const newer = kept.replace("quillfen-", "quillfen-0000");
        await tab.waitFor(async (only) => (await caches.keys()).join(" ") === only, newer, "the old version's cache to go");
        await site.stop();
        await tab.reload();
        await tab.ready();
        assert.equal(await tab.evaluate(() => document.querySelector('meta[name="test-version"]')?.content), "2",
          "the new version, from the cache, with no server");
        assert.deepEqual(await tab.errors(), []);
      } finally {
        await tab.close();
        await site.stop();
      }
    });

  test(`${name}: opened from a folder, quillfen.html works whole, and a page that cannot start says why`, options, async () => {
    const alone = join(dir, "alone");
    cpSync(join(dist, "quillfen.html"), join(alone, "quillfen.html"));
    const tab = await engine.newTab();
    try {
      await tab.goto(pathToFileURL(join(alone, "quillfen.html")).href);
      await tab.ready();
      // Everything it loads is inside it.
      assert.deepEqual(await tab.evaluate(() => performance.getEntriesByType("resource")
        .map((e) => e.name).filter((n) => !/^(data|blob):/.test(n))), []);
      await editAndSave(tab, sample("mednafen.mc0"));
      assert.deepEqual(await tab.errors(), []);

      // Where the editor cannot start, the words say why and what to do.
      const partial = join(dir, "partial");
      cpSync(dist, partial, { recursive: true });
      rmSync(join(partial, "core.wasm"));
      const incomplete = await servePage(partial);
      const strict = await servePage(dist, { policy: POLICY.replace(" 'wasm-unsafe-eval'", "") });
      // Firefox lets a page opened from a folder load the files beside it;
      // chromium and WebKit do not.
      const cases = [
        [pathToFileURL(join(dist, "index.html")).href, /opened from a folder.*Open quillfen\.html instead/, name === "firefox"],
        [incomplete.url, /Its files did not all arrive: .*Reload the page/],
        [strict.url, /security policy \(Content-Security-Policy\) that does not let the page compile its core/],
      ];
      try {
        for (const [url, words, starts] of cases) {
          await tab.goto(url);
          const said = await tab.waitFor(readyOrWhyNot, null, `the editor to start or say why not (${url})`);
          if (starts) assert.equal(said, "ready", url);
          else assert.match(said, words, url);
        }
      } finally {
        await incomplete.stop();
        await strict.stop();
      }
    } finally {
      await tab.close();
    }
  });

  return { get engine() { return engine; }, get server() { return server; }, sample: (f) => sample(f), KIND };
}
