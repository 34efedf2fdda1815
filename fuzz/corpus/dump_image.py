#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_dump_image: images that vorlin-build makes
from a few of the project's programs (statements, declarations, literals,
icons, maps, pictures, sprites, sounds and music, both magics), the images
written straight from the format that seed fuzz_load_image (raw and carried
by a Linux and a Windows executable), and a cut copy.

usage: dump_image.py PATH/TO/vorlin-build"""
import os
import subprocess
import sys
import tempfile

from load_image import image, linux_carrier, pe_carrier, rich

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PROGRAMS = ["examples/hello.vsrc", "examples/demo.vsrc"] + [
    "tests/programs/" + name + ".vsrc"
    for name in ("case_logic_and_icons", "map_copy_new", "picture_colours", "language_switch",
                 "date_texts", "file_numbers")
]


def build(builder, program, magic):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "program.vor")
        subprocess.run([builder, os.path.join(ROOT, program), "-o", out, "--magic", magic],
                       check=True)
        with open(out, "rb") as f:
            return f.read()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    builder = os.path.abspath(sys.argv[1])
    here = os.path.join(HERE, "dump_image")
    os.makedirs(here, exist_ok=True)
    seeds = {os.path.basename(p)[:-5] + ".vor": build(builder, p, "VOR") for p in PROGRAMS}
    demo = seeds["demo.vor"]
    seeds["demo_rel.vor"] = build(builder, "examples/demo.vsrc", "REL")
    seeds["demo_cut.vor"] = demo[: len(demo) - 7]
    vor = rich(b"VOR")
    seeds.update({
        "format_empty.vor": image(b"VOR", {}),
        "format_rich.vor": vor,
        "format_rich_rel.vor": rich(b"REL"),
        "linux_carrier": linux_carrier(seeds["hello.vor"]),
        "windows_carrier": pe_carrier(vor),
    })
    for name, data in seeds.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
