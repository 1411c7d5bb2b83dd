#!/usr/bin/env python3
"""Random differential test of scripts that read letters at constant positions: conjunctions,
with some Boolean structure, of comparisons between str.at and str.substr at constant
positions, with letters, and of lengths, over two string constants, in the idiom of generated
programs' path conditions ((not (= (ite A 1 0) 0)) for A); some add a conjunct that fixes a
constant's word, or an equation that ties the two. Each runs through kelvane, z3 and cvc5;
kelvane's models are checked, its unsat refuted by brute force over words of up to five
letters from four and against the peers (differential_runs.judge).

Usage: letters.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_LETTER_SCRIPTS or 60.
"""
import itertools
import os
import random
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
sys.path.insert(0, here)
from differential_runs import script, try_script, campaign  # noqa: E402
import differential as strings  # noqa: E402

LETTERS = "ab"


def gen_var(r):
    return ("var", "x" if r.random() < 0.8 else "y")


def gen_letter(r):
    """A word of length at most one read at a constant position, or a literal letter."""
    if r.random() < 0.2:
        return ("lit", r.choice(LETTERS + " ").strip())
    return ("at", gen_var(r), ("num", r.randint(-1, 4) if r.random() < 0.1 else r.randint(0, 4)))


def gen_word(r, longest):
    return ("lit", "".join(r.choice(LETTERS) for _ in range(r.randint(0, longest))))


def gen_atom(r):
    k = r.random()
    if k < 0.55:
        return ("eq", gen_letter(r), gen_letter(r))
    if k < 0.62:
        return ("eq", gen_var(r), gen_word(r, 4))
    if k < 0.7:
        word = gen_word(r, 2)
        other = ("substr", gen_var(r), ("num", r.randint(0, 3)), ("num", r.randint(0, 3)))
        return ("eq", ("substr", gen_var(r), ("num", r.randint(0, 3)), ("num", r.randint(1, 3))),
                word if r.random() < 0.6 else other)
    return (r.choice(["<=", "="]), ("len", gen_var(r)), ("num", r.randint(0, 5)))


def gen_leaf(r):
    a = gen_atom(r)
    return ("ite01", a) if r.random() < 0.5 else a


def gen_formula(r, depth):
    return strings.gen_formula(r, depth, gen_leaf, 0.6, 0.4, 0.75)


def show(t):
    if t[0] == "ite01":
        return "(not (= (ite %s 1 0) 0))" % show(t[1])
    if t[0] in ("not", "or", "and", "eq", "=", "<="):
        names = {"eq": "="}
        return "(%s %s)" % (names.get(t[0], t[0]), " ".join(show(a) for a in t[1:]))
    return strings.show(t)


def value(t, m):
    if t[0] == "ite01":
        return value(t[1], m)
    if t[0] == "not":
        return not value(t[1], m)
    if t[0] == "or":
        return value(t[1], m) or value(t[2], m)
    if t[0] == "and":
        return value(t[1], m) and value(t[2], m)
    return strings.value(t, m)


def script_text(assertions, model=True):
    lines = ["(set-logic QF_SLIA)", "(declare-fun x () String)", "(declare-fun y () String)"]
    return script(lines, assertions, show, model)


def words(letters, longest):
    return ["".join(w) for n in range(longest + 1) for w in itertools.product(letters, repeat=n)]


def brute_force(assertions):
    ys = words("abcd", 2)
    for x in words("abcd", 5):
        for y in ys:
            m = {"x": x, "y": y, "i": 0}
            if all(value(a, m) for a in assertions):
                return m
    return None


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = [gen_formula(r, r.randint(0, 2)) for _ in range(r.randint(2, 9))]
    if r.random() < 0.3:  # a word fixed by a conjunct, maybe through not and the ite idiom
        fixed = ("eq", gen_var(r), gen_word(r, 5))
        fixed = r.choice([fixed, ("ite01", fixed), ("not", ("not", fixed))])
        assertions.insert(r.randint(0, len(assertions)), fixed)
    elif r.random() < 0.2:  # an equation that ties the two constants' letters
        assertions.append(("eq", ("var", "x"), ("concat", gen_word(r, 2), ("var", "y"))))
    return try_script(kelvane, seed, assertions, script_text, value, strings.parse_model,
                      brute_force)


def main():
    return campaign(one, "KELVANE_LETTER_SCRIPTS", "60", "letters", "KELVANE_LETTER_JOBS")


if __name__ == "__main__":
    sys.exit(main())
