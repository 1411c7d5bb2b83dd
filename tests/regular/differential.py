#!/usr/bin/env python3
"""Random differential test of word equations together with regular memberships and lengths:
conjunctions of equations over x, y and letters, memberships (some negated, some of
concatenations) in random regexes over a and b, and length comparisons, each script run through
kelvane, z3 and cvc5.

- every model kelvane prints is checked by the evaluator here, whose regex matcher is written
  from SMT-LIB's definitions over spans of the word and shares nothing with kelvane's automata;
- every unsat of kelvane is checked by brute force over the words of at most four letters of
  a, b and c (c stands for every character no regex names) and must agree with both peers when
  they decide;
- a sat of kelvane where both peers say unsat is reported for a look.

Usage: differential.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_REGULAR_SCRIPTS or 60.
Prints a summary line; exits 1 on any fault, writing each faulty script to the current folder
as regular-fault-N.smt2.
"""
import functools
import importlib.util
import itertools
import os
import random
import sys

sys.dont_write_bytecode = True


def _strings_differential():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reduce",
                        "differential.py")
    spec = importlib.util.spec_from_file_location("strings_differential", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# Running a solver on a script, reading its verdict and its model of string constants.
_shared = _strings_differential()
run, verdict, parse_model = _shared.run, _shared.verdict, _shared.parse_model
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from differential_runs import script, peers_on, judge, campaign  # noqa: E402

VARS = "xy"


def gen_re(r, depth):
    k = r.random()
    if depth == 0 or k < 0.3:
        k = r.random()
        if k < 0.7:
            return ("to_re", "".join(r.choice("ab") for _ in range(r.randint(0, 2))))
        if k < 0.85:
            return ("allchar",)
        return ("range", r.choice("ab"), r.choice("ab"))
    ops = ["union", "union", "concat", "star", "star", "star", "inter", "comp", "opt", "plus",
           "loop"]
    op = r.choice(ops)
    if op in ("union", "concat", "inter"):
        return (op, gen_re(r, depth - 1), gen_re(r, depth - 1))
    if op == "loop":
        lo = r.randint(0, 2)
        return ("loop", lo, lo + r.randint(0, 2), gen_re(r, depth - 1))
    return (op, gen_re(r, depth - 1))


def gen_side(r):
    side = [("var", r.choice(VARS))]
    for _ in range(r.randint(0, 2)):
        side.append(("var", r.choice(VARS)) if r.random() < 0.6 else ("lit", r.choice("ab")))
    r.shuffle(side)
    return side


def gen_assertion(r):
    k = r.random()
    if k < 0.35:
        return ("eq", gen_side(r), gen_side(r))
    if k < 0.7:
        subject = [("var", r.choice(VARS))] if r.random() < 0.6 else gen_side(r)
        return ("in", subject, gen_re(r, r.randint(1, 3)), r.random() < 0.2)
    a = r.choice(VARS)
    if r.random() < 0.5:
        return ("len", a, r.choice(["<=", ">=", "="]), r.randint(0, 4))
    return ("lenlen", a, r.choice(["<=", "="]), r.choice(VARS))


def show_side(side):
    items = [t[1] if t[0] == "var" else '"%s"' % t[1] for t in side]
    return items[0] if len(items) == 1 else "(str.++ %s)" % " ".join(items)


def show_re(t):
    tag = t[0]
    if tag == "to_re":
        return '(str.to_re "%s")' % t[1]
    if tag == "allchar":
        return "re.allchar"
    if tag == "range":
        return '(re.range "%s" "%s")' % (t[1], t[2])
    if tag == "loop":
        return "((_ re.loop %d %d) %s)" % (t[1], t[2], show_re(t[3]))
    names = {"union": "re.union", "concat": "re.++", "star": "re.*", "inter": "re.inter",
             "comp": "re.comp", "opt": "re.opt", "plus": "re.+"}
    return "(%s %s)" % (names[tag], " ".join(show_re(a) for a in t[1:]))


def show(a):
    if a[0] == "eq":
        return "(= %s %s)" % (show_side(a[1]), show_side(a[2]))
    if a[0] == "in":
        atom = "(str.in_re %s %s)" % (show_side(a[1]), show_re(a[2]))
        return "(not %s)" % atom if a[3] else atom
    if a[0] == "len":
        return "(%s (str.len %s) %d)" % (a[2], a[1], a[3])
    return "(%s (str.len %s) (str.len %s))" % (a[2], a[1], a[3])


EMPTY, EPS = ("none",), ("to_re", "")


def nullable(t):
    tag = t[0]
    if tag == "none" or tag == "allchar" or tag == "range":
        return False
    if tag == "to_re":
        return t[1] == ""
    if tag == "union":
        return nullable(t[1]) or nullable(t[2])
    if tag in ("inter", "concat"):
        return nullable(t[1]) and nullable(t[2])
    if tag in ("star", "opt"):
        return True
    if tag == "comp":
        return not nullable(t[1])
    if tag == "plus":
        return nullable(t[1])
    return t[1] <= t[2] and (t[1] == 0 or nullable(t[3]))  # loop


def concat(a, b):
    if a == EMPTY or b == EMPTY:
        return EMPTY
    if a == EPS:
        return b
    if b == EPS:
        return a
    return ("concat", a, b)


def union(a, b):
    return b if a == EMPTY or a == b else a if b == EMPTY else ("union", a, b)


def derivative(t, c):
    """{w : c w in L(t)}: the slow matcher for long words."""
    tag = t[0]
    if tag == "none":
        return EMPTY
    if tag == "to_re":
        return ("to_re", t[1][1:]) if t[1][:1] == c else EMPTY
    if tag == "allchar":
        return EPS
    if tag == "range":
        return EPS if t[1] <= c <= t[2] else EMPTY
    if tag == "union":
        return union(derivative(t[1], c), derivative(t[2], c))
    if tag == "inter":
        return ("inter", derivative(t[1], c), derivative(t[2], c))
    if tag == "comp":
        return ("comp", derivative(t[1], c))
    if tag == "concat":
        head = concat(derivative(t[1], c), t[2])
        return union(head, derivative(t[2], c)) if nullable(t[1]) else head
    if tag == "star":
        return concat(derivative(t[1], c), t)
    if tag == "opt":
        return derivative(t[1], c)
    if tag == "plus":
        return concat(derivative(t[1], c), ("star", t[1]))
    lo, hi, r = t[1], t[2], t[3]  # loop
    if lo > hi or hi == 0:
        return EMPTY
    return concat(derivative(r, c), ("loop", max(lo - 1, 0), hi - 1, r))


def matches(t, w):
    if len(w) > 40:
        for c in w:
            t = derivative(t, c)
        return nullable(t)

    @functools.lru_cache(maxsize=None)
    def m(t, i, j):
        tag = t[0]
        if tag == "to_re":
            return w[i:j] == t[1]
        if tag == "allchar":
            return j == i + 1
        if tag == "range":
            return j == i + 1 and t[1] <= w[i] <= t[2]
        if tag == "union":
            return m(t[1], i, j) or m(t[2], i, j)
        if tag == "inter":
            return m(t[1], i, j) and m(t[2], i, j)
        if tag == "comp":
            return not m(t[1], i, j)
        if tag == "opt":
            return i == j or m(t[1], i, j)
        if tag == "concat":
            return any(m(t[1], i, k) and m(t[2], k, j) for k in range(i, j + 1))
        if tag == "star":
            return i == j or any(m(t[1], i, k) and m(t, k, j) for k in range(i + 1, j + 1))
        if tag == "plus":
            return any(m(t[1], i, k) and m(("star", t[1]), k, j) for k in range(i, j + 1))
        if tag == "loop":  # r{lo,hi}: count the copies
            lo, hi, s = t[1], t[2], t[3]
            if lo > hi:
                return False
            if i == j and lo == 0:
                return True
            if hi == 0:
                return False
            rest = ("loop", max(lo - 1, 0), hi - 1, s)
            return any(m(s, i, k) and m(rest, k, j) for k in range(i, j + 1))
        raise ValueError(tag)

    return m(t, 0, len(w))


def word(side, model):
    return "".join(model[t[1]] if t[0] == "var" else t[1] for t in side)


def holds(a, model):
    if a[0] == "eq":
        return word(a[1], model) == word(a[2], model)
    if a[0] == "in":
        return matches(a[2], word(a[1], model)) != a[3]
    ops = {"<=": lambda p, q: p <= q, ">=": lambda p, q: p >= q, "=": lambda p, q: p == q}
    if a[0] == "len":
        return ops[a[2]](len(model[a[1]]), a[3])
    return ops[a[2]](len(model[a[1]]), len(model[a[3]]))


def script_text(assertions, model=True):
    lines = ["(set-logic QF_SLIA)"] + ["(declare-fun %s () String)" % v for v in VARS]
    return script(lines, assertions, show, model)


def brute_force(assertions):
    words = [""]
    for n in (1, 2, 3, 4):
        words += ["".join(w) for w in itertools.product("abc", repeat=n)]
    for values in itertools.product(words, repeat=len(VARS)):
        model = dict(zip(VARS, values))
        if all(holds(a, model) for a in assertions):
            return model
    return None


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = [gen_assertion(r) for _ in range(r.randint(0, 3))]
    # At least one equation and one membership: the two together are what is tested.
    assertions.append(("eq", gen_side(r), gen_side(r)))
    assertions.append(("in", [("var", r.choice(VARS))], gen_re(r, 2), False))
    r.shuffle(assertions)
    text = script_text(assertions)
    ours = run([kelvane, "-T", "5"], text)
    v = verdict(ours)
    peers = peers_on(script_text(assertions, False))
    fault = judge(v, lambda: all(holds(a, parse_model(ours)) for a in assertions),
                  lambda: brute_force(assertions), peers)
    return seed, v, peers, fault, text


ANY = ("star", ("allchar",))


def without(letter):
    return ("comp", ("concat", ANY, ("concat", ("to_re", letter), ANY)))


X, Y, Z = ("var", "x"), ("var", "y"), ("var", "z")
# Fixed cases with their verdicts: characters that no literal names, and a long solution.
FIXED = [
    ([("in", [X], ("plus", ("range", "c", "z")), False), ("eq", [X, ("lit", "a")], [("lit", "a"), X])],
     "unsat"),
    ([("in", [Y], ("range", "c", "z"), False), ("eq", [X], [Y, ("lit", "a")])], "sat"),
    ([("in", [X], ("plus", ("allchar",)), False), ("in", [X], without("a"), False),
      ("in", [X], without("b"), False), ("eq", [X], [Y, ("lit", "b"), Y]), ], "unsat"),
    ([("in", [X], ("plus", ("allchar",)), False), ("in", [X], without("a"), False),
      ("in", [X], without("b"), False), ("eq", [X, Y], [Y, X]), ("len", "x", ">=", 3)], "sat"),
    ([("in", [X], ("star", ("to_re", "ab")), False), ("eq", [X, Y], [Y, X]),
      ("len", "x", ">=", 10001)], "sat"),
]


def fixed(kelvane):
    faults = 0
    for n, (assertions, expected) in enumerate(FIXED):
        out = run([kelvane, "-T", "10"], script_text(assertions))
        got = verdict(out)
        if got != expected or (got == "sat" and not all(holds(a, parse_model(out)) for a in assertions)):
            faults += 1
            print("fixed case %d: %s, expected %s\n%s" % (n, got, expected, script_text(assertions)))
    return faults


def main():
    return campaign(one, "KELVANE_REGULAR_SCRIPTS", "60", "regular", "KELVANE_REGULAR_JOBS",
                    fixed(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
