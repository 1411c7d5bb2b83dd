#!/usr/bin/env python3
"""Seeded growth families: problems that grow along one axis at a time from a base shape
(variables, equations, side length, alphabet, planted word length), each with its verdict known by
construction, and the runner that solves them with the automatic strategy, its two methods apart
and the peers, and writes per family and size the solved count, the median time of the solved,
PAR-2 and the peak memory.

  planted   equations around a planted assignment: sat
  parikh    planted equations and one whose sides hold the same variables but not the same
            letters (one letter changed): unsat, as every substitution keeps the difference
  length    planted equations and one whose left side holds a variable X once more than its
            right side, with the same letters, and |X| >= 1: unsat, as the lengths force |X| = 0
  conjugate P u = v P over a block P of 2 to 20 variables (quadratic), u a word of a quarter of
            the base side: sat when v is a rotation of u, unsat when v has u's letters but is
            none of them (then u and v are not conjugate, which P u = v P needs)
  chain, definitions   the simplifier's probes (simplify_probes.py), as SMT-LIB scripts

  python3 bench/growth.py --out DIR [--seed 1] [--count 3] [--limit 10] [-j 4]
          [--axes variables,side] [--probes 1000,100000] [--generate-only]
          [--solver CONFIG ...]   (default: Auto(0), Nielsen(0), SatGlucose(0), z3, cvc5)

The runs go through compare.py (its tables, raw runs and checked models are in DIR/runs); the
growth table is DIR/growth.md; the probes run as scripts in DIR/probe-runs. The faster pair is,
per problem, the faster of Nielsen(0) and SatGlucose(0) run apart, and the ratio under each table
is Auto(0)'s PAR-2 over that pair's.
"""

import argparse
import csv
import os
import statistics
import sys

sys.dont_write_bytecode = True

import compare  # noqa: E402
import families  # noqa: E402
import hardset  # noqa: E402
import simplify_probes  # noqa: E402

UPPER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
LETTERS = "abcdefghijklmnopqrstuvwxyz"
BASE = {"variables": 6, "equations": 2, "side": 20, "alphabet": 2, "planted": 3}
AXES = {
    "variables": [4, 8, 16, 24],
    "equations": [1, 2, 4, 8],
    "side": [10, 40, 100, 400],
    "alphabet": [2, 4, 8],
    "planted": [2, 8, 30, 100],
}
CONJUGATE_BLOCKS = [2, 5, 10, 20]
PROBE_SIZES = [1000, 10000, 100000]
DEFAULT_SOLVERS = ["kelvane:Auto(0),label=Auto", "kelvane:Nielsen(0),label=Nielsen",
                   "kelvane:SatGlucose(0),label=SatGlucose", "z3", "cvc5"]
PROBE_SOLVERS = ["kelvane-smt,label=Auto", "z3", "cvc5"]
PAIR = ("Nielsen", "SatGlucose")
STRATEGY = "Auto"


def side_of(random, length, variables, letters):
    return [random.pick(variables) if random.chance(70) else random.pick(letters)
            for _ in range(length)]


def planted_equations(random, shape, variables, letters, assignment, count):
    equations = []
    for _ in range(count):
        left = side_of(random, shape["side"], variables, letters)
        image = hardset.substitute(left, assignment)
        right = hardset.matching_side(random, image, variables, assignment, set(variables),
                                      hardset.image_cuts(left, assignment))
        equations.append(("".join(left), "".join(right)))
    return equations


def system(random, shape, kind):
    """variables, letters, equations, constraints, expected, planted assignment or None."""
    variables = random.shuffled(UPPER)[:shape["variables"]]
    letters = LETTERS[:shape["alphabet"]]
    assignment = {v: families.word(random, letters, 0, shape["planted"]) for v in variables}
    planted = shape["equations"] - (kind != "planted")
    equations = planted_equations(random, shape, variables, letters, assignment, planted)
    constraints = []
    if kind == "planted":
        return variables, letters, equations, constraints, "sat", assignment
    left = side_of(random, max(shape["side"], 2), variables, letters)
    if not any(s in letters for s in left):
        left[random.below(len(left))] = random.pick(letters)
    right = random.shuffled(left)
    if kind == "parikh":
        at = random.pick([i for i, s in enumerate(right) if s in letters])
        right[at] = random.pick([c for c in letters if c != right[at]])
    else:  # length
        extra = random.pick(variables)
        left.insert(random.below(len(left) + 1), extra)
        constraints = families.constraint([(extra, 1)], ">=", 1)
    equations.insert(random.below(len(equations) + 1), ("".join(left), "".join(right)))
    return variables, letters, equations, constraints, "unsat", None


def is_rotation(u, v):
    return len(u) == len(v) and v in u + u


def conjugate(random, block, length, letters, sat):
    """P u = v P over a block of variables; None when no word of the kind asked was found."""
    variables = random.shuffled(UPPER)[:block]
    for _ in range(50):
        u = families.word(random, letters, length, length)
        if len(set(u)) < 2:
            continue
        if sat:
            k = random.between(1, length - 1)
            v = u[k:] + u[:k]
            # u = x y and v = y x: P = y, the block's first variable, the rest empty.
            assignment = {x: "" for x in variables}
            assignment[variables[0]] = u[k:]
            return variables, v, u, assignment
        for _ in range(50):
            v = "".join(random.shuffled(u))
            if not is_rotation(u, v):
                return variables, v, u, None
    return None


def write_probes(folder, sizes):
    """The probes as SMT-LIB scripts (a problem file names a variable by one character)."""
    os.makedirs(folder, exist_ok=True)
    records = []
    for n in sizes:
        for family, pairs in (("definitions", simplify_probes.definitions(n)),
                              ("chain", simplify_probes.chain(n))):
            name = f"{family}{n}-001-sat"
            with open(os.path.join(folder, name + ".smt2"), "w") as file:
                file.write(simplify_probes.smt_script(pairs))
            records.append({"name": name, "family": f"{family}{n}", "expected": "sat"})
    hardset.write_manifest(folder, records)
    return records


def write_set(folder, seed=1, count=3, axes=tuple(AXES)):
    os.makedirs(folder, exist_ok=True)
    random = hardset.Random(seed)
    records = []

    def emit(family, index, expected, text, solution=None, equations=()):
        if solution is not None:  # the planted words must solve the equations
            for left, right in equations:
                assert hardset.substitute(left, solution) == hardset.substitute(right, solution)
        name = f"{family}-{index + 1:03d}-{expected}"
        hardset.write_problem(folder, name, text)
        records.append({"name": name, "family": family, "expected": expected, "seed": seed})

    for axis in axes:
        for value in AXES[axis]:
            shape = dict(BASE, **{axis: value})
            for kind in ("planted", "parikh", "length"):
                family = f"{kind}-{axis}{value}"
                for index in range(count):
                    variables, letters, equations, constraints, expected, solution = \
                        system(random, shape, kind)
                    text = families.render(variables, letters, equations, constraints)
                    emit(family, index, expected, text, solution, equations)
    for block in CONJUGATE_BLOCKS:
        for sat in (True, False):
            for index in range(count):
                made = conjugate(random, block, BASE["side"] // 4, LETTERS[:BASE["alphabet"]],
                                 sat)
                if made is None:
                    continue
                variables, v, u, solution = made
                p = "".join(variables)
                equations = [(p + u, v + p)]
                text = families.render(variables, set(u), equations)
                emit(f"conjugate-block{block}", index + count * (not sat),
                     "sat" if sat else "unsat", text, solution, equations)
    hardset.write_manifest(folder, records)
    return records


def solved(row):
    return row["result"] in ("sat", "unsat")


def summary(label, times, memories, limit):
    """solved, median of the solved, PAR-2, peak MiB; times holds None for the unsolved."""
    done = [t for t in times if t is not None]
    par2 = sum(t if t is not None else 2 * limit for t in times)
    median = f"{statistics.median(done):.2f}" if done else "-"
    peak = f"{max(memories):.0f}" if memories else "-"
    return [label, len(done), median, f"{par2:.1f}", peak], par2


def growth_tables(runs_tsv, limit):
    with open(runs_tsv) as file:
        rows = [r for r in csv.DictReader(file, delimiter="\t") if r["result"] != "skipped"]
    return tables_of(rows, limit)


def tables_of(rows, limit):
    families_seen = sorted({r["family"] for r in rows})
    labels = list(dict.fromkeys(r["solver"] for r in rows))
    lines = []
    for family in families_seen + ["total"]:
        group = [r for r in rows if family == "total" or r["family"] == family]
        problems = sorted({r["problem"] for r in group})
        lines.append(f"### {family} ({len(problems)} problems, limit {limit:g} s)\n")
        lines.append("| solver | solved | median s | PAR-2 s | peak MiB |")
        lines.append("| --- | ---: | ---: | ---: | ---: |")
        par2 = {}
        for label in labels:
            mine = {r["problem"]: r for r in group if r["solver"] == label}
            times = [float(mine[p]["wall_s"]) if p in mine and solved(mine[p]) else None
                     for p in problems]
            memories = [float(r["max_rss_mb"]) for r in mine.values() if r["max_rss_mb"]]
            row, par2[label] = summary(label, times, memories, limit)
            lines.append("| " + " | ".join(str(c) for c in row) + " |")
        if all(label in labels for label in PAIR):
            times, memories = [], []
            for p in problems:
                pair = [r for r in group if r["problem"] == p and r["solver"] in PAIR]
                good = [float(r["wall_s"]) for r in pair if solved(r)]
                times.append(min(good) if good else None)
            row, pair_par2 = summary("faster pair", times, memories, limit)
            lines.append("| " + " | ".join(str(c) for c in row) + " |")
            if STRATEGY in par2 and pair_par2 > 0:
                lines.append(f"\n{STRATEGY} PAR-2 / faster pair's: "
                             f"{par2[STRATEGY] / pair_par2:.2f}")
        lines.append("")
    return "\n".join(lines)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=3, help="problems per family and size")
    parser.add_argument("--axes", default=",".join(AXES))
    parser.add_argument("--probes", default=",".join(str(n) for n in PROBE_SIZES),
                        help="sizes of the chain and definitions probes ('' for none)")
    parser.add_argument("--limit", type=float, default=10.0)
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("--solver", action="append", default=[])
    parser.add_argument("--generate-only", action="store_true")
    args, rest = parser.parse_known_args(argv)
    axes = [a for a in args.axes.split(",") if a]
    probes = [int(n) for n in args.probes.split(",") if n]
    folder = os.path.join(args.out, "problems")
    probe_folder = os.path.join(args.out, "probes")
    write_set(folder, args.seed, args.count, axes)
    if probes:
        write_probes(probe_folder, probes)
    if args.generate_only:
        return 0
    # The families with every solver; the probes, scripts only, with kelvane's default strategy
    # on the script and the peers.
    rounds = [(folder, "runs", args.solver or DEFAULT_SOLVERS)]
    if probes:
        rounds.append((probe_folder, "probe-runs", PROBE_SOLVERS))
    text = ""
    for source, name, solvers in rounds:
        runs = os.path.join(args.out, name)
        code = compare.main([source, "--limit", str(args.limit), "-j", str(args.jobs), "--out",
                             runs] + [f"--solver={s}" for s in solvers] + rest)
        if code:
            return code
        text += growth_tables(os.path.join(runs, "runs.tsv"), args.limit) + "\n"
    with open(os.path.join(args.out, "growth.md"), "w") as file:
        file.write(text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
