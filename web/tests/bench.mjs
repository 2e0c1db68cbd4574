// The page's figures for tools/bench, one line each:
//
//   page-core <page ns> <native ns> <ratio>   open + save of a compressed
//       FCEUX state in the page's core (in chromium) and in the native core,
//       both on the file's bytes in memory, the fewest nanoseconds of the
//       rounds (the least disturbed by other work on the machine)
//   navigation <ms>                           navigation to a usable editor
//       on the local server (median of fresh pages)
//   transfer <bytes>                          what the page transfers
//   visit <rate> <first ms> <reload ms>       navigation to a usable editor
//       with the CPU slowed <rate> times (chromium's throttling, as a phone
//       that is slower than this machine), on a first visit and on a reload
//       from the service worker's cache with the server still there (medians)
//   paint <rate> <first ms> <reload ms>       navigation to the first paint,
//       the same visits
//   editor <rate> <first ms> <reload ms>      navigation until the editor
//       of a file shows, the file chosen as soon as Open works (at the first
//       paint: the page holds it until its core is ready), the same visits
//   bytes <page> <worker> <reload> <gzip> <brotli>   bytes the server sent
//       on a first visit for the page and for the service worker's copy of
//       the files, and on a reload; the page's files compressed as a host
//       would send them (gzip level 9, brotli quality 11)
//
//   node web/tests/bench.mjs ROUNDS
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { servePage } from "../serve.mjs";
import { dist, tool, privateDir, startServer, launch, openPage, samples } from "./harness.mjs";

const rounds = Number(process.argv[2] || 200);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const dir = privateDir("bench");
const fceux = samples(dir).find((f) => f.name === "fceux.fc1").path;
const native = Number(execFileSync(tool, ["time", fceux, String(rounds)]).toString());

const server = await startServer();
const browser = await launch();
try {
  const page = await openPage(browser, server.url);
  const bytes = [...readFileSync(fceux)];
  // A core of its own, beside the page's, timed the way the page uses it:
  // the file's bytes in, open, save, the new file's bytes out.
  const pageNs = await page.evaluate(async ({ bytes, rounds }) => {
    const core = await QuillfenCore();
    const input = core.cwrap("qf_input", "number", ["number"]);
    const open = core.cwrap("qf_open", "number", ["number", "number"]);
    const save = core.cwrap("qf_save", "number", ["number"]);
    const output = core.cwrap("qf_output", "number", []);
    const outputSize = core.cwrap("qf_output_size", "number", []);
    const file = new Uint8Array(bytes);
    const times = [];
    // Ten rounds a sample: the page's clock is coarse.
    for (let i = 0; i < rounds; i += 10) {
      const start = performance.now();
      for (let k = 0; k < 10; k++) {
        core.HEAPU8.set(file, input(file.length));
        if (open(5, file.length) !== 0) throw new Error("open failed");
        core.HEAPU8.set(file, input(file.length));
        if (save(file.length) !== 0) throw new Error("save failed");
        const at = output() >>> 0;
        core.HEAPU8.slice(at, at + (outputSize() >>> 0));
      }
      times.push((performance.now() - start) * 1e5);
    }
    times.sort((a, b) => a - b);
    return times[0];
  }, { bytes, rounds });
  console.log(`page-core ${Math.round(pageNs)} ${native} ${(pageNs / native).toFixed(2)}`);
  await page.context().close();

  const navigation = [];
  let transfer = 0;
  for (let i = 0; i < 7; i++) {
    const context = await browser.newContext();
    const fresh = await context.newPage();
    const sizes = [];
    fresh.on("requestfinished", (request) => sizes.push(request.sizes().then((s) => s.responseBodySize)));
    const start = performance.now();
    await fresh.goto(server.url);
    await fresh.waitForSelector("body[data-ready=true]");
    navigation.push(performance.now() - start);
    await fresh.waitForLoadState("networkidle");
    transfer = (await Promise.all(sizes)).reduce((a, b) => a + b, 0);
    await context.close();
  }
  console.log(`navigation ${median(navigation).toFixed(1)}`);
  console.log(`transfer ${transfer}`);

  // First visit against a reload from the service worker's cache, the CPU
  // slowed. The page notes the moments (performance.now, from the start of
  // the navigation) of its first paint, of the editor ready, and of a file's
  // editor shown, the file chosen the moment Open works, so that no polling
  // of the test adds to them.
  const log = [];
  const site = await servePage(dist, { log });
  const sum = (entries) => entries.reduce((a, e) => a + e.bytes, 0);
  let figures = null;
  const moments = () => window.readyAt && window.paintAt && window.editorAt &&
    { ready: window.readyAt, paint: window.paintAt, editor: window.editorAt };
  for (const rate of [1, 4]) {
    const first = [];
    const again = [];
    for (let i = 0; i < 7; i++) {
      const context = await browser.newContext();
      await context.addInitScript((bytes) => {
        delete window.showOpenFilePicker;
        const file = new File([new Uint8Array(bytes)], "fceux.fc1");
        // As a player who chooses the file as soon as Open works.
        const choose = () => {
          const open = document.getElementById("open");
          if (!open || open.disabled) return requestAnimationFrame(choose);
          const input = document.getElementById("file-input");
          const chosen = new DataTransfer();
          chosen.items.add(file);
          input.files = chosen.files;
          input.dispatchEvent(new Event("change"));
        };
        new PerformanceObserver((list, observer) => {
          for (const entry of list.getEntries())
            if (entry.name === "first-contentful-paint" && !window.paintAt) {
              window.paintAt = entry.startTime;
              observer.disconnect();
              choose();
            }
        }).observe({ type: "paint", buffered: true });
        new MutationObserver(() => {
          if (document.body?.dataset.ready === "true" && !window.readyAt) window.readyAt = performance.now();
          if (document.body?.dataset.opens && !window.editorFrame)
            window.editorFrame = requestAnimationFrame(() => { window.editorAt = performance.now(); });
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-ready", "data-opens"] });
      }, bytes);
      const visit = await context.newPage();
      const cdp = await context.newCDPSession(visit);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate });
      log.length = 0;
      await visit.goto(site.url);
      first.push(await visit.waitForFunction(moments).then((h) => h.jsonValue()));
      await visit.waitForFunction(async () => navigator.serviceWorker.controller && (await caches.keys()).length === 1);
      const pageFiles = log.filter((e) => !e.fresh);
      const pageBytes = sum(pageFiles);
      const workerBytes = sum(log) - pageBytes;
      log.length = 0;
      await visit.reload();
      again.push(await visit.waitForFunction(moments).then((h) => h.jsonValue()));
      const reloadBytes = sum(log);
      if (!figures) {
        let gzip = 0;
        let brotli = 0;
        for (const { name } of pageFiles) {
          const body = readFileSync(join(dist, name === "" ? "index.html" : name));
          gzip += gzipSync(body, { level: 9 }).length;
          brotli += brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
        }
        figures = `${pageBytes} ${workerBytes} ${reloadBytes} ${gzip} ${brotli}`;
      }
      await context.close();
    }
    for (const [line, key] of [["visit", "ready"], ["paint", "paint"], ["editor", "editor"]])
      console.log(`${line} ${rate} ${median(first.map((m) => m[key])).toFixed(1)} ${median(again.map((m) => m[key])).toFixed(1)}`);
  }
  console.log(`bytes ${figures}`);
  await site.stop();
} finally {
  await browser.close();
  server.stop();
}
