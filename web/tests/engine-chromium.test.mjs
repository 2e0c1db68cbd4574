// The cases every engine runs (web/tests/engine-cases.mjs), in chromium; and
// what chromium alone can tell: that the page is installable.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { engineCases } from "./engine-cases.mjs";
import { layoutCases } from "./layout-cases.mjs";
import { startCases } from "./start-cases.mjs";
import { dist } from "./harness.mjs";

const cases = startCases("chromium", layoutCases("chromium", engineCases("chromium")));

test("chromium: installable, with a maskable icon, standalone, a theme colour for each scheme", async () => {
  const tab = await cases.engine.newTab();
  try {
    await tab.goto(cases.server.url);
    await tab.ready();
    await tab.waitFor(() => Boolean(navigator.serviceWorker.controller), null, "the service worker");
    const cdp = await tab.context.newCDPSession(tab.page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    // The test's browser contexts are private ones, where nothing installs.
    assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== "in-incognito"), []);
    const { errors, data } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, "standalone");
    assert.equal(manifest.start_url, "./");
    // Every icon is there, of the size it claims, a maskable one among them.
    for (const icon of manifest.icons.filter((i) => i.type === "image/png")) {
      const png = readFileSync(join(dist, icon.src));
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    assert.ok(manifest.icons.some((i) => i.purpose === "maskable" && i.sizes === "512x512"));
    const themes = await tab.evaluate(() =>
      [...document.querySelectorAll('meta[name="theme-color"]')].map((m) => `${m.media} ${m.content}`));
    assert.equal(themes.length, 2);
    assert.match(themes[0], /\(prefers-color-scheme: light\) #[0-9a-f]{6}/);
    assert.match(themes[1], /\(prefers-color-scheme: dark\) #[0-9a-f]{6}/);
  } finally {
    await tab.close();
  }
});
