// Serves a built page folder on 127.0.0.1 for trying and for the tests:
//
//   node web/serve.mjs FOLDER [PORT [PATH]]
//
// Port 0 takes a free port; the line "serving http://127.0.0.1:N/PATH" tells
// which. Only the folder's own files are served, with the page's policy,
// under PATH (say /quillfen/, as a project page of a static host; / when
// not given). The tests start the same server in their own process
// (servePage).
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".css": "text/css; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".svg": "image/svg+xml",
  ".png": "image/png", ".webmanifest": "application/manifest+json",
};
export const POLICY = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; " +
  "connect-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'";

// Resolves to { url, port, stop }. `frames` lets pages of the same server
// frame the page (frame-ancestors 'self' for 'none'); `extra` maps further
// names under PATH to a function of the query that gives an HTML page.
// `policy` stands for the page's policy, as a host's header that differs;
// `delay` maps file names to milliseconds to hold them back (a slow start);
// `log`, an array, gets { name, bytes, fresh } for each file served (fresh:
// asked for past every cache, as the service worker asks), and { name (the
// whole path), missing: true } for each request that finds nothing.
export function servePage(folder,
  { port = 0, base = "/", frames = false, extra = {}, policy: own = POLICY, log = null, delay = {} } = {}) {
  const policy = `${own}; frame-ancestors ${frames ? "'self'" : "'none'"}`;
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, "http://localhost");
    const full = url.pathname;
    const path = full.startsWith(base) ? full.slice(base.length - 1) : null;
    const name = path && normalize(path === "/" ? "/index.html" : path);
    if (name && extra[name.slice(1)]) {
      response.writeHead(200, { "Content-Type": TYPES[".html"], "Cache-Control": "no-store" });
      response.end(extra[name.slice(1)](url.searchParams));
      return;
    }
    const type = name && TYPES[extname(name)];
    try {
      if (!name || !type || name.includes("..")) throw new Error("not served");
      const body = await readFile(join(folder, name));
      if (delay[name.slice(1)]) await new Promise((resolve) => setTimeout(resolve, delay[name.slice(1)]));
      // The one-file page carries its own policy for its inline scripts.
      const headers = { "Content-Type": type, "Cache-Control": "no-cache", "X-Content-Type-Options": "nosniff",
        "Content-Security-Policy": name === "/quillfen.html" ? `frame-ancestors ${frames ? "'self'" : "'none'"}` : policy };
      response.writeHead(200, headers);
      response.end(body);
      log?.push({ name: name.slice(1), bytes: body.length, fresh: request.headers["cache-control"] === "no-cache" });
    } catch {
      log?.push({ name: full, bytes: 0, missing: true });
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found\n");
    }
  });
  const sockets = new Set();
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(Number(port), "127.0.0.1", () => {
      const at = server.address().port;
      resolve({
        url: `http://127.0.0.1:${at}${base}`,
        port: at,
        // Ends the server and every connection to it, as a network that goes away.
        stop: () => new Promise((done) => {
          server.close(() => done());
          for (const socket of sockets) socket.destroy();
        }),
      });
    });
  });
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port = "8470", base = "/"] = process.argv.slice(2);
  const { url } = await servePage(folder, { port, base });
  console.log(`serving ${url}`);
}
