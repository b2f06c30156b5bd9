#!/usr/bin/env python3
"""Seed corpora of the ZIP fuzz targets, made from the shared fixture archives.

make_seeds.py FIXTURES_ZIP_DIR... OUT_DIR

The archive targets get the archives as they are; the decoder targets get
the compressed bytes of the fixture members of their method, in the input
layout each target expects (see the targets' sources).
"""
import hashlib
import os
import struct
import sys
import zipfile

MAX_SEED = 256 * 1024


def save(out_dir, target, data):
    d = os.path.join(out_dir, target)
    os.makedirs(d, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def member_data(raw, info):
    """The member's compressed bytes, located through its local header."""
    at = info.header_offset
    if raw[at:at + 4] != b"PK\x03\x04":
        return None
    n, m = struct.unpack("<HH", raw[at + 26:at + 30])
    start = at + 30 + n + m
    return raw[start:start + info.compress_size]


def main():
    out_dir = sys.argv[-1]
    for fixtures in sys.argv[1:-1]:
        seed_from(fixtures, out_dir)


def seed_from(fixtures, out_dir):
    for top, _, files in os.walk(fixtures):
        if os.sep + "expected" in top:
            continue
        for fn in files:
            if fn.endswith((".tsv", ".md", ".uu", ".py")) or fn in ("COPYING", "LICENSE.txt", "NOTICE.txt"):
                continue
            path = os.path.join(top, fn)
            with open(path, "rb") as f:
                raw = f.read()
            if len(raw) <= MAX_SEED:
                save(out_dir, "ZipListFuzzer", raw)
                save(out_dir, "ZipExtractFuzzer", raw)
                save(out_dir, "CentralDirectoryFuzzer", raw)
            try:
                infos = zipfile.ZipFile(path).infolist()
            except Exception:
                continue
            for info in infos:
                if info.compress_size > MAX_SEED:
                    continue
                data = member_data(raw, info)
                if data is None:
                    continue
                size = struct.pack("<I", info.file_size & 0x3FFFFF)
                method = info.compress_type
                if method == 8:
                    save(out_dir, "InflateFuzzer", data)
                elif method == 1:
                    save(out_dir, "UnshrinkFuzzer", data)
                elif 2 <= method <= 5:
                    save(out_dir, "UnreduceFuzzer", bytes([method - 2]) + size + data)
                elif method == 6:
                    flags = (info.flag_bits & 6) | (0x80 if info.compress_size > 200000 else 0)
                    save(out_dir, "ExplodeFuzzer", bytes([flags]) + size + data)
                elif method == 9:
                    save(out_dir, "Inflate64Fuzzer", data)
                elif method == 12:
                    save(out_dir, "BZip2Fuzzer", data)
                elif method == 14:
                    save(out_dir, "LzmaFuzzer", struct.pack("<I", info.file_size & 0xFFFFFF)[:3] + data)


if __name__ == "__main__":
    main()
