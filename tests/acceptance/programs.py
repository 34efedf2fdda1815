"""The acceptance programs: each builds an image with vorimage and lists the
runs to make with it, with the console output and exit code that each run
must give. The expected values are worked out by hand from the language's
rules, not taken from the run-time.
"""

from vorimage import (Func, Image, Node, BOOL, IMPORT, GLOBAL, LOCAL, MAP, MUSIC, PROGRAM, REAL,
                      SOUND, TEXT, CLASS, IN_DISABLED, T, as_number, call, case, cat, console,
                      err, fmt, get, group, if_, list_decl, num, num_named, op, out,
                      pe_executable, program, put, repeat, say, self_call, tf, var,
                      while_)
import struct


class Run:
    def __init__(self, stdout, exit=0, options=(), args=(), env=None, stderr=None, stdin=b"",
                 config=None, setup=None, files=None, signal=None):
        self.stdout = stdout
        # Files made in the program's directory before the run: {path: bytes
        # or (bytes, permission bits)}, a path ending in "/" is an empty
        # directory.
        self.setup = setup or {}
        # Files the run must leave, compared byte for byte: {path: bytes or a
        # tuple of acceptable contents}; None: files are not compared.
        self.files = files
        # (signal number, marker): once standard output shows the marker,
        # the run is sent the signal.
        self.signal = signal
        self.stdin = stdin
        self.config = config  # contents of $XDG_CONFIG_HOME/vorlin/vorlin.conf
        self.exit = exit
        self.options = list(options)
        self.args = list(args)
        self.env = env or {}
        self.stderr = stderr  # None: must be empty


class Case:
    """A well-formed image and its runs; with windows_executable the image is
    run from inside a Windows executable."""

    def __init__(self, image, runs, windows_executable=False):
        self.image = image
        self.runs = runs
        self.windows_executable = windows_executable


class Malformed:
    """Bytes that are not a valid image: vorlin must exit with `exit` (one of
    several codes when a tuple) and, for 251, one line on standard error."""

    def __init__(self, data, exit=251):
        self.data = data
        self.exit = exit


PROGRAMS = {}


def register(fn):
    PROGRAMS[fn.__name__] = fn
    return fn


# Operator identifiers.
EQ, NE, GE, LE, GT, LT, AND, OR, XOR, NOT = 29, 30, 31, 32, 33, 34, 35, 36, 37, 38
ADD, SUB, MUL, DIV, MOD, POWER = 39, 40, 41, 42, 89, 111


def true():
    return Node(65)


def false():
    return Node(66)


def show(label, x):
    """label=number, one line."""
    return say(label + "=", fmt(x))


def show_text(label, t):
    return say(label + "=[", t, "]")


def is_nan(make):
    """True for a not-a-number: = of one operand holds for 0 and NaN, >= of
    one operand for 0 and above but not for NaN."""
    return op(AND, op(EQ, make()), op(NOT, op(GE, make())))


# --- Console ------------------------------------------------------------------


@register
def console_basics():
    image = Image()
    main = Func(image, name="main", params=[Node(244)], results=[Node(245)])
    main.do(
        out("before console mode\n"),  # console mode is off: nothing
        console(),
        say("Hello, world!"),
        err("to stderr\n"),
        out("no line end"),
        out(Node(523)),  # CR LF
        tf(Node(576)),
        out("\n"),
        console(),  # off again
        out("lost\n"),
        tf(Node(576)),
        console(),
        out("back\n"),
    )
    return Case(image, [Run("Hello, world!\nno line end\r\nT\nback\n", stderr="to stderr\n")])


@register
def empty_main():
    image = Image()
    Func(image, name="main")
    return Case(image, [Run("")])


@register
def rel_scrambled_texts():
    # § is 0xA7 in code page 1252, stored as 0 in a "REL" image.
    image, main = program(magic="REL", languages=(9, 7), editor_noise=True)
    main.do(
        say("§ ÿ é A"),
        say("a\x00b"),
        say("[", T(""), "]"),
        say(fmt(num_named("42"))),
        say(T({9: "english", 7: "deutsch"})),
    )
    return Case(image, [Run("§ ÿ é A\na\x00b\n[]\n42\nenglish\n"),
                        Run("§ ÿ é A\na\x00b\n[]\n42\ndeutsch\n", options=["--language", "7"])])


# --- The tree and its flags ---------------------------------------------------


@register
def tree_flags():
    image, main = program(editor_noise=True, top_level_has_next=False)
    helper = Func(image, name="helper")
    helper.do(say("h"))
    main.do(
        Node(577, cat("a\n"), disabled=True),
        Node(577, cat("b\n"), bits=IN_DISABLED),
        group(group(say("c"), say("d")), say("e")),
        Node(402, say("comment")),
        Node(52, say("unknown")),
        group(),
        group(say("z"), disabled=True),
        say(fmt(Node(16, Node(18), Node(26, disabled=True), Node(19)))),
        say(fmt(Node(16, Node(18), Node(22, bits=IN_DISABLED), Node(19)))),
        Node(2, Node(3, false(), disabled=True), Node(4, say("g")), Node(5, say("not g"))),
        call(helper),
        group(group(group(say("i"))), group(say("j"))),
        say("k"),
    )
    return Case(image, [Run("c\nd\ne\n12\n12\ng\nh\ni\nj\nk\n")])


# --- if -----------------------------------------------------------------------


@register
def if_slots():
    image, main = program()
    main.do(
        Node(2, Node(4, say("1")), Node(5, say("x1"))),  # no condition: true
        Node(2, Node(3), Node(4, say("2")), Node(5, say("x2"))),  # empty slot: true
        if_(false(), [say("x3")], [say("3")]),
        # The first condition slot does not give a logic value, the second does.
        Node(2, Node(3, T("text")), Node(3, false()), Node(4, say("x4")), Node(5, say("4"))),
        if_(true(), [], [say("x5")]),
        if_(false(), [], [say("5")]),
        Node(2, Node(5, say("x6")), Node(4, say("6")), Node(3, true())),  # any slot order
        if_(true(), [say("7"), say("8")], [say("x8")]),
        Node(2, Node(3, true()), Node(4)),
        say("9"),
        Node(2, Node(3, num("1")), Node(4, say("A")), Node(5, say("xA"))),  # a number: true
        if_(false(), [say("xB")], [if_(true(), [say("B")], [say("xB2")])]),
    )
    return Case(image, [Run("1\n2\n3\n4\n5\n6\n7\n8\n9\nA\nB\n")])


# --- case ---------------------------------------------------------------------


@register
def case_branches():
    image, main = program()
    n = var("real", 0)
    r = var("real", 0)
    value = Func(image, name="value", params=[n], results=[r])
    value.do(out(cat(fmt(get(n)), " ")), put(r, get(n)))

    def v(k):
        return call(value, (n, k))

    def numbered(selector):
        return case(as_number(selector),
                    [([v(1), v(2), v(3)], [say("b1")]), ([v(4)], [say("b2")])],
                    default=[say("d")])

    main.do(
        numbered(2), numbered(7), numbered(4),
        case(op(ADD, 0.1, 0.2), [([num("0.3")], [say("yes")])], default=[say("no")]),
        case(T("A"), [([T("a")], [say("lower")]), ([T("b"), T("A")], [say("upper")])],
             default=[say("none")]),
        case(false(), [([true()], [say("t")]), ([false()], [say("f")])]),
        Node(11, Node(12, Node(402)), Node(12, num(5)),
             Node(13, Node(14, num(5)), say("five")), Node(15, say("not five"))),
        Node(11, Node(13, Node(14, num(1)), say("no selector"))),
        say("after"),
        Node(11, Node(12, num(3)), Node(13), Node(13, Node(14), Node(14, num(3)), say("three"))),
        Node(11, Node(12, num(8)),
             Node(13, say("pre"), Node(14, num(8)), say("post")), Node(15, say("d8"))),
        case(num(9), [([num(1)], [say("x")])]),
        say("end"),
        case(num(1), [([T("1"), num(1)], [say("one")])], default=[say("d1")]),
    )
    return Case(image, [Run("1 2 b1\n1 2 3 4 d\n1 2 3 4 b2\nno\nupper\nf\nfive\nafter\n"
                            "three\npre\npost\nend\none\n")])


# --- Loops --------------------------------------------------------------------


@register
def loops():
    image, main = program()
    i = var("real", 0)
    j = var("real", 0)
    s = var("real", 0)
    image.forests[GLOBAL] += [i, j, s]
    leaves = Func(image, name="leaves")
    leaves.do(out("a"), Node(9), out("b"))
    returns = Func(image, name="returns")
    returns.do(repeat(5, out("h"), Node(73), out("z")), out("q"))

    def r(count):
        return group(repeat(count, out("r")), out("|"))

    main.do(
        put(i, 0),
        while_(op(LT, get(i), 5), out(fmt(get(i))), put(i, op(ADD, get(i), 1))),
        out("\n"),
        while_(None, say("never")),
        Node(6, Node(7), Node(8, say("never"))),
        put(i, 0),
        while_(true(), put(i, op(ADD, get(i), 1)), if_(op(EQ, get(i), 3), [Node(9)]),
               out(fmt(get(i)))),
        out("\n"),
        r(3), r(2.5), r(3.5), r(-2), r(0), r(None), r(1), out("\n"),
        put(j, 0),
        repeat(5, put(j, op(ADD, get(j), 1)), out(fmt(get(j))), if_(op(EQ, get(j), 2), [Node(9)])),
        out("\n"),
        repeat(2, repeat(3, out("x"), Node(9)), out("y")),
        out("\n"),
        call(leaves), say("c"),
        repeat(2, call(returns)), say(""),
        put(s, 0),
        repeat(1000, put(s, op(ADD, get(s), 1))),
        show("s", get(s)),
        put(j, 0),
        repeat(10, put(j, op(ADD, get(j), 1)), case(get(j), [([num(4)], [Node(9)])]),
               out(fmt(get(j)))),
        say(" j=", fmt(get(j))),
        put(i, 0),
        while_(op(LT, get(i), 300), put(i, op(ADD, get(i), 1))),
        show("i", get(i)),
    )
    return Case(image, [Run("01234\n12\nrrr|rr|rrrr|rr|||r|\n12\nxyxy\nac\nhh\ns=1000\n"
                            "123 j=4\ni=300\n")])


# --- User functions -----------------------------------------------------------


@register
def functions():
    image, main = program()
    m = var("real", 5)
    main.root.add(m)

    fn = var("real", 0)
    fr = var("real", 0)
    fact = Func(image, name="fact", params=[fn], results=[fr])
    fact.do(if_(op(LE, get(fn), 1), [put(fr, 1)],
                [put(fr, op(MUL, get(fn), call(fact, (fn, op(SUB, get(fn), 1)))))]))

    a, b, d = var("real", 0), var("real", 4), var("real", 0)
    sub = Func(image, name="sub", params=[a, b], results=[d])
    sub.do(put(d, op(SUB, get(a), get(b))))

    kept = var("real", 42)
    untouched = Func(image, name="untouched", results=[kept])

    ia, ib, ir = var("real", 0), var("real", 0), var("real", 0)
    inner = Func(image, name="inner", params=[ia, ib], results=[ir])
    inner.do(put(ir, op(ADD, op(MUL, get(ia), 1000), get(ib))))
    p, pr = var("real", 0), var("real", 0)
    outer = Func(image, name="outer", params=[p], results=[pr])
    outer.do(put(pr, call(inner, (ia, 100), (ib, get(p)))),
             out(cat(fmt(get(pr)), " ")),
             put(pr, call(inner, (ia, get(p)), (ib, op(ADD, get(p), 1)))))

    rn, rt = var("real", 0), var("real", -1)
    rec = Func(image, name="rec", params=[rn], locals_=[rt])
    rec.do(put(rt, get(rn)),
           if_(op(GT, get(rn), 0), [call(rec, (rn, op(SUB, get(rn), 1)))]),
           out(fmt(get(rt))))

    cn = var("real", 0)
    countdown = Func(image, name="countdown", params=[cn])
    countdown.do(out(fmt(get(cn))), put(cn, op(SUB, get(cn), 1)),
                 if_(op(GT, get(cn), 0), [self_call(countdown)]))

    gname, gres = var("text", "nobody"), var("text", "")
    greet = Func(image, name="greet", params=[gname], results=[gres])
    greet.do(put(gres, cat("hi ", get(gname))))

    px, pres = var("real", 0), var("logic", 0)
    positive = Func(image, name="positive", params=[px], results=[pres])
    positive.do(if_(op(GT, get(px), 0), [put(pres, true())]))

    le = var("real", 1)
    lst, lidx, lauto = list_decl(3, le, index=0, auto=1)
    listf = Func(image, name="listf", locals_=[lst])
    listf.do(out(cat(fmt(get(lidx)), " ")),
             put(le, op(ADD, get(le), 10)),
             out(cat(fmt(get(lidx)), " ")),
             out(cat(fmt(get(le)), " ")),
             say(fmt(get(le))))

    main.do(
        show("fact", call(fact, (fn, 10))),
        show("sub", call(sub, (b, 3), (a, 10))),
        show("default", call(sub, (a, 10))),
        show("untouched", call(untouched)),
        say(fmt(call(outer, (p, 7)))),
        call(rec, (rn, 3)), say(""),
        call(countdown, (cn, 3)), say(""),
        say(call(greet, (gname, T("bob")))),
        say(call(greet)),
        tf(call(positive, (px, 5))), tf(call(positive, (px, -5))), say(""),
        show("m", get(m)),
        put(m, call(sub, (a, get(m)), (b, 1))),
        show("m", get(m)),
        call(listf), call(listf),
    )
    return Case(image, [Run("fact=3628800\nsub=7\ndefault=6\nuntouched=42\n100007 7008\n"
                            "0123\n321\nhi bob\nhi nobody\nTF\nm=5\nm=4\n"
                            "0 2 1 11\n0 2 1 11\n")])


@register
def local_layout():
    image, main = program()
    q, hr = var("real", 0), var("real", 0)
    h = Func(image, name="double", params=[q], results=[hr])
    h.do(put(hr, op(MUL, get(q), 2)))

    a, b, c, t = var("real", 1), var("real", 2), var("real", 3), var("text", "m")
    lst_l, _, _ = list_decl(3, b, index=0, auto=1)
    lst_m, m_index, _ = list_decl(2, t, index=1, auto=0)
    g = Func(image, name="g", locals_=[a, lst_l, c, lst_m])

    def num_out(x):
        return out(cat(fmt(x), " "))

    g.do(
        num_out(get(a)), num_out(get(b)), num_out(get(b)), num_out(get(b)), say(fmt(get(c))),
        put(a, call(h, (q, 10))),
        put(b, call(h, (q, get(a)))),
        # takes index 1, the value reads element 1 and moves to 2, the store
        # goes to element 1 and the index moves on to 0
        put(b, call(h, (q, get(b)))),
        put(c, call(h, (q, get(c)))),
        num_out(get(a)), num_out(get(b)), num_out(get(b)), num_out(get(b)), num_out(get(c)),
        out(cat(get(t), " ")), put(t, T("n")), out(cat(get(t), " ")), say(fmt(get(m_index))),
    )

    # A call-site argument that reads the caller's local list element while
    # the callee's own list and list elements are already pushed.
    e, p, r = var("real", 0), var("real", 0), var("real", 0)
    lst_f, _, _ = list_decl(2, e, index=0, auto=0)
    f = Func(image, name="f", params=[lst_f, p], results=[r])
    f.do(put(r, op(ADD, get(p), get(e))))
    v = var("real", 0)
    lst_g, g_index, _ = list_decl(3, v, index=2, auto=0)
    main.root.add(lst_g)
    main.do(
        call(g), call(g),
        put(g_index, 0), put(v, 10), put(g_index, 1), put(v, 20), put(g_index, 2), put(v, 30),
        show("arg", call(f, (p, get(v)))),
    )
    return Case(image, [Run("1 2 2 2 3\n20 40 4 2 6 m n 1\n" * 2 + "arg=30\n")])


@register
def console_input():
    image = Image(languages=(9, 5))
    line = var("text", "")
    image.forests[GLOBAL].append(line)
    main = Func(image, name="main")
    main.do(
        Node(577, Node(578)),  # console mode off: reads nothing, writes nothing
        err("early\n"),
        console(),
        put(line, Node(578)),
        say("[", get(line), "] ", fmt(Node(284, get(line)))),
        say("[", Node(578), "]"),
    )
    return Case(image, [Run("[ab] 2\n[]\n", stdin=b"ab\r\n", stderr=""),
                        Run("[] 0\n[]\n"),
                        Run("[čau] 3\n[]\n", stdin="čau\n".encode(), options=["--language", "5"]),
                        Run("[é] 1\n[]\n", stdin="é\n".encode())])


def sound_record(samples):
    return struct.pack("<IiHBB", len(samples), 11025, 1, 1, 8) + samples


def music_record(midi):
    return struct.pack("<I", len(midi)) + midi


@register
def handle_kinds():
    # Values of the handle kinds compare by identity: equal contents are not
    # enough, an assignment shares the block.
    image, main = program()
    pcm = bytes(range(64))
    image.media = {SOUND: (2, sound_record(pcm) * 2),
                   MUSIC: (2, music_record(minimal_midi()) * 2),
                   MAP: (2, (struct.pack("<ii", 1, 1) + struct.pack("<ii", 0, 0)) * 2)}
    g = image.forests[GLOBAL]
    ia, ib = Node(44, data=(9, 0)), Node(44, data=(9, 0))
    sa, sb = Node(45, data=(13, 0)), Node(45, data=(13, 1))
    ma, mb = Node(46, data=(14, 0)), Node(46, data=(14, 1))
    pa, pb = Node(48, data=(10, 0)), Node(48, data=(10, 1))
    sl = Node(45, data=(13, 1))
    sound_list, sl_index, _ = list_decl(2, sl, index=0, auto=1)
    g += [ia, ib, sa, sb, ma, mb, pa, pb, sound_list]

    result = Node(45, data=(13, 0))
    get_sound = Func(image, name="get_sound", results=[result])
    local_icon, same = Node(44, data=(9, 0)), var("logic", 0)
    icon_test = Func(image, name="icon_test", results=[same], locals_=[local_icon])
    icon_test.do(put(same, Node(240, get(local_icon), get(ia))))
    main.do(
        tf(Node(240, get(ia), get(ib))),
        tf(Node(646, get(sa), get(sb))), put(sb, get(sa)), tf(Node(646, get(sa), get(sb))),
        tf(Node(647, get(ma), get(mb))), put(mb, get(ma)), tf(Node(647, get(ma), get(mb))),
        tf(Node(643, get(pb), get(pa))), Node(48, get(pa), ref=pb),
        tf(Node(643, get(pa), get(pb))),
        tf(Node(646, call(get_sound), get(sa))),
        tf(call(icon_test)),
        tf(Node(646, get(sl), get(sl))),
        case(get(sb), [([get(sa)], [out("S")])], default=[out("s")]),
        case(get(sa), [([get(sl)], [out("L")])], default=[out("l")]),
        say(""),
    )
    return Case(image, [Run("TFTFTFTTTTSl\n")])


@register
def operand_walk():
    # Operands are found the way commands are: groups give their children in
    # place, items that give no value are left out; slots are direct children.
    image, main = program()
    main.do(
        show("sum", op(ADD, 1, group(num(2), num(3)), 4)),
        show("skip", op(ADD, 1, Node(402), T("x"), 2)),
        show("nested", op(MUL, group(group(num(2)), num(3)), 4)),
        say(cat("a", group(T("b"), group(T("c"))), "d")),
        Node(2, group(Node(3, false())), Node(4, say("slot in a group is no slot"))),
        say(fmt(num("1.2.3")), " ", fmt(num("2E"))),
    )
    return Case(image, [Run("sum=10\nskip=3\nnested=24\nabcd\nslot in a group is no slot\n"
                            "1.2 2\n")])


@register
def call_arguments():
    image, main = program()
    a, b, d = var("real", 0), var("real", 4), var("real", 0)
    sub = Func(image, name="sub", params=[a, b], results=[d])
    sub.do(put(d, op(SUB, get(a), get(b))))
    kept = var("real", 42)
    inner_local = var("real", 8)
    untouched = Func(image, name="untouched", results=[kept], locals_=[inner_local])
    untouched.do(put(kept, op(ADD, get(kept), get(inner_local))))
    e = var("real", 1)
    lst, _, _ = list_decl(2, e, index=0)
    takes_list = Func(image, name="takes_list", params=[lst], results=[var("real", 0)])
    takes_list.do(put(takes_list.root.children[1].children[0], get(e)))
    main.do(
        show("text_arg", call(sub, (a, T("x")))),
        # an argument item without children gives nothing and does not hide a
        # later argument for the same local
        show("empty_arg", Node(47, Node(43, ref=a), Node(43, num(10), ref=a), ref=sub.decl)),
        # every local takes an argument, also the result and plain locals
        show("result_arg", call(untouched, (kept, 5))),
        show("local_arg", call(untouched, (inner_local, 1))),
        show("list_arg", call(takes_list, (e, 7))),
    )
    return Case(image, [Run("text_arg=-4\nempty_arg=6\nresult_arg=13\nlocal_arg=43\n"
                            "list_arg=1\n")])


@register
def main_break():
    image, main = program()
    main.do(say("a"), repeat(2, say("loop")), Node(9), say("b"))
    return Case(image, [Run("a\nloop\nloop\n")])


@register
def main_return():
    image, main = program()
    main.do(Node(245, num(3)), say("a"), while_(true(), Node(73), say("x")), say("b"))
    return Case(image, [Run("a\n", exit=3)])


@register
def frames():
    image, main = program()
    p = var("real", 3)
    main.root.children[0].add(p)  # a parameter of the main function: its initial value

    rn = var("real", 0)
    e = var("real", 0)
    lst, _, _ = list_decl(2, e, index=0, auto=1)
    rl = Func(image, name="rl", params=[rn], locals_=[lst])
    rl.do(put(e, get(rn)), put(e, op(MUL, get(rn), 10)),
          if_(op(GT, get(rn), 0), [call(rl, (rn, op(SUB, get(rn), 1)))]),
          say(fmt(get(e)), " ", fmt(get(e))))

    s, flag, k, res = var("text", ""), var("logic", 0), var("real", 0), var("text", "")
    f = Func(image, name="f", params=[s, flag, k], results=[res])
    f.do(put(res, cat(get(s), " ", fmt(get(k)))), if_(get(flag), [put(res, cat(get(res), "!"))]))
    ts, lf = var("text", "hello"), var("logic", 1)
    g = Func(image, name="g", locals_=[ts, lf])
    # The arguments for flag and k read the caller's locals while the callee's
    # text parameter is already pushed.
    g.do(say(call(f, (s, T("ab")), (flag, get(lf)), (k, Node(284, get(ts))))),
         say(call(f, (k, Node(284, get(ts))), (s, get(ts)))))
    main.do(show("p", get(p)), call(rl, (rn, 2)), call(g))
    return Case(image, [Run("p=3\n0 0\n1 10\n2 20\nab 5!\nhello 5\n")])


@register
def call_depth_budget():
    image, main = program()
    counter = var("real", 0)
    image.forests[GLOBAL].append(counter)
    deep = Func(image, name="deep")
    deep.do(put(counter, op(ADD, get(counter), 1)), call(deep))

    n, r = var("real", 0), var("real", 1000)
    f = Func(image, name="f", params=[n], results=[r])
    f.do(if_(op(EQ, get(n), 0), [put(r, 0)],
             [put(r, op(ADD, 1, call(f, (n, op(SUB, get(n), 1)))))]))

    spin = Func(image, name="spin")
    spin.do(put(counter, op(ADD, get(counter), 1)), self_call(spin))

    main.do(
        call(deep), show("deep", get(counter)),
        put(counter, 0), call(spin), show("self", get(counter)),
        show("f250", call(f, (n, 250))),
        show("f3", call(f, (n, 3))),
        put(counter, 0), call(deep), show("again", get(counter)),
    )
    return Case(image, [Run("deep=199\nself=199\nf250=1199\nf3=3\nagain=199\n")])


# --- Lists --------------------------------------------------------------------


@register
def lists():
    image, main = program()
    g = image.forests[GLOBAL]

    a = var("real", 7)
    la, la_index, _ = list_decl(3, a, index=0, auto=1)
    g.append(la)

    def reads(decl, times):
        return [out(cat(fmt(get(decl)), " ")) for _ in range(times)]

    c_list, c_index, _ = list_decl(10, index=-1)
    d_list, d_index, _ = list_decl(10, index=23)
    e_list, e_index, e_auto = list_decl(10, index=2.5, auto=2.5)
    s0, _, _ = list_decl(0, index=0)
    s3, s3_index, _ = list_decl("-3", index=0)
    sbig, sbig_index, _ = list_decl(2000000, index=0)
    s25, s25_index, _ = list_decl("2.5", index=0)
    g_list, g_index, g_auto = list_decl(5, index=0, auto=0)
    h = var("real", 1)
    h_list, h_index, _ = list_decl(4, h, index=0, auto=-1)
    k = var("real", 1)
    k_list, k_index, k_auto = list_decl(4, k, index=0, auto=1)
    mn, mt = var("real", 5), var("text", "x")
    m_list, _, _ = list_decl(2, mn, mt, index=0, auto=1)
    big = var("real", 3)
    big_list, big_index, _ = list_decl(2000000, big, index=0)
    named = Node(56, Node(255, name="4"), Node(256, init=0))
    disabled_digit = Node(56, Node(255, Node(19), Node(22, disabled=True)), Node(256, init=0))
    tm = var("text", "t")
    t_list, t_index, _ = list_decl(3, tm, index=0, auto=1)
    g += [c_list, d_list, e_list, s0, s3, sbig, s25, g_list, h_list, k_list, m_list,
          big_list, named, disabled_digit, t_list]

    main.do(
        *reads(a, 3), say(""),
        put(a, 10), put(a, 20), put(a, 30),
        *reads(a, 4), say(""),
        show("index", get(la_index)),
        show("size", Node(255, ref=la.children[0])),
        show("c", get(c_index)), show("d", get(d_index)),
        say("e=", fmt(get(e_index)), " ", fmt(get(e_auto))),
        say("sizes=", fmt(Node(255, ref=s0.children[0])), " ", fmt(Node(255, ref=s3.children[0])),
            " ", fmt(Node(255, ref=sbig.children[0])), " ", fmt(Node(255, ref=s25.children[0]))),
        put(g_index, -1), out(cat(fmt(get(g_index)), " ")),
        put(g_index, 12), out(cat(fmt(get(g_index)), " ")),
        put(g_auto, -7), out(cat(fmt(get(g_auto)), " ")),
        put(g_auto, 5), say(fmt(get(g_auto))),
        out(cat(fmt(get(h)), " ")), show("h", get(h_index)),
        put(k, op(ADD, get(k), 100)), show("k", get(k_index)),
        put(k_auto, 0), put(k_index, 0), show("k0", get(k)),
        put(mn, 1), put(mt, T("y")),
        say(fmt(get(mn)), " ", get(mt)),
        put(big_index, -1), show("big_index", get(big_index)), put(big, 9),
        put(big_index, 0), out(cat(fmt(get(big)), " ")), put(big_index, -1), say(fmt(get(big))),
        say("named=", fmt(Node(255, ref=named.children[0])), " disabled_digit=",
            fmt(Node(255, ref=disabled_digit.children[0]))),
        put(tm, T("u")), say(get(tm), get(tm), get(tm), get(tm)),
    )
    return Case(image, [Run("7 7 7 \n10 20 30 10 \nindex=1\nsize=3\nc=9\nd=3\ne=3 2\n"
                            "sizes=1 1 1048576 3\n4 2 -2 0\n1 h=3\nk=2\nk0=101\n1 y\n"
                            "big_index=1048575\n3 9\nnamed=4 disabled_digit=2\nttut\n")])


@register
def nested_lists():
    # A list inside a list shares the outer list's descriptor: its settings
    # apply to the outer list, its members are members of the outer list.
    image, main = program()
    a, b = var("real", 1), var("real", 7)
    inner_size, inner_index = Node(255, *[Node(22)]), Node(256, init=2)
    inner = Node(56, inner_size, inner_index, b)
    outer, outer_index, _ = list_decl(3, a, inner, index=0)
    single = var("real", 4)
    plain = Node(56, single)  # no list_size: one element
    image.forests[GLOBAL] += [outer, plain]
    main.do(
        say(fmt(get(outer_index)), " ", fmt(get(inner_index)), " ",
            fmt(Node(255, ref=inner_size)), " ", fmt(get(b)), " ", fmt(get(single))),
        put(b, 8), put(inner_index, 0), out(cat(fmt(get(b)), " ")),
        put(outer_index, 2), say(fmt(get(b))),
    )
    return Case(image, [Run("2 2 3 7 4\n7 8\n")])


# --- Texts in several languages -----------------------------------------------


@register
def languages():
    langs = (0, 9, 5, 27, 7)
    image, main = program(languages=langs)
    texts = [
        {0: "zero", 9: "one", 5: "jedna", 27: "jeden", 7: ""},
        {9: "two", 5: "dva"},
        {9: "three"},
        {0: "nula", 7: "vier"},
        {0: "ghost"},
        {9: "x", 7: "Größe", 5: "čau", 27: "ďakujem"},
        {27: "sk", 7: "de"},  # the Slovak block comes first, the German row does
    ]

    def line():
        parts = []
        for t in texts:
            parts += ["[", T(t), "]"]
        return say(*parts)

    main.do(line())
    english = "[one][two][three][vier][][x][de]\n"
    slovak = "[jeden][dva][three][vier][][ďakujem][sk]\n"
    czech = "[jedna][dva][three][vier][][čau][sk]\n"
    polish = "[jedna][dva][three][vier][][čau][de]\n"
    german = "[one][two][three][vier][][Größe][de]\n"
    return Case(image, [
        Run(english, options=["--language", "9"]),
        Run(slovak, options=["--language", "27"]),
        Run(czech, options=["--language", "5"]),
        Run(polish, options=["--language", "21"]),  # Polish: no block, Czech next
        Run(german, options=["--language", "7"]),
        Run(english, options=["--language", "17"]),  # no such row: English
        Run(english),  # from the locale (LANG=en_US.UTF-8)
        Run(slovak, env={"VORLIN_LANGUAGE": "27"}),
        Run(german, options=["--language", "7"], env={"VORLIN_LANGUAGE": "27"}),
        Run(czech, config="Language=5\n"),
        Run(slovak, config="# settings\nLanguage=27\n"),
        Run(german, env={"VORLIN_LANGUAGE": "7"}, config="Language=5\n"),
        Run(slovak, env={"LANG": "sk_SK.UTF-8"}),
        Run(german, env={"LANG": "sk_SK.UTF-8", "LC_ALL": "de_DE.UTF-8"}),
        Run(czech, env={"LANG": "sk_SK.UTF-8", "LC_MESSAGES": "cs_CZ.UTF-8"}),
        Run(polish, env={"LANG": "pl_PL.UTF-8"}),
        Run(english, env={"LANG": "ja_JP.UTF-8"}),  # no row for Japanese
        Run(czech, env={"LANG": "sk_SK.UTF-8"}, config="Language=5\n"),
    ])


@register
def language_switch():
    image, main = program(languages=(9, 5, 27))
    one = {9: "one", 5: "jedna", 27: "jeden"}
    two = {9: "two", 5: "dva"}

    def status():
        return say(fmt(num("2.5")), " ", fmt(Node(397)), " [", T(one), "][", T(two), "]")

    constant = var("text", one)
    built = var("text", "")
    image.forests[GLOBAL] += [constant, built]
    main.do(
        put(built, cat(T(one), "!")),
        status(),
        Node(397, num(9)), status(),
        Node(397, num(27)), status(),
        Node(397, num(0)), status(),  # back to the language of start-up
        Node(397, num(17)), status(),  # no such row: the same
        # A variable still holding a program text follows the language; a
        # text the program built keeps its contents.
        Node(397, num(9)), say(get(constant), " ", get(built)),
    )
    return Case(image, [
        Run("2,5 5 [jedna][dva]\n2.5 9 [one][two]\n2,5 27 [jeden][dva]\n"
            "2,5 5 [jedna][dva]\n2,5 5 [jedna][dva]\none jedna!\n", options=["--language", "5"]),
        Run("2.5 9 [one][two]\n2.5 9 [one][two]\n2,5 27 [jeden][dva]\n"
            "2.5 9 [one][two]\n2.5 9 [one][two]\none one!\n"),
    ])


@register
def single_language_block():
    # Only Czech texts: an English run takes them, and they stand in the
    # English code page (1252), where byte 0xE8 is è.
    image, main = program(languages=(5,))
    main.do(say("ahoj ", T("č")))
    # With a Central European system code page English texts use it too.
    return Case(image, [Run("ahoj è\n"), Run("ahoj č\n", options=["--language", "5"]),
                        Run("ahoj č\n", options=["--language", "9"],
                            env={"LANG": "cs_CZ.UTF-8"}),
                        Run("ahoj č\n", options=["--language", "9"],
                            env={"LANG": "hu_HU.UTF-8"}),
                        Run("ahoj è\n", options=["--language", "9"],
                            env={"LANG": "ru_RU.UTF-8"})])


@register
def other_code_pages():
    image, main = program(languages=(25, 8, 11, 31))
    image.block_code_pages = {25: 0, 8: 1252, 11: 65001}  # the language table decides
    main.do(say(T({25: "Привет мир", 8: "Γειά σου", 11: "Hyvää päivää", 31: "Günaydın"})),
            say(Node(290, T({25: "привет", 8: "γειά", 11: "hyvää", 31: "gün"}))),
            say(fmt(num("0.5"))))
    return Case(image, [Run("Привет мир\nПРИВЕТ\n0,5\n", options=["--language", "25"]),
                        Run("Γειά σου\nΓΕΙΆ\n0,5\n", options=["--language", "8"]),
                        Run("Hyvää päivää\nHYVÄÄ\n0,5\n", options=["--language", "11"]),
                        Run("Günaydın\nGÜN\n0,5\n", options=["--language", "31"])])


@register
def text_growth():
    image, main = program()
    t, u = var("text", "ab"), var("text", "")
    image.forests[GLOBAL] += [t, u]
    main.do(
        repeat(10, put(t, cat(get(t), get(t)))),
        repeat(5000, put(u, cat(get(u), "x"))),
        say(fmt(Node(284, get(t))), " ", fmt(Node(284, get(u))), " ",
            fmt(Node(291, Node(293, T("ba")), Node(292, get(t)))), " ",
            Node(279, Node(280, num(4996)), Node(292, get(u)))),
    )
    return Case(image, [Run("2048 5000 1 xxxx\n")])


@register
def code_page_case():
    image, main = program(languages=(5, 7))
    main.do(
        say(Node(290, T({5: "žluťoučký kůň", 7: "größe"}))),
        say(Node(289, T({5: "ŽLUŤOUČKÝ KŮŇ", 7: "GRÖSSE ÄÖÜ"}))),
        say(fmt(Node(296, T({5: "č", 7: "é"})))),
        say(Node(297, num(232))),
    )
    return Case(image, [
        Run("ŽLUŤOUČKÝ KŮŇ\nžluťoučký kůň\n232\nč\n", options=["--language", "5"]),
        Run("GRÖßE\ngrösse äöü\n233\nè\n", options=["--language", "7"]),
    ])


# --- Number output ------------------------------------------------------------


NUMBER_TEXTS = [
    # (expression, English text)
    (lambda: op(ADD, 0.1, 0.2), "0.3"),
    (lambda: op(DIV, 2, 3), "0.666666666666667"),
    (lambda: op(DIV, 1, 3), "0.333333333333333"),
    (lambda: num(1000), "1000"),
    (lambda: num("123.45"), "123.45"),
    (lambda: num("-2.5"), "-2.5"),
    (lambda: num("123456789012345"), "123456789012345"),
    (lambda: num("1E15"), "1e15"),
    (lambda: num("1234567890123456"), "1.23456789012346e15"),
    (lambda: num("0.001"), "0.001"),
    (lambda: num("0.0001"), "1e-4"),
    (lambda: num("1.5E-10"), "1.5e-10"),
    (lambda: num("1E100"), "1e100"),
    (lambda: num("1E-300"), "1e-300"),
    (lambda: num(0), "0"),
    (lambda: op(SUB, 0), "0"),
    (lambda: op(DIV, 1, 0), "1#INF"),
    (lambda: Node(102, num("-1")), "0"),
    (lambda: num("1.0000000000000044"), "1.00000000000001"),
    (lambda: num("1E14"), "100000000000000"),
    (lambda: num("999999999999999"), "999999999999999"),
    (lambda: num("0.00012345"), "1.2345e-4"),
    (lambda: num("123456.7890123456789"), "123456.789012346"),
    (lambda: num("9007199254740992"), "9.00719925474099e15"),
    (lambda: num("4.94065645841247E-324"), "4.94065645841247e-324"),
    (lambda: num("1E21"), "1e21"),
    (lambda: op(MUL, num("1E308"), 10), "1#INF"),
    (lambda: num("-0.001"), "-0.001"),
    (lambda: num("0.5"), "0.5"),
    (lambda: num("12345.678"), "12345.678"),
    (lambda: num("4294967295"), "4294967295"),
    (lambda: num("0.1"), "0.1"),
    (lambda: num("2.5E-7"), "2.5e-7"),
    (lambda: num("-1E-5"), "-1e-5"),
    # Each partial result of an operator is stored as a double.
    (lambda: op(ADD, 1, num("1E-17"), -1), "0"),
    (lambda: op(MUL, num("1E308"), 10, 0.1), "1#INF"),
    # The 15th digit goes up when the rest is 0.4 of a unit or more, and a
    # carry out of the digits raises the exponent.
    (lambda: num("123456789012345.45"), "123456789012346"),
    (lambda: num("0.0009999999999999998"), "0.001"),
    (lambda: num("999999999999999.9"), "1e15"),
    (lambda: num("1.7976931348623157E308"), "1.79769313486232e308"),
    (lambda: num("2.2250738585072014E-308"), "2.2250738585072e-308"),
    (lambda: num("1E-320"), "9.99988867182683e-321"),
    (lambda: num("1E-400"), "0"),
    (lambda: num("9223372036854775808"), "9.22337203685478e18"),
    (lambda: op(DIV, 1, 7), "0.142857142857143"),
    (lambda: op(DIV, 100, 7), "14.2857142857143"),
    (lambda: num("-1E-300"), "-1e-300"),
]


@register
def number_output():
    image, main = program()
    for make, _ in NUMBER_TEXTS:
        main.do(say(fmt(make())))
    english = "".join(text + "\n" for _, text in NUMBER_TEXTS)
    other = english.replace(".", ",")
    return Case(image, [Run(english), Run(other, options=["--language", "7"]),
                        Run(other, options=["--language", "5"])])


# --- Numeric functions --------------------------------------------------------

NUMERIC = [
    ("sub", lambda: op(SUB, 10, 3, 2), "5"),
    ("neg", lambda: op(SUB, 4), "-4"),
    ("recip", lambda: op(DIV, 4), "0.25"),
    ("div77", lambda: op(DIV, 7, 7), "1"),
    ("div00", lambda: op(DIV, 0, 0), "1"),
    ("div50", lambda: op(DIV, 5, 0), "1#INF"),
    ("recip0", lambda: op(DIV, 0), "1#INF"),
    ("divinf", lambda: op(DIV, op(DIV, 5, 0), op(DIV, 5, 0)), "1"),
    ("div3", lambda: op(DIV, 12, 2, 3), "2"),
    ("mul", lambda: op(MUL, 2, 3, 4), "24"),
    ("add1", lambda: op(ADD, 5), "5"),
    ("mod1", lambda: op(MOD, -7, 3), "-1"),
    ("mod2", lambda: op(MOD, 7, -3), "1"),
    ("mod3", lambda: op(MOD, 7.5, 2), "1.5"),
    ("mod4", lambda: op(MOD, 100, 7, 3), "2"),
    ("mod5", lambda: op(MOD, num("1E20"), 3), "1"),
    ("pow1", lambda: op(POWER, 2, 3, 2), "64"),
    ("pow2", lambda: op(POWER, 0, 0), "1"),
    ("pow3", lambda: op(POWER, 2, -1), "0.5"),
    ("pow4", lambda: op(POWER, 0, -1), "1#INF"),
    ("pow5", lambda: op(POWER, 2, 0.5), "1.4142135623731"),
    ("pow6", lambda: op(POWER, -2, 3), "-8"),
    ("int1", lambda: Node(99, num("-2.7")), "-2"),
    ("int2", lambda: Node(99, num("2147483648")), "-2147483648"),
    ("int3", lambda: Node(99, num("4294967297")), "1"),
    ("int4", lambda: Node(99, num("2.9")), "2"),
    ("int5", lambda: Node(99, num("-4294967297")), "-1"),
    ("int6", lambda: Node(99, num("3E9")), "-1294967296"),
    # frac is the number minus integer, so it keeps what integer wraps away
    ("frac3", lambda: Node(100, num("4294967297.5")), "4294967296.5"),
    ("frac1", lambda: Node(100, num("-2.75")), "-0.75"),
    ("frac2", lambda: Node(100, num("3.5")), "0.5"),
    ("frac-0.5", lambda: Node(100, num("-0.5")), "-0.5"),
    ("int-0.5", lambda: Node(99, num("-0.5")), "0"),
    ("abs", lambda: Node(101, num("-3.5")), "3.5"),
    ("sqr", lambda: Node(424, num("-3")), "9"),
    ("inc", lambda: Node(683, num(4)), "5"),
    ("dec", lambda: Node(684, num(4)), "3"),
    ("sqrt", lambda: Node(102, num(16)), "4"),
    ("fact0", lambda: Node(103, num(0)), "1"),
    ("fact5", lambda: Node(103, num(5)), "120"),
    ("fact2.5", lambda: Node(103, num("2.5")), "2"),
    ("fact3.5", lambda: Node(103, num("3.5")), "24"),
    ("fact171", lambda: Node(103, num(171)), "1#INF"),
    ("fact200", lambda: Node(103, num(200)), "1#INF"),
    ("fact-1", lambda: Node(103, num("-1")), "-1"),
    ("fact-2", lambda: Node(103, num("-2")), "2"),
    ("fact-3", lambda: Node(103, num("-3")), "-6"),
    ("fact20", lambda: Node(103, num(20)), "2.43290200817664e18"),
    ("fact25", lambda: Node(103, num(25)), "1.5511210043331e25"),
    ("and", lambda: op(733, 12, 10), "8"),
    ("or", lambda: op(734, 12, 10), "14"),
    ("xor", lambda: op(735, 12, 10), "6"),
    ("xor3", lambda: op(735, 1, 2, 4), "7"),
    ("not0", lambda: Node(736, num(0)), "4294967295"),
    ("not-1", lambda: Node(736, num("-1")), "0"),
    ("rol", lambda: Node(738, num("2147483648")), "1"),
    ("rol3", lambda: Node(738, num(3)), "6"),
    ("ror", lambda: Node(739, num(1)), "2147483648"),
    ("and-1", lambda: op(733, -1, 255), "255"),
    ("or-wrap", lambda: op(734, 4294967301, 0), "5"),
    ("and2.5", lambda: op(733, 2.5, 3), "2"),
    ("and3.5", lambda: op(733, 3.5, 7), "4"),
    ("and-1.5", lambda: op(733, -1.5, 255), "254"),
    ("sin0", lambda: Node(90, num(0)), "0"),
    ("cos0", lambda: Node(91, num(0)), "1"),
    ("tan0", lambda: Node(92, num(0)), "0"),
    ("atan4", lambda: op(MUL, Node(96, num(1)), 4), "3.14159265358979"),
    ("deg", lambda: Node(107, Node(98)), "180"),
    ("rad", lambda: Node(106, num(180)), "3.14159265358979"),
    ("cotan0", lambda: Node(93, num(0)), "1#INF"),
    ("acot0", lambda: Node(97, num(0)), "1.5707963267949"),
    ("asin1", lambda: Node(94, num(1)), "1.5707963267949"),
    ("acos1", lambda: Node(95, num(1)), "0"),
    ("ln1", lambda: Node(109, num(1)), "0"),
    ("log1000", lambda: Node(108, num(1000)), "3"),
    ("exp0", lambda: Node(110, num(0)), "1"),
    ("exp1", lambda: Node(110, num(1)), "2.71828182845905"),
    ("exp710", lambda: Node(110, num(710)), "1#INF"),
    ("exp-1000", lambda: Node(110, num("-1000")), "0"),
    ("atan_big", lambda: Node(96, num("1E300")), "1.5707963267949"),
    ("lne", lambda: Node(109, Node(105)), "1"),
    ("pi", lambda: Node(98), "3.14159265358979"),
    ("e", lambda: Node(105), "2.71828182845905"),
    ("a90", lambda: Node(115), "1.5707963267949"),
    ("a360", lambda: Node(633), "6.28318530717959"),
    ("a0", lambda: Node(113), "0"),
    ("32nd", lambda: Node(634), "0.03125"),
    ("m1", lambda: Node(635), "-1"),
    ("bits", lambda: Node(737), "4294967295"),
    ("zero", lambda: Node(349), "0"),
    ("seven", lambda: Node(24), "7"),
    ("digit0", lambda: Node(17), "0"),
    ("len", lambda: Node(284, T("hello")), "5"),
    ("len0", lambda: Node(284, T("")), "0"),
    ("num1", lambda: Node(286, T("  -12,5")), "-12.5"),
    ("num2", lambda: Node(286, T("1.5e3")), "1500"),
    ("num3", lambda: Node(286, T("1.5 E - 3")), "0.0015"),
    ("num4", lambda: Node(286, T("--7")), "7"),
    ("num5", lambda: Node(286, T("abc")), "0"),
    ("num6", lambda: Node(286, T("12abc")), "12"),
    ("num7", lambda: Node(286, T("$ff")), "255"),
    ("num8", lambda: Node(286, T("-$10")), "16"),
    ("num9", lambda: Node(286, T("%1011")), "11"),
    ("num10", lambda: Node(286, T("$")), "0"),
    ("num11", lambda: Node(286, T("$g1")), "0"),
    ("num12", lambda: Node(286, T("1#INF")), "1#INF"),
    ("num13", lambda: Node(286, T("-1#INF")), "1#INF"),
    ("num14", lambda: Node(286, T("2#INF")), "2"),
    ("num15", lambda: Node(286, T("+-+3")), "-3"),
    ("num16", lambda: Node(286, T("$FFFFFFFF")), "4294967295"),
    ("num17", lambda: Node(286, T("\t7e2")), "700"),
    ("num18", lambda: Node(286, T("1e-2")), "0.01"),
    ("num19", lambda: Node(286, T("5e")), "5"),
    ("num20", lambda: Node(286, T("1e+2")), "100"),
    ("num21", lambda: Node(286, T("1e--2")), "100"),
    ("num22", lambda: Node(286, T("1e309")), "1#INF"),
    ("num23", lambda: Node(286, T("0x10")), "0"),
    ("num24", lambda: Node(286, T(" $ 1F")), "31"),
    ("num25", lambda: Node(286, T("3,25xyz")), "3.25"),
    ("pos1", lambda: Node(291, Node(293, T("ca")), Node(292, T("abcabc"))), "2"),
    ("pos2", lambda: Node(291, Node(293, T("zz")), Node(292, T("abcabc"))), "-1"),
    ("pos3", lambda: Node(291, Node(293, T("")), Node(292, T("abcabc"))), "0"),
    ("pos4", lambda: Node(291, Node(292, T("abcabc")), Node(293, T("c"))), "2"),
    ("code0", lambda: Node(296, T("")), "0"),
    ("codeA", lambda: Node(296, T("Abc")), "65"),
    ("code233", lambda: Node(296, T("é")), "233"),
    ("lines0", lambda: Node(380, T("")), "0"),
    ("lines1", lambda: Node(380, T("x")), "1"),
    ("lines2", lambda: Node(380, T("x\r\ny")), "2"),
    ("lines3", lambda: Node(380, T("x\r\n")), "1"),
    ("lines4", lambda: Node(380, T("x\r\n\r\ny")), "3"),
    ("lines5", lambda: Node(380, T("\r\n")), "1"),
    ("lines6", lambda: Node(380, T("\r\n\r\n")), "2"),
    ("lines7", lambda: Node(380, T("a\nb\rc")), "1"),
    # Texts may hold NUL bytes: their length counts them, while a search for
    # one character and the line count stop at the first NUL.
    ("len_nul", lambda: Node(284, T("a\x00b")), "3"),
    ("pos_nul1", lambda: Node(291, Node(293, T("b")), Node(292, T("a\x00b"))), "-1"),
    ("pos_nul2", lambda: Node(291, Node(293, T("xb")), Node(292, T("a\x00xb"))), "2"),
    ("lines_nul", lambda: Node(380, T("a\x00\r\nb")), "1"),
    ("pos5", lambda: Node(291, Node(293, T("abcd")), Node(292, T("abc"))), "-1"),
]


@register
def numeric_functions():
    image, main = program()
    for label, make, _ in NUMERIC:
        main.do(show(label, make()))
    return Case(image, [Run("".join("%s=%s\n" % (label, text) for label, _, text in NUMERIC))])


LOGIC = [
    # Not-a-number and infinities.
    ("nan_mod", is_nan(lambda: op(MOD, 5, 0)), "T"),
    ("nan_sqrt", is_nan(lambda: Node(102, num("-1"))), "T"),
    ("nan_pow", is_nan(lambda: op(POWER, -8, op(DIV, 1, 3))), "T"),
    ("nan_asin", is_nan(lambda: Node(94, num(2))), "T"),
    ("nan_ln", is_nan(lambda: Node(109, num("-1"))), "T"),
    ("nan_inf", is_nan(lambda: op(SUB, op(DIV, 1, 0), op(DIV, 1, 0))), "T"),
    ("nan_zero", is_nan(lambda: num(0)), "F"),
    ("nan_one", is_nan(lambda: num(1)), "F"),
    ("log0", op(LT, Node(108, num(0)), num("-1E308")), "T"),
    ("ln0", op(LT, Node(109, num(0)), num("-1E308")), "T"),
    ("fact-171", op(LT, Node(103, num("-171")), num("-1E308")), "T"),
    ("fact170", op(AND, op(LT, num("7.257E306"), Node(103, num(170))),
                  op(LT, Node(103, num(170)), num("7.258E306"))), "T"),
    # int_param out of range is -2147483648: minus infinity, not plus.
    ("fact3e9", op(LT, Node(103, num("3E9")), num("-1E308")), "T"),
    ("fact-3e9", op(LT, Node(103, num("-3E9")), num("-1E308")), "T"),
    # Comparisons.
    ("eq0", op(EQ, 0), "T"),
    ("eq1", op(EQ, 1), "F"),
    ("lt-2", op(LT, -2), "T"),
    ("lt123", op(LT, 1, 2, 3), "T"),
    ("lt132", op(LT, 1, 3, 2), "F"),
    ("le112", op(LE, 1, 1, 2), "T"),
    ("ge331", op(GE, 3, 3, 1), "T"),
    ("ge313", op(GE, 3, 1, 3), "F"),
    ("eq222", op(EQ, 2, 2.0, 2), "T"),
    ("eq223", op(EQ, 2, 2, 3), "F"),
    ("ne121", op(NE, 1, 2, 1), "T"),
    ("ne11", op(NE, 1, 1), "F"),
    ("gt321", op(GT, 3, 2, 1), "T"),
    ("gt33", op(GT, 3, 3), "F"),
    ("gt5", op(GT, 5), "T"),
    ("ge-1", op(GE, -1), "F"),
    ("le0", op(LE, 0), "T"),
    ("ne0", op(NE, 0), "F"),
    ("eq_nan", op(EQ, Node(102, num("-1")), 5), "T"),
    ("lt_nan", op(LT, Node(102, num("-1")), 5), "T"),
    ("gt_nan", op(GT, Node(102, num("-1")), 1), "F"),
    ("ge_nan1", op(GE, Node(102, num("-1"))), "F"),
    ("le_nan1", op(LE, Node(102, num("-1"))), "T"),
    ("ne_nan1", op(NE, Node(102, num("-1"))), "F"),
    # Logic operators.
    ("xor3", Node(XOR, true(), true(), true()), "T"),
    ("xor2", Node(XOR, true(), true()), "F"),
    ("not", Node(NOT, false()), "T"),
    ("and1", Node(AND, true()), "T"),
    ("or1", Node(OR, false()), "F"),
    ("and3", Node(AND, true(), true(), false()), "F"),
    ("or3", Node(OR, false(), false(), true()), "T"),
    # Text comparisons.
    ("teq", Node(239, T("ab"), T("ab")), "T"),
    ("teq_case", Node(239, T("ab"), T("AB")), "F"),
    ("teq_empty", Node(239, T("")), "T"),
    ("teq_one", Node(239, T("a")), "F"),
    ("tgt_ba", Node(288, T("b"), T("a")), "T"),
    ("tgt_ab", Node(288, T("a"), T("b")), "F"),
    ("tgt_bb", Node(288, T("b"), T("b")), "F"),
    ("tgt_one", Node(288, T("x")), "T"),
    ("tgt_cba", Node(288, T("c"), T("b"), T("a")), "T"),
    ("tgt_cab", Node(288, T("c"), T("a"), T("b")), "F"),
]


@register
def logic_functions():
    image, main = program()
    for label, cond, _ in LOGIC:
        main.do(out(label + "="), tf(cond), out("\n"))
    return Case(image, [Run("".join("%s=%s\n" % (label, v) for label, _, v in LOGIC))])


@register
def short_circuit():
    image, main = program()
    flag = var("logic", 1)
    mark = Func(image, name="mark", results=[flag])
    mark.do(out("X"))
    x = var("real", 9)
    mark_num = Func(image, name="mark_num", results=[x])
    mark_num.do(out("N"))
    main.do(
        tf(Node(AND, false(), call(mark))), out(" "),
        tf(Node(OR, true(), call(mark))), out(" "),
        tf(Node(AND, true(), call(mark))), out(" "),
        tf(Node(XOR, true(), call(mark))), out(" "),
        tf(op(LT, 1, 3, 2, call(mark_num))), out(" "),
        tf(op(LT, 1, 2, call(mark_num))), out("\n"),
    )
    return Case(image, [Run("F T XT XF F NT\n")])


@register
def random_numbers():
    image, main = program()
    r = var("real", 0)
    image.forests[GLOBAL].append(r)
    main.do(
        put(r, Node(104, num(10))), tf(op(AND, op(LE, 0, get(r)), op(LT, get(r), 10))),
        put(r, Node(104, num("-5"))), tf(op(AND, op(LT, -5, get(r)), op(LE, get(r), 0))),
        put(r, Node(104)), tf(op(AND, op(LE, 0, get(r)), op(LT, get(r), 1))),
        tf(op(NE, Node(104), Node(104))),
        say(""),
    )
    return Case(image, [Run("TTTT\n")])


# --- Text functions -----------------------------------------------------------

TEXTS = [
    ("add", lambda: cat("ab", "", "c"), "abc"),
    ("char65", lambda: Node(297, num(65)), "A"),
    ("char321", lambda: Node(297, num(321)), "A"),
    ("char0", lambda: Node(297, num(0)), ""),
    ("char256", lambda: Node(297, num(256)), ""),
    ("char65.5", lambda: Node(297, num("65.5")), "B"),
    ("char66.5", lambda: Node(297, num("66.5")), "B"),
    ("char_indefinite", lambda: Node(297, num("3000000065")), ""),
    ("char-191", lambda: Node(297, num("-191")), "A"),
    ("2d7", lambda: Node(512, num(7)), "07"),
    ("2d123", lambda: Node(512, num(123)), "99"),
    ("2d-1", lambda: Node(512, num("-1")), "00"),
    ("2d7.5", lambda: Node(512, num("7.5")), "08"),
    ("2d8.5", lambda: Node(512, num("8.5")), "08"),
    ("2d0", lambda: Node(512, num(0)), "00"),
    ("2d99.5", lambda: Node(512, num("99.5")), "99"),
    ("hex-1", lambda: Node(513, num("-1")), "FFFFFFFF"),
    ("hex255", lambda: Node(513, num(255)), "000000FF"),
    ("hex2^32", lambda: Node(513, num("4294967296")), "00000000"),
    ("hex3.5", lambda: Node(513, num("3.5")), "00000004"),
    ("left", lambda: Node(277, Node(292, T("hello"))), "h"),
    ("left3", lambda: Node(277, Node(278, num(3)), Node(292, T("hello"))), "hel"),
    ("left10", lambda: Node(277, Node(278, num(10)), Node(292, T("hello"))), "hello"),
    ("left-1", lambda: Node(277, Node(278, num("-1")), Node(292, T("hello"))), ""),
    ("left2.5", lambda: Node(277, Node(278, num("2.5")), Node(292, T("hello"))), "he"),
    ("left0", lambda: Node(277, Node(292, T("hello")), Node(278, num(0))), ""),
    ("from4", lambda: Node(279, Node(280, num(4)), Node(292, T("abcdef"))), "ef"),
    ("from10", lambda: Node(279, Node(280, num(10)), Node(292, T("abcdef"))), ""),
    ("from6", lambda: Node(279, Node(280, num(6)), Node(292, T("abcdef"))), ""),
    ("from-3", lambda: Node(279, Node(280, num("-3")), Node(292, T("abcdef"))), "abcdef"),
    ("from", lambda: Node(279, Node(292, T("abcdef"))), "abcdef"),
    ("mid", lambda: Node(281, Node(292, T("abcdef"))), "a"),
    ("mid2_100", lambda: Node(281, Node(282, num(2)), Node(283, num(100)),
                              Node(292, T("abcdef"))), "cdef"),
    ("mid-2_2", lambda: Node(281, Node(282, num("-2")), Node(283, num(2)),
                             Node(292, T("abc"))), "ab"),
    ("mid7", lambda: Node(281, Node(282, num(7)), Node(292, T("abc"))), ""),
    ("mid1_-1", lambda: Node(281, Node(282, num(1)), Node(283, num("-1")),
                             Node(292, T("abc"))), ""),
    ("mid4_10", lambda: Node(281, Node(283, num(10)), Node(282, num(4)),
                             Node(292, T("abcdef"))), "ef"),
    ("line1", lambda: Node(381, Node(382, num(1)), Node(292, T("a\r\nb"))), "b"),
    ("line5", lambda: Node(381, Node(382, num(5)), Node(292, T("a\r\nb"))), ""),
    ("line-1", lambda: Node(381, Node(382, num("-1")), Node(292, T("a\r\nb"))), "a"),
    ("line", lambda: Node(381, Node(292, T("a\r\nb"))), "a"),
    ("lineE1", lambda: Node(381, Node(382, num(1)), Node(292, T("x\r\n\r\ny"))), ""),
    ("lineE2", lambda: Node(381, Node(382, num(2)), Node(292, T("x\r\n\r\ny"))), "y"),
    ("lineE3", lambda: Node(381, Node(382, num(3)), Node(292, T("x\r\n\r\ny"))), ""),
    ("lineCRLF", lambda: Node(381, Node(382, num(1)), Node(292, T("a\r\n"))), ""),
    ("lineCR", lambda: Node(381, Node(292, T("a\rb\nc"))), "a\rb\nc"),
    ("upper", lambda: Node(290, T("Hello, World 1")), "HELLO, WORLD 1"),
    ("lower", lambda: Node(289, T("Hello, World 1")), "hello, world 1"),
    ("crlf", lambda: cat(fmt(Node(284, Node(523))), fmt(Node(296, Node(523)))), "213"),
    ("empty", lambda: cat(fmt(Node(284, Node(717))), fmt(Node(284, Node(718)))), "00"),
    ("format", lambda: fmt(num("2.5")), "2.5"),
    ("vk", lambda: cat(*[cat(fmt(Node(i)), " ") for i in (
        134, 145, 146, 171, 172, 181, 182, 183, 184, 185, 186, 187, 188, 189, 197, 198, 199,
        209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 226, 227, 228, 229,
        230, 233, 350, 351, 352, 353)]),
     "112 123 65 90 96 105 110 107 109 106 111 173 144 49 57 48 192 191 27 9 20 91 8 13 93 "
     "37 39 38 40 45 34 42 145 19 16 32 92 161 163 165 "),
    ("nested", lambda: Node(290, Node(279, Node(280, num(1)),
                                        Node(292, cat("ab", Node(297, num(99)))))), "BC"),
]


@register
def text_functions():
    image, main = program()
    for label, make, _ in TEXTS:
        main.do(show_text(label, make()))
    return Case(image, [Run("".join("%s=[%s]\n" % (label, v) for label, _, v in TEXTS))])


# --- Dates and times ----------------------------------------------------------


def date(*parts):
    """date_make with its parts in their slots, in order from the year."""
    return Node(487, *[Node(488 + i, as_number(p)) for i, p in enumerate(parts)])


DATES = [
    # 1601-01-01 to 2024-03-05 is 154561 days.
    ("make", lambda: fmt(date(2024, 3, 5)), "13354070400"),
    ("make0", lambda: fmt(Node(487)), "0"),
    ("msec", lambda: fmt(date(1601, 1, 1, 0, 0, 1, 250)), "1.25"),
    ("slots", lambda: fmt(Node(487, Node(490, num(2)), Node(488, num(1601)))), "86400"),
    ("weekday", lambda: fmt(Node(498, date(2024, 3, 5))), "2"),
    ("year0", lambda: fmt(Node(495, num(0))), "1601"),
    ("year_negative", lambda: fmt(Node(495, num("-5"))), "1601"),
    ("feb31_2024", lambda: Node(505, date(2024, 2, 31)), "2024-02-29"),
    ("feb31_2023", lambda: Node(505, date(2023, 2, 31)), "2023-02-28"),
    ("feb30_2023", lambda: fmt(date(2023, 2, 30)), "0"),
    ("apr31", lambda: Node(505, date(2023, 4, 31)), "2023-04-30"),
    ("clamp_low", lambda: Node(505, date(1500, 13, 0)), "1601-12-01"),
    ("clamp_time", lambda: Node(506, date(2024, 3, 5, 25, 61, 61, 1000)), "23:59:59"),
    ("clamp_msec", lambda: fmt(Node(502, date(2024, 3, 5, 25, 61, 61, 1000))), "999"),
    ("parts", lambda: cat(*[cat(fmt(Node(i, date(2024, 2, 29, 13, 4, 5, 6))), " ")
                            for i in range(495, 503)]), "2024 2 29 4 13 4 5 6 "),
    ("dmy", lambda: Node(503, date(2024, 3, 5)), " 5.03.2024"),
    ("dmy2", lambda: Node(503, date(2024, 12, 25)), "25.12.2024"),
    ("mdy", lambda: Node(504, date(2024, 3, 5)), " 3/05/2024"),
    ("ymd", lambda: Node(505, date(2024, 3, 5)), "2024-03-05"),
    ("hms", lambda: Node(506, date(2024, 3, 5, 9, 7, 5)), " 9:07:05"),
    ("hms12_0030", lambda: Node(507, date(2024, 3, 5, 0, 30)), "12:30:00a"),
    ("hms12_1205", lambda: Node(507, date(2024, 3, 5, 12, 5)), "12:05:00p"),
    ("hms12_1300", lambda: Node(507, date(2024, 3, 5, 13)), " 1:00:00p"),
    ("hms12_1159", lambda: Node(507, date(2024, 3, 5, 11, 59, 59)), "11:59:59a"),
    ("end", lambda: Node(505, date(9999, 12, 31, 23, 59, 59, 999)), "9999-12-31"),
    # 1900 is no leap year: 29 February does not exist and only a day 31
    # falls back to the month's last day.
    ("leap1900", lambda: Node(505, date(1900, 2, 29)), "1601-01-01"),
    ("leap1900_31", lambda: Node(505, date(1900, 2, 31)), "1900-02-28"),
    ("leap2000", lambda: Node(505, date(2000, 2, 29)), "2000-02-29"),
]


@register
def dates():
    image, main = program()
    for label, make, _ in DATES:
        main.do(show_text(label, make()))
    noon = lambda: date(2024, 1, 15, 12)  # noqa: E731
    main.do(
        show("to_utc", Node(499, Node(485, noon()))),
        show("to_local", Node(499, Node(486, noon()))),
        tf(op(EQ, Node(486, Node(485, noon())), noon())),
        say(""),
    )
    texts = "".join("%s=[%s]\n" % (label, v) for label, _, v in DATES)
    return Case(image, [
        Run(texts + "to_utc=12\nto_local=12\nT\n", env={"TZ": "UTC"}),
        Run(texts + "to_utc=9\nto_local=15\nT\n", env={"TZ": "XYZ-3"}),
    ])


# --- Variables and literals ---------------------------------------------------


@register
def variables_and_literals():
    image, main = program(languages=(9, 5))
    g = image.forests[GLOBAL]
    x = var("real", 7)
    flag5 = var("logic", 5)  # any non-zero byte loads as true
    flag0 = var("logic", 0)
    t1, t2 = var("text", "init"), var("text", "")
    g += [x, flag5, flag0, t1, t2]
    bad_data = Node(43, data=(REAL, 999))
    g.append(bad_data)
    not_a_function = var("real", 3)
    g.append(not_a_function)
    infinite, not_a_number = var("real", float("inf")), var("real", float("nan"))
    g += [infinite, not_a_number]
    main.do(
        show("x", get(x)),
        put(x, op(DIV, 1, 3)),
        # the stored value is the double nearest to 1/3
        tf(op(EQ, get(x), num("0.333333333333333314829616256247390992939472198486328125"))),
        tf(get(flag5)), tf(get(flag0)), put(flag0, Node(NOT, get(flag0))), tf(get(flag0)),
        say(""),
        put(t2, get(t1)), put(t1, T("changed")), say(get(t1), " ", get(t2)),
        say("[", fmt(Node(43, ref=(GLOBAL, 999))), "]"),
        say("[", fmt(Node(43, ref=bad_data)), "]"),
        say("[", fmt(Node(43, ref=(5, 0))), "]"),
        say("[", fmt(Node(47, ref=not_a_function)), "]"),
        show("named", num_named({9: "12", 5: "13"})),
        show("sign", Node(16, Node(10))),
        show("exp", num("1E3")),
        show("neg", num("-25")),
        show("point", num("1.5")),
        show("name_exp", num_named("2.5e2")),
        show("digits_win", Node(16, Node(22), name="7")),
        show("all_disabled", Node(16, Node(22, disabled=True), name="8")),
        show("inf", get(infinite)),
        out("nan="), tf(is_nan(lambda: get(not_a_number))), say(""),
    )
    return Case(image, [
        Run("x=7\nTTFT\nchanged init\n[]\n[]\n[]\n[]\nnamed=12\nsign=-1\nexp=1000\nneg=-25\n"
            "point=1.5\nname_exp=250\ndigits_win=5\nall_disabled=8\ninf=1#INF\nnan=T\n"),
        Run("x=7\nTTFT\nchanged init\n[]\n[]\n[]\n[]\nnamed=13\nsign=-1\nexp=1000\nneg=-25\n"
            "point=1,5\nname_exp=250\ndigits_win=5\nall_disabled=8\ninf=1#INF\nnan=T\n", options=["--language", "5"]),
    ])


@register
def bad_references():
    # References that point nowhere do not compile; the items around them
    # fall back to their defaults.
    image, main = program()
    g = image.forests[GLOBAL]
    lost_function = Node(47, data=(LOCAL, 999))
    lost_body = Func(image, name="lost_body")
    lost_body.root.data = (PROGRAM, -1)
    lost_body.do(say("never"))
    g.append(lost_function)
    main.do(
        say("[", fmt(Node(43, ref=(GLOBAL, -1))), "]"),
        say("[", fmt(Node(43, ref=(LOCAL, 12345))), "]"),
        say("[", fmt(Node(47, ref=lost_function)), "]"),
        Node(47, ref=lost_function),
        Node(47, ref=lost_body.decl),
        say("[", fmt(Node(47, ref=lost_body.decl)), "]"),
        say("[", Node(64, name_index=999), "]"),
        say("[", Node(64, name_index=-1), "]"),
        show("num", Node(16, name_index=999)),
        Node(-5, say("negative id")),
        Node(100000, say("large id")),
        say("end"),
    )
    return Case(image, [Run("[]\n[]\n[]\n[]\n[]\n[]\nnum=0\nend\n")])


@register
def grouped_declarations():
    # Declarations inside groups, in GLOBAL and inside a definition.
    image = Image()
    main = Func(image, name="main")
    total = var("real", 100)
    step, acc = var("real", 0), var("real", 0)
    inner = var("text", "in")
    add = Func(image, name="add", locals_=[Node(1, Node(1, inner))])
    add.root.children[0].add(Node(1, step))
    add.root.children[1].add(Node(1, acc))
    add.do(put(acc, op(ADD, get(total), get(step))), out(get(inner)))
    image.forests[GLOBAL] = [Node(1, main.decl, Node(1, total), Node(1, Node(1, add.decl)))]
    main.do(console(), show("sum", call(add, (step, 5))), put(total, 1), show("sum", call(add)))
    return Case(image, [Run("insum=105\ninsum=1\n")])


@register
def kind_mismatch():
    # A value of the wrong kind does not compile: the assignment is left out,
    # and a call gives only the kinds its result locals have.
    image, main = program()
    x, t, flag = var("real", 5), var("text", "keep"), var("logic", 1)
    image.forests[GLOBAL] += [x, t, flag]
    yes = var("logic", 1)
    logical = Func(image, name="logical", results=[yes])
    logical.do(out("body "))
    word = var("text", "w")
    wordy = Func(image, name="wordy", results=[word])
    both_n, both_t = var("real", 2), var("text", "two")
    both = Func(image, name="both", results=[both_n, both_t])
    main.do(
        put(x, true()), Node(51, num(3), ref=t), Node(63, num(0), ref=flag),
        say(fmt(get(x)), " ", get(t), " ", fmt(Node(284, get(t)))), tf(get(flag)), say(""),
        say("[", fmt(call(logical)), "]"),
        say("[", fmt(call(wordy)), "]"),
        if_(call(wordy), [say("default condition")]),
        say(fmt(call(both)), " ", call(both)),
        tf(call(logical)), say(""),
    )
    return Case(image, [Run("5 keep 4\nT\n[]\n[]\ndefault condition\n2 two\nbody T\n")])


# --- Return code and command line ---------------------------------------------


@register
def return_code():
    image, main = program()
    main.do(
        show("before", Node(245)),
        if_(op(GT, Node(284, Node(580, num(1))), 0),
            [Node(245, Node(286, Node(580, num(1))))]),
        show("after", Node(245)),
    )

    def run(arg, code, read):
        return Run("before=0\nafter=%s\n" % read, exit=code, args=[arg] if arg else [])

    return Case(image, [run(None, 0, "0"), run("3.5", 4, "4"), run("2.5", 3, "3"),
                        run("-2", 0, "0"), run("0.49", 0, "0"), run("300", 44, "300"),
                        run("5e12", 255, "-1"), run("4294967295.4", 255, "-1"),
                        run("7", 7, "7")])


@register
def command_par():
    image, main = program()
    parts = []
    for n in ("0", "1", "1.5", "3", "4", "-1"):
        parts += ["[", Node(580, num(n)), "]"]
    main.do(say(*parts))
    return Case(image, [Run("[{image}][one][two words][x][][]\n", args=["one", "two words", "x"]),
                        Run('[{image}][say "hi"][tab\there][""][][]\n',
                            args=['say "hi"', "tab\there", '""'])])


# --- Waiting and ending the run -----------------------------------------------


@register
def waits():
    image, main = program()
    main.do(say("a"), Node(122, num(1)), say("b"), Node(122), Node(122, num(0)),
            Node(122, num("0.02")), Node(122, num("0.03")), say("c"))
    return Case(image, [Run("a\nb\nc\n")])


@register
def max_ticks_busy_loop():
    image, main = program()
    i = var("real", 0)
    image.forests[GLOBAL].append(i)
    main.do(
        Node(245, num(9)), say("start"),
        while_(true(), put(i, op(ADD, get(i), 1)),
               if_(op(EQ, op(MOD, get(i), 100), 0), [say(fmt(get(i)))])),
        say("after"),
    )
    return Case(image, [Run("start\n100\n200\n300\n400\n500\n", exit=9,
                            options=["--max-ticks", "10"])])


@register
def max_ticks_waiting():
    image, main = program()
    i = var("real", 0)
    image.forests[GLOBAL].append(i)
    main.do(while_(true(), Node(122, num(1)), put(i, op(ADD, get(i), 1)), out(fmt(get(i)))),
            say("after"))
    return Case(image, [Run("12", options=["--max-ticks", "40"])])


@register
def max_ticks_repeat():
    image, main = program()
    i = var("real", 0)
    image.forests[GLOBAL].append(i)
    main.do(repeat(1000000, put(i, op(ADD, get(i), 1)),
                   if_(op(EQ, op(MOD, get(i), 100), 0), [say(fmt(get(i)))])))
    return Case(image, [Run("100\n200\n", options=["--max-ticks", "4"])])


@register
def shared_loop_counter():
    # All loops count down one iteration counter: with ten inner iterations
    # and one outer per round, the 50th iteration falls into round 5.
    image, main = program()
    i = var("real", 0)
    image.forests[GLOBAL].append(i)
    main.do(repeat(1000, repeat(10), put(i, op(ADD, get(i), 1)), out(fmt(get(i)))))
    return Case(image, [Run("1234", options=["--max-ticks", "1"])])


@register
def wait_ticks():
    # The wait's seconds come from the command line; each tick of a wait is
    # one time tick, seconds x 18.20648 rounded, and the run ends at tick 5.
    image, main = program()
    main.do(while_(true(), Node(122, Node(286, Node(580, num(1)))), out("w")))

    def run(seconds, stdout):
        return Run(stdout, options=["--max-ticks", "5"], args=[seconds])

    return Case(image, [run("0.03", "wwww"), run("0.05", "wwww"), run("0.08", "wwww"), run("0.09", "ww"),
                        run("0.13", "ww"), run("0.17", "w"), run("1", "")])


@register
def main_call_fallback():
    # The main definition's body index lies beyond PROGRAM: the main call
    # cannot be compiled and the run starts at the first body.
    image, main = program()
    main.root.data = (PROGRAM, 999)
    main.do(say("first body"))
    return Case(image, [Run("first body\n")])


# --- Image layout -------------------------------------------------------------


@register
def header_variants():
    image, main = program(languages=(9,), editor_noise=True)
    image.editor_version = 7
    image.reserved = 0xBEEF
    image.section_name_override = ["X%d" % i for i in range(16)]
    image.extra_words = {s: [0xDEAD, 0, 0xBEEF, 7] for s in range(16)}
    image.extra_words[TEXT] = [0x1234, 1, 0x5678, 0x9ABC]
    image.data_gap = 72
    image.trailing = bytes(range(256)) * 2
    image.palette = [0x00FF00FF] * 256
    x = var("real", 2.5)
    image.forests[GLOBAL].append(x)
    main.do(say("ok ", T("text"), " ", fmt(get(x))))
    return Case(image, [Run("ok text 2.5\n")])


@register
def windows_executable():
    image, main = program(magic="REL", languages=(9, 5))
    x = var("real", 2.5)
    image.forests[GLOBAL].append(x)
    main.do(say(T({9: "from the executable", 5: "ze souboru"}), " ", fmt(get(x)), " ",
                Node(580, num(0)), " ", Node(580, num(1))),
            Node(245, num(5)))
    return Case(image, [Run("from the executable 2.5 {image} arg\n", exit=5, args=["arg"]),
                        Run("ze souboru 2,5 {image} \n", exit=5, options=["--language", "5"])],
                windows_executable=True)


@register
def default_board_map():
    # Without map records the loader makes one map of 15 x 10 cells.
    image, main = program()
    main.do(say(fmt(Node(549)), " ", fmt(Node(550))))
    return Case(image, [Run("15 10\n")])


@register
def map_records():
    image, main = program()
    first = struct.pack("<ii", 2, 3) + struct.pack("<ii", 0, 0) * 6
    second = struct.pack("<ii", 4, 1) + struct.pack("<ii", 5, 0) * 4  # icon 5: none
    image.media = {MAP: (2, first + second)}
    second_map = Node(48, data=(MAP, 1))
    image.forests[GLOBAL].append(second_map)
    main.do(say(fmt(Node(549)), " ", fmt(Node(550)), " ", fmt(Node(549, get(second_map))), " ",
                fmt(Node(550, get(second_map)))))
    return Case(image, [Run("2 3 4 1\n")])


def minimal_midi():
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96)
    track = b"\x00\xff\x2f\x00"
    return header + b"MTrk" + struct.pack(">I", len(track)) + track


@register
def media_sections():
    image, main = program()
    cells = [(0, 5), (99, 0), (0, 1), (0, 2)]  # icon 99 does not exist: the empty icon
    map_record = struct.pack("<ii", 2, 2) + b"".join(struct.pack("<ii", *c) for c in cells)
    pcm = bytes(range(100))
    sound_record = struct.pack("<IiHBB", len(pcm), 11025, 1, 1, 8) + pcm
    midi = minimal_midi()
    music_record = struct.pack("<I", len(midi)) + midi
    image.media = {MAP: (2, map_record * 2), SOUND: (1, sound_record),
                   MUSIC: (1, music_record)}
    main.do(say("ok"))
    return Case(image, [Run("ok\n")])


# --- Malformed images ---------------------------------------------------------


def base_image():
    image, main = program(languages=(9, 5))
    x = var("real", 1.5)
    flag = var("logic", 1)
    image.forests[GLOBAL] += [x, flag]
    main.do(say("hello ", fmt(get(x))), tf(get(flag)))
    return image.build()


def table_entry(data, section, size=None, count=None, extra1=None):
    data = bytearray(data)
    at = 16 + 32 * section
    if size is not None:
        struct.pack_into("<I", data, at, size & 0xFFFFFFFF)
    if count is not None:
        struct.pack_into("<I", data, at + 4, count & 0xFFFFFFFF)
    if extra1 is not None:
        struct.pack_into("<I", data, at + 20, extra1 & 0xFFFFFFFF)
    return bytes(data)


def section_start(data, section):
    offset = struct.unpack_from("<I", data, 8)[0]
    for s in range(section):
        offset += struct.unpack_from("<I", data, 16 + 32 * s)[0]
    return offset


def with_section(data, section, blob, count):
    """Replaces one section's data and table entry."""
    start = section_start(data, section)
    old = struct.unpack_from("<I", data, 16 + 32 * section)[0]
    data = data[:start] + blob + data[start + old:]
    return table_entry(data, section, size=len(blob), count=count)


def malformed(name, make, exit=251):
    """make gives the bytes of the image, None for a file that is missing or
    "directory" for a directory in its place."""
    PROGRAMS[name] = lambda: Malformed(make(), exit)


malformed("bad_missing_file", lambda: None)
malformed("bad_empty_file", lambda: b"")
malformed("bad_directory", lambda: "directory")
malformed("bad_short_499", lambda: base_image()[:499])
malformed("bad_magic_version", lambda: b"VOR\x02" + base_image()[4:])
malformed("bad_magic_word", lambda: b"XYZ\x01" + base_image()[4:])
malformed("bad_magic_case", lambda: b"vor\x01" + base_image()[4:])
malformed("bad_truncated_end", lambda: base_image()[:-10])
malformed("bad_truncated_table", lambda: base_image()[:520] + bytes(100))
malformed("bad_truncated_items", lambda: base_image()[:section_start(base_image(), LOCAL) + 8])
malformed("bad_section_too_big", lambda: table_entry(base_image(), GLOBAL, size=1 << 30))
# Two sizes whose 32-bit sum wraps around to the true position of GLOBAL.
malformed("bad_sizes_wrap", lambda: table_entry(table_entry(
    with_section(base_image(), IMPORT, b"", 0), IMPORT, size=0x80000000),
    CLASS, size=0x80000000))
malformed("bad_data_offset", lambda: base_image()[:8] + struct.pack("<I", 0xFFFFFFF0)
          + base_image()[12:])
malformed("bad_item_count", lambda: table_entry(base_image(), PROGRAM, count=1000))
malformed("bad_item_count_huge", lambda: table_entry(base_image(), GLOBAL,
                                                     count=0x10000000))
malformed("bad_real_count", lambda: table_entry(base_image(), REAL, count=100))
malformed("bad_bool_count", lambda: table_entry(base_image(), BOOL, count=1000))
malformed("bad_text_count", lambda: table_entry(base_image(), TEXT, count=0x7FFFFFFF))
malformed("bad_text_blocks", lambda: table_entry(base_image(), TEXT, extra1=1000))
malformed("bad_text_length", lambda: table_entry(with_section(
    base_image(), TEXT, struct.pack("<iiI", 9, 1252, 0xFFFFFFF0) + b"abc", 1), TEXT, extra1=1))
malformed("bad_map_record", lambda: with_section(
    base_image(), MAP, struct.pack("<ii", 0x10000, 0x10000) + bytes(64), 1))
malformed("bad_map_negative", lambda: with_section(
    base_image(), MAP, struct.pack("<ii", -1, 4) + bytes(64), 1))
malformed("bad_sound_record", lambda: with_section(
    base_image(), SOUND, struct.pack("<IiHBB", 1 << 20, 11025, 1, 1, 8) + bytes(16), 1))
malformed("bad_music_record", lambda: with_section(
    base_image(), MUSIC, struct.pack("<I", 0xFFFFFFFF) + bytes(16), 1))
malformed("bad_music_count", lambda: with_section(
    base_image(), MUSIC, struct.pack("<I", 4) + bytes(4), 5))
malformed("bad_picture_record", lambda: with_section(
    base_image(), 9, struct.pack("<I", 5000) + bytes(16), 1))
malformed("bad_backgrnd_record", lambda: with_section(
    base_image(), 11, struct.pack("<iiI", 32, 32, 5000) + bytes(16), 1))
malformed("bad_sprite_record", lambda: with_section(
    base_image(), 12, struct.pack("<iiiHHiid", 0x10000, 0x10000, 1, 32, 32, 100, 0, 1.0)
    + bytes(16), 1))


def dangling_children():
    # The last item of PROGRAM claims a child that is not there.
    data = bytearray(base_image())
    start = section_start(data, PROGRAM)
    count = struct.unpack_from("<I", data, 16 + 32 * PROGRAM + 4)[0]
    last = start + 32 * (count - 1)
    flags = struct.unpack_from("<I", data, last)[0]
    struct.pack_into("<I", data, last, flags | 0x01)
    return bytes(data)


def pe_image(change=None):
    data = bytearray(pe_executable(base_image()))
    if change:
        change(data)
    return bytes(data)


PE_SECTION_TABLE = 0x80 + 4 + 20 + 224  # the second entry is .vorprg
PE_VORPRG = PE_SECTION_TABLE + 40

malformed("bad_pe_no_section", lambda: pe_image(
    lambda d: d.__setitem__(slice(PE_VORPRG, PE_VORPRG + 8), b".other\0\0")))
malformed("bad_pe_pointer", lambda: pe_image(
    lambda d: struct.pack_into("<I", d, PE_VORPRG + 20, 0xFFFFFF00)))
# The section's sizes say that its data are not in the file, while the image
# still stands at its position: a run-time may take it or reject it.
malformed("odd_pe_sizes", lambda: pe_image(
    lambda d: struct.pack_into("<II", d, PE_VORPRG + 8, 0x7FFFFFFF, 0)), exit=(0, 251))
malformed("bad_pe_header_offset", lambda: pe_image(
    lambda d: struct.pack_into("<I", d, 0x3C, 0x7FFFFFF0)))
malformed("bad_pe_section_count", lambda: pe_image(
    lambda d: struct.pack_into("<H", d, 0x80 + 4 + 2, 0xFFFF)))
malformed("bad_pe_truncated", lambda: pe_image()[:0x400 + 300])


def short_import():
    data = bytearray(base_image())
    struct.pack_into("<I", data, 16 + 4, 1000)  # IMPORT: more names than bytes
    return bytes(data)


# IMPORT is not read by the run-time; the dumper reads it and must not crash.
malformed("odd_import_count", short_import, exit=(0, 251))


def deep_operators():
    image, main = program()
    x = num(1)
    for _ in range(50000):
        x = Node(ADD, num(1), x)
    main.do(say(fmt(x)))
    return image.build()


def deep_groups():
    image, main = program()
    g = say("deep")
    for _ in range(20000):
        g = group(g)
    main.do(g)
    return image.build()


# Well-formed images with trees nested far deeper than any program needs:
# both tools may refuse them, but neither may crash.
malformed("odd_deep_operators", deep_operators, exit=(0, 251))
malformed("odd_deep_groups", deep_groups, exit=(0, 251))


# The tree's flags are not part of the image's sizes: a run-time may accept
# the image or reject it, but must not crash.
malformed("odd_dangling_children", dangling_children, exit=(0, 251))
