"""Acceptance programs for files, directories, external programs and file
aliases: each run starts in a fresh directory (the program's own, which is
also its current directory) with drive C: inside it under home/data, and the
files a run leaves there are compared byte for byte with the ones worked
out by hand.
"""

import signal
import struct

from programs import Case, Run, register
from vorimage import (GLOBAL, Node, T, as_number, as_text, case, cat, fmt, get, if_, num,
                      op, out, program, put, repeat, say, tf, var, while_)

ADD, MOD, EQ = 39, 89, 29
DRIVE_C = "home/data/vorlin/drive_c/"

# File identifiers.
NEW, DIR_NEW, DELETE, EXISTS, DIR_CURRENT = 439, 440, 441, 442, 443
DISK_SIZE, DISK_FREE = 444, 445
READ, WRITE, COPY, MOVE = 448, 449, 450, 451
READONLY, HIDDEN, DIRECTORY = 454, 455, 457
MODIFIED = 464
I8, U8, I16, U16, I32, U32, FLOAT, DOUBLE = 466, 467, 468, 469, 470, 471, 472, 473
TEXT0, LINE, FIXED = 474, 475, 476
READ_POS, WRITE_POS = 481, 482
SIZE, ERROR, TEXT_LEN = 508, 509, 510
I24, U24 = 514, 515
LIST, UNICODE = 642, 729
PROGRAM_FILE, EXEC, EXEC_WAIT, ALIAS = 581, 582, 583, 751


def true():
    return Node(65)


def false():
    return Node(66)


# Identifiers whose parameter is a text.
TEXT_PARAMETERS = (TEXT0, LINE, FIXED, ALIAS, READ, WRITE, NEW, DIR_NEW, DELETE, DIR_CURRENT,
                   EXEC, EXEC_WAIT)


def set_(fid, value):
    """The command form of a file identifier with its one parameter."""
    if isinstance(value, bool):
        value = true() if value else false()
    elif not isinstance(value, Node):
        value = as_text(value) if fid in TEXT_PARAMETERS else as_number(value)
    return Node(fid, value)


def number(fid):
    return out(cat(fmt(Node(fid)), " "))


def error_flag():
    """Prints E or - for the file error flag and clears it."""
    return group_of(if_(Node(ERROR), [out("E ")], [out("- ")]), set_(ERROR, False))


def line(*tokens):
    """Expected output of commands that each print a token and a space."""
    return "".join("%s " % t for t in tokens) + "\n"


def group_of(*commands):
    return Node(1, *commands)


def bracketed(text):
    return out(cat("[", text, "]"))


# --- Number and text formats --------------------------------------------------

# (identifier, number written, bytes in the file, number read back)
NUMBERS = [
    (I8, "-1", b"\xff", "-1"),
    (I8, "200", b"\x7f", "127"),
    (I8, "-300", b"\x80", "-128"),
    (U8, "255", b"\xff", "255"),
    (U8, "256", b"\xff", "255"),
    (U8, "-1", b"\x00", "0"),
    (I16, "-2", b"\xfe\xff", "-2"),
    (I16, "40000", b"\xff\x7f", "32767"),
    (U16, "70000", b"\xff\xff", "65535"),
    (U16, "-5", b"\x00\x00", "0"),
    (I24, "-9000000", b"\x00\x00\x80", "-8388608"),
    (I24, "-2", b"\xfe\xff\xff", "-2"),
    (U24, "1193046", b"\x56\x34\x12", "1193046"),
    (U24, "16777216", b"\xff\xff\xff", "16777215"),
    (I32, "-2", b"\xfe\xff\xff\xff", "-2"),
    # rounded as integer parameters are: to nearest, ties to even; a number
    # that does not fit gives -2147483648
    (I32, "2.5", b"\x02\x00\x00\x00", "2"),
    (I32, "3.5", b"\x04\x00\x00\x00", "4"),
    (I32, "5E9", b"\x00\x00\x00\x80", "-2147483648"),
    # + 0.5 and cut, limited to 0 ... 4294967295
    (U32, "4294967295.7", b"\xff\xff\xff\xff", "4294967295"),
    (U32, "-1", b"\x00\x00\x00\x00", "0"),
    (U32, "2.5", b"\x03\x00\x00\x00", "3"),
    (U32, "1.4", b"\x01\x00\x00\x00", "1"),
    (FLOAT, "1.5", b"\x00\x00\xc0\x3f", "1.5"),
    (FLOAT, "-2.75", struct.pack("<f", -2.75), "-2.75"),
    (DOUBLE, "-0.25", struct.pack("<d", -0.25), "-0.25"),
    (DOUBLE, "1024.5", struct.pack("<d", 1024.5), "1024.5"),
]

# (identifier, text written, bytes in the file, text read back); the text
# length is 5, the last three are written with the Unicode flag set.
TEXTS_8BIT = [
    (TEXT0, "Hi", b"Hi\x00", "Hi"),
    (LINE, "ab", b"ab\r\n", "ab"),
    (FIXED, "ab", b"ab   ", "ab"),
    (FIXED, "abcdefg", b"abcde", "abcde"),
    (FIXED, "", b"     ", ""),
    (TEXT0, "", b"\x00", ""),
]
TEXTS_UNICODE = [
    (TEXT0, "é€", "é€\x00".encode("utf-16-le"), "é€"),
    (LINE, "x", "x\r\n".encode("utf-16-le"), "x"),
    (FIXED, "q", "q    ".encode("utf-16-le"), "q"),
]


@register
def file_formats():
    # Written to a file in a directory that exists in lower case, through a
    # path in another case, and read back through a third.
    image, main = program()
    main.do(set_(WRITE, "  Data\\Numbers.BIN  "), say("[", Node(WRITE), "]"))
    for fid, value, _, _ in NUMBERS:
        main.do(set_(fid, value))
    main.do(set_(TEXT_LEN, 5))
    for fid, value, _, _ in TEXTS_8BIT:
        main.do(set_(fid, value))
    main.do(set_(UNICODE, True))
    for fid, value, _, _ in TEXTS_UNICODE:
        main.do(set_(fid, value))
    main.do(set_(UNICODE, False), number(WRITE_POS), error_flag(), say(""),
            set_(READ, "DATA/numbers.bin"))
    for fid, _, _, _ in NUMBERS:
        main.do(number(fid))
    main.do(say(""))
    for fid, _, _, _ in TEXTS_8BIT:
        main.do(bracketed(Node(fid)))
    main.do(set_(UNICODE, True))
    for fid, _, _, _ in TEXTS_UNICODE:
        main.do(bracketed(Node(fid)))
    main.do(set_(UNICODE, False), say(""), number(READ_POS), error_flag(), say(""))
    contents = b"".join(b for _, _, b, _ in NUMBERS + TEXTS_8BIT + TEXTS_UNICODE)
    size = len(contents)
    # the same bytes read as other kinds: i32 -2 at its offset
    offset = sum(len(b) for fid, v, b, _ in NUMBERS[:14])
    main.do(
        number(SIZE),
        set_(READ_POS, offset), number(U32), set_(READ_POS, offset), number(U16),
        number(I8), number(U8), set_(READ_POS, "-7"), number(READ_POS), number(U8),
        error_flag(), say(""),
        # past the end: 0, the error flag, and the position still advances
        set_(READ_POS, size - 1), number(U8), error_flag(), number(U8), error_flag(),
        number(READ_POS), number(U16), number(READ_POS), error_flag(), say(""),
        set_(TEXT_LEN, 0), number(TEXT_LEN), set_(TEXT_LEN, "-3"), number(TEXT_LEN),
        set_(TEXT_LEN, 2.6), number(TEXT_LEN), say(""),
    )
    header = "[Data\\Numbers.BIN]\n" + line(size, "-")
    numbers = line(*[r for _, _, _, r in NUMBERS])
    texts = "".join("[%s]" % r for _, _, _, r in TEXTS_8BIT + TEXTS_UNICODE) + "\n"
    after = line(size, "-")
    # u32 and u16 of the i32 -2, then its first byte as i8 and u8; a negative
    # position is 0, where the i8 -1 was written
    kinds = line(size, 4294967294, 65534, -1, 255, 0, 255, "-")
    end = line(0, "-", 0, "E", size + 1, 0, size + 3, "E")
    lengths = line(1, 1, 3)
    return Case(image, [Run(header + numbers + texts + after + kinds + end + lengths,
                            setup={"data/": None},
                            files={"data/Numbers.BIN": contents})])


# --- Nothing written is lost ---------------------------------------------------


@register
def file_endings():
    # "hello" and "!" are written to a file that stays open with its bytes
    # pending; the run is then ended in one of the ways a run can end, and
    # the bytes must be in the file. The loops write "!" again at position 5,
    # so the file never goes idle and its contents stay the same.
    image, main = program()

    def keep_writing(*extra):
        return while_(true(), set_(WRITE_POS, 5), set_(U8, 33), *extra)

    main.do(
        set_(DIR_NEW, "Out"), set_(WRITE, "OUT\\Pending.Bin"),
        *[set_(U8, ord(c)) for c in "hello"], set_(U8, 33),
        case(Node(580, num(1)), [
            ([T("end")], []),
            ([T("return")], [repeat(3, repeat(3, Node(73)))]),
            ([T("wait")], [keep_writing(Node(122, num("0.05")))]),
            ([T("busy")], [keep_writing()]),
            ([T("signal")], [say("ready"), keep_writing(Node(122, num("0.05")))]),
            # ten idle ticks (0.55 s) close the file; then the process is killed
            ([T("idle")], [Node(122, num("0.55")), say("ready"),
                           while_(true(), Node(122, num(1)))]),
        ]),
        say("main ends"),
    )
    files = {"Out/Pending.Bin": b"hello!"}

    def run(mode, stdout="main ends\n", exit=0, **kw):
        return Run(stdout, exit=exit, args=[mode], files=files, **kw)

    return Case(image, [
        run("end"),
        run("return", stdout=""),
        run("wait", options=["--max-ticks", "5"], stdout=""),
        run("busy", options=["--max-ticks", "3"], stdout=""),
        run("signal", stdout="ready\n", exit=-signal.SIGTERM, signal=(signal.SIGTERM, "ready")),
        run("signal", stdout="ready\n", exit=-signal.SIGINT, signal=(signal.SIGINT, "ready")),
        run("signal", stdout="ready\n", exit=-signal.SIGHUP, signal=(signal.SIGHUP, "ready")),
        run("idle", stdout="ready\n", exit=-signal.SIGKILL, signal=(signal.SIGKILL, "ready")),
    ])


# --- Buffers and positions ----------------------------------------------------

BUFFER = 61440
BIG = BUFFER + 5


@register
def file_buffers():
    image, main = program()
    i = var("real", 0)
    image.forests[GLOBAL].append(i)
    main.do(
        # byte p of Big.bin is p mod 251, then three bytes are written over
        # across the end of the first buffer: the buffer from 61440 is
        # flushed, and the new one starts at 61438
        set_(WRITE, "Big.bin"),
        repeat(BIG, set_(U8, op(MOD, get(i), 251)), put(i, op(ADD, get(i), 1))),
        number(WRITE_POS),
        set_(WRITE_POS, BUFFER - 2), set_(U8, 0xAA), set_(U8, 0xBB), set_(U8, 0xCC),
        number(WRITE_POS), say(""),
        # bytes pending in the buffer are changed before they reach the file;
        # a position beyond the pending bytes flushes them first
        set_(WRITE, "Over.bin"), *[set_(U8, ord(c)) for c in "ABCDE"],
        set_(WRITE_POS, 3), set_(U8, ord("x")), set_(WRITE_POS, 10), set_(U8, ord("Z")),
        # file_size as a command cuts the write file
        set_(WRITE, "Cut.bin"), set_(TEXT0, "0123456789"), set_(SIZE, 4), set_(SIZE, "-1"),
        set_(WRITE, "Cut2.bin"), set_(TEXT0, "0123456789"), set_(SIZE, 4),
        set_(READ, "over.BIN"), number(SIZE), set_(READ, "cut.bin"), number(SIZE),
        set_(READ, "CUT2.bin"), number(SIZE), say(""),
        set_(READ, "big.bin"), number(SIZE),
        *[group_of(set_(READ_POS, p), number(U8)) for p in (BUFFER - 3, BUFFER - 1, BUFFER + 1,
                                                            0, 15360, 15359, 46080, 46079,
                                                            BIG - 1)],
        number(U8), error_flag(), number(READ_POS), say(""),
        set_(TEXT_LEN, 4), set_(READ_POS, BUFFER - 2), bracketed(Node(FIXED)),
        number(READ_POS), number(U8), say(""),
    )
    big = bytearray(p % 251 for p in range(BIG))
    big[BUFFER - 2:BUFFER + 1] = b"\xaa\xbb\xcc"
    stdout = (line(BIG, BUFFER + 1)
              + line(11, 0, 4)
              + line(BIG, *[big[p] for p in (BUFFER - 3, BUFFER - 1, BUFFER + 1, 0, 15360,
                                              15359, 46080, 46079, BIG - 1)],
                     0, "E", BIG + 1)
              + "[" + bytes(big[BUFFER - 2:BUFFER + 2]).decode("cp1252") + "]"
              + line(BUFFER + 2, big[BUFFER + 2]))
    return Case(image, [Run(stdout, files={
        "Big.bin": bytes(big), "Over.bin": b"ABCxE\0\0\0\0\0Z", "Cut.bin": b"",
        "Cut2.bin": b"0123"})])


@register
def file_lines():
    image, main = program()
    main.do(
        set_(READ, "Lines.TXT"),
        repeat(6, bracketed(Node(LINE))), error_flag(), number(READ_POS), say(""),
        set_(READ, "wide.txt"), set_(UNICODE, True),
        repeat(4, bracketed(Node(LINE))), error_flag(), number(READ_POS), say(""),
        set_(READ, "missing.txt"), bracketed(Node(LINE)), error_flag(), number(U8),
        number(SIZE), error_flag(), set_(READ, ""), number(U8), error_flag(), say(""),
    )
    lines = b"one\n\rtwo\r\n\r\nfour\rfive"
    wide = "ab\r\nc\rd\n".encode("utf-16-le")
    return Case(image, [Run(
        # LF CR and CR LF end one line each; a lone CR is stepped back over;
        # the last line ends at the end of the file, which sets the error flag
        "[one][two][][four][five][]E %d \n" % (len(lines) + 2)
        + "[ab][c][d][]E %d \n" % (len(wide) + 2)
        # a missing file: reads give 0 and set the error flag; so does the
        # size of a file that cannot be opened and a read with no name
        + "[]E 0 0 E 0 E \n",
        setup={"lines.txt": lines, "wide.txt": wide},
        files={"lines.txt": lines, "wide.txt": wide})])


# --- Paths, directories and file management -----------------------------------


def exists(name):
    return tf(Node(EXISTS, T(name)))


def logic(fid, name=None):
    return tf(Node(fid, T(name)) if name is not None else Node(fid))


def date(*parts):
    return Node(487, *[Node(488 + i, as_number(p)) for i, p in enumerate(parts)])


@register
def file_management():
    image, main = program()
    home = var("text", "")
    image.forests[GLOBAL].append(home)
    main.do(
        put(home, Node(DIR_CURRENT)),
        say(Node(DIR_CURRENT)), say(Node(PROGRAM_FILE)),
        # names in any case find what exists; masks are allowed; drives
        exists("SUB\\INNER\\note.txt"), exists("sub/Inner\\*.TXT"), exists("nothing.bin"),
        exists("C:"), exists("c:\\"), exists("Q:"), exists("sub"), say(""),
        # file lists: the masks in their order, each name followed by CR LF
        say("[", Node(LIST, T(" LIST\\*.txt; list\\*.DOC ;; ")), "]"),
        say(fmt(Node(284, Node(LIST, T("one\\*.*")))), " ",
            fmt(Node(284, Node(LIST, T("ONE\\*"))))),
        # copying fails onto an existing file
        set_(READ, "SRC.BIN"), set_(WRITE, "Copy.bin"), Node(COPY), logic(COPY),
        error_flag(),
        set_(READ, "copy.BIN"), set_(WRITE, "sub\\Moved.bin"), logic(MOVE), error_flag(),
        logic(DELETE, "Keep.BIN"), logic(DELETE, "EMPTY"), logic(DELETE, "one"), error_flag(),
        say(""),
        # file_new creates missing directories and empties an existing file
        logic(NEW, "New\\Deep\\Made.txt"), logic(NEW, "Sub\\Inner\\NOTE.txt"),
        set_(NEW, "bad\\"), set_(ERROR, False),
        logic(DIR_NEW, " A\\B\\C\\ "), set_(READ, "a\\b\\c"), logic(DIRECTORY),
        set_(READ, "src.bin"), logic(DIRECTORY), logic(READONLY),
        set_(WRITE, "src.bin"), set_(READONLY, True), set_(READ, "SRC.bin"), logic(READONLY),
        set_(READONLY, False), logic(READONLY), logic(HIDDEN),
        set_(READ, ".hidden"), logic(HIDDEN), error_flag(), say(""),
        set_(WRITE, "src.bin"), set_(MODIFIED, date(2001, 2, 3, 4, 5, 6)),
        set_(READ, "Src.bin"), say(fmt(Node(MODIFIED))),
        # drive C: and the current directory
        logic(NEW, "C:\\Saves\\Game1.SAV"), set_(WRITE, "c:\\saves\\game1.sav"),
        set_(TEXT0, "ok"), set_(DIR_CURRENT, "C:\\SAVES"), say(Node(DIR_CURRENT)),
        set_(READ, "GAME1.sav"), say("[", Node(TEXT0), "]"),
        set_(DIR_CURRENT, get(home)), set_(DIR_CURRENT, "sub\\inner"), say(Node(DIR_CURRENT)),
        set_(DIR_CURRENT, ".."), say(Node(DIR_CURRENT)),
        set_(DIR_CURRENT, "\\"), say(Node(DIR_CURRENT)),
        set_(DIR_CURRENT, get(home)), say(Node(DIR_CURRENT)),
        tf(op(33, Node(DISK_SIZE), 0)), tf(op(31, Node(DISK_SIZE), Node(DISK_FREE))), say(""),
    )
    setup = {"Sub/Inner/Note.TXT": b"note", "list/Alpha.TXT": b"a", "list/beta.Doc": b"b",
             "list/gamma.bin": b"c", "one/Only.Dat": b"x", "src.bin": b"source",
             "keep.bin": b"keep", "empty/": None, ".hidden": b"h"}
    files = {"Sub/Inner/Note.TXT": b"", "list/Alpha.TXT": b"a", "list/beta.Doc": b"b",
             "list/gamma.bin": b"c", "one/Only.Dat": b"x", "src.bin": b"source",
             "Sub/Moved.bin": b"source", ".hidden": b"h", "New/Deep/Made.txt": b"",
             DRIVE_C + "Saves/Game1.SAV": b"ok\0"}
    # ".", ".." and Only.Dat, each with CR LF
    listed = len(".\r\n..\r\nOnly.Dat\r\n")
    return Case(image, [Run(
        "{work}\n{work}\\{image}\nTTFTTFT\n[Alpha.TXT\r\nbeta.Doc\r\n]\n%d %d\n" % (listed, listed)
        + "FE T- TTFE \n"
        + "TTTTFFTFFT- \n"
        # 2001-02-03 04:05:06 is 146,132 days and 14,706 s after 1601-01-01
        + "12625646706\n"
        + "TC:\\Saves\n[ok]\n{work}\\Sub\\Inner\n{work}\\Sub\nZ:\\\n{work}\nTT\n",
        setup=setup, files=files)])


# --- External programs --------------------------------------------------------


def exec_wait(command):
    return out(cat(fmt(Node(EXEC_WAIT, T(command))), " "))


@register
def file_exec():
    image, main = program()
    home = var("text", "")
    image.forests[GLOBAL].append(home)
    main.do(
        put(home, Node(DIR_CURRENT)),
        # quoting as on Windows: quotes group words, \" is a quote
        exec_wait('sh -c "exit 7"'),
        exec_wait('sh -c "printf \'%s\' \\"a  b\\" > Quoted.txt"'),
        # not a program: the shell runs it
        exec_wait("exit 5"), exec_wait("   "), exec_wait(""), say(""),
        say("before"),
        Node(EXEC_WAIT, T('  sh -c "echo child out; echo child err >&2; exit 9"')),
        say("after"),
        # the directory changes that are not programs
        exec_wait("cd sub"), say(Node(DIR_CURRENT)),
        exec_wait("CD.."), say(Node(DIR_CURRENT)),
        exec_wait("cd\tSub\\Inner "), say(Node(DIR_CURRENT)),
        exec_wait("cd nowhere"), error_flag(), say(Node(DIR_CURRENT)),
        exec_wait("C:"), say(Node(DIR_CURRENT)),
        set_(DIR_CURRENT, get(home)),
        # a child started in the program's directory, not waited for
        Node(EXEC, T('sh -c "printf later > Later.tmp && mv Later.tmp Later.txt"')),
        while_(op(38, Node(EXISTS, T("LATER.TXT"))), Node(122, num("0.05"))),
        set_(READ, "later.txt"), say("[", Node(TEXT0), "]"),
    )
    return Case(image, [Run(
        "7 0 5 0 0 \nbefore\nchild out\nafter\n0 {work}\\sub\n0 {work}\n0 {work}\\sub\\Inner\n"
        "1 E {work}\\sub\\Inner\n0 C:\\\n[later]\n",
        stderr="child err\n", setup={"sub/Inner/": None},
        files={"Quoted.txt": b"a  b", "Later.txt": b"later"})])


# --- File aliases -------------------------------------------------------------

ALIASES = (b"; display names\r\n[LANGID 7]\r\n  level2.dat = Zweite Ebene  \r\n"
           b"level1.dat=Erste\r\n\r\n[LANGID 9]\r\n; level1.dat=commented out\r\n"
           b"LEVEL1.DAT = First level\r\n"
           b"empty.dat=\r\n")


def alias_of(name):
    return group_of(set_(READ, name), out(cat("[", Node(ALIAS), "]")))


@register
def file_aliases():
    image, main = program(languages=(9, 7))
    main.do(
        # the current language's section, then English, then the others in
        # the order of the language table; else the name without extension
        alias_of("level1.dat"), alias_of("Level2.DAT"), alias_of("Level3.x.dat"),
        alias_of("empty.dat"), alias_of("sub\\Thing.dat"), alias_of("NEW\\"), error_flag(),
        alias_of(""), error_flag(), say(""),
        # written into the current language's section of the file beside
        # the write file; an empty value deletes the key
        set_(WRITE, "new\\Saved.dat"), set_(ALIAS, "  Saved game  "),
        set_(WRITE, "new\\Gone.dat"), set_(ALIAS, "gone"), set_(ALIAS, ""),
        alias_of("NEW\\saved.dat"), alias_of("new\\gone.dat"), error_flag(),
        set_(WRITE, "EMPTY.DAT"), set_(ALIAS, " "), error_flag(), say(""),
    )
    setup = {"Aliases.ini": ALIASES, "sub/aliases.INI": b"[LANGID 9]\nthing.dat=A thing\n",
             "new/": None}
    stdout = ("[First level][Zweite Ebene][Level3.x][empty][A thing][NEW]- []E \n"
              "[Saved game][gone]- - \n")
    stdout_de = ("[Erste][Zweite Ebene][Level3.x][empty][A thing][NEW]- []E \n"
                 "[Saved game][gone]- - \n")
    # a settings file made anew: the section and the key, lines ended with
    # CR LF as the system's settings files are
    written = {lang: b"[LANGID %d]\r\nSaved.dat=Saved game\r\n" % lang for lang in (9, 7)}
    # deleting a key takes its line out and leaves the others as they were
    kept = ALIASES.replace(b"empty.dat=\r\n", b"")

    def files(language):
        return {"Aliases.ini": kept if language == 9 else ALIASES, "sub/aliases.INI": setup["sub/aliases.INI"],
                "new/ALIASES.INI": written[language]}

    return Case(image, [Run(stdout, setup=setup, files=files(9)),
                        Run(stdout_de, options=["--language", "7"], setup=setup,
                            files=files(7))])


@register
def file_code_pages():
    # Texts go to and from 16-bit characters through the current code page:
    # 1252 in English, 1250 in Czech (where the bytes 9A and 8E are s and z
    # with caron), 1251 in Russian.
    image, main = program(languages=(9, 5, 25))
    word = T({9: "\u00e9\u20ac", 5: "\u0161\u017d", 25: "\u0416\u044f"})
    main.do(
        set_(WRITE, "Text.BIN"), set_(TEXT0, word), set_(UNICODE, True), set_(TEXT0, word),
        set_(READ, "text.bin"), set_(UNICODE, False), bracketed(Node(TEXT0)),
        set_(UNICODE, True), bracketed(Node(TEXT0)), number(READ_POS), say(""),
    )

    def run(text, code_page, options=()):
        data = text.encode(code_page) + b"\0" + (text + "\0").encode("utf-16-le")
        return Run("[%s][%s]%d \n" % (text, text, len(data)), options=options,
                   files={"Text.BIN": data})

    return Case(image, [run("\u00e9\u20ac", "cp1252"),
                        run("\u0161\u017d", "cp1250", ["--language", "5"]),
                        run("\u0416\u044f", "cp1251", ["--language", "25"])])


def patch(offset, data):
    return "printf %s | dd of=win.bin bs=1 seek=%d conv=notrunc status=none" % (data, offset)


@register
def file_read_window():
    # Reading at 20000 fills the buffer from 20000 - 15360 = 4640 with 61440
    # bytes, up to 66079. Another program then changes the file around both
    # ends of that range: bytes inside it still come from the buffer, the
    # first one outside it refills the buffer and sees the new bytes.
    image, main = program()
    size = 70000
    low, high = 20000 - 15360, 20000 - 15360 + BUFFER - 1
    patches = [(low - 1, "Y"), (low, "ZZ"), (high, "WW")]
    script = "; ".join(patch(o, d) for o, d in patches)
    main.do(
        set_(READ, "WIN.bin"), set_(READ_POS, 20000), number(U8),
        out(cat(fmt(Node(EXEC_WAIT, T('sh -c "%s"' % script))), " ")),
        *[group_of(set_(READ_POS, p), number(U8)) for p in (low, low + 1, high, high + 1)],
        *[group_of(set_(READ_POS, p), number(U8)) for p in (low - 1, low, high)],
        error_flag(), say(""),
    )
    old = bytes(p % 251 for p in range(size))
    new = bytearray(old)
    for offset, data in patches:
        new[offset:offset + len(data)] = data.encode()
    # the refill at high + 1 starts at high + 1 - 15360 and holds the new
    # bytes from there; the one at low - 1 starts at 0
    stdout = line(old[20000], 0, old[low], old[low + 1], old[high], new[high + 1],
                  new[low - 1], new[low], new[high], "-")
    return Case(image, [Run(stdout, setup={"win.bin": old}, files={"win.bin": bytes(new)})])


@register
def file_edge_cases():
    image, main = program()
    main.do(
        # reading does not flush the write file; file_size does
        set_(READ, "s.bin"), set_(WRITE, "S.bin"), *[set_(U8, c) for c in (1, 2, 3)],
        number(SIZE), number(U8), set_(U8, 4), set_(U8, 5),
        set_(READ_POS, 3), number(U8), error_flag(), number(SIZE), set_(READ_POS, 3),
        number(U8), number(U8), error_flag(), say(""),
        # zero characters of a fixed-length text read as spaces
        set_(READ, "zeros.bin"), set_(TEXT_LEN, 5), bracketed(Node(FIXED)), say(""),
        # management failures set the error flag
        logic(NEW, "Sub"), error_flag(), logic(NEW, "sub\\New.txt"), error_flag(),
        logic(DIR_NEW, "sub"), error_flag(), logic(DIR_NEW, "sub\\file.txt"), error_flag(),
        logic(DELETE, "missing.bin"), error_flag(), logic(EXISTS, ""), error_flag(),
        set_(READ, ""), set_(WRITE, "x.bin"), logic(COPY), error_flag(),
        set_(READ, "sub\\file.txt"), set_(WRITE, "Twin.txt"), logic(MOVE), error_flag(),
        say(""),
        # a write into a directory that does not exist is lost
        set_(WRITE, "nodir\\x.bin"), set_(U8, 1), error_flag(), set_(WRITE, ""),
        set_(U8, 1), error_flag(), say(""),
        # of names that differ only in case, the exact one, else the smallest
        set_(READ, "twin.TXT"), bracketed(Node(TEXT0)), set_(READ, "twin.txt"),
        bracketed(Node(TEXT0)), set_(READ, ".\\sub\\..\\SUB\\.\\FILE.txt"),
        bracketed(Node(TEXT0)), error_flag(), say(""),
    )
    setup = {"zeros.bin": b"a\0b\0\0", "sub/file.txt": b"in sub\0", "Twin.txt": b"upper\0",
             "twin.txt": b"lower\0"}
    files = dict(setup, **{"S.bin": b"\1\2\3\4\5", "sub/New.txt": b""})
    return Case(image, [Run(
        line(3, 1, 0, "E", 5, 4, 5, "-")
        + "[a b]\n"
        # file_exists of nothing is false without being a failure
        + "FE T- T- FE FE F- FE FE \n"
        + "E E \n"
        + "[upper][lower][in sub]- \n",
        setup=setup, files=files)])


@register
def file_exec_paths():
    # A program named by a Windows path in another case, its arguments split
    # by the Windows rules: quotes group, \" is a quote, backslashes before
    # anything else stand for themselves, and two before a quote give one.
    image, main = program()
    script = b"#!/bin/sh\nprintf '%s|' \"$@\" >> Args.txt\necho >> Args.txt\nexit 4\n"
    main.do(
        exec_wait('tools\\HELLO.SH one "two  three" four\\"five a\\b "c\\\\" end'),
        exec_wait('.\\Tools\\hello.sh'), say(""),
    )
    args = b'one|two  three|four"five|a\\b|c\\|end|\n|\n'
    return Case(image, [Run("4 4 \n", setup={"Tools/Hello.sh": (script, 0o755)},
                            files={"Tools/Hello.sh": script, "Args.txt": args})])


@register
def file_paths():
    image, main = program()
    home, upper = var("text", ""), var("text", "")
    image.forests[GLOBAL] += [home, upper]
    main.do(
        put(home, Node(DIR_CURRENT)), put(upper, Node(290, get(home))),
        # the whole path in capitals finds the directories as they are named
        set_(DIR_CURRENT, get(upper)), say(Node(DIR_CURRENT)),
        set_(READ, cat(get(upper), "\\SUB\\NOTE.TXT")), say("[", Node(TEXT0), "]"),
        say(Node(READ)),
        # a directory that does not exist: the error flag, no change
        set_(DIR_CURRENT, "nowhere"), error_flag(), say(Node(DIR_CURRENT)),
        # a drive and a path without a backslash: from the root of drive C:
        # while the current directory is on Z:
        logic(NEW, "c:Saves\\One.sav"), set_(WRITE, "C:SAVES\\one.SAV"), set_(TEXT0, "1"),
        set_(DIR_CURRENT, "c:"), say(Node(DIR_CURRENT)), set_(DIR_CURRENT, "saves"),
        say(Node(DIR_CURRENT)), set_(DIR_CURRENT, get(home)),
        # times: the last-access and last-write times as they were set
        set_(WRITE, "sub\\note.txt"), set_(463, Node(487, Node(488, num(2010)),
                                                      Node(489, num(6)), Node(490, num(7)))),
        set_(MODIFIED, Node(487, Node(488, num(1999)), Node(489, num(12)), Node(490, num(31)),
                            Node(491, num(23)), Node(492, num(59)), Node(493, num(58)))),
        set_(READ, "SUB\\Note.txt"), say(fmt(Node(463)), " ", fmt(Node(MODIFIED))),
        error_flag(), say(""),
    )
    return Case(image, [Run(
        "{work}\n[note]\n{work_upper}\\SUB\\NOTE.TXT\n"
        "E {work}\n"
        "TC:\\\nC:\\Saves\n"
        # 1601-01-01 to 2010-06-07: 149,541 days; to 1999-12-31: 145,730 days
        "%d %d\n- \n" % (149541 * 86400, 145730 * 86400 + 86398),
        setup={"sub/Note.txt": b"note\0"},
        files={"sub/Note.txt": b"note\0", DRIVE_C + "Saves/One.sav": b"1\0"})])


@register
def file_long_texts():
    # Characters are collected in chunks of 256: texts around and beyond
    # the chunk size, 8-bit and 16-bit.
    image, main = program()
    lengths = (255, 256, 257, 600)

    def text_len(text):
        return out(cat(fmt(Node(284, text)), " "))

    main.do(
        set_(READ, "long.txt"), *[text_len(Node(LINE)) for _ in lengths],
        *[text_len(Node(TEXT0)) for _ in lengths],
        set_(TEXT_LEN, 300), text_len(Node(FIXED)), out(cat(Node(LINE), " ")),
        set_(UNICODE, True), *[text_len(Node(LINE)) for _ in lengths], error_flag(), say(""),
        set_(READ, "empty"), say("[", Node(LIST, T("empty\\*.*")), "]"),
    )
    lines = b"".join(bytes([65 + i]) * n + b"\r\n" for i, n in enumerate(lengths))
    texts = b"".join(bytes([97 + i]) * n + b"\0" for i, n in enumerate(lengths))
    fixed = b"x" * 250 + b"\0" * 10 + b"y" * 40 + b"tail\r\n"
    wide = "".join(chr(0x410 + i) * n + "\n" for i, n in enumerate(lengths)).encode("utf-16-le")
    data = lines + texts + fixed + wide
    # the last line ends with LF at the end of the file: looking for a CR
    # after it reads past the end, which sets the error flag
    return Case(image, [Run(line(*lengths, *lengths, 300, "tail", *lengths, "E")
                            + "[.\r\n..\r\n]\n",
                            setup={"long.txt": data, "empty/": None},
                            files={"long.txt": data})])
