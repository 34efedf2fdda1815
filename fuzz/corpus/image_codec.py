#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_image_codec: streams written straight from
the codes (literals, repeats, the byte two back, copies from the line above
and above to the right, runs of 22), for line widths of one line, several
lines, 1, 0, negative and past the size, with a reference before the start,
a cut stream and bytes left over. Each seed starts with the line width
(signed) and the pixel count as two little-endian bytes each."""
import os
import struct

from word_bits import WordBits


class Stream(WordBits):
    def code(self, up, d=None):
        """The previous byte or the byte above once (d None), else a six-bit
        code: d = 0 a run of 22, d = 1 the side step, else d bytes."""
        if d is None:
            return self.bits(1, up, 0)
        return self.bits(1, up, 1, d & 1, d >> 1 & 1, d >> 2 & 1)

    def done(self):
        return bytes(self.out)


def seed(width, count, stream):
    return struct.pack("<hH", width, count) + stream


def icon():
    """A 32 x 32 icon: a first line of literals and repeats, then lines that
    copy the one above with a changed byte now and then."""
    s = Stream().literal(b"\1\2").code(0).code(0, 1).code(0, 5).literal(b"\7")
    s.code(0, 0)  # 2 + 1 + 1 + 5 + 1 + 22 = 32 bytes
    for line in range(1, 32):
        s.code(1, 0).code(1, 7).literal(bytes([line])).code(1, 1).code(1)
    return s.done()


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "image_codec")
    os.makedirs(here, exist_ok=True)
    # Widths of 1 and below and past the size make the whole image one line.
    one_line = (Stream().literal(b"q").code(0, 0).code(0, 7).code(0, 1).code(0, 2)
                .literal(b"r").code(0, 6).done())
    mixed = Stream().literal(b"abc").code(0, 1).code(0).code(1).code(1, 3).done()
    seeds = {
        "icon": seed(32, 32 * 32, icon()),
        "one_line": seed(0, 40, one_line),
        "width_1": seed(1, 40, one_line),
        "negative_width": seed(-5, 40, one_line),
        "wide": seed(30000, 40, one_line),
        "width_3": seed(3, 9, mixed),
        "up_in_one_line": seed(-1, 10, mixed),
        "up_before_start": seed(4, 8, Stream().literal(b"ab").code(1).done()),
        "two_back_too_soon": seed(4, 8, Stream().literal(b"a").code(0, 1).done()),
        "cut": seed(32, 32 * 32, icon()[:100]),
        "left_over": seed(4, 6, Stream().literal(b"abcdefgh").done()),
        "no_pixels": seed(8, 0, b"\1\2\3"),
    }
    for name, data in seeds.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
