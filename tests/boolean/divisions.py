#!/usr/bin/env python3
"""Random differential test of div and mod by a divisor that is not constant: Boolean
combinations of linear comparisons over (div t a), (mod t a) and small sums, with the divisor a
bounded in most scripts, each script run through kelvane, z3 and cvc5.

- every model kelvane prints is checked here with SMT-LIB's division (remainder >= 0);
- every unsat of kelvane is checked by brute force over n, a, b in [-7, 7] with a != 0 (a peer
  catches an unsat that only a division by zero refutes) and must agree with both peers.

Usage: divisions.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_DIVISION_SCRIPTS or 60.
"""
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from differential_runs import script, try_script, campaign  # noqa: E402


def gen_int(r, depth):
    k = r.random()
    if depth == 0 or k < 0.4:
        return ("num", r.randint(-4, 7)) if r.random() < 0.4 else ("var", r.choice("nab"))
    if k < 0.6:
        return (r.choice(["div", "mod"]), gen_int(r, depth - 1), ("var", r.choice("ab")))
    if k < 0.8:
        return ("+", gen_int(r, depth - 1), gen_int(r, depth - 1))
    return ("-", gen_int(r, depth - 1), gen_int(r, depth - 1))


def gen_formula(r, depth):
    if depth == 0 or r.random() < 0.5:
        return (r.choice(["=", "<=", "<"]), gen_int(r, 2), gen_int(r, 1))
    k = r.random()
    if k < 0.3:
        return ("not", gen_formula(r, depth - 1))
    return (r.choice(["and", "or"]), gen_formula(r, depth - 1), gen_formula(r, depth - 1))


def show(t):
    if t[0] == "var":
        return t[1]
    if t[0] == "num":
        return str(t[1]) if t[1] >= 0 else "(- %d)" % -t[1]
    return "(%s %s)" % (t[0], " ".join(show(a) for a in t[1:]))


class DivisionByZero(Exception):
    pass


def value(t, m):
    tag = t[0]
    if tag == "var":
        return m[t[1]]
    if tag == "num":
        return t[1]
    a = [value(x, m) for x in t[1:]]
    if tag in ("div", "mod"):
        if a[1] == 0:
            raise DivisionByZero()
        q = a[0] // a[1] if a[1] > 0 else -(a[0] // -a[1])
        return q if tag == "div" else a[0] - a[1] * q
    if tag == "+":
        return a[0] + a[1]
    if tag == "-":
        return a[0] - a[1]
    if tag == "=":
        return a[0] == a[1]
    if tag == "<=":
        return a[0] <= a[1]
    if tag == "<":
        return a[0] < a[1]
    if tag == "not":
        return not a[0]
    if tag == "and":
        return a[0] and a[1]
    return a[0] or a[1]


def holds_one(assertion, m):
    try:
        return value(assertion, m)
    except DivisionByZero:
        return False


def script_text(assertions, model=True):
    lines = ["(set-logic QF_NIA)"] + ["(declare-fun %s () Int)" % v for v in "nab"]
    return script(lines, assertions, show, model)


def parse_model(out):
    m = {"n": 0, "a": 0, "b": 0}
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("(define-fun"):
            body = line[line.index(" Int ") + 5:].rstrip(")").replace("(- ", "-").strip()
            m[line.split()[1]] = int(body)
    return m


def brute_force(assertions):
    for n, a, b in itertools.product(range(-7, 8), repeat=3):
        m = {"n": n, "a": a, "b": b}
        if a != 0 and b != 0 and all(holds_one(x, m) for x in assertions):
            return m
    return None


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = [gen_formula(r, r.randint(0, 2)) for _ in range(r.randint(1, 3))]
    if r.random() < 0.8:
        bound = r.randint(1, 4)
        for v in "ab":
            assertions.append(("<=", ("num", -bound), ("var", v)))
            assertions.append(("<=", ("var", v), ("num", bound)))
            assertions.append(("not", ("=", ("var", v), ("num", 0))))
    return try_script(kelvane, seed, assertions, script_text, holds_one, parse_model, brute_force)


def main():
    return campaign(one, "KELVANE_DIVISION_SCRIPTS", "60", "divisions", "KELVANE_STRING_JOBS")


if __name__ == "__main__":
    sys.exit(main())
