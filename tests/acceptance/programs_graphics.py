"""Acceptance programs for icons, maps, pictures and colours: the images carry
icons and pictures compressed by the acceptance tests' own encoder
(imagecodec.py), and the programs print what the graphic functions make of
them, compared with values worked out from the palette, map and picture
rules.
"""

import struct

from imagecodec import encode
from programs import Case, Run, register
from vorimage import (BACKGRND, GLOBAL, MAP, PICTURE, Func, Node, as_number, call, fmt, get, num,
                      op, out, program, say, tf)

MUL = 41

# --- The standard palette ------------------------------------------------------

BASE_COLOURS = [
    (255, 0, 0), (255, 72, 72), (255, 116, 116), (255, 166, 158), (255, 220, 210),
    (255, 114, 0), (255, 198, 150), (255, 182, 0), (255, 192, 96), (255, 255, 0),
    (255, 255, 128), (255, 255, 192), (178, 255, 0), (0, 255, 0), (128, 255, 128),
    (192, 255, 192), (0, 255, 146), (138, 255, 222), (0, 255, 255), (0, 186, 255),
    (124, 222, 255), (0, 128, 255), (0, 0, 255), (72, 80, 255), (128, 144, 255),
    (154, 192, 255), (210, 238, 255), (114, 0, 255), (174, 0, 255), (198, 162, 255),
    (255, 0, 255), (255, 128, 255), (255, 0, 138), (255, 128, 192), (255, 186, 210)]
SHADES = [256, 216, 176, 132, 88, 44]


def palette_colour(index):
    if 2 <= index <= 211:
        base = BASE_COLOURS[(index - 2) // 6]
        factor = SHADES[(index - 2) % 6]
        return tuple(c * factor // 256 for c in base)
    if 212 <= index <= 223:
        grey = (2805 - 255 * (index - 212)) // 11
        return (grey, grey, grey)
    return None


def colour_number(index):
    """The RGB table: 0 for the transparent and shadow indices and 224 up."""
    rgb = palette_colour(index)
    return 0 if rgb is None else rgb[0] + 256 * rgb[1] + 65536 * rgb[2]


# --- Icons, pictures and maps in the image ------------------------------------

CENTRE = 16 * 32 + 16  # column 16 of row 16, rows stored from the bottom


def icon_pixels(pixel, centre=None):
    data = bytearray(pixel(i % 32, i // 32) for i in range(1024))
    if centre is not None:
        data[CENTRE] = centre
    return bytes(data)


def icon_record(pixels, literal_only=False, trailing=b""):
    stream = encode(pixels, 32, literal_only) + trailing
    return struct.pack("<I", len(stream)) + stream


def picture_record(width, height, pixel, literal_only=False):
    pixels = bytes(pixel(i % width, i // width) for i in range(width * height))
    stream = encode(pixels, width, literal_only)
    return struct.pack("<iiI", width, height, len(stream)) + stream


def map_record(width, height, cells):
    """cells: (icon number, parameter word) row by row from the bottom."""
    assert len(cells) == width * height
    return struct.pack("<ii", width, height) + b"".join(
        struct.pack("<iI", icon, word) for icon, word in cells)


# (pixels, literal only, bytes after the stream) of each icon record
ICONS = [
    # one colour: a literal and runs of 22 and 7 ... for the other 1,023
    (icon_pixels(lambda x, y: 2), False, b""),
    # a different byte almost everywhere: literals, a few repeats
    (icon_pixels(lambda x, y: 2 + (x * 7 + y * 13) % 210), False, b""),
    # diagonal stripes: bytes one line above and one to the right
    (icon_pixels(lambda x, y: 2 + 6 * ((x + y) % 35)), False, b""),
    # a checkerboard: bytes two back and runs from the line above
    (icon_pixels(lambda x, y: 56 if (x + y) % 2 else 212, centre=134), False, b""),
    # vertical stripes of greys, the centre transparent
    (icon_pixels(lambda x, y: 212 + x % 12, centre=0), False, b""),
    # the centre a shadow pixel, then one above the palette
    (icon_pixels(lambda x, y: 80, centre=1), False, b""),
    (icon_pixels(lambda x, y: 80, centre=230), False, b""),
    # nothing but literals
    (icon_pixels(lambda x, y: 2 + (x * 5 + y * 3) % 210), True, b""),
    # the stream followed by bytes that are not part of it
    (icon_pixels(lambda x, y: 2 + (x * 11 + y * 2) % 210), False, b"\xff" * 9),
    # the same pixels as icon 0, a block of its own
    (icon_pixels(lambda x, y: 2), True, b""),
]


def pixel_pattern(x, y):
    return 2 + (x * 3 + y * 5) % 222


# (width, height) of each picture record
PICTURES = [(3, 2), (64, 32), (10, 10), (40, 25)]

FULL_WORD = 0xFFFFFFFF
MIXED_WORD = 5 | 700 << 10 | 100 << 20 | 1 << 28  # value 1 5, 2 700, 3 100, flag 2
MAPS = [
    # the board: 4 x 3, icon numbers 99 and -1 do not exist
    (4, 3, [(0, 0), (1, FULL_WORD), (2, MIXED_WORD), (3, 1),
            (4, 2), (99, 3), (-1, 4), (9, 5),
            (5, 6), (6, 7), (7, 8), (8, 1023 | 1023 << 10)]),
    (2, 2, [(1, 11), (2, 12), (3, 13), (4, 14)]),
    (1, 1, [(1, 0)]),
]


def graphics_image():
    image, main = program()
    image.media = {
        PICTURE: (len(ICONS), b"".join(icon_record(p, lit, t) for p, lit, t in ICONS)),
        BACKGRND: (len(PICTURES), b"".join(
            picture_record(w, h, pixel_pattern, literal_only=(i == 2))
            for i, (w, h) in enumerate(PICTURES))),
        MAP: (len(MAPS), b"".join(map_record(*m) for m in MAPS)),
    }
    image.extra_words = {PICTURE: [1, 0, 0, 0], BACKGRND: [1, 0, 0, 0]}
    return image, main


def declare(image, fid, section, count):
    decls = [Node(fid, data=(section, i)) for i in range(count)]
    image.forests[GLOBAL].extend(decls)
    return decls


def number(x):
    return out(Node(285, fmt(x), Node(64, init=" ")))


@register
def icon_colours():
    # colour_const reads the centre pixel of the item's own icon, a PICTURE
    # record decoded when first used
    image, main = graphics_image()
    for k in range(len(ICONS)):
        main.do(number(Node(301, icon=k)))
    main.do(number(Node(301, icon=len(ICONS))), number(Node(301, icon=-1)),
            number(Node(301, icon=1)), say(""))
    expected = [colour_number(p[CENTRE]) for p, _, _ in ICONS]
    stdout = " ".join(str(v) for v in expected + [16777215, 16777215, expected[1]]) + " \n"
    return Case(image, [Run(stdout)])


def cell(fid, m=None, x=None, y=None):
    params = []
    if m is not None:
        params.append(Node(551, m))
    if x is not None:
        params.append(Node(552, as_number(x)))
    if y is not None:
        params.append(Node(553, as_number(y)))
    return Node(fid, *params)


@register
def map_cells():
    image, main = graphics_image()
    icons = declare(image, 44, PICTURE, len(ICONS))
    maps = declare(image, 48, MAP, len(MAPS))

    def same(a, *others):
        return tf(Node(240, a, *others))

    def values(m, x, y):
        return [number(cell(fid, get(m), x, y)) for fid in (555, 556, 557)] + [
            tf(cell(fid, get(m), x, y)) for fid in range(558, 563)]

    board = maps[0]  # map 0 of the map buffer: the board itself

    def copied():
        return Node(563, Node(551, get(board)), Node(564, get(maps[1])), Node(565, num("-2")))
    main.do(
        number(Node(549)), number(Node(550)), number(Node(549, get(maps[1]))),
        number(Node(550, get(maps[2]))), say(""),
        # cell icons are the icon records' blocks, shared with the variables
        same(cell(554, get(board), 1, 0), get(icons[1])),
        same(cell(554, None, 3, 2), get(icons[8])),
        same(cell(554, get(maps[1]), 0, 0), cell(554, get(maps[2])), get(icons[1])),
        same(cell(554, get(board), 0, 0), get(icons[9])),  # equal pixels, other block
        same(cell(554, get(board), 1, 1)), same(cell(554, get(board), 2, 1)),  # no such icon
        same(cell(554, get(board), -1, 0)), same(cell(554, get(board), 4, 0)),
        same(cell(554, get(board), 0, 3)),
        same(cell(554, get(board), 0.5, 0), get(icons[0])),  # x rounded, ties to even
        same(cell(554, get(board), 1.5, 0), get(icons[2])),
        same(cell(554, get(board), 2.5, 1.6), get(icons[7])),
        say(""),
        *values(board, 1, 0), say(""), *values(board, 2, 0), say(""),
        *values(board, 3, 2), say(""), *values(board, -1, 2), say(""),
        number(cell(555)), number(cell(555, get(board), 3)), number(cell(555, None, 2, 1)),
        say(""),
        # map_new: every cell icon 0; sizes below 1 take the board's
        number(Node(549, Node(746, Node(747, num(3)), Node(748, num(2))))),
        number(Node(550, Node(746, Node(747, num(3)), Node(748, num(2))))),
        number(Node(549, Node(746))), number(Node(550, Node(746, Node(747, num("2.9"))))),
        same(cell(554, Node(746, Node(747, num(3)), Node(748, num(2))), 2, 1), get(icons[0])),
        number(cell(555, Node(746), 1, 1)), say(""),
        # map_copy with the source 2 to the left: source columns 0 and 1 land
        # at 2 and 3; the board itself does not change
        *[number(cell(555, copied(), x, y)) for x, y in ((2, 0), (3, 0), (2, 1), (3, 1), (1, 0),
                                                         (2, 2))],
        number(cell(555, get(board), 2, 0)), number(cell(555, get(board), 3, 1)),
        same(cell(554, copied(), 3, 1), get(icons[4])), say(""),
        # a copy that copies nothing leaves the destination's block shared
        tf(Node(643, Node(563, Node(551, get(maps[1])), Node(552, num(5))), get(maps[1]))),
        tf(Node(643, Node(563, Node(551, get(maps[1])), Node(564, get(maps[2]))),
                get(maps[1]))),
        tf(Node(643, copied(), get(board))), say(""),
    )

    def flags(word):
        return "".join("T" if word >> b & 1 else "F" for b in range(27, 32))

    def fields(word):
        return "%d %d %d %s\n" % (word & 0x3FF, word >> 10 & 0x3FF, word >> 20 & 0x7F,
                                   flags(word))

    stdout = ("4 3 2 1 \n"
              "TTTFTTTTTTTT\n"
              + fields(FULL_WORD) + fields(MIXED_WORD) + fields(1023 | 1023 << 10)
              + "0 0 0 FFFFF\n"
              + "0 1 4 \n"
              + "3 2 4 3 T0 \n"
              + "11 12 13 14 1023 8 5 5 T\n"
              + "TFF\n")
    return Case(image, [Run(stdout)])


def true():
    return Node(65)


def picture_size(picture):
    return [number(op(MUL, Node(fid, picture), 32)) for fid in (687, 688)]


@register
def picture_sizes():
    image, main = graphics_image()
    pictures = declare(image, 246, BACKGRND, len(PICTURES))
    icons = declare(image, 44, PICTURE, len(ICONS))
    maps = declare(image, 48, MAP, len(MAPS))
    p0, p1, p2, p3 = [lambda p=p: get(p) for p in pictures]

    def rotate(p, angle, smooth=False):
        params = [Node(691, p()), Node(726, as_number(angle) if not isinstance(angle, Node)
                                       else angle)]
        return Node(725, *params, *([Node(727, true())] if smooth else []))

    def resize(p, w=None, h=None, smooth=False):
        params = [Node(691, p())]
        params += [Node(693, as_number(w))] if w is not None else []
        params += [Node(694, as_number(h))] if h is not None else []
        params += [Node(695, true())] if smooth else []
        return Node(692, *params)

    def brightness(p, factor, dither=False):
        return Node(722, Node(691, p()), Node(723, as_number(factor)),
                    *([Node(724, true())] if dither else []))

    # (picture, expected width and height in pixels)
    cases = [
        (p0(), 3, 2), (p1(), 64, 32), (p2(), 10, 10), (p3(), 40, 25),
        (rotate(p0, Node(115)), 2, 3), (rotate(p0, Node(117)), 3, 2),
        (rotate(p0, op(MUL, Node(115), 3)), 2, 3), (rotate(p0, 1), 4, 4),
        (rotate(p3, 0.5), 47, 42), (rotate(p3, 2), 40, 47), (rotate(p3, 4), 45, 47),
        (rotate(p3, -1), 43, 48), (rotate(p3, 0.5, smooth=True), 48, 42),
        (rotate(p1, 0.3, smooth=True), 71, 50), (rotate(p3, Node(633)), 40, 25),
        (resize(p1, 4), 128, 64), (resize(p1, -4), 128, 64), (resize(p2, 0.15625), 5, 5),
        (resize(p0, 3), 96, 64), (resize(p2, None, 1), 32, 32),
        (resize(p3, 0.21875, 0.09375, smooth=True), 7, 3), (resize(p3, 2, -1), 64, 32),
        (resize(p3, 2000, 1), 51, 32), (resize(p2, 0), 32, 32),
        (Node(689, p0()), 3, 2), (Node(690, p3()), 40, 25),
        (Node(730, get(maps[0])), 128, 96), (Node(730), 128, 96),
        (Node(730, get(maps[1])), 64, 64), (Node(731, get(icons[3])), 32, 32),
        (Node(765, Node(691, p3()), Node(766, p0())), 40, 25),
        (brightness(p3, 2), 40, 25), (brightness(p3, 2, dither=True), 40, 25),
        (Node(478), 32, 32),
    ]
    for picture, _, _ in cases:
        main.do(*picture_size(picture))
    main.do(say(""))

    def eq(*pictures):
        return tf(Node(644, *pictures))

    main.do(
        # operations that change nothing keep the block; the others make one
        eq(rotate(p3, Node(633)), p3()), eq(rotate(p3, 0.00005), p3()), eq(rotate(p3, 0), p3()),
        eq(resize(p2), p2()), eq(resize(p2, 0.3125, 0.3125), p2()),
        eq(brightness(p3, 1), p3()), eq(brightness(p3, -1), p3()),
        eq(brightness(p3, 2), p3()), eq(Node(689, p0()), p0()), eq(rotate(p0, Node(117)), p0()),
        eq(resize(p2, 0)), eq(Node(478)), eq(p2()), eq(p2(), p2()), say(""),
    )
    stdout = "".join("%d %d " % (w, h) for _, w, h in cases) + "\n" + "TTTTTTTFFFTTFT\n"
    return Case(image, [Run(stdout)])


def brightness_of(colour=None, level=None):
    params = [Node(303, as_number(colour))] if colour is not None else []
    params += [Node(346, as_number(level))] if level is not None else []
    return Node(345, *params)


def rgb(*parts):
    return Node(417, *[Node(418 + i, as_number(p)) for i, p in enumerate(parts)
                       if p is not None])


WHITE, RED, BLUE, YELLOW = 16777215, 255, 16711680, 65535

# (colour number, expected); shades are group base + 6 - k for k =
# round(level x 6), greys 212 + 11 - round(level x 11)
COLOURS = [
    (rgb(1, 0.5, 0), 255 + 256 * 128),
    (rgb(), 0),
    (rgb(2, -1, 0.2), 255 + 65536 * 51),
    (rgb(None, 1), 256 * 255),
    (brightness_of(WHITE, 0.5), colour_number(217)),
    (brightness_of(WHITE, 0), 0),
    (brightness_of(WHITE, 0.25), colour_number(220)),
    (brightness_of(WHITE), WHITE),
    (brightness_of(None, 0.5), colour_number(217)),
    (brightness_of(WHITE + (1 << 24), 0.5), colour_number(217)),  # higher bits ignored
    (brightness_of(-1, 0.5), colour_number(217)),
    (brightness_of(0, 1), WHITE),  # black is the last grey: the top of its scale is white
    (brightness_of(RED, 0.5), colour_number(5)),
    (brightness_of(BLUE, 0.5), colour_number(137)),
    (brightness_of(RED, 2), RED),
    (brightness_of(RED, -1), 0),
    (brightness_of(YELLOW, 1 / 6), colour_number(61)),
]


@register
def colour_numbers():
    image, main = program()
    for colour, _ in COLOURS:
        main.do(number(colour))
    main.do(say(""))
    return Case(image, [Run("".join("%d " % v for _, v in COLOURS) + "\n")])


@register
def shared_blocks():
    # Assignment shares a block; changing the value through one variable
    # gives it a block of its own and leaves the other as it was. Variables
    # declared over the same record are one element of the value buffer.
    image, main = graphics_image()
    p0, p1 = declare(image, 246, BACKGRND, 2)
    icons = declare(image, 44, PICTURE, 3)
    board, m1, m2 = declare(image, 48, MAP, 3)
    kept = Node(246, data=(BACKGRND, 2))
    local_picture = Node(246, data=(BACKGRND, 3))
    image.forests[GLOBAL].append(kept)

    def assign(decl, value):
        return Node(decl.fid, value, ref=decl)

    def eq(fid, *values):
        return tf(Node(fid, *values))

    turn = Func(image, name="turn", locals_=[local_picture])
    turn.do(
        assign(local_picture, get(p0)), eq(644, get(local_picture), get(p0)),
        assign(local_picture, Node(725, Node(691, get(local_picture)), Node(726, Node(115)))),
        eq(644, get(local_picture), get(p0)), *picture_size(get(local_picture)),
    )
    main.do(
        assign(p1, get(p0)), eq(644, get(p1), get(p0)), *picture_size(get(p1)),
        assign(p1, Node(725, Node(691, get(p1)), Node(726, Node(115)))),
        eq(644, get(p1), get(p0)), *picture_size(get(p1)), *picture_size(get(p0)),
        assign(kept, get(p0)), assign(p0, Node(689, get(p0))), eq(644, get(kept), get(p0)),
        eq(644, get(kept), get(kept)), say(""),
        call(turn), *picture_size(get(p0)), say(""),
        # maps: the board shared by a second variable, then changed through it
        assign(m1, get(board)), eq(643, get(m1), get(board)),
        assign(m1, Node(563, Node(551, get(m1)), Node(564, get(m2)))),
        eq(643, get(m1), get(board)), number(cell(555, get(m1), 0, 0)),
        number(cell(555, get(board), 0, 0)), number(cell(555, get(m2), 0, 0)),
        eq(240, cell(554, get(m1), 0, 0), get(icons[1])),
        eq(240, cell(554, get(board), 0, 0), get(icons[0])),
        # a map cell's icon stored in an icon variable is the same block
        assign(icons[2], cell(554, get(board), 1, 0)), eq(240, get(icons[2]), get(icons[1])),
        eq(240, Node(0, ref=icons[2]), get(icons[1])), say(""),
    )
    return Case(image, [Run("T3 2 F2 3 3 2 FT\nTF2 3 3 2 \nTF0 0 0 TTTT\n")])


def copy_block(dest, dw, dh, src, sw, sh, x, y, sx, sy, w, h):
    """The cells of the destination after copying the block, clipped in the
    order the map rules give; dest and src are lists row by row."""
    result = list(dest)
    if x >= dw or y >= dh:
        return result
    if x < 0:
        sx, w, x = sx - x, w + x, 0
    w = min(w, dw - x)
    if y < 0:
        sy, h, y = sy - y, h + y, 0
    h = min(h, dh - y)
    if sx >= sw or sy >= sh:
        return result
    if sx < 0:
        x, w, sx = x - sx, w + sx, 0
    w = min(w, sw - sx)
    if sy < 0:
        y, h, sy = y - sy, h + sy, 0
    h = min(h, sh - sy)
    if w > 0 and h > 0 and 0 <= x < dw and 0 <= y < dh:
        for row in range(h):
            for col in range(w):
                result[x + col + (y + row) * dw] = src[sx + col + (sy + row) * sw]
    return result


# (x, y, source x, source y, width, height) of map_copy; None: absent
COPIES = [
    (None, None, None, None, None, None), (3, None, None, None, None, None),
    (-1, None, None, None, None, None), (None, None, -2, None, None, None),
    (None, 2, None, None, None, None), (4, None, None, None, None, None),
    (None, None, 2, None, None, None), (1, 1, None, None, 1, 1),
    (None, None, None, None, 0, None), (1.5, 0.4, None, None, None, None),
    (None, None, None, -1, None, None), (-1, None, -1, None, None, None),
    (2, 1, 1, 1, 5, 1), (None, -2, None, None, None, 3), (0, 0, 1, 1, None, None),
]


@register
def map_copy_clipping():
    image, main = graphics_image()
    board, source = declare(image, 48, MAP, 2)
    width, height = MAPS[0][0], MAPS[0][1]
    for copy in COPIES:
        slots = [Node(551, get(board)), Node(564, get(source))]
        for slot, value in zip((552, 553, 565, 566, 567, 568), copy):
            if value is not None:
                slots.append(Node(slot, as_number(value)))
        for i in range(width * height):
            main.do(number(cell(555, Node(563, *slots), i % width, i // width)))
        main.do(say(""))
    dest = [word & 0x3FF for _, word in MAPS[0][2]]
    src = [word & 0x3FF for _, word in MAPS[1][2]]
    stdout = ""
    for copy in COPIES:
        x, y, sx, sy, w, h = [round(v) if v is not None else d
                              for v, d in zip(copy, (0, 0, 0, 0, 2000000, 2000000))]
        cells = copy_block(dest, width, height, src, MAPS[1][0], MAPS[1][1], x, y, sx, sy, w, h)
        stdout += "".join("%d " % v for v in cells) + "\n"
    return Case(image, [Run(stdout)])
