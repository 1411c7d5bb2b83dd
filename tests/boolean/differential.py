#!/usr/bin/env python3
"""Random differential test of the Boolean core: Boolean combinations (and, or, not, ite, =>,
xor, distinct) of string equations, disequalities, length comparisons and regular memberships
over few constants and letters, each script run through kelvane, z3 and cvc5.

- every model kelvane prints is checked by the evaluator here (which shares nothing with
  kelvane's);
- every unsat of kelvane is checked by brute force over short words (a model found refutes it)
  and must agree with both peers when they decide;
- an unknown is counted, with what the peers say.

Usage: differential.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_BOOLEAN_SCRIPTS or 150.
Prints a summary line; exits 1 on any fault, and writes each faulty script to the current
folder as boolean-fault-N.smt2.
"""
import itertools
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from differential_runs import script, run, verdict, peers_on, judge, campaign  # noqa: E402,F401

STRINGS = ["x", "y", "z"]
LETTERS = ["a", "b"]


def gen_side(r):
    items = []
    for _ in range(r.randint(1, 3)):
        if r.random() < 0.6:
            items.append(("var", r.choice(STRINGS)))
        else:
            items.append(("lit", "".join(r.choice(LETTERS) for _ in range(r.randint(0, 2)))))
    return items


def gen_regex(r, depth):
    """A regex as (SMT-LIB text, Python pattern)."""
    k = r.random()
    if depth == 0 or k < 0.3:
        w = "".join(r.choice(LETTERS) for _ in range(r.randint(0, 2)))
        return '(str.to_re "%s")' % w, "(?:%s)" % w
    if k < 0.4:
        return '(re.range "a" "b")', "[ab]"
    if k < 0.45:
        return "re.allchar", "."
    a, pa = gen_regex(r, depth - 1)
    if k < 0.65:
        return "(re.* %s)" % a, "(?:%s)*" % pa
    if k < 0.7:
        return "(re.opt %s)" % a, "(?:%s)?" % pa
    b, pb = gen_regex(r, depth - 1)
    if k < 0.85:
        return "(re.++ %s %s)" % (a, b), "(?:%s%s)" % (pa, pb)
    return "(re.union %s %s)" % (a, b), "(?:%s|%s)" % (pa, pb)


def gen_atom(r):
    if r.random() < 0.2:
        side = gen_side(r) if r.random() < 0.3 else [("var", r.choice(STRINGS))]
        return ("in", side) + gen_regex(r, 3)
    k = r.random()
    if k < 0.45:
        return ("eq", gen_side(r), gen_side(r))
    if k < 0.75:
        op = r.choice(["<=", "<", "=", ">="])
        return ("len", op, r.choice(STRINGS), r.randint(0, 3))
    if k < 0.85:
        return ("lenlen", r.choice(["=", "<"]), r.choice(STRINGS), r.choice(STRINGS))
    if k < 0.93:
        return ("distinct", [gen_side(r) for _ in range(r.randint(2, 3))])
    return ("bool", "p")


def gen_formula(r, depth):
    if depth == 0 or r.random() < 0.3:
        return gen_atom(r)
    k = r.random()
    if k < 0.25:
        return ("not", gen_formula(r, depth - 1))
    if k < 0.45:
        return ("and", [gen_formula(r, depth - 1) for _ in range(r.randint(2, 3))])
    if k < 0.7:
        return ("or", [gen_formula(r, depth - 1) for _ in range(r.randint(2, 3))])
    if k < 0.8:
        return ("=>", gen_formula(r, depth - 1), gen_formula(r, depth - 1))
    if k < 0.88:
        return ("xor", gen_formula(r, depth - 1), gen_formula(r, depth - 1))
    return ("ite", gen_formula(r, depth - 1), gen_formula(r, depth - 1), gen_formula(r, depth - 1))


def show_side(side):
    parts = ['"%s"' % v if kind == "lit" else v for kind, v in side]
    return parts[0] if len(parts) == 1 else "(str.++ %s)" % " ".join(parts)


def show(f):
    tag = f[0]
    if tag == "eq":
        return "(= %s %s)" % (show_side(f[1]), show_side(f[2]))
    if tag == "len":
        return "(%s (str.len %s) %d)" % (f[1], f[2], f[3])
    if tag == "lenlen":
        return "(%s (str.len %s) (str.len %s))" % (f[1], f[2], f[3])
    if tag == "distinct":
        return "(distinct %s)" % " ".join(show_side(s) for s in f[1])
    if tag == "bool":
        return f[1]
    if tag == "in":
        return "(str.in_re %s %s)" % (show_side(f[1]), f[2])
    if tag == "not":
        return "(not %s)" % show(f[1])
    if tag in ("and", "or"):
        return "(%s %s)" % (tag, " ".join(show(g) for g in f[1]))
    return "(%s %s)" % (tag, " ".join(show(g) for g in f[1:]))


def value_side(side, m):
    return "".join(m[v] if kind == "var" else v for kind, v in side)


def holds(f, m):
    tag = f[0]
    if tag == "eq":
        return value_side(f[1], m) == value_side(f[2], m)
    if tag == "len":
        a, b = len(m[f[2]]), f[3]
        return {"<=": a <= b, "<": a < b, "=": a == b, ">=": a >= b}[f[1]]
    if tag == "lenlen":
        a, b = len(m[f[2]]), len(m[f[3]])
        return a == b if f[1] == "=" else a < b
    if tag == "distinct":
        vals = [value_side(s, m) for s in f[1]]
        return len(set(vals)) == len(vals)
    if tag == "bool":
        return m["p"]
    if tag == "in":
        return re.fullmatch(f[3], value_side(f[1], m), re.S) is not None
    if tag == "not":
        return not holds(f[1], m)
    if tag == "and":
        return all(holds(g, m) for g in f[1])
    if tag == "or":
        return any(holds(g, m) for g in f[1])
    if tag == "=>":
        return (not holds(f[1], m)) or holds(f[2], m)
    if tag == "xor":
        return holds(f[1], m) != holds(f[2], m)
    return holds(f[2], m) if holds(f[1], m) else holds(f[3], m)


def script_text(assertions, model=True):
    lines = ["(set-logic QF_SLIA)"]
    lines += ["(declare-fun %s () String)" % v for v in STRINGS]
    lines.append("(declare-fun p () Bool)")
    return script(lines, assertions, show, model)


def parse_model(out):
    """The values of kelvane's get-model: strings in its literal form (printable ASCII and
    \\u{...}), Booleans as true/false."""
    m = {"x": "", "y": "", "z": "", "p": False}
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("(define-fun"):
            continue
        name = line.split()[1]
        if " Bool " in line:
            m[name] = line.rstrip(")").split()[-1] == "true"
            continue
        lit = line[line.index('"') + 1:line.rindex('"')]
        text, i = "", 0
        while i < len(lit):
            if lit.startswith('""', i):
                text += '"'
                i += 2
            elif lit.startswith("\\u{", i):
                j = lit.index("}", i)
                text += chr(int(lit[i + 3:j], 16))
                i = j + 1
            else:
                text += lit[i]
                i += 1
        m[name] = text
    return m


def brute_force(assertions):
    words = [""]
    for n in (1, 2):
        words += ["".join(w) for w in itertools.product("abc", repeat=n)]
    for x, y, z in itertools.product(words, repeat=3):
        for p in (False, True):
            m = {"x": x, "y": y, "z": z, "p": p}
            if all(holds(a, m) for a in assertions):
                return m
    return None


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = [gen_formula(r, r.randint(1, 3)) for _ in range(r.randint(1, 3))]
    text = script_text(assertions)
    ours = run([kelvane], text)
    v = verdict(ours)
    peers = []
    if v != "sat":
        # A model that passes this evaluator proves the sat; the peers add nothing.
        peers = peers_on(script_text(assertions, False))
    fault = judge(v, lambda: all(holds(a, parse_model(ours)) for a in assertions),
                  lambda: brute_force(assertions), peers)
    return seed, v, peers, fault, text


if __name__ == "__main__":
    sys.exit(campaign(one, "KELVANE_BOOLEAN_SCRIPTS", "150", "boolean", "KELVANE_BOOLEAN_JOBS"))
