"""The image codec of icons, pictures and sprite phases, written for the
acceptance tests on their own: an encoder whose choice of codes differs
from the builder's (longest run first, runs from the line above on ties, or
nothing but literals), and a decoder that checks every stream it makes.

Codes are read bit by bit from 16-bit little-endian words, least significant
bit first; the byte of a literal follows in the stream at the point where the
decoder has read the literal's bit, between the words.
"""


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.word = 0
        self.count = 0
        self.literals = bytearray()

    def _flush_word(self):
        self.out += bytes((self.word & 0xFF, self.word >> 8)) + self.literals
        self.literals = bytearray()

    def code(self, value, bits):
        """A code of `bits` bits, the first read bit being value's lowest."""
        self.word |= (value << self.count) & 0xFFFF
        if self.count + bits <= 16:
            self.count += bits
        else:
            self._flush_word()
            self.word = value >> (16 - self.count)
            self.count = self.count + bits - 16

    def literal(self, byte):
        self.code(0, 1)
        self.literals.append(byte)

    def finish(self):
        self._flush_word()
        return bytes(self.out)


def _run(writer, length, up):
    """A run of repeated bytes (up=False) or of bytes from the line above."""
    prefix = 0b111 if up else 0b101  # bits 1, 0|1, 1 read in this order
    while length >= 2:
        if length >= 22:
            writer.code(prefix, 6)  # d = 0: 22 bytes
            length -= 22
        else:
            d = min(length, 7)
            writer.code(prefix | d << 3, 6)
            length -= d
    if length == 1:
        writer.code(0b011 if up else 0b001, 3)


def encode(data, width, literal_only=False):
    data = bytes(data)
    if len(data) < 1:
        return b""
    if width <= 1 or width > len(data):
        width = len(data)
    writer = BitWriter()
    writer.literal(data[0])
    pos = 1
    while pos < len(data):
        if literal_only:
            writer.literal(data[pos])
            pos += 1
            continue
        repeat = 0
        while pos + repeat < len(data) and data[pos + repeat] == data[pos - 1]:
            repeat += 1
        up = 0
        if pos >= width:
            while pos + up < len(data) and data[pos + up] == data[pos + up - width]:
                up += 1
        if up and up >= repeat:
            _run(writer, up, True)
            pos += up
        elif repeat:
            _run(writer, repeat, False)
            pos += repeat
        elif pos >= width and data[pos] == data[pos - width + 1]:
            writer.code(0b111 | 1 << 3, 6)  # one line above, one to the right
            pos += 1
        elif pos >= 2 and data[pos] == data[pos - 2]:
            writer.code(0b101 | 1 << 3, 6)  # two back
            pos += 1
        else:
            writer.literal(data[pos])
            pos += 1
    stream = writer.finish()
    assert decode(stream, len(data), width) == data
    return stream


def decode(stream, size, width):
    if width > size or width <= 1:
        width = size
    out = bytearray()
    state = {"r": 0, "pos": 0}

    def byte():
        if state["pos"] >= len(stream):
            raise EOFError
        state["pos"] += 1
        return stream[state["pos"] - 1]

    def bit():
        b = state["r"] & 1
        state["r"] >>= 1
        if state["r"] == 0:
            w = byte() | byte() << 8
            b = w & 1
            state["r"] = (w >> 1) | 0x8000
        return b

    def copy(count, back):
        for _ in range(count):
            if len(out) >= size:
                return
            out.append(out[len(out) - back])

    try:
        while len(out) < size:
            if not bit():
                out.append(byte())
                continue
            up, longer = bit(), bit()
            if not longer:
                copy(1, width if up else 1)
                continue
            d = bit() | bit() << 1 | bit() << 2
            if d == 0:
                copy(22, width if up else 1)
            elif d == 1:
                copy(1, width - 1 if up else 2)
            else:
                copy(d, width if up else 1)
    except EOFError:
        pass
    return bytes(out)
