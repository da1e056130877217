#!/usr/bin/env python3
"""Stamps a built page folder with what its files are, so that a browser
never mixes two builds and the loader can check every file:

- index.html: each local file it names gets its hash in the address
  ("page.js?h=<16 hex>") and, for scripts and style sheets, an integrity
  attribute; <meta name="quizzaro-build"> gets the version and, for the
  runtime's files (quizzaro.js, .wasm, .data and each language's package,
  quizzaro-hi.data), their address, size and SHA-256, and for each
  language's package the names of the files it holds;
- sw.js: its `const BUILD = ...;` line gets the version and the list of
  every file to keep offline, with sizes and hashes.

The version is a hash of every file's content. Stamping a stamped folder
again (after changing a file in it) gives what stamping it fresh would.

Usage: stamp.py DIR   (prints the version)
"""
import base64
import hashlib
import html
import io
import json
import pathlib
import re
import sys
import tarfile

# The packages of what only one language needs, fetched when it is in force.
LANGUAGES = {"hi": "quizzaro-hi.data"}
RUNTIME = ("quizzaro.js", "quizzaro.wasm", "quizzaro.data") + tuple(LANGUAGES.values())


def digest(data):
    return hashlib.sha256(data).hexdigest()


def main():
    folder = pathlib.Path(sys.argv[1])
    index_file, worker_file = folder / "index.html", folder / "sw.js"
    files = {p.name: p.read_bytes() for p in sorted(folder.iterdir())
             if p.is_file() and p.name not in ("index.html", "sw.js")}
    hashes = {name: digest(data) for name, data in files.items()}

    # index.html as it was before any stamp.
    page = index_file.read_text(encoding="utf-8")
    page = re.sub(r'\s+integrity="[^"]*"', "", page)
    page = re.sub(r'((?:src|href)=")([^"?#/:]+)\?h=[0-9a-f]+"', r'\1\2"', page)
    page = re.sub(r'(<meta name="quizzaro-build" content=")[^"]*(">)', r"\1\2", page)
    version = digest("".join("%s %s\n" % (n, hashes[n]) for n in sorted(hashes)).encode()
                     + page.encode())[:16]

    def address(name):
        return "%s?h=%s" % (name, hashes[name][:16])

    def stamp_tag(match):
        tag = match.group(0)
        m = re.search(r'(src|href)="([^"?#/:]+)"', tag)
        if not m or m.group(2) not in hashes:
            return tag
        name = m.group(2)
        tag = tag.replace(m.group(0), '%s="%s"' % (m.group(1), address(name)), 1)
        if tag.startswith("<script") or 'rel="stylesheet"' in tag:
            sri = base64.b64encode(bytes.fromhex(hashes[name])).decode()
            tag = tag.replace(m.group(0).split("=")[0] + "=", 'integrity="sha256-%s" %s=' % (sri, m.group(1)), 1)
        return tag

    page = re.sub(r"<(?:script|link|img)\b[^>]*>", stamp_tag, page)
    record = {"version": version,
              "files": {n: {"url": address(n), "size": len(files[n]), "sha256": hashes[n]}
                        for n in RUNTIME if n in files}}
    languages = {}
    for code, name in LANGUAGES.items():
        if name in files:
            with tarfile.open(fileobj=io.BytesIO(files[name]), mode="r:") as tar:
                languages[code] = {"file": name, "names": tar.getnames()}
    if languages:
        record["languages"] = languages
    page = page.replace('<meta name="quizzaro-build" content="">',
                        '<meta name="quizzaro-build" content="%s">' % html.escape(json.dumps(record), quote=True))
    index_file.write_text(page, encoding="utf-8")

    # Every file offline: the ones the page names by their hash at that
    # address, the others (index.html, the manifest and its icons) by name.
    named = set(re.findall(r'(?:src|href)="([^"?#/:]+)\?h=', page)) | set(RUNTIME)
    offline = [{"url": "index.html", "size": len(page.encode()), "sha256": digest(page.encode())}]
    for n in sorted(files):
        offline.append({"url": address(n) if n in named else n, "size": len(files[n]), "sha256": hashes[n]})
    worker = worker_file.read_text(encoding="utf-8")
    worker, count = re.subn(r"^const BUILD = .*;$", lambda _: "const BUILD = %s;" % json.dumps(
        {"version": version, "files": offline}, separators=(",", ":")), worker, count=1, flags=re.M)
    if count != 1:
        sys.exit("stamp.py: sw.js has no `const BUILD = ...;` line")
    worker_file.write_text(worker, encoding="utf-8")
    print(version)


if __name__ == "__main__":
    main()
