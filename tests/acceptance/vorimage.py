"""Writes program images for the acceptance tests, independently of the
project's own builder.

A program is described by trees of Node objects in its three item sections
(GLOBAL, LOCAL, PROGRAM). References between items, the data indexes of
declarations and the text numbers are resolved only when the image is
written, so programs can be put together in any order.
"""

import struct

# "REL" images store each text byte as this constant minus the character.
TEXT_SCRAMBLE = 0xA7

IMPORT, CLASS, GLOBAL, LOCAL, PROGRAM, STRUC, REAL, TEXT, BOOL = range(9)
PICTURE, MAP, BACKGRND, SPRITE, SOUND, MUSIC, PALETTE = range(9, 16)
SECTION_NAMES = ["IMPORT", "CLASS", "GLOBAL", "LOCAL", "PROGRAM", "STRUC", "REAL", "TEXT",
                 "BOOL", "PICTURE", "MAP", "BACKGRND", "SPRITE", "SOUND", "MUSIC", "PALETTE"]

HAS_CHILDREN = 0x01
HAS_NEXT = 0x02
DISABLED = 0x10
IN_DISABLED = 0x80
EDITOR_BITS = (0x04, 0x20, 0x40)  # occur in images, ignored by the run-time

# Language id -> code page of its texts.
CODE_PAGES = {0: 1252, 2: 1251, 5: 1250, 6: 1252, 7: 1252, 8: 1253, 9: 1252, 10: 1252,
              11: 1257, 12: 1252, 14: 1250, 15: 1257, 16: 1252, 19: 1252, 20: 1257,
              21: 1250, 22: 1252, 24: 1251, 25: 1251, 26: 1250, 27: 1250, 28: 1253,
              29: 1257, 31: 1254}

# Names written into IMPORT for the identifiers the tests use.
NAMES = {
    0: "picture_alt", 1: "group", 2: "if", 3: "if_cond", 4: "then", 5: "else", 6: "while",
    7: "while_cond", 8: "while_body", 9: "break", 10: "num_sign", 11: "case", 12: "case_expr",
    13: "case_on", 14: "case_equ", 15: "default", 16: "num", 27: "num_point", 28: "num_exp",
    29: "=", 30: "<>", 31: ">=", 32: "<=", 33: ">", 34: "<", 35: "and", 36: "or", 37: "xor",
    38: "not", 39: "+", 40: "-", 41: "*", 42: "/", 43: "real", 44: "picture", 45: "sound",
    46: "music", 47: "function", 48: "map", 49: "sprite", 51: "text", 53: "iparam",
    54: "oparam", 56: "list", 63: "logic", 64: "text_const", 65: "true", 66: "false",
    73: "return", 89: "mod", 90: "sin", 91: "cos", 92: "tan", 93: "cotan", 94: "arcsin",
    95: "arccos", 96: "arctan", 97: "arccotan", 98: "pi", 99: "integer", 100: "frac",
    101: "abs", 102: "sqrt", 103: "factorial", 104: "random", 105: "euler",
    106: "to_radians", 107: "to_degrees", 108: "log10", 109: "ln", 110: "exp", 111: "power",
    113: "angle_0", 114: "angle_45", 115: "angle_90", 117: "angle_180", 122: "wait",
    239: "text_eq", 240: "icon_eq", 244: "command_line", 245: "return_code",
    246: "background", 247: "repeat", 248: "repeat_num", 255: "list_size", 256: "list_index",
    257: "list_auto", 277: "text_left_part", 278: "text_left_part_count",
    279: "text_from_pos", 280: "text_from_pos_position", 281: "text_mid_part",
    282: "text_mid_part_position", 283: "text_mid_part_count", 284: "text_len",
    285: "text_add", 286: "text_num", 287: "text_format", 288: "text_gt",
    289: "text_lower_case", 290: "text_upper_case", 291: "text_pos", 292: "text_source",
    293: "text_pos_pattern", 296: "text_code", 297: "text_char", 349: "zero_alt",
    380: "text_lines", 381: "text_line_of", 382: "text_line_of_line", 397: "language",
    402: "comment", 424: "sqr", 512: "text_2digits", 513: "text_hex", 523: "text_crlf",
    576: "console", 577: "console_out", 578: "console_in", 579: "console_err",
    580: "command_par", 581: "program_file", 633: "angle_360", 634: "one_32nd",
    635: "minus_one", 683: "inc", 684: "dec", 717: "text_empty", 718: "text_empty_alt",
    733: "bit_and", 734: "bit_or", 735: "bit_xor", 736: "bit_not", 737: "all_bits",
    738: "bit_rol", 739: "bit_ror",
}
for _digit in range(10):
    NAMES[17 + _digit] = str(_digit)

# Value kinds of declarations: identifier -> section of the initial value.
KIND_SECTIONS = {43: REAL, 63: BOOL, 51: TEXT, 256: REAL, 257: REAL}


class Node:
    """One program item and its subtree.

    ref:  a Node in GLOBAL or LOCAL that this item refers to.
    data: (section, index or Node) of the item's own data; set by helpers.
    init: initial value of a declaration, allocated in REAL/BOOL/TEXT.
    name: a text (str or {language: str}) for name_index.
    name_index: a raw name_index instead of a name (for damaged references).
    bits: flag bits ORed in as they stand (editor bits, in_disabled ...).
    """

    def __init__(self, fid, *children, ref=None, data=None, init=None, name=None,
                 name_index=-1, disabled=False, bits=0, icon=-1):
        self.fid = fid
        self.children = list(children)
        self.ref = ref
        self.data = data
        self.init = init
        self.name = name
        self.raw_name_index = name_index
        self.disabled = disabled
        self.bits = bits
        self.icon = icon
        self.section = None
        self.index = None

    def add(self, *children):
        self.children.extend(children)
        return self


class Image:
    """A program: the three item forests, texts, numbers and logic values."""

    def __init__(self, magic="VOR", languages=(9,), editor_noise=False,
                 top_level_has_next=True):
        self.magic = magic
        self.languages = list(languages)  # order of the language blocks
        self.forests = {GLOBAL: [], LOCAL: [], PROGRAM: []}
        self.editor_noise = editor_noise
        self.top_level_has_next = top_level_has_next
        # Header details that the run-time does not read or that may vary.
        self.editor_version = 1120
        self.reserved = 0
        self.section_name_override = None
        self.extra_words = {}  # section -> list of 4 words
        self.data_gap = 0  # bytes between the table and the first section
        self.trailing = b""  # bytes after the last section
        self.palette = []  # colours, not read by the run-time
        self.media = {}  # section -> (count, bytes) for PICTURE..MUSIC
        self.block_code_pages = {}  # language -> code page word written in its block

    # Texts and values are allocated while the image is written.
    def _text(self, value):
        if isinstance(value, str):
            value = {lang: value for lang in self.languages}
        self._texts.append(value)
        return len(self._texts) - 1

    def _allocate(self, node):
        if node.name is not None:
            node.name_index = self._text(node.name)
        else:
            node.name_index = node.raw_name_index
        node.own_data = node.data
        if node.fid == 64 and node.init is not None:  # text_const
            node.name_index = self._text(node.init)
        elif node.init is not None and node.data is None:
            section = KIND_SECTIONS[node.fid]
            if section == REAL:
                self._reals.append(float(node.init))
                node.own_data = (REAL, len(self._reals) - 1)
            elif section == BOOL:
                self._bools.append(int(node.init) & 0xFF)
                node.own_data = (BOOL, len(self._bools) - 1)
            else:
                node.own_data = (TEXT, self._text(node.init))

    def _flatten(self, section):
        """Pre-order list of (node, flags) with the tree bits set."""
        out = []
        roots = self.forests[section]
        # (node, has_next, inside_disabled), the next item to write on top
        stack = [(root, self.top_level_has_next and i + 1 < len(roots), False)
                 for i, root in reversed(list(enumerate(roots)))]
        while stack:
            node, has_next, inside_disabled = stack.pop()
            flags = node.bits
            if node.children:
                flags |= HAS_CHILDREN
            if has_next:
                flags |= HAS_NEXT
            if node.disabled:
                flags |= DISABLED
            if inside_disabled:
                flags |= IN_DISABLED
            if self.editor_noise:
                flags |= EDITOR_BITS[len(out) % 3]
            node.section = section
            node.index = len(out)
            out.append([node, flags])
            count = len(node.children)
            for i in reversed(range(count)):
                stack.append((node.children[i], i + 1 < count, inside_disabled or node.disabled))
        return out

    def build(self):
        self._texts, self._reals, self._bools = [], [], []
        flat = {s: self._flatten(s) for s in (GLOBAL, LOCAL, PROGRAM)}
        imports = []
        for s in (GLOBAL, LOCAL, PROGRAM):
            for node, _ in flat[s]:
                self._allocate(node)
                name = NAMES.get(node.fid, "id%d" % node.fid)
                if name not in imports:
                    imports.append(name)

        def resolve(value):
            return value.index if isinstance(value, Node) else value

        items = {}
        for s in (GLOBAL, LOCAL, PROGRAM):
            blob = bytearray()
            for node, flags in flat[s]:
                if node.ref is not None:
                    if isinstance(node.ref, tuple):  # raw (section, index)
                        ref_section, ref_index = node.ref
                    else:
                        ref_section, ref_index = node.ref.section, node.ref.index
                else:
                    ref_section = 0
                    ref_index = imports.index(NAMES.get(node.fid, "id%d" % node.fid))
                data_section, data_index = (-1, -1)
                if node.own_data is not None:
                    data_section, data_index = node.own_data[0], resolve(node.own_data[1])
                blob += struct.pack("<Iiiiiiii", flags, ref_section, ref_index, data_section,
                                    data_index, node.icon, node.name_index, node.fid)
            items[s] = (len(flat[s]), bytes(blob))

        sections = [(0, b"")] * 16
        sections[IMPORT] = (len(imports), b"".join(
            bytes([len(n)]) + n.encode("latin-1") for n in imports))
        for s in (GLOBAL, LOCAL, PROGRAM):
            sections[s] = items[s]
        sections[REAL] = (len(self._reals), b"".join(struct.pack("<d", v) for v in self._reals))
        sections[TEXT] = (len(self._texts), self._text_blocks())
        sections[BOOL] = (len(self._bools), bytes(self._bools))
        sections[PALETTE] = (len(self.palette), b"".join(
            struct.pack("<I", c) for c in self.palette))
        for s, value in self.media.items():
            sections[s] = value

        extra = {s: [0, 0, 0, 0] for s in range(16)}
        extra[TEXT][1] = len(self.languages)
        for s, words in self.extra_words.items():
            extra[s] = list(words)
        data_offset = 16 + 16 * 32 + self.data_gap
        header = self.magic.encode("latin-1") + struct.pack(
            "<BHHII", 1, self.editor_version, self.reserved, data_offset, 16)
        table = bytearray()
        names = self.section_name_override or SECTION_NAMES
        for s in range(16):
            count, blob = sections[s]
            table += struct.pack("<II", len(blob), count)
            table += names[s].encode("latin-1")[:8].ljust(8, b" ")
            table += struct.pack("<IIII", *extra[s])
        body = b"".join(blob for _, blob in sections)
        return header + bytes(table) + bytes(self.data_gap) + body + self.trailing

    def _text_blocks(self):
        out = bytearray()
        for lang in self.languages:
            code_page = CODE_PAGES.get(lang, 1252)
            out += struct.pack("<ii", lang, self.block_code_pages.get(lang, code_page))
            for text in self._texts:
                raw = text.get(lang, "").encode("cp%d" % code_page)
                if self.magic == "REL":
                    raw = bytes((TEXT_SCRAMBLE - b) & 0xFF for b in raw)
                out += struct.pack("<I", len(raw)) + raw
        return bytes(out)


# --- A small tree language for writing programs -------------------------------

KIND_IDS = {"real": 43, "logic": 63, "text": 51}


def digits(literal):
    """Digit items of a numeric literal written as a string ("-1.5E3")."""
    out = []
    for ch in literal:
        if ch.isdigit():
            out.append(Node(17 + int(ch)))
        elif ch == "-":
            out.append(Node(10))
        elif ch == ".":
            out.append(Node(27))
        elif ch in "Ee":
            out.append(Node(28))
        else:
            raise ValueError(literal)
    return out


def num(literal):
    return Node(16, *digits(str(literal)))


def num_named(name):
    """A literal without digits: its value is read from its name."""
    return Node(16, name=name)


def T(text):
    """Text constant; text is a str (every language) or {language: str}."""
    return Node(64, init=text)


def op(fid, *operands):
    return Node(fid, *[as_number(o) for o in operands])


def as_number(value):
    if isinstance(value, Node):
        return value
    return num(repr(value) if isinstance(value, float) else str(value))


def as_text(value):
    return value if isinstance(value, Node) else T(value)


def cat(*parts):
    return Node(285, *[as_text(p) for p in parts])


def fmt(x):
    return Node(287, as_number(x))


def console():
    return Node(576)


def out(text):
    return Node(577, as_text(text))


def err(text):
    return Node(579, as_text(text))


def say(*parts):
    """console_out of the parts joined, followed by a line feed."""
    return out(cat(*parts, "\n"))


def if_(cond=None, then=(), else_=()):
    children = []
    if cond is not None:
        children.append(Node(3, cond))
    children.append(Node(4, *then))
    children.append(Node(5, *else_))
    return Node(2, *children)


def tf(cond):
    """Prints T or F for a logic value."""
    return if_(cond, [out("T")], [out("F")])


def while_(cond, *body):
    return Node(6, *([Node(7, cond)] if cond is not None else []), Node(8, *body))


def repeat(count, *body):
    return Node(247, *([Node(248, as_number(count))] if count is not None else []),
                Node(8, *body))


def case(selector, branches, default=None):
    """branches: list of (values, commands); values are compiled items."""
    children = [Node(12, selector)]
    for values, commands in branches:
        children.append(Node(13, *[Node(14, v) for v in values], *commands))
    if default is not None:
        children.append(Node(15, *default))
    return Node(11, *children)


def group(*children, **kw):
    return Node(1, *children, **kw)


def var(kind, init, name=None):
    return Node(KIND_IDS[kind], init=init, name=name)


def get(decl):
    return Node(decl.fid, ref=decl)


def put(decl, value):
    value = as_number(value) if decl.fid in (43, 256, 257) else value
    if decl.fid == 51:
        value = as_text(value)
    return Node(decl.fid, value, ref=decl)


def list_decl(size, *members, index=None, auto=None):
    """A list with its settings; returns (list node, index decl, auto decl)."""
    settings = [Node(255, *digits(str(size)))]
    index_decl = Node(256, init=index) if index is not None else None
    auto_decl = Node(257, init=auto) if auto is not None else None
    settings += [d for d in (index_decl, auto_decl) if d is not None]
    return Node(56, *settings, *members), index_decl, auto_decl


class Func:
    """A user function: declaration in GLOBAL, definition in LOCAL, body in
    PROGRAM. The first function made is the main function."""

    def __init__(self, image, name=None, params=(), results=(), locals_=()):
        self.body = Node(47)
        self.root = Node(47, Node(53, *params), Node(54, *results), *locals_,
                         data=(PROGRAM, self.body))
        self.decl = Node(47, data=(LOCAL, self.root), name=name)
        image.forests[GLOBAL].append(self.decl)
        image.forests[LOCAL].append(self.root)
        image.forests[PROGRAM].append(self.body)

    def do(self, *commands):
        self.body.children.extend(commands)
        return self


def call(func, *args):
    """A call; args are (parameter declaration, expression) pairs."""
    return Node(47, *[Node(p.fid, as_number(e) if p.fid == 43 else e, ref=p) for p, e in args],
                ref=func.decl)


def self_call(func):
    return Node(47, ref=func.root)


def program(**kw):
    """An image with a main function that takes the command line and sets the
    return code, and switches console mode on first."""
    image = Image(**kw)
    main = Func(image, name="main", params=[Node(244)], results=[Node(245)])
    main.do(console())
    return image, main


def pe_executable(image_bytes):
    """A minimal 32-bit Windows executable that carries the image in its
    .vorprg section, as the environment's building tool makes them."""
    file_align, section_align = 0x200, 0x1000

    def align(n, a):
        return (n + a - 1) // a * a

    code = b"\xc3" + bytes(file_align - 1)  # ret
    sections = [(b".text", code, 0x60000020), (b".vorprg", image_bytes, 0x40000040)]
    headers_size = align(0x80 + 4 + 20 + 224 + 40 * len(sections), file_align)
    table, raw = bytearray(), bytearray()
    pointer, address = headers_size, section_align
    for name, data, characteristics in sections:
        raw_size = align(len(data), file_align)
        table += struct.pack("<8sIIIIIIHHI", name, len(data), address, raw_size, pointer,
                             0, 0, 0, 0, characteristics)
        raw += data + bytes(raw_size - len(data))
        pointer += raw_size
        address += align(len(data), section_align)
    optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 6, 0, len(code), 0, 0,
                           section_align, section_align, 0, 0x400000, section_align,
                           file_align, 4, 0, 0, 0, 4, 0, 0, address, headers_size, 0, 2, 0,
                           0x100000, 0x1000, 0x100000, 0x1000, 0, 16) + bytes(16 * 8)
    coff = struct.pack("<HHIIIHH", 0x14C, len(sections), 0, 0, 0, len(optional), 0x0102)
    dos = bytearray(0x80)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 0x80)
    headers = bytes(dos) + b"PE\0\0" + coff + optional + bytes(table)
    return headers + bytes(headers_size - len(headers)) + bytes(raw)
