#!/usr/bin/env python3
"""Writes the probes of the simplifier's cost in the number of definitions: N independent
definitions x_i = "ab" and the chain x_i = "a" x_(i+1) ending in x_N = "b", as SMT-LIB scripts
(a problem file names a variable by one character, too few for these sizes). Both are satisfiable with one solution; a simplifier that substitutes
definitions one by one into every equation takes time quadratic in N on them.

    python3 bench/simplify_probes.py --out DIR [--sizes 1000,10000,100000]
    /usr/bin/time -v ./build/kelvane DIR/chain-100000-sat.smt2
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
