#!/usr/bin/env python3
"""A seeded family of SMT-LIB scripts that mix word equations, memberships and lengths whose
solutions need long words, each with its verdict known by construction (in the file name and in
manifest.jsonl beside the files). w is a random primitive word over a and b, N a random bound
from 10 000 to 20 000:

  commute     x ∈ w*, x y = y x, |x| > N: sat (y empty)
  power       x ∈ w*, x w = w x, |x| > N: sat (x a power of w)
  letter      x ∈ w*, x a = a x, |x| > N, w with a b: unsat (x is a power of a)
  roots       x ∈ w*, y ∈ v+, x y = y x, |x| > N, v a conjugate of w other than w: unsat
              (commuting words share their primitive root)
  both        x ∈ w*, y ∈ w+, x y = y x, |x| > N: sat

  python3 bench/long_memberships.py --out DIR [--seed 1] [--count 4]
  python3 bench/compare.py --set DIR --solver kelvane --solver z3 --solver cvc5 --limit 10

Results, seed 1, count 4, 10 s wall, 3 runs at a time on this machine under load (kelvane
'Auto(0)' as kelvane-smt, z3 4.8.12, cvc5 1.0.3): scripts decided of 4 per family, none wrong,
every kelvane model checked; kelvane took under 0.1 s on each, and every undecided one of any
solver ran into the limit. "roots" is decided by the memberships as equations (t w = w t) and
the rule that a non-empty word commuting with two words makes their primitive roots equal.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True

import hardset  # noqa: E402

RESULTS = """
family    kelvane  z3  cvc5
commute   4        0   0
power     4        0   0
letter    4        4   0
roots     4        0   4
both      4        0   0
"""


def primitive_word(random):
    while True:
        w = "".join("ab"[random.below(2)] for _ in range(2 + random.below(3)))
        if "a" in w and "b" in w and (w + w).find(w, 1) == len(w):
            return w


def script(lines):
    head = ["(set-logic QF_SLIA)", "(declare-fun x () String)", "(declare-fun y () String)"]
    return "\n".join(head + [f"(assert {line})" for line in lines] + ["(check-sat)"]) + "\n"


def star(w):
    return f'(re.* (str.to_re "{w}"))'


def make(family, random):
    w = primitive_word(random)
    n = 10000 + random.below(10001)
    bound = f"(> (str.len x) {n})"
    commute = "(= (str.++ x y) (str.++ y x))"
    if family == "commute":
        return script([f"(str.in_re x {star(w)})", commute, bound]), "sat"
    if family == "power":
        return script([f"(str.in_re x {star(w)})", f'(= (str.++ x "{w}") (str.++ "{w}" x))',
                       bound]), "sat"
    if family == "letter":
        return script([f"(str.in_re x {star(w)})", '(= (str.++ x "a") (str.++ "a" x))', bound]), \
            "unsat"
    if family == "roots":
        v = w[1:] + w[0]
        return script([f"(str.in_re x {star(w)})", f'(str.in_re y (re.+ (str.to_re "{v}")))',
                       commute, bound]), "unsat"
    return script([f"(str.in_re x {star(w)})", f'(str.in_re y (re.+ (str.to_re "{w}")))', commute,
                   bound]), "sat"


def write_set(folder, seed=1, count=4):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.endswith(".smt2") or name == "manifest.jsonl":
            os.unlink(os.path.join(folder, name))
    random = hardset.Random(seed)
    records = []
    for family in ("commute", "power", "letter", "roots", "both"):
        for index in range(count):
            text, expected = make(family, random)
            name = f"{family}-{index + 1:03d}-{expected}"
            with open(os.path.join(folder, name + ".smt2"), "w") as file:
                file.write(text)
            records.append({"name": name, "family": family, "expected": expected, "seed": seed})
    hardset.write_manifest(folder, records)
    return records


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True, help="folder to write the set into")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=4, help="scripts per family")
    args = parser.parse_args()
    records = write_set(args.out, args.seed, args.count)
    print(f"{len(records)} scripts in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
