"""The stream layout that the XCD and image codec decoders share: code bits
in 16-bit little-endian words, least significant bit first, with plain bytes
between the words. A word is reserved where its first bit goes, so the bytes
put while it fills follow it, which is where the decoders look for them."""


class WordBits:
    def __init__(self, start=b""):
        self.out = bytearray(start)
        self.word_at = 0
        self.filled = 16

    def bits(self, *values):
        for b in values:
            if self.filled == 16:
                self.word_at = len(self.out)
                self.out += b"\0\0"
                self.filled = 0
            self.out[self.word_at + self.filled // 8] |= b << (self.filled % 8)
            self.filled += 1
        return self

    def literal(self, data):
        """Each byte as a 0 bit and the byte, the literal of both formats."""
        for v in data:
            self.bits(0)
            self.out.append(v)
        return self
