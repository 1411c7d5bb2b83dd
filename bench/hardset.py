#!/usr/bin/env python3
"""A fixed, seeded set of satisfiable problems larger than the shared sets, where the SAT method's
time goes into the search: one or two equations, 6 to 12 variables, 2 or 3 letters, 30 to 60
symbols. Each is built around a planted assignment: a random left side, and a right side that
spells out the left side's image under the assignment, mostly through variables whose words fit
at the current position. The planted assignment is in manifest.jsonl beside the files.

  python3 bench/hardset.py --out DIR [--seed 1] [--count 100]
                           [--gen build/tests/kelvane_gen --gen-count 20]

--gen adds the small planted problems of the project's own generator (kelvane_gen). The random
numbers are splitmix64, so a seed writes the same files everywhere.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

DEFAULT_SEED = 1
DEFAULT_COUNT = 100
FAMILY = "planted-hard"
GEN_FAMILY = "gen-planted"
CLAUSE = "SatGlucose(0)"
MIN_SYMBOLS, MAX_SYMBOLS = 30, 60
SHAPE = {
    "empty": 3,  # percent of variables planted empty
    "short": (2, 3),  # planted word lengths
    "long": (4, 7),  # ... for the variables drawn long
    "long_share": 40,  # percent of variables drawn long
    "left_variables": 70,  # percent of the left side's symbols that are variables
    "fit": 80,  # percent of positions where the right side takes a variable whose word fits
    "across": 90,  # percent of those where it prefers one that ends inside a left symbol's image
    "slip": 6,  # percent of positions where an empty variable slips in
}


class Random:
    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.state = seed & self.MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def between(self, low, high):
        return low + self.below(high - low + 1)

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]

    def shuffled(self, items):
        items = list(items)
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]
        return items


def plant(random, variables, letters):
    assignment = {}
    for v in variables:
        low, high = SHAPE["long"] if random.chance(SHAPE["long_share"]) else SHAPE["short"]
        length = 0 if random.chance(SHAPE["empty"]) else random.between(low, high)
        assignment[v] = "".join(random.pick(letters) for _ in range(length))
    return assignment


def left_side(random, length, variables, letters, unused):
    side = []
    for _ in range(length):
        if random.chance(SHAPE["left_variables"]):
            pool = unused if unused and random.chance(70) else variables
            v = random.pick(sorted(pool))
            unused.discard(v)
            side.append(v)
        else:
            side.append(random.pick(letters))
    return side


def image_cuts(side, assignment):
    """Positions in the image where one symbol of side ends and the next begins."""
    at, cuts = 0, {0}
    for s in side:
        at += len(assignment.get(s, s))
        cuts.add(at)
    return cuts


def matching_side(random, image, variables, assignment, unused, cuts):
    """Symbols whose image is image, eaten from the left: a variable whose word comes next when
    one fits (unused variables first), else the next letter; now and then an empty variable."""
    empties = [v for v in variables if not assignment[v]]
    side, at = [], 0
    while at < len(image) or not side:
        if empties and (at == len(image) or random.chance(SHAPE["slip"])):
            side.append(random.pick(empties))
            continue
        fitting = [v for v in variables if assignment[v] and image.startswith(assignment[v], at)]
        if fitting and random.chance(SHAPE["fit"]):
            across = [v for v in fitting if at + len(assignment[v]) not in cuts]
            if across and random.chance(SHAPE["across"]):
                fitting = across
            fresh = [v for v in fitting if v in unused]
            v = random.pick(fresh if fresh else fitting)
            unused.discard(v)
            side.append(v)
            at += len(assignment[v])
        else:
            side.append(image[at])
            at += 1
    return side


def substitute(side, assignment):
    return "".join(assignment.get(s, s) for s in side)


def planted_problem(random):
    variables = random.shuffled("ABCDEFGHIJKLMNOPQRSTUVWXYZ")[:random.between(6, 12)]
    letters = random.shuffled("abcdefghijklmnopqrstuvwxyz")[:random.between(2, 3)]
    assignment = plant(random, variables, letters)
    count = random.between(1, 2)
    total = random.between(MIN_SYMBOLS, MAX_SYMBOLS)
    unused = set(variables)
    equations = []
    for index in range(count):
        share = total // count + (total % count if index == 0 else 0)
        length = max(2, share // 2)
        best = None
        for _ in range(200):
            trial_unused = set(unused)
            left = left_side(random, length, variables, letters, trial_unused)
            right = matching_side(random, substitute(left, assignment), variables, assignment,
                                  trial_unused, image_cuts(left, assignment))
            size = len(left) + len(right)
            if left != right and (best is None or abs(size - share) < abs(best[2] - share)):
                best = (left, right, size, trial_unused)
            if abs(size - share) <= 1 and left != right:
                break
            length = max(1, length + (1 if size < share else -1))
        left, right, _, unused = best
        if random.chance(50):
            left, right = right, left
        equations.append(("".join(left), "".join(right)))
    return variables, letters, equations, assignment


def render(variables, letters, equations):
    lines = ["Variables {" + "".join(variables) + "}", "Terminals {" + "".join(letters) + "}"]
    lines += [f"Equation: {left} = {right}" for left, right in equations]
    return "\n".join(lines + [CLAUSE]) + "\n"


def write_set(folder, seed=DEFAULT_SEED, count=DEFAULT_COUNT, gen=None, gen_count=0):
    """Writes the set into folder (its old .eq files and manifest replaced); returns the paths."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.endswith(".eq") or name == "manifest.jsonl":
            os.unlink(os.path.join(folder, name))
    random = Random(seed)
    records, paths = [], []
    for index in range(count):
        symbols = 0
        while not MIN_SYMBOLS <= symbols <= MAX_SYMBOLS:
            variables, letters, equations, assignment = planted_problem(random)
            symbols = sum(len(left) + len(right) for left, right in equations)
        name = f"hard-{index + 1:03d}"
        paths.append(write_problem(folder, name, render(variables, letters, equations)))
        records.append({"name": name, "family": FAMILY, "expected": "sat", "seed": seed,
                        "vars": len(variables), "eqs": len(equations), "symbols": symbols,
                        "solution": assignment})
    if gen and gen_count:
        records += add_generated(folder, gen, seed, gen_count, paths)
    write_manifest(folder, records)
    return paths


def write_manifest(folder, records):
    """manifest.jsonl in folder: one JSON record per line, keys sorted."""
    with open(os.path.join(folder, "manifest.jsonl"), "w") as file:
        for record in records:
            file.write(json.dumps(record, sort_keys=True) + "\n")


def write_problem(folder, name, text):
    path = os.path.join(folder, name + ".eq")
    with open(path, "w") as file:
        file.write(text)
    return path


def add_generated(folder, gen, seed, count, paths):
    """The planted problems among kelvane_gen's first count, renamed gen-N-KIND.eq."""
    if not shutil.which(gen):
        raise FileNotFoundError(f"cannot run {gen} (built with the tests: build/tests/kelvane_gen)")
    records = []
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([gen, "--seed", str(seed), "--count", str(count), "--out", scratch],
                       check=True)
        for name in sorted(os.listdir(scratch), key=lambda n: int(n.split("-")[0])):
            stem = name[:-len(".eq")]
            index, _, kind = stem.partition("-")
            if not kind.startswith("planted"):
                continue
            with open(os.path.join(scratch, name)) as file:
                text = file.read()
            new_name = f"gen-{int(index):03d}-{kind}"
            paths.append(write_problem(folder, new_name, text))
            records.append({"name": new_name, "family": GEN_FAMILY, "expected": "sat",
                            "seed": seed})
    return records


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True, help="folder to write the set into")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--count", type=int, default=DEFAULT_COUNT)
    parser.add_argument("--gen", help="kelvane_gen binary, for its small planted problems too")
    parser.add_argument("--gen-count", type=int, default=20,
                        help="how many problems kelvane_gen draws (only the planted are kept)")
    args = parser.parse_args()
    paths = write_set(args.out, args.seed, args.count, args.gen, args.gen_count)
    print(f"{len(paths)} problems in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
