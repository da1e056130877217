#!/usr/bin/python3
"""Makes the asset package tests' archives with Python's tarfile, as
tools/web/build.sh makes the page's language package: ustar, no times,
owners or modes of the machine. The test (tests/engine/asset_package_test.cpp)
damages copies of good.tar itself.

    tests/engine/data/package/make.py
"""
import io
import os
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))


def member(name, data=b"", kind=tarfile.REGTYPE, link=""):
    info = tarfile.TarInfo(name)
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    info.type = kind
    info.linkname = link
    info.mtime = 0
    info.mode = 0o644
    info.uid = info.gid = 0
    info.uname = info.gname = ""
    return info, io.BytesIO(data) if kind == tarfile.REGTYPE else None


def write(name, members, form=tarfile.USTAR_FORMAT):
    with tarfile.open(os.path.join(HERE, name), "w", format=form) as tar:
        for info, data in members:
            tar.addfile(info, data)


# Three files: one short, one over a block, one empty.
write("good.tar", [member("alpha.txt", b"alpha\n"),
                   member("beta.bin", bytes(range(256)) * 3),
                   member("empty.png")])
write("folder.tar", [member("sub", kind=tarfile.DIRTYPE), member("sub/x.txt", b"x")])
write("link.tar", [member("a.txt", b"a"), member("b.txt", kind=tarfile.SYMTYPE, link="/etc/passwd")])
write("dotdot.tar", [member("../escape.txt", b"out")])
write("pax.tar", [member("p" * 120 + ".txt", b"long")], tarfile.PAX_FORMAT)
