#!/usr/bin/env python3
"""Writes the probes of the simplifier's cost in the number of definitions: N independent
definitions x_i = "ab" and the chain x_i = "a" x_(i+1) ending in x_N = "b", as SMT-LIB scripts
(a problem file names a variable by one character, too few for these sizes). Both are satisfiable with one solution; a simplifier that substitutes
definitions one by one into every equation takes time quadratic in N on them.

    python3 bench/simplify_probes.py --out DIR [--sizes 1000,10000,100000]
    /usr/bin/time -v ./build/kelvane DIR/chain-100000-sat.smt2

The chain's words have n^2 / 2 letters in all (5 * 10^9 at n = 10^5): its values are shared words
(src/shared), grounded, checked and handed to the script's model check without being written out.
Figures of 2026-12-21, CPU seconds (user + system) and peak MB, all columns from one run on a
quiet moment of a shared machine (15 cores; under a load of 10 the same binaries take up to
half as long again, so compare columns, not runs of different hours). "shared" is the build
whose values are shared words, before the front end's allocator and tables changed; "now" adds
mimalloc in large pages, symbol tables in open addressing, the model check's values by term and
the lighter length refutation. kelvane's columns are the range of five runs.

    probe          n      shared               now                  z3 4.8.12      cvc5 1.0.3
    definitions    10^4   0.09-0.14 s   21 MB  0.07-0.08 s   20 MB
    definitions    10^5   1.33-1.59 s  159 MB  0.47-0.83 s  130 MB  1.88 s 245 MB  2.50 s 238 MB
    chain          10^4   0.14-0.17 s   24 MB  0.09-0.10 s   22 MB  3.05 s 288 MB  0.93 s 287 MB
    chain          10^5   1.27-1.83 s  183 MB  0.65-1.00 s  152 MB  z3 killed at 20 GB after 300 s,
                                                                    cvc5 after 95 s (uncapped)

What is left at 10^5 is spread over the front end (reading, terms, conversion, the query and the
word problem, the simplifier's definition maps, the model check); no step is more than about a
tenth, and the kernel's clearing of fresh pages is several percent.
"""

import argparse
import os


def names(n):
    return ["x%d" % i for i in range(n)]


def definitions(n):
    """(left, right) pairs over variable names and quoted literals."""
    return [([v], ['"ab"']) for v in names(n)]


def chain(n):
    vs = names(n + 1)
    pairs = [([vs[i]], ['"a"', vs[i + 1]]) for i in range(n)]
    pairs.append(([vs[n]], ['"b"']))
    return pairs


def smt_term(parts):
    return parts[0] if len(parts) == 1 else "(str.++ " + " ".join(parts) + ")"


def smt_script(pairs):
    variables = sorted({p for side in pairs for word in side for p in word if '"' not in p},
                       key=lambda v: int(v[1:]))
    lines = ["(set-logic QF_S)"]
    lines += ["(declare-const %s String)" % v for v in variables]
    lines += ["(assert (= %s %s))" % (smt_term(l), smt_term(r)) for l, r in pairs]
    lines += ["(check-sat)", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--sizes", default="1000,10000,100000")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for n in [int(s) for s in args.sizes.split(",")]:
        for family, pairs in (("definitions", definitions(n)), ("chain", chain(n))):
            stem = os.path.join(args.out, "%s-%d-sat" % (family, n))
            with open(stem + ".smt2", "w") as out:
                out.write(smt_script(pairs))


if __name__ == "__main__":
    main()
