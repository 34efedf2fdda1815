#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_xcd_decode: XCD streams written straight
from the format (literals, references of every length code and distance
code, overlapping runs, the end marker), a reference before the start, cut
streams and outputs smaller than the stream's data. Each seed starts with the
output size as two little-endian bytes."""
import os
import struct

from word_bits import WordBits

HEADER = b"\x1bXCD\0\0"


class Stream(WordBits):
    def __init__(self):
        super().__init__(HEADER)

    def length_code(self, n):
        self.bits(n & 1)
        for _ in range((n - 2 - (n & 1)) // 2):
            self.bits(1)
        if n < 24:
            self.bits(0)

    def distance_high(self, h):
        if h == 0:
            self.bits(1)
            return
        steps = []
        if h > 2:
            firsts, offsets = [3, 7, 14], [1, 7, 14]
            level = 0
            while level < 2 and h >= firsts[level + 1]:
                level += 1
            for i in range(level, -1, -1):
                doubled = h + offsets[i]
                steps.insert(0, doubled & 1)
                h = doubled >> 1
            prefix = h
        else:
            prefix = h - 1
        self.bits(0)
        for i in (2, 1, 0):
            self.bits((prefix >> i) & 1)
        for b in steps:
            self.bits(b)

    def reference(self, length, distance):
        self.bits(1)
        n = length if length < 7 else (length + 1 if length < 25 else 7)
        self.length_code(n)
        if n == 7:
            self.out.append(length - 25)
        if length != 2:
            self.distance_high(distance >> 8)
        self.out.append(distance & 0xFF)
        return self

    def end(self):
        self.bits(1)
        self.length_code(7)
        self.out.append(255)
        return bytes(self.out)


def seed(out_size, stream):
    return struct.pack("<H", out_size) + stream


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xcd_decode")
    os.makedirs(here, exist_ok=True)
    text = b"the colour table of the colour table"
    lengths = Stream().literal(b"ab")
    for length in list(range(2, 26)) + [26, 100, 279]:
        lengths.reference(length, 2)
    far = Stream().literal(bytes(range(256)) * 32)
    for distance in (255, 256, 511, 767, 1023, 1800, 3000, 4095, 6000, 8191):
        far.reference(3, distance)
    seeds = {
        "empty": seed(16, Stream().end()),
        "literals": seed(len(text) + 8, Stream().literal(text).end()),
        "repeat": seed(40, Stream().literal(b"the colour table o").reference(18, 18).end()),
        "run": seed(290, Stream().literal(b"x").reference(279, 1).end()),
        "lengths": seed(5000, lengths.end()),
        "distances": seed(8192 + 40, far.end()),
        "before_start": seed(16, Stream().literal(b"ab").reference(4, 3).end()),
        "output_short": seed(10, Stream().literal(text).end()),
        "no_end_marker": seed(64, bytes(Stream().literal(text).out)),
        "cut": seed(64, Stream().literal(text).reference(30, 20).end()[:-3]),
        "header_only": seed(8, HEADER),
    }
    for name, data in seeds.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
