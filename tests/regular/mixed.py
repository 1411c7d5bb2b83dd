#!/usr/bin/env python3
"""Random conjunctions of word equations, regular memberships and length constraints, every
string bounded to at most three characters, so that brute force over the words of {a, b, c}
decides them: the regexes read a and b, and every other letter behaves as c.

- every model kelvane prints is checked by the evaluator of the Boolean differential test;
- every unsat is refuted when brute force finds a model;
- a sat or unsat against a verdict of brute force is a fault; unknowns are counted;
- the first scripts also go to z3 and cvc5, whose decided verdicts must agree.

Usage: mixed.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_MIXED_SCRIPTS or 100.
"""
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "boolean"))
import differential as common  # noqa: E402

PEER_SCRIPTS = 20
WORDS = [""] + ["".join(w) for n in (1, 2, 3) for w in itertools.product("abc", repeat=n)]


def gen_conjunction(r):
    atoms = []
    for _ in range(r.randint(2, 5)):
        k = r.random()
        if k < 0.4:
            atoms.append(("eq", common.gen_side(r), common.gen_side(r)))
        elif k < 0.5:
            atoms.append(("eq", [("var", r.choice(common.STRINGS))], common.gen_side(r)))
        elif k < 0.85:
            side = common.gen_side(r) if r.random() < 0.3 else [("var", r.choice(common.STRINGS))]
            regex = common.gen_regex(r, 3)
            atom = ("in", side) + regex
            atoms.append(("not", atom) if r.random() < 0.25 else atom)
        else:
            atoms.append(("len", r.choice(["<=", "=", ">="]), r.choice(common.STRINGS), r.randint(0, 3)))
    for v in common.STRINGS:
        atoms.append(("len", "<=", v, 3))
    return atoms


def brute_force(assertions):
    for x, y, z in itertools.product(WORDS, repeat=3):
        m = {"x": x, "y": y, "z": z, "p": False}
        if all(common.holds(a, m) for a in assertions):
            return m
    return None


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = gen_conjunction(r)
    text = common.script_text(assertions)
    ours = common.run([kelvane], text)
    v = common.verdict(ours)
    model = brute_force(assertions)
    fault = None
    if v == "sat" and not all(common.holds(a, common.parse_model(ours)) for a in assertions):
        fault = "model fails"
    elif v == "unsat" and model is not None:
        fault = "unsat, but %r is a model" % model
    elif v == "sat" and model is None:
        fault = "sat, but brute force finds no model"
    peers = []
    if seed % 1000 < PEER_SCRIPTS:
        plain = common.script_text(assertions, False)
        peers = common.peers_on(plain)
        truth = "sat" if model is not None else "unsat"
        if any(p not in ("unknown", truth) for p in peers) and fault is None:
            fault = "a peer says otherwise than brute force (%s)" % truth
    return seed, v, peers, fault, text


if __name__ == "__main__":
    sys.exit(common.campaign(one, "KELVANE_MIXED_SCRIPTS", "100", "mixed", "KELVANE_BOOLEAN_JOBS"))
