#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_run_image: the image of every program of
tests/programs and examples/, as vorlin-build makes it.

usage: run_image.py PATH/TO/vorlin-build"""
import glob
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    builder = os.path.abspath(sys.argv[1])
    here = os.path.join(HERE, "run_image")
    os.makedirs(here, exist_ok=True)
    for folder in ("tests/programs", "examples"):
        for source in sorted(glob.glob(os.path.join(ROOT, folder, "*.vsrc"))):
            # Both folders have a hello.vsrc.
            name = os.path.basename(folder) + "_" + os.path.basename(source)[:-5] + ".vor"
            subprocess.run([builder, source, "-o", os.path.join(here, name)], check=True)


if __name__ == "__main__":
    main()
