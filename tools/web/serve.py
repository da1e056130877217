#!/usr/bin/env python3
"""Serves a built page folder on 127.0.0.1 the way a host should serve it:

- Content-Type by extension (.wasm as application/wasm, the manifest as
  application/manifest+json), with X-Content-Type-Options: nosniff;
- the page's Content-Security-Policy (scripts only from the page's own
  files, WebAssembly allowed);
- gzip for everything but the PNGs, when the browser accepts it;
- caching: an address with its file's hash ("page.js?h=<16 hex>") never
  changes and may be kept for a year; everything else (index.html, sw.js, the
  icons) is checked again on every use (no-cache, with an ETag).

Usage: serve.py [--port N] DIR   (prints "port N" once it listens; 0 picks one)
"""
import argparse
import gzip
import hashlib
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm", ".data": "application/octet-stream", ".svg": "image/svg+xml", ".png": "image/png",
    ".webmanifest": "application/manifest+json", ".json": "application/json",
}
UNCOMPRESSED = {".png"}
POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'self'; "
          "frame-ancestors 'none'")


class Files:
    """The folder's files, read and compressed once per change."""

    def __init__(self, folder):
        self.folder = os.path.realpath(folder)
        self.lock = threading.Lock()
        self.known = {}

    def get(self, name):
        path = os.path.realpath(os.path.join(self.folder, name))
        if not path.startswith(self.folder + os.sep) or not os.path.isfile(path):
            return None
        stat = os.stat(path)
        key = (stat.st_mtime_ns, stat.st_size)
        with self.lock:
            entry = self.known.get(path)
            if entry is None or entry[0] != key:
                with open(path, "rb") as f:
                    raw = f.read()
                ext = os.path.splitext(path)[1].lower()
                packed = None if ext in UNCOMPRESSED else gzip.compress(raw, 9, mtime=0)
                entry = (key, raw, packed, hashlib.sha256(raw).hexdigest()[:20], ext)
                self.known[path] = entry
            return entry[1:]


class Handler(http.server.BaseHTTPRequestHandler):
    files = None
    protocol_version = "HTTP/1.1"

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        url = urllib.parse.urlsplit(self.path)
        name = urllib.parse.unquote(url.path).lstrip("/") or "index.html"
        found = self.files.get(name)
        if found is None:
            self.send_error(404, "Not Found")
            return
        raw, packed, tag, ext = found
        zipped = packed is not None and "gzip" in self.headers.get("Accept-Encoding", "")
        data = packed if zipped else raw
        etag = '"%s%s"' % (tag, "-gz" if zipped else "")
        # (only when the address names this very content)
        asked = urllib.parse.parse_qs(url.query).get("h", [""])[0]
        immutable = len(asked) == 16 and tag.startswith(asked)
        status = 304 if self.headers.get("If-None-Match") == etag else 200
        self.send_response(status)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Content-Security-Policy", POLICY)
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if immutable else "no-cache")
        self.send_header("ETag", etag)
        if packed is not None:
            self.send_header("Vary", "Accept-Encoding")
        if zipped:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", "0" if status == 304 else str(len(data)))
        self.end_headers()
        if body and status == 200:
            self.wfile.write(data)

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), format % args))


def main():
    parser = argparse.ArgumentParser(description="Serves the built page on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("folder")
    args = parser.parse_args()
    Handler.files = Files(args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print("port %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
