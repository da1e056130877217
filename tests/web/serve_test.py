#!/usr/bin/env python3
"""tools/web/serve.py as a host would leave it running: what it answers to
odd addresses, the headers on every kind of answer, the encodings a browser
accepts or refuses, reads that do not wait for each other, and memory that
stays bounded however large the files.

    python3 tests/web/serve_test.py [-v]
"""
import gzip
import http.client
import http.server
import os
import pathlib
import sys
import tempfile
import threading
import tracemalloc
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.dont_write_bytecode = True  # (no cache folder beside serve.py)
sys.path.insert(0, str(ROOT / "tools/web"))
import serve  # noqa: E402  (tools/web/serve.py)

PAGE = b"<!doctype html><title>page</title>" + b"<p>text</p>" * 200


class Site:
    """serve.py's handler on a free port of 127.0.0.1, in this process."""

    def __init__(self, folder):
        serve.Handler.files = serve.Files(folder)
        serve.Handler.log_message = lambda *args: None
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), serve.Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def request(self, path, headers=None, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=20)
        try:
            connection.putrequest(method, path, skip_accept_encoding=True)
            for name, value in (headers or {}).items():
                connection.putheader(name, value)
            connection.endheaders()
            response = connection.getresponse()
            return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
        finally:
            connection.close()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.folder = pathlib.Path(self.dir.name)
        (self.folder / "index.html").write_bytes(PAGE)
        (self.folder / "page.js").write_bytes(b"console.log('page');\n" * 100)
        (self.folder / "sub").mkdir()
        (self.folder / "sub" / "inner.css").write_bytes(b"body{}")
        self.cache_bytes = serve.CACHE_BYTES if hasattr(serve, "CACHE_BYTES") else None
        self.site = Site(self.folder)

    def tearDown(self):
        self.site.close()
        if self.cache_bytes is not None:
            serve.CACHE_BYTES = self.cache_bytes
        self.dir.cleanup()

    def test_addresses(self):
        cases = [
            ("/", 200), ("/index.html", 200), ("/sub/inner.css", 200), ("/page.js?h=0123456789abcdef", 200),
            # A file name followed by a slash is no page: its relative files would all be missing.
            ("/index.html/", 404), ("/index.html/.", 404), ("/page.js/", 404), ("/sub/inner.css/", 404),
            ("/sub/", 404), ("/sub", 404), ("/nothing.js", 404),
            ("/%00", 404), ("/index.html%00", 404), ("/%00/index.html", 404),
            ("/../index.html", 404), ("/sub/../index.html", 404), ("/%2e%2e/etc/passwd", 404),
        ]
        for path, status in cases:
            with self.subTest(path=path):
                got, headers, body = self.site.request(path)
                self.assertEqual(got, status)
                if status == 200 and path in ("/", "/index.html"):
                    self.assertEqual(body, PAGE)

    def test_every_answer_carries_the_policy_and_nosniff(self):
        _, headers, _ = self.site.request("/index.html", {"Accept-Encoding": "gzip"})
        etag = headers["etag"]
        answers = {
            "200": self.site.request("/index.html"),
            "304": self.site.request("/index.html", {"Accept-Encoding": "gzip", "If-None-Match": etag}),
            "404": self.site.request("/missing.png"),
            "404 of HEAD": self.site.request("/missing.png", method="HEAD"),
            "404 of a NUL": self.site.request("/%00"),
        }
        self.assertEqual(answers["304"][0], 304)
        for what, (status, headers, body) in answers.items():
            with self.subTest(answer=what):
                self.assertEqual(headers.get("content-security-policy"), serve.POLICY)
                self.assertEqual(headers.get("x-content-type-options"), "nosniff")
        # A 304 has no body and says no length of one (which would be the 200's).
        status, headers, body = answers["304"]
        self.assertNotIn("content-length", headers)
        self.assertEqual(body, b"")
        self.assertEqual(headers["etag"], etag)

    def test_encodings_the_browser_accepts(self):
        cases = [
            ("gzip", True), ("gzip, deflate, br", True), ("GZIP", True), ("br;q=1, gzip;q=0.5", True),
            ("*", True), ("x-gzip", True),
            ("gzip;q=0", False), ("gzip; q=0.0", False), ("gzip;q=0, deflate", False), ("*;q=0", False),
            ("*, gzip;q=0", False), ("identity", False), ("", False), ("notgzip", False),
        ]
        for accept, zipped in cases:
            with self.subTest(accept=accept):
                status, headers, body = self.site.request("/index.html", {"Accept-Encoding": accept})
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("content-encoding") == "gzip", zipped)
                self.assertEqual(gzip.decompress(body) if zipped else body, PAGE)
                self.assertEqual(int(headers["content-length"]), len(body))

    def test_a_slow_read_holds_up_no_other_request(self):
        # Reading page.js waits until index.html has been answered.
        answered = threading.Event()
        reading = threading.Event()
        real_open = open

        def slow_open(path, *args, **kwargs):
            if str(path).endswith("page.js"):
                reading.set()
                answered.wait(10)
            return real_open(path, *args, **kwargs)

        serve.open = slow_open
        try:
            slow = []
            thread = threading.Thread(target=lambda: slow.append(self.site.request("/page.js")))
            thread.start()
            self.assertTrue(reading.wait(10), "page.js was never read")
            status, _, body = self.site.request("/index.html")
            self.assertEqual((status, body), (200, PAGE))
            self.assertEqual(len(slow), 0, "index.html was answered only after page.js")
            answered.set()
            thread.join(20)
            self.assertEqual(slow[0][0], 200)
        finally:
            answered.set()
            del serve.open

    def test_memory_stays_bounded(self):
        serve.CACHE_BYTES = 4 << 20
        # Random bytes: gzip keeps them as large as they are.
        sizes = {"a.data": 2 << 20, "b.data": 2 << 20, "c.data": 2 << 20, "d.data": 2 << 20, "big.data": 24 << 20}
        contents = {}
        for name, size in sizes.items():
            contents[name] = os.urandom(size)
            (self.folder / name).write_bytes(contents[name])
        tracemalloc.start()
        try:
            for name in sizes:
                tracemalloc.reset_peak()
                for accept in ("gzip", ""):
                    status, headers, body = self.site.request("/" + name, {"Accept-Encoding": accept})
                    self.assertEqual(status, 200)
                    got = gzip.decompress(body) if headers.get("content-encoding") == "gzip" else body
                    self.assertEqual(got, contents[name], name)
                    del body, got
                current, peak = tracemalloc.get_traced_memory()
                # (what this test itself holds: the file's bytes, and one answer's body twice)
                own = sizes[name] * 3
                with self.subTest(file=name):
                    self.assertLess(peak - own, 2 * serve.CACHE_BYTES + (2 << 20), "peak while serving")
            current, _ = tracemalloc.get_traced_memory()
            held = current
            self.assertLess(held, serve.CACHE_BYTES + (1 << 20), "kept after serving")
        finally:
            tracemalloc.stop()


if __name__ == "__main__":
    unittest.main()
