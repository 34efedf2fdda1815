#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_load_image: small images straight from the
format (both magics, every section with a record), the same images carried
by a Linux and a Windows executable, and truncated copies."""
import os
import struct

NAMES = ["IMPORT", "CLASS", "GLOBAL", "LOCAL", "PROGRAM", "STRUC", "REAL", "TEXT",
         "BOOL", "PICTURE", "MAP", "BACKGRND", "SPRITE", "SOUND", "MUSIC", "PALETTE"]


def image(magic, sections):
    header = magic + bytes([1]) + struct.pack("<HHII", 1120, 0, 528, 16)
    table, data = b"", b""
    for i, name in enumerate(NAMES):
        content, count, extra = sections.get(i, (b"", 0, [0, 0, 0, 0]))
        table += struct.pack("<II", len(content), count) + name.encode().ljust(8)
        table += struct.pack("<4I", *extra)
        data += content
    return header + table + data


def sized(b):
    return struct.pack("<I", len(b)) + b


def item(flags, ref_section, ref_index, data_section, data_index, function_id):
    return struct.pack("<Iiiiiiii", flags, ref_section, ref_index, data_section, data_index,
                       -1, -1, function_id)


def texts(scramble):
    def block(lang, words):
        out = struct.pack("<ii", lang, 1252)
        for w in words:
            b = bytes((0xA7 - c) & 0xFF for c in w) if scramble else w
            out += sized(b)
        return out
    return block(9, [b"main", b"hello"]) + block(5, [b"", b"ahoj"]) + block(0, [b"x", b"y"])


def rich(magic):
    sprite = struct.pack("<iiiHHiid", 2, 1, 3, 32, 32, 55, 1000, 8.0) + sized(b"\1") + sized(b"")
    return image(magic, {
        2: (item(3, 0, 0, -1, -1, 1) + item(0, 0, 0, 6, 0, 2) + item(0, 0, 0, 3, 0, 47), 3,
            [0] * 4),
        3: (item(0, 0, 0, 4, 0, 47), 1, [0] * 4),
        4: (item(1, 0, 0, -1, -1, 47) + item(0, 0, 0, -1, -1, 1), 2, [0] * 4),
        6: (struct.pack("<dd", 1.5, -2.0), 2, [0] * 4),
        7: (texts(magic == b"REL"), 2, [0, 3, 0, 0]),
        8: (b"\0\5", 2, [0] * 4),
        9: (sized(b"\1\2\3"), 1, [1, 0, 0, 0]),
        10: (struct.pack("<ii", 2, 1) + struct.pack("<iIiI", 0, 5, 7, 0), 1, [0] * 4),
        11: (struct.pack("<ii", 3, 2) + sized(b"\0\0"), 1, [1, 0, 0, 0]),
        12: (sprite, 1, [1, 0, 0, 0]),
        13: (struct.pack("<IIHBB", 2, 22050, 1, 1, 8) + b"\x80\x80", 1, [0] * 4),
        14: (sized(b"MThd"), 1, [0] * 4),
    })


def linux_carrier(img):
    elf = b"\x7fELF" + bytes(60)
    return elf + img + b"VORLNIMG" + struct.pack("<II", len(elf), len(img))


def pe_carrier(img):
    head = bytearray(0x80)
    head[0:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x80)
    coff = struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 0, 0)
    section = b".vorprg\0" + struct.pack("<IIIIIIHHI", len(img), 0, len(img), 0x200, 0, 0, 0, 0, 0)
    out = bytes(head) + b"PE\0\0" + coff + section
    return out.ljust(0x200, b"\0") + img


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "load_image")
    os.makedirs(here, exist_ok=True)
    vor, rel = rich(b"VOR"), rich(b"REL")
    seeds = {
        "empty.vor": image(b"VOR", {}),
        "rich.vor": vor,
        "rich_rel.vor": rel,
        "linux_carrier": linux_carrier(vor),
        "windows_carrier": pe_carrier(rel),
        "truncated_half.vor": vor[: len(vor) // 2 + 300],
        "truncated_last.vor": vor[:-1],
    }
    for name, data in seeds.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
