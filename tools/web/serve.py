#!/usr/bin/env python3
"""Serves a built page folder on 127.0.0.1 the way a host should serve it:

- Content-Type by extension (.wasm as application/wasm, the manifest as
  application/manifest+json); every answer, 404s included, with
  X-Content-Type-Options: nosniff and the page's Content-Security-Policy
  (scripts only from the page's own files, WebAssembly allowed, no framing);
- gzip for everything but the PNGs, when the browser accepts it (a
  `gzip;q=0` refuses it);
- caching: an address with its file's hash ("page.js?h=<16 hex>") never
  changes and may be kept for a year; everything else (index.html, sw.js, the
  icons) is checked again on every use (no-cache, with an ETag).

Only the folder's files are served, by their exact names: a name followed by
a slash ("/index.html/"), an empty, "." or ".." part, or a NUL is not found.
It can be left running: the files read and compressed stay in a cache of at
most CACHE_BYTES, the least recently used going first; a file larger than a
quarter of that is sent from the disk as it is, a piece at a time. Reads of
different files never wait for each other.

Usage: serve.py [--port N] DIR   (prints "port N" once it listens; 0 picks one)
"""
import argparse
import collections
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
# The cache's size, the raw and compressed copies together.
CACHE_BYTES = 64 << 20
PIECE = 1 << 16


class Entry:
    """A file as it is sent: its bytes (None for one sent from the disk), gzip copy, tag and type."""

    def __init__(self, key, raw, packed, tag, ext, path=None, size=0):
        self.key, self.raw, self.packed, self.tag, self.ext = key, raw, packed, tag, ext
        self.path, self.size = path, size

    def weight(self):
        return len(self.raw or b"") + len(self.packed or b"")


class Files:
    """The folder's files, read and compressed once per change, in a bounded cache."""

    def __init__(self, folder):
        self.folder = os.path.realpath(folder)
        self.lock = threading.Lock()   # held for the cache's bookkeeping only, never while reading
        self.known = collections.OrderedDict()
        self.held = 0
        self.loading = {}              # path: the lock of the thread that reads it now

    def path_of(self, name):
        """The file's path in the folder, or None when the name is none of its files."""
        parts = name.split("/")
        if any(p in ("", ".", "..") or "\0" in p for p in parts):
            return None
        path = os.path.realpath(os.path.join(self.folder, *parts))
        if not path.startswith(self.folder + os.sep) or not os.path.isfile(path):
            return None
        return path

    def get(self, name):
        try:
            path = self.path_of(name)
            if path is None:
                return None
            stat = os.stat(path)
        except (OSError, ValueError):
            return None
        key = (stat.st_mtime_ns, stat.st_size, stat.st_ino)
        ext = os.path.splitext(path)[1].lower()
        if stat.st_size > CACHE_BYTES // 4:
            tag = hashlib.sha256(repr((path,) + key).encode()).hexdigest()[:20]
            return Entry(key, None, None, tag, ext, path, stat.st_size)
        with self.lock:
            entry = self.known.get(path)
            if entry is not None and entry.key == key:
                self.known.move_to_end(path)
                return entry
            # One read per file at a time; other files go on meanwhile.
            reading = self.loading.setdefault(path, threading.Lock())
        with reading:
            try:
                with self.lock:
                    entry = self.known.get(path)
                    if entry is not None and entry.key == key:
                        return entry
                with open(path, "rb") as f:
                    raw = f.read()
                packed = None if ext in UNCOMPRESSED else gzip.compress(raw, 9, mtime=0)
                entry = Entry(key, raw, packed, hashlib.sha256(raw).hexdigest()[:20], ext)
                with self.lock:
                    old = self.known.pop(path, None)
                    if old is not None:
                        self.held -= old.weight()
                    if entry.weight() <= CACHE_BYTES:
                        self.known[path] = entry
                        self.held += entry.weight()
                    while self.held > CACHE_BYTES and self.known:
                        _, dropped = self.known.popitem(last=False)
                        self.held -= dropped.weight()
                return entry
            except OSError:
                return None
            finally:
                with self.lock:
                    if self.loading.get(path) is reading:
                        del self.loading[path]


def accepts_gzip(header):
    """Whether an Accept-Encoding header allows gzip (its q-values read: q=0 is a refusal)."""
    named, anything = None, None
    for item in header.split(","):
        coding, *params = [p.strip() for p in item.split(";")]
        coding = coding.lower()
        if not coding:
            continue
        q = 1.0
        for p in params:
            if p[:2].lower() == "q=":
                try:
                    q = float(p[2:])
                except ValueError:
                    q = 0.0
        if coding in ("gzip", "x-gzip"):
            named = q if named is None else max(named, q)
        elif coding == "*":
            anything = q
    if named is not None:
        return named > 0
    return anything is not None and anything > 0


class Handler(http.server.BaseHTTPRequestHandler):
    files = None
    protocol_version = "HTTP/1.1"

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def end_headers(self):
        # Every answer, errors too, under the page's policy.
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Content-Security-Policy", POLICY)
        super().end_headers()

    def answer(self, body):
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        name = "index.html" if path == "/" else path[1:] if path.startswith("/") else ""
        found = self.files.get(name)
        if found is None:
            self.not_found(body)
            return
        zipped = found.packed is not None and accepts_gzip(self.headers.get("Accept-Encoding", ""))
        data = found.packed if zipped else found.raw
        etag = '"%s%s"' % (found.tag, "-gz" if zipped else "")
        # (only when the address names this very content)
        asked = urllib.parse.parse_qs(url.query).get("h", [""])[0]
        immutable = found.raw is not None and len(asked) == 16 and found.tag.startswith(asked)
        tags = [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
        status = 304 if etag in tags or "W/" + etag in tags else 200
        self.send_response(status)
        self.send_header("Content-Type", TYPES.get(found.ext, "application/octet-stream"))
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if immutable else "no-cache")
        self.send_header("ETag", etag)
        if found.packed is not None:
            self.send_header("Vary", "Accept-Encoding")
        if zipped:
            self.send_header("Content-Encoding", "gzip")
        if status == 200:
            self.send_header("Content-Length", str(len(data) if data is not None else found.size))
        self.end_headers()
        if not body or status != 200:
            return
        try:
            if data is not None:
                self.wfile.write(data)
                return
            with open(found.path, "rb") as f:
                left = found.size
                while left > 0:
                    piece = f.read(min(PIECE, left))
                    if not piece:
                        break  # (cut short on the disk meanwhile: the browser sees it incomplete)
                    self.wfile.write(piece)
                    left -= len(piece)
            if left > 0:
                self.close_connection = True
        except (ConnectionError, OSError):
            self.close_connection = True

    def not_found(self, body):
        text = b"Not Found\n"
        self.send_response(404, "Not Found")
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        if body:
            self.wfile.write(text)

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
