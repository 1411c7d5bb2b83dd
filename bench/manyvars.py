#!/usr/bin/env python3
"""Writes a seeded set of word equations with many variables (50 to 300) as SMT-LIB scripts, for
compare.py with kelvane-smt and the peers: methods that are fast on a few variables can be slow
on hundreds. The families:
  chain          x0 c x1 c ... = l0 c l1 c ...: the only solution is xi = li
  chain-len      the same with |xk| = 2 for one k: no solution (the c's force xi = li)
  planted-quad   a planted assignment; each variable once per side
  planted        a planted assignment; variables repeated on both sides
  planted-len    planted-quad with length constraints that the planted assignment meets
  shifted-len    planted-len with one length constraint one off: the answer is not known here
A name ending in -sat or -unsat states the answer; the others are left to the solvers.

    python3 bench/manyvars.py --out DIR [--seed N] [--sizes 50,100,200,300]
    python3 bench/compare.py --set DIR --limit 10 -j 4 \\
        --solver 'kelvane-smt,flags=--solver Nielsen(0)' --solver z3 --solver cvc5
"""

import argparse
import os
import random

LETTERS = "abcdefghijklmnopqrstuvwxyzABC"  # the chain's l_i; "Z" is its separator


def quote(word):
    return '"' + word + '"'


def concat(parts):
    if not parts:
        return '""'
    return parts[0] if len(parts) == 1 else "(str.++ " + " ".join(parts) + ")"


def script(variables, equations, constraints=()):
    lines = [f"(declare-const {v} String)" for v in variables]
    for lhs, rhs in equations:
        lines.append(f"(assert (= {concat(lhs)} {concat(rhs)}))")
    lines += [f"(assert {c})" for c in constraints]
    return "\n".join(lines + ["(check-sat)"]) + "\n"


def chain(n, wrong_length_at=None):
    names = [f"x{i}" for i in range(n)]
    lhs, rhs = [], []
    for i, name in enumerate(names):
        lhs += [name, quote("Z")]
        rhs.append(quote(LETTERS[i % len(LETTERS)] + "Z"))
    constraints = []
    if wrong_length_at is not None:
        constraints.append(f"(= (str.len x{wrong_length_at}) 2)")
    return script(names, [(lhs, rhs)], constraints)


def planted(rng, n, repeat):
    """Variables with short planted words over a, b, c; the left side spells them with letters in
    between, the right side cuts the same text into pieces, each a variable of that word where
    one is left (each variable once per side unless repeat) or its letters."""
    names = [f"x{i}" for i in range(n)]
    value = {v: "".join(rng.choice("abc") for _ in range(rng.randint(0, 2))) for v in names}
    order = [rng.choice(names) for _ in range(n + n // 2)] if repeat else rng.sample(names, n)
    lhs, text = [], ""
    for v in order:
        lhs.append(v)
        text += value[v]
        if rng.random() < 0.3:
            letter = rng.choice("abc")
            lhs.append(quote(letter))
            text += letter
    by_word = {}
    for v in names:
        by_word.setdefault(value[v], []).append(v)
    unused = {w: rng.sample(vs, len(vs)) for w, vs in by_word.items()}
    rhs, at = [], 0
    while at < len(text):
        size = rng.randint(1, 2)
        piece = text[at:at + size]
        pool = by_word.get(piece, []) if repeat else unused.get(piece, [])
        if pool:
            rhs.append(rng.choice(pool) if repeat else pool.pop())
        else:
            rhs.append(quote(piece))
        at += len(piece)
    # Variables of the empty word anywhere on the right, so that every variable occurs there too.
    empties = list(by_word.get("", [])) if repeat else list(unused.get("", []))
    for v in empties[: n // 10]:
        rhs.insert(rng.randint(0, len(rhs)), v)
    return names, value, lhs, rhs


def length_constraints(rng, names, value, count, off_by_one=False):
    constraints = []
    for i in range(count):
        v, w = rng.sample(names, 2)
        total = len(value[v]) + len(value[w])
        if off_by_one and i == 0:
            total += 1
        constraints.append(f"(= (+ (str.len {v}) (str.len {w})) {total})")
        u = rng.choice(names)
        constraints.append(f"(<= (str.len {u}) {len(value[u]) + rng.randint(0, 1)})")
    return constraints


def problems(seed, sizes):
    rng = random.Random(seed)
    out = []
    for n in sizes:
        out.append((f"chain-{n:03d}-sat", chain(n)))
        out.append((f"chain-len-{n:03d}-unsat", chain(n, wrong_length_at=rng.randrange(n))))
        for k in range(2):
            names, value, lhs, rhs = planted(rng, n, repeat=False)
            out.append((f"planted-quad-{n:03d}-{k}-sat", script(names, [(lhs, rhs)])))
            names, value, lhs, rhs = planted(rng, n, repeat=True)
            out.append((f"planted-{n:03d}-{k}-sat", script(names, [(lhs, rhs)])))
            names, value, lhs, rhs = planted(rng, n, repeat=False)
            meets = length_constraints(rng, names, value, n // 10)
            out.append((f"planted-len-{n:03d}-{k}-sat", script(names, [(lhs, rhs)], meets)))
            names, value, lhs, rhs = planted(rng, n, repeat=False)
            off = length_constraints(rng, names, value, n // 10, off_by_one=True)
            out.append((f"shifted-len-{n:03d}-{k}", script(names, [(lhs, rhs)], off)))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sizes", default="50,100,200,300")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    sizes = [int(s) for s in args.sizes.split(",")]
    for name, text in problems(args.seed, sizes):
        with open(os.path.join(args.out, name + ".smt2"), "w") as file:
            file.write(text)
    print(f"{len(sizes) * 10} problems in {args.out}")


if __name__ == "__main__":
    main()
