#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_midi_file: standard MIDI files straight
from the format (one and several tracks, running status, tempo changes in
any track, system-exclusive and meta events, a time-code division) and
broken ones (a cut track, a header longer than 6 bytes, a chunk of another
kind, a tempo of 0)."""
import os
import struct


def number(value):
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(groups)


def track(*events):
    body = b"".join(number(delta) + bytes(event) for delta, event in events)
    return b"MTrk" + struct.pack(">I", len(body)) + body


def header(fmt, tracks, division, length=6):
    return b"MThd" + struct.pack(">IHHH", length, fmt, tracks, division) + b"\0" * (length - 6)


def tempo(us):
    return [0xFF, 0x51, 3, us >> 16, (us >> 8) & 0xFF, us & 0xFF]


END = [0xFF, 0x2F, 0]


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "midi_file")
    os.makedirs(here, exist_ok=True)
    notes = track((0, [0x90, 60, 100]), (96, [60, 0]), (0, [64, 100]), (96, [0x80, 64, 0]), (0, END))
    tempo_track = track((0, tempo(400000)), (192, tempo(0)), (10, END))
    seeds = {
        "one_track": header(0, 1, 96) + notes,
        "two_tracks": header(1, 2, 480) + tempo_track + notes,
        "sysex_and_meta": header(1, 1, 96)
        + track((0, [0xF0, 3, 0x7E, 0x7F, 0xF7]), (0, [0xFF, 0x03, 2, ord("h"), ord("i")]),
                (5, [0xC0, 5]), (5, [0xFF, 0x51, 2, 1, 2]), (0, END)),
        "time_code": header(0, 1, ((256 - 25) << 8) | 40) + notes,
        "cut_track": (header(0, 1, 96) + notes)[:-5],
        "long_header": header(0, 1, 96, length=10) + notes,
        "other_chunk": header(1, 2, 96) + b"XFIH\0\0\0\3abc" + notes + notes,
        "long_delta": header(0, 1, 96) + track((0x0FFFFFFF, [0xFF, 0x01, 0]), (0x0FFFFFFF, END)),
    }
    for name, data in seeds.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
