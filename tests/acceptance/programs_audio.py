"""Acceptance programs for CD audio (and, with the sound output, music): a
folder of ripped tracks made for each run stands in for the disc, named by
VORLIN_CD; time passes 55 ms a tick in the headless run.
"""

import struct

from programs import Case, Run, register
from vorimage import GLOBAL, Node, cat, fmt, if_, num, out, program

CD_PLAY, CD_STOP, CD_PAUSE, CD_PLAYING, CD_LENGTH, CD_TRACKS = 427, 428, 429, 430, 431, 432
CD_POSITION, CD_TRACK, CD_TRACK_LENGTH, CD_TRACK_POSITION, CD_EJECT = 433, 434, 435, 436, 529
WAIT = 122


def true():
    return Node(65)


def false():
    return Node(66)


def wave(rate, channels, bits, frames, value):
    """A PCM wave file of `frames` frames, every sample `value` (8-bit
    samples are unsigned)."""
    sample = struct.pack("<B", value) if bits == 8 else struct.pack("<h", value)
    data = sample * (frames * channels)
    block = channels * bits // 8
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
            + b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits)
            + b"data" + struct.pack("<I", len(data)) + data)


def status():
    """One line: tracks, length, track, track length, position, track
    position, and P (playing), H (paused) or - for each of the two flags."""
    def number(fid):
        return out(cat(fmt(Node(fid)), " "))
    return Node(1, number(CD_TRACKS), number(CD_LENGTH), number(CD_TRACK),
                number(CD_TRACK_LENGTH), number(CD_POSITION), number(CD_TRACK_POSITION),
                if_(Node(CD_PLAYING), [out("P")], [out("-")]),
                if_(Node(CD_PAUSE), [out("H")], [out("-")]),
                if_(Node(CD_EJECT), [out(" unread")], [out("")]), out("\n"))


def wait(seconds):
    return Node(WAIT, num(seconds))


# The disc: track01 1 s at 22,050 Hz stereo (75 sectors), no track02 (a
# silent data track of 300 sectors), Track03 2 s at 44,100 Hz mono 8-bit
# (150 sectors); the first track starts 2 s into the disc.
CD_FOLDER = {
    "cd/track01.wav": wave(22050, 2, 16, 22050, 1000),
    "cd/Track03.wav": wave(44100, 1, 8, 88200, 200),
    "cd/cover.txt": b"not a track",
}


@register
def cd_folder_disc():
    image, main = program()
    main.do(
        status(),
        Node(CD_PLAY, num(3)), wait(1), status(),  # 18 ticks: 990 ms into track 3
        Node(CD_PAUSE), wait(1), status(),
        Node(CD_STOP), status(),
        Node(CD_POSITION, num("1.5")), status(),  # stopped beyond 0.8 s: paused
        Node(CD_PAUSE), wait("0.5"), status(),  # resumed: 9 ticks on
        Node(CD_TRACK_POSITION, num("0.25")), status(),
        Node(CD_TRACK, num(1)), status(),
        Node(CD_PLAY, num(0)), wait("0.2"), status(),  # track 0 is the last
        Node(CD_EJECT, true()), wait(1), status(), status(),
        Node(CD_EJECT), wait(1), status(),
    )
    lines = [
        "3 7 1 1 0 0 --\n",
        "3 7 3 2 5.99 0.987 P-\n",
        "3 7 3 2 5.99 0.987 -H\n",
        "3 7 1 1 0 0 --\n",
        "3 7 2 4 1.5 0.493 -H\n",
        "3 7 2 4 1.995 0.987 P-\n",
        "3 7 2 4 1.253 0.253 P-\n",
        "3 7 1 1 0 0 P-\n",
        "3 7 3 2 5.22 0.213 P-\n",
        # The door is open: the first function fails and gives 0, the others
        # take the defaults that the failed refresh left for 18 ticks.
        "0 3600 1 3600 0 0 -- unread\n",
        "1 3600 1 3600 0 0 -- unread\n",
        "3 7 1 1 0 0 --\n",
    ]
    return Case(image, [Run("".join(lines), setup=CD_FOLDER, env={"VORLIN_CD": "cd"})])


@register
def cd_without_a_disc():
    image, main = program()
    main.do(status(), Node(CD_PLAY, num(1)), status())
    missing = "vorlin: nowhere is no CD drive that opens; there is no CD\n"
    return Case(image, [
        Run("0 0 0 0 0 0 -- unread\n" * 2, env={"VORLIN_CD": "nowhere"}, stderr=missing),
        # Without a setting a headless run looks for no drive.
        Run("0 0 0 0 0 0 -- unread\n" * 2),
        # A folder without tracks is a drive without a disc.
        Run("0 3600 1 3600 0 0 -- unread\n" * 2, setup={"empty/": b""},
            env={"VORLIN_CD": "empty"}),
    ])
