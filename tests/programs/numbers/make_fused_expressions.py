#!/usr/bin/env python3
"""Writes fused_expressions.tobs and its expected output.

Every expression over plain variables (which the compiler may run as one
fused item) is compared with the same expression whose operands come
through a function call (which it cannot fuse), for every choice of
operands from a set of awkward values: zero and minus zero, whole and
fractional numbers, a sum just above a midpoint between doubles, a
subnormal, infinity and NaN. The program prints one line per mismatch and
then how many comparisons it made; the count is worked out here.
"""
import itertools
import os

OPS = ["+", "-", "*", "/", "mod"]
# Operand values, as expressions of the language.
VALUES = [
    ["0"],
    ["-", "0"],
    ["1"],
    ["-7"],
    ["3"],
    ["/", "1", "3"],
    ["0.1"],
    ["+", "1", ["pow", "2", "-52"]],
    ["+", ["pow", "2", "-53"], ["pow", "2", "-105"]],
    ["pow", "2", "60"],
    ["+", ["pow", "2", "52"], ["pow", "2", "51"]],
    ["pow", "2", "-1074"],
    ["pow", "2", "2000"],
    ["-", ["pow", "2", "2000"], ["pow", "2", "2000"]],
]
# Fewer for the shapes of four operands.
FOUR = [0, 1, 3, 5, 7, 8, 12, 13]


def emit(node, depth, out):
    pad = "  " * depth
    if isinstance(node, str):
        out.append(pad + node)
        return
    out.append(pad + node[0])
    for child in node[1:]:
        emit(child, depth + 1, out)


def plain(name):
    return "$" + name


def wrapped(name):
    return ["$id", ["$x", "$" + name]]


def shapes(leaf):
    """(label, expression) for every expression checked, over leaves a-d."""
    a, b, c, d = (leaf(n) for n in "abcd")
    for o1, o2 in itertools.product(OPS, OPS):
        yield f"left {o1} {o2}", 3, [o2, [o1, a, b], c]
        yield f"right {o1} {o2}", 3, [o2, a, [o1, b, c]]
    for o1, o2, o3 in itertools.product(OPS, OPS, OPS):
        yield f"balanced {o1} {o2} {o3}", 4, [o3, [o1, a, b], [o2, c, d]]
    # Constant divisors and a global operand in the shapes.
    for k in ["7", "-3", "2048", "2049", "0.5", "1", "0.3"]:
        yield f"divisor {k}", 3, ["-", ["/", a, k], ["/", b, "3"]]
        yield f"divisor {k} right", 3, ["+", c, ["/", a, k]]
    yield "global", 3, ["*", ["-", a, "$g"], c]
    # Longer trees run as steps over registers.
    yield "steps 1", 4, ["-", ["*", ["+", a, b], c], d]
    yield "steps 2", 4, ["-", a, ["*", b, ["+", c, d]]]
    yield "steps 3", 4, ["/", ["+", ["/", a, b], ["*", c, d]], ["-", a, c]]
    yield "steps 4", 4, ["mod", ["+", ["*", a, "3"], "1"], ["-", ["/", b, "7"], ["*", c, ["+", d, "$g"]]]]
    yield "steps 5", 3, ["+", ["/", a, "7"], ["+", ["/", b, "0.25"], ["-", ["mod", c, "5"], ["/", a, "-9"]]]]
    chain = a
    for k in range(20):
        chain = ["+", [["*", b, "2"], c][k % 2], chain]
    yield "chain", 3, ["-", chain, ["*", a, "0.1"]]
    # Too large to fuse whole: fused parts are operands of a plain operator.
    t = ["-", ["*", ["+", a, b], c], d]
    yield "wide", 4, ["+", ["*", t, t], ["-", t, ["/", t, ["+", t, "1"]]]]


def program():
    lines = [
        "# Written by make_fused_expressions.py: fused expressions against the",
        "# same expressions with their operands passed through a function.",
        "global",
        "  number g",
        "  function id",
        "    in",
        "      number x",
        "    out",
        "      number r",
        "    code",
        "      $r",
        "        $x",
        "  function value",
        "    in",
        "      number m",
        "    out",
        "      number r",
        "    code",
    ]
    for k, v in enumerate(VALUES):
        body = []
        emit(["if", ["if_cond", ["=", "$m", str(k)]], ["then", ["$r", v]]], 3, body)
        lines += body
    lines += [
        "  function four",
        "    in",
        "      number m",
        "    out",
        "      number r",
        "    code",
    ]
    for k, v in enumerate(FOUR):
        body = []
        emit(["if", ["if_cond", ["=", "$m", str(k)]], ["then", ["$r", ["$value", ["$m", str(v)]]]]], 3, body)
        lines += body
    lines += [
        "  function same",
        "    in",
        "      number p",
        "      number q",
        "    out",
        "      logical r",
        "    code",
    ]
    body = []
    # Equal as numbers (a NaN equals everything), as texts (a NaN reads
    # 0), after adding 1 (NaN against 0) and as reciprocals (-0 against 0).
    emit(["$r", ["and", ["=", "$p", "$q"], ["text_equal", ["to_text", "$p"], ["to_text", "$q"]],
                 ["text_equal", ["to_text", ["+", "$p", "1"]], ["to_text", ["+", "$q", "1"]]],
                 ["text_equal", ["to_text", ["/", "1", "$p"]], ["to_text", ["/", "1", "$q"]]]]], 3, body)
    lines += body
    lines += [
        "main",
        "  local",
        "    number a",
        "    number b",
        "    number c",
        "    number d",
        "    number i",
        "    number j",
        "    number k",
        "    number l",
        "    number n",
        "    number checks",
        "  code",
        "    console",
    ]
    body = []
    emit(["$g", ["/", "5", "3"]], 2, body)
    checks = 0
    for size in (3, 4):
        values = list(range(len(VALUES))) if size == 3 else FOUR
        cases = [(label, p, w) for (label, s, p), (_, _, w) in zip(shapes(plain), shapes(wrapped)) if s == size]
        pick = "$value" if size == 3 else "$four"
        loop_body = [["$a", [pick, ["$m", "$i"]]], ["$b", [pick, ["$m", "$j"]]], ["$c", [pick, ["$m", "$k"]]],
                     ["$d", [pick, ["$m", "$l"]] if size == 4 else "2"]]
        for label, p, w in cases:
            loop_body.append(["if", ["if_cond", ["not", ["$same", ["$p", p], ["$q", w]]]],
                              ["then", ["print", ["concat", f'"{label}: "', ["to_text", "$i"], '" "',
                                                  ["to_text", "$j"], '" "', ["to_text", "$k"], '" "',
                                                  ["to_text", "$l"], "crlf"]]]])
        loop_body.append(["$checks", ["+", "$checks", str(len(cases))]])

        def loop(var, inner):
            return [["$" + var, "0"],
                    ["while", ["while_cond", ["<", "$" + var, str(len(values))]],
                     ["while_body", *inner, ["$" + var, ["+", "$" + var, "1"]]]]]

        inner = loop_body
        vars_ = ["i", "j", "k"] + (["l"] if size == 4 else [])
        for var in reversed(vars_):
            inner = loop(var, inner)
        for node in inner:
            emit(node, 2, body)
        checks += len(cases) * len(values) ** size
    emit(["print", ["concat", '"checked "', ["to_text", "$checks"], "crlf"]], 2, body)
    lines += body
    return lines, checks


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    lines, checks = program()
    with open(os.path.join(here, "fused_expressions.tobs"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(here, "fused_expressions.out"), "w") as f:
        f.write(f"checked {checks}\r\n")
