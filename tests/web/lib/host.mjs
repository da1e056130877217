// A web host for the loading tests, on 127.0.0.1 only: it serves a built
// page folder with the headers tools/web/serve.py sends (types, nosniff,
// the content security policy, gzip, caching by hashed address), and can be
// told to fail the next request of one file in the ways real hosts and
// networks do. It can switch to another folder (a new build) and stop.
import { createHash } from 'node:crypto';
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'self'; " +
  "frame-ancestors 'none'";

// Faults, each for the next request of its file only:
//   missing  404 Not Found
//   cut      the first half of the file, sent as if it were all of it
//   damaged  the right size, some bytes in the middle changed
//   type     sent as text/plain
//   stall    the headers and the first 64 KiB, then nothing until the host stops
//   drop     the first 64 KiB, then the connection closes
export const FAULTS = ['missing', 'cut', 'damaged', 'type', 'stall', 'drop'];

export async function host(folder) {
  let root = folder;
  const faults = new Map();
  const sockets = new Set();
  const packed = new Map();
  const requests = [];

  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const name = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    requests.push({ name, search: url.search, at: Date.now() });
    const file = join(root, normalize(name));
    let stat;
    try {
      stat = statSync(file);
      if (!stat.isFile() || !file.startsWith(root)) throw new Error('not a file');
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not Found');
      return;
    }
    const raw = readFileSync(file);
    const ext = extname(name);
    const fault = faults.get(name);
    faults.delete(name);
    const headers = {
      'Content-Type': TYPES[ext] || 'application/octet-stream',
      'X-Content-Type-Options': 'nosniff',
      'Content-Security-Policy': POLICY,
      'Cache-Control': 'no-cache',
    };
    if (fault === 'missing') {
      res.writeHead(404, 'Not Found', { 'Content-Type': 'text/plain' }).end('Not Found');
      return;
    }
    if (fault === 'type') headers['Content-Type'] = 'text/plain';
    if (fault === 'cut' || fault === 'damaged' || fault === 'stall' || fault === 'drop') {
      let body = raw;
      if (fault === 'cut') body = raw.subarray(0, raw.length >> 1);
      if (fault === 'damaged') {
        body = Buffer.from(raw);
        for (let i = 0; i < 64; ++i) body[(body.length >> 1) + i] ^= 0x5a;
      }
      res.writeHead(200, { ...headers, 'Content-Length': String(body.length) });
      if (fault === 'stall' || fault === 'drop') {
        res.write(body.subarray(0, 65536));
        if (fault === 'drop') setTimeout(() => res.socket?.destroy(), 100);
        return;
      }
      res.end(body);
      return;
    }
    const hash = createHash('sha256').update(raw).digest('hex');
    const asked = url.searchParams.get('h');
    if (asked && asked.length === 16 && hash.startsWith(asked)) headers['Cache-Control'] = 'public, max-age=31536000, immutable';
    let body = raw;
    if (ext !== '.png' && /gzip/.test(req.headers['accept-encoding'] || '')) {
      const key = `${file} ${stat.mtimeMs} ${stat.size}`;
      if (!packed.has(key)) packed.set(key, gzipSync(raw, { level: 9 }));
      body = packed.get(key);
      headers['Content-Encoding'] = 'gzip';
      headers.Vary = 'Accept-Encoding';
    }
    headers.ETag = `"${hash.slice(0, 20)}${headers['Content-Encoding'] ? '-gz' : ''}"`;
    if (req.headers['if-none-match'] === headers.ETag) {
      res.writeHead(304, headers).end();
      return;
    }
    res.writeHead(200, { ...headers, 'Content-Length': String(body.length) });
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    // The next request of `name` fails as `kind` says (one of FAULTS).
    fault(name, kind) {
      if (!FAULTS.includes(kind)) throw new Error(`no fault "${kind}"`);
      faults.set(name, kind);
    },
    // Serves another folder from now on (a new build).
    use(other) { root = other; },
    async stop() {
      const closed = new Promise((resolve) => server.close(resolve));
      server.closeAllConnections();
      for (const s of sockets) s.destroy();
      await closed;
    },
  };
}
