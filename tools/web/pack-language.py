#!/usr/bin/env python3
"""Packs the files of one language's asset folder into the package the page
fetches when that language is in force (engine/assets/Package.h reads it):
a ustar archive of plain files in name order, with no times, owners or
modes of the machine, so that the same files give the same bytes.

Usage: pack-language.py FOLDER OUT
"""
import io
import pathlib
import sys
import tarfile


def main():
    folder, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for f in sorted(p for p in folder.iterdir() if p.is_file()):
            info = tarfile.TarInfo(f.name)
            info.size = f.stat().st_size
            info.mtime = 0
            info.mode = 0o644
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            with f.open("rb") as src:
                tar.addfile(info, src)
    out.write_bytes(data.getvalue())


if __name__ == "__main__":
    main()
