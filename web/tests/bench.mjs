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
  const bytes = [...(await import("node:fs")).readFileSync(fceux)];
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
  // slowed. The page notes the moment the editor is ready (performance.now,
  // from the start of the navigation), so that no polling of the test adds
  // to it.
  const log = [];
  const site = await servePage(dist, { log });
  const sum = (entries) => entries.reduce((a, e) => a + e.bytes, 0);
  let figures = null;
  for (const rate of [1, 4]) {
    const first = [];
    const again = [];
    for (let i = 0; i < 7; i++) {
      const context = await browser.newContext();
      await context.addInitScript(() => {
        new MutationObserver(() => {
          if (document.body?.dataset.ready === "true" && !window.readyAt) window.readyAt = performance.now();
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-ready"] });
      });
      const visit = await context.newPage();
      const cdp = await context.newCDPSession(visit);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate });
      log.length = 0;
      await visit.goto(site.url);
      first.push(await visit.waitForFunction(() => window.readyAt).then((h) => h.jsonValue()));
      await visit.waitForFunction(async () => navigator.serviceWorker.controller && (await caches.keys()).length === 1);
      const pageFiles = log.filter((e) => !e.fresh);
      const pageBytes = sum(pageFiles);
      const workerBytes = sum(log) - pageBytes;
      log.length = 0;
      await visit.reload();
      again.push(await visit.waitForFunction(() => window.readyAt).then((h) => h.jsonValue()));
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
    console.log(`visit ${rate} ${median(first).toFixed(1)} ${median(again).toFixed(1)}`);
  }
  console.log(`bytes ${figures}`);
  await site.stop();
} finally {
  await browser.close();
  server.stop();
}
