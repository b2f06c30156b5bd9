#!/usr/bin/env python3
"""Seed corpora of the fuzz targets of the other file readers, made from scratch.

make_reader_seeds.py OUT_DIR

ListingFuzzer gets saved directory listings, VersionFuzzer version blocks in
both layouts and program files holding them (PE and NE), TextFuzzer pairs of
texts with option and tab-size bytes in front, InputFuzzer pairs of texts,
binary data and program files behind a byte of pipe and name bits,
ProfileFuzzer INI files behind
a section, key and value, TarReaderFuzzer tar archives of three formats behind
a control byte, XzDecoderFuzzer .xz files of every check behind a limit byte (see the targets' sources for the input layouts).
"""
import hashlib
import os
import struct
import sys


def save(out_dir, target, data):
    d = os.path.join(out_dir, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


# ---- saved directory listings -------------------------------------------

LISTING = b"""
 Volume in drive C is WORK
 Directory of C:\\WORK\\*.*

.            <DIR>     12.03.94  10:15
..           <DIR>     12.03.94  10:15
SRC          <DIR>     01-02-95   9:05a
README   TXT      1,234 12.03.94  10:15
MAIN     C       12.345 03-04-96  12:01p
LONGNAME.EXT    99 31.12.99  23:59
        4 file(s)     13678 bytes

 Directory of C:\\WORK\\SRC

A        C          10 01.01.80   0:00
"""


def listing_seeds(out):
    text = LISTING.replace(b"\n", b"\r\n")
    save(out, "ListingFuzzer", b"\x00" + text)
    save(out, "ListingFuzzer", b"\x01C:\\WORK\\SRC\\\n" + LISTING)
    save(out, "ListingFuzzer", b"\x01c:\\work\\x\n" + LISTING)
    # pairs for the directory comparison: the options byte, then two listings
    other = LISTING.replace(b"12.345", b"12.346").replace(b"README   TXT", b"NEWS     TXT")
    for options in (0x00, 0x01 | 0x04, 0x02 | 0x40, 0x3F, 0x7F):
        n = max(len(LISTING), len(other))
        save(out, "ListingCompareFuzzer", bytes([options]) + LISTING.ljust(n, b" ") + other.ljust(n, b" "))
    # numbers at the ends of the 32-bit range in the time, date and size fields
    save(out, "ListingFuzzer", b"\x00 Directory of C:\\W\\\r\n"
         b"A        C  4294967296 01.01.80 -2147483648:00\r\n"
         b"B        C  -1 -2147483648.1.80 2147483647:59p\r\n")


# ---- version blocks and program files ------------------------------------

def align4(b):
    return b + b"\0" * (-len(b) % 4)


def node(key, value=b"", children=(), wide=False, text=False):
    """One node: length, value length, [type,] key, padding, value, children."""
    if wide:
        k = key.encode("utf-16-le") + b"\0\0"
        head_len = 6
        vlen = len(value) // 2 if text else len(value)
    else:
        k = key.encode("latin-1") + b"\0"
        head_len = 4
        vlen = len(value)
    body = align4(b"\0" * head_len + k)[head_len:]
    body = align4(body + value) if value else body
    for c in children:
        body = align4(body) + c
    length = head_len + len(body)
    head = struct.pack("<HH", length, vlen) + (struct.pack("<H", 1 if text else 0) if wide else b"")
    return head + body


def version_block(wide):
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, 0x00010002, 0x00030004, 0x00010002,
                        0x00030004, 0x3F, 0x2, 0x40004, 1, 0, 0, 0)

    def s(v):
        return (v + "\0").encode("utf-16-le") if wide else (v + "\0").encode("latin-1")

    strings = node("040904b0", children=[
        node("ProductName", s("Seed"), wide=wide, text=True),
        node("FileVersion", s("1.2.3.4"), wide=wide, text=True)], wide=wide)
    sfi = node("StringFileInfo", children=[strings], wide=wide, text=wide)
    vfi = node("VarFileInfo", children=[
        node("Translation", struct.pack("<HH", 0x409, 1200), wide=wide)], wide=wide, text=wide)
    return node("VS_VERSION_INFO", fixed, [sfi, vfi], wide=wide)


def ne_program(block, shift=4):
    unit = 1 << shift
    data_start = 512
    table = struct.pack("<H", shift)
    table += struct.pack("<HHI", 0x8010, 1, 0)
    table += struct.pack("<HHHHI", data_start // unit, (len(block) + unit - 1) // unit, 0x30, 0x8001, 0)
    table += struct.pack("<H", 0)
    names = 64 + len(table)
    ne = bytearray(64)
    ne[0:2] = b"NE"
    struct.pack_into("<HHHH", ne, 0x24, 64, names, names + 1, names + 1)
    ne[0x32] = shift
    ne[0x36] = 2
    mz = bytearray(64)
    mz[0:2] = b"MZ"
    struct.pack_into("<I", mz, 0x3C, 64)
    f = bytes(mz) + bytes(ne) + table + b"\0"
    f += b"\0" * (data_start - len(f))
    return f + block


def pe_program(block):
    """A PE32 file with one section, .rsrc, whose directory leads to block."""
    rva, raw = 0x1000, 0x200

    def directory(entries):
        return struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + b"".join(struct.pack("<II", i, t) for i, t in entries)

    # root (type 16) -> names (1) -> languages (0x409) -> data entry
    root = directory([(16, 0x80000000 | 24)])
    names = directory([(1, 0x80000000 | 48)])
    langs = directory([(0x409, 72)])
    data_entry = struct.pack("<IIII", rva + 88, len(block), 0, 0)
    rsrc = root + names + langs + data_entry + block
    opt = bytearray(224)
    struct.pack_into("<H", opt, 0, 0x10B)
    struct.pack_into("<I", opt, 92, 16)
    struct.pack_into("<II", opt, 96 + 16, rva, len(rsrc))
    coff = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, len(opt), 0x102)
    section = b".rsrc\0\0\0" + struct.pack("<IIIIIIHHI", len(rsrc), rva, len(rsrc), raw, 0, 0, 0, 0, 0x40000040)
    mz = bytearray(64)
    mz[0:2] = b"MZ"
    struct.pack_into("<I", mz, 0x3C, 64)
    head = bytes(mz) + coff + bytes(opt) + section
    return head + b"\0" * (raw - len(head)) + rsrc


def version_seeds(out):
    for wide in (False, True):
        block = version_block(wide)
        save(out, "VersionFuzzer", block)
        save(out, "VersionFuzzer", ne_program(block))
        save(out, "VersionFuzzer", ne_program(block, shift=9))
        save(out, "VersionFuzzer", pe_program(block))


# ---- text pairs ----------------------------------------------------------

def text_seeds(out):
    left = b"int main()\n{\n\treturn 0;  \n}\n\nTrailing line"
    right = b"int Main() \r\n{\r\n    return 1;\r\n}\r\n\r\n\x1a"
    for options, tab in ((0x00, 8), (0x08 | 0x01, 4), (0x10 | 0x02, 1), (0x20 | 0x40 | 0x04, 0), (0x78 | 0xC3, 0xFF)):
        # the halves split at the middle: pad the shorter text so each keeps its own
        a, b = left, right
        n = max(len(a), len(b))
        save(out, "TextFuzzer", bytes([options, tab]) + a.ljust(n, b" ") + b.ljust(n, b" "))
    # longer than the loader's 8 KB chunk: lines cross the chunk boundary
    rows = b"".join(b"row %05d of a longer text\r\n" % i for i in range(500))
    save(out, "TextFuzzer", b"\x08\x04" + rows + rows.replace(b"row 00250", b"ROW 00250"))
    lines = b"".join(b"line %d\n" % (i % 7) for i in range(60))
    save(out, "TextFuzzer", b"\x04\x08" + lines + lines[::-1])
    # encodings: UTF-8 with and without BOM, UTF-16 LE and BE, the same
    # text as Latin-1 bytes, a lone surrogate and an odd length
    text = "Gr\u00fc\u00dfe aus K\u00f6ln\r\n\u65e5\u672c\u8a9e\r\n\U0001f600 e\u0301\r\n"
    other = text.replace("\u00df", "ss").replace("\u8a9e", "\u4eba")
    u8, o8 = text.encode("utf-8"), other.encode("utf-8")
    save(out, "TextFuzzer", b"\x08\x08" + u8 + b"\xef\xbb\xbf" + o8)
    save(out, "TextFuzzer", b"\x00\x08" + b"\xff\xfe" + text.encode("utf-16-le") + b"\xfe\xff" + other.encode("utf-16-be"))
    save(out, "TextFuzzer", b"\x38\x04" + "Gr\u00fc\u00dfe\tx \r\n".encode("cp1252") + b"\xff\xfe" +
         "Gr\u00fc\u00dfe\tx\u00a0\r\n".encode("utf-16-le"))
    save(out, "TextFuzzer", b"\x00\x08" + b"\xff\xfea\x00\x00\xd8b\x00\n\x00" + b"\xff\xfea\x00\n\x00b")


# ---- inputs as the program opens them --------------------------------------

def input_seeds(out):
    text_a = b"one\ntwo\r\nthree\n"
    text_b = b"one\nTWO\r\nthree\nfour"
    binary = b"BM" + b"\0" * 40 + bytes(range(256))
    program = pe_program(version_block(False))
    pairs = ((text_a, text_b), (binary, binary), (binary, binary[:-1] + b"x"), (text_a, binary),
             (program, program[:-8]), (b"MZ" + b"\0" * 100, text_b))
    for mode in (0x0, 0x1, 0x3, 0x4, 0xC, 0x5):
        for a, b in pairs:
            n = max(len(a), len(b))
            save(out, "InputFuzzer", bytes([mode]) + a.ljust(n, b" ") + b.ljust(n, b" "))


# ---- INI files -----------------------------------------------------------

def profile_seeds(out):
    ini = b"; settings\r\n[Talve]\r\nOptions=72\r\nTabsize = 4 \r\nEditor=\"notepad.exe\"\r\n\r\n[Colors]\r\nText=0\r\n"
    save(out, "ProfileFuzzer", b"Talve\0Tabsize\0 8 \0" + ini)
    save(out, "ProfileFuzzer", b"talve\0NEW\0'quoted'\0" + ini.replace(b"\r\n", b"\n"))
    save(out, "ProfileFuzzer", b"Other\0Key\0-12\0" + ini.rstrip(b"\r\n"))
    save(out, "ProfileFuzzer", b"Colors\0Text\0\0")


# ---- tar archives and xz files ------------------------------------------

def tar_seeds(out):
    import io
    import lzma
    import tarfile
    for fmt in (tarfile.USTAR_FORMAT, tarfile.GNU_FORMAT, tarfile.PAX_FORMAT):
        buf = io.BytesIO()
        with tarfile.open(fileobj=buf, mode="w", format=fmt) as tar:
            long_name = "dir/" + "long" * (40 if fmt != tarfile.USTAR_FORMAT else 20) + ".c"
            for name, data in (("a.txt", b"alpha\n"), (long_name, b"x" * 700),
                               ("../up.txt", b"up"), ("/abs/root.txt", b"root")):
                info = tarfile.TarInfo(name)
                info.size = len(data)
                info.mtime = 1700000000
                tar.addfile(info, io.BytesIO(data))
            for name, kind, target in (("d", tarfile.DIRTYPE, ""), ("link", tarfile.SYMTYPE, "../../etc/passwd"),
                                       ("hard", tarfile.LNKTYPE, "a.txt")):
                info = tarfile.TarInfo(name)
                info.type = kind
                info.linkname = target
                tar.addfile(info)
        data = buf.getvalue()
        for control in (0x00, 0x3F, 0x81, 0x07):
            save(out, "TarReaderFuzzer", bytes([control]) + data)
    payload = b"".join(b"line %d of the seed text\n" % i for i in range(3000))
    for check in (lzma.CHECK_NONE, lzma.CHECK_CRC32, lzma.CHECK_CRC64, lzma.CHECK_SHA256):
        save(out, "XzDecoderFuzzer", b"\0" + lzma.compress(payload, check=check))
    save(out, "XzDecoderFuzzer", b"\x01" + lzma.compress(b"\0" * 400000, preset=9))
    save(out, "XzDecoderFuzzer", b"\0" + lzma.compress(payload[:5000]) + b"\0" * 8 + lzma.compress(b"next"))
    save(out, "XzDecoderFuzzer", b"\0" + lzma.compress(b""))
    save(out, "XzDecoderFuzzer", b"\0" + lzma.compress(bytes(range(256)) * 300, filters=[{"id": lzma.FILTER_LZMA2, "preset": 1}]))


# ---- filters ---------------------------------------------------------------

def filter_seeds(out):
    lines = b"02:45:34.123 start\nvalue 0x7ffd10 id=17\n\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!\ncaf\xc3\xa9 \xff end\n"
    save(out, "FilterFuzzer", b"ignore: ^\\d\\d:\\d\\d\0" + lines)
    save(out, "FilterFuzzer", b"substitute: 0x[0-9a-f]+=>0x\0" + lines)
    save(out, "FilterFuzzer", b"substitute-left: (\\w+)=(\\d+)=>$2=$1\0" + lines)
    save(out, "FilterFuzzer", b"(a+)+$\0" + lines)
    save(out, "FilterFuzzer", b"substitute: (?<=x)y|\\b=>Z\0" + lines)


def main():
    out = sys.argv[1]
    tar_seeds(out)
    listing_seeds(out)
    version_seeds(out)
    text_seeds(out)
    input_seeds(out)
    profile_seeds(out)
    filter_seeds(out)


if __name__ == "__main__":
    main()
