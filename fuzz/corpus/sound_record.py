#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_sound_record: SOUND records of every PCM
layout, an IMA ADPCM record (its wave format header before the data), and
records whose headers lie (size, rate, channels, bits, header length). Each
seed starts with the 4-byte selector of the operation and the numbers."""
import os
import struct


def record(data, rate=22050, tag=1, channels=1, bits=16, size=None):
    n = len(data) if size is None else size
    return struct.pack("<IIHBB", n, rate, tag, channels, bits) + data


def ramp(n):
    return b"".join(struct.pack("<h", (i * 997) % 60000 - 30000) for i in range(n))


def ima_header(channels=1, rate=22050, align=256, per_block=505):
    return struct.pack("<HHIIHHHH", 17, channels, rate, rate * align // per_block, align, 4, 2,
                       per_block)


SEEDS = {
    "pcm16_mono": (b"\x00\x01\x00\x01", record(ramp(300))),
    "pcm16_stereo_speed": (b"\x04\x04\x02\x05", record(ramp(300), channels=2)),
    "pcm8_mono_11k": (b"\x02\x01\x01\x01", record(bytes(range(256)), 11025, bits=8)),
    "pcm8_stereo_back": (b"\x03\x01\x08\x02", record(bytes(range(200)), 44100, channels=2, bits=8)),
    "join": (b"\x06\x01\x00\x01", record(ramp(101), 8000, channels=2)),
    "ima": (b"\x05\x10\x00\x01", record(ima_header() + bytes(512), 22050, 17, 1, 4)),
    "ima_align_0": (b"\x01\x01\x00\x01", record(ima_header(align=0) + bytes(512), 22050, 17, 1, 4)),
    "header_longer": (b"\x00\x01\x00\x01", record(ima_header()[:16] + b"\xff\xff", tag=17)),
    "rate_0": (b"\x04\x0b\x00\x03", record(ramp(64), 0)),
    "rate_2_31": (b"\x05\x01\x0f\x0f", record(ramp(64), 0x80000000)),
    "channels_0": (b"\x02\x01\x00\x01", record(ramp(64), channels=0)),
    "bits_24": (b"\x03\x01\x00\x01", record(ramp(64), bits=24)),
    "odd_size": (b"\x04\x05\x07\x06", record(ramp(33)[:-1])),
    "size_lies": (b"\x00\x01\x00\x01", record(ramp(8), size=1 << 30)),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sound_record")
os.makedirs(here, exist_ok=True)
for name, (selector, body) in SEEDS.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(selector + body)
