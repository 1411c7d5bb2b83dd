#!/usr/bin/env python3
"""A seeded mutation campaign of SMT-LIB scripts whose integer terms sit at the 32-bit and 64-bit
edges, against z3. Each script is a small word problem (a few string constants, word equations,
length constraints); its numerals are then pushed to values near +-2^31, 2^32, 2^62, 2^63, 2^64,
as coefficients, bounds and differences. kelvane (default strategy, -C LIMIT) must end without a
signal, within its limit (30 s of wall time at the most), and never contradict z3: sat where
z3 says unsat or the other way round. Faults are kept
in --out for the fuzz target's regression folder.

    python3 bench/integer_edges.py --kelvane build/kelvane [--count 10000] [--seed 1] [-j 6]
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

EDGES = [2**31, 2**32, 2**61, 2**62, 2**63, 2**64]


def edge_value(rng):
    value = rng.choice(EDGES) + rng.choice([-2, -1, 0, 0, 1, 2])
    return -value if rng.random() < 0.4 else value


def numeral(value):
    return str(value) if value >= 0 else f"(- {-value})"


def small_number(rng):
    return rng.choice([0, 1, 2, 3, 5, 9, 16, 78])


def edge_number(rng, p_edge):
    """A numeral term: near an edge with probability p_edge, else small, sometimes a difference
    that lands near an edge the way the reproducers wrote it."""
    if rng.random() >= p_edge:
        return numeral(small_number(rng) * rng.choice([1, -1]))
    if rng.random() < 0.2:
        big = rng.choice(EDGES)
        return f"(- {big} {rng.choice([1, 2])})"
    return numeral(edge_value(rng))


def word(rng, names, letters):
    parts = []
    for _ in range(rng.randint(1, 5)):
        if rng.random() < 0.6:
            parts.append(rng.choice(names))
        else:
            parts.append('"' + "".join(rng.choice(letters) for _ in range(rng.randint(1, 3))) + '"')
    return parts[0] if len(parts) == 1 else "(str.++ " + " ".join(parts) + ")"


def length_term(rng, names, ints, p_edge):
    terms = []
    for _ in range(rng.randint(1, 3)):
        unknown = f"(str.len {rng.choice(names)})" if not ints or rng.random() < 0.7 else rng.choice(ints)
        r = rng.random()
        if r < 0.5:
            terms.append(f"(* {edge_number(rng, p_edge)} {unknown})")
        elif r < 0.8:
            terms.append(unknown)
        else:
            terms.append(edge_number(rng, p_edge))
    return terms[0] if len(terms) == 1 else "(+ " + " ".join(terms) + ")"


def script(rng):
    n = rng.randint(1, 3)
    names = [f"x{i}" for i in range(n)]
    ints = [f"n{i}" for i in range(rng.randint(0, 1))]
    letters = "ab"[: rng.randint(1, 2)]
    p_edge = rng.choice([0.3, 0.5, 0.8])
    lines = [f"(declare-const {v} String)" for v in names]
    lines += [f"(declare-const {v} Int)" for v in ints]
    for _ in range(rng.randint(1, 2)):
        lines.append(f"(assert (= {word(rng, names, letters)} {word(rng, names, letters)}))")
    for _ in range(rng.randint(1, 3)):
        op = rng.choice(["<=", "<", ">=", ">", "="])
        left = length_term(rng, names, ints, p_edge)
        right = edge_number(rng, p_edge) if rng.random() < 0.7 else length_term(rng, names, ints, p_edge)
        atom = f"({op} {left} {right})"
        if rng.random() < 0.15:
            atom = f"(not {atom})"
        lines.append(f"(assert {atom})")
    for v in ints:
        if rng.random() < 0.5:
            lines.append(f"(assert (= (str.len {rng.choice(names)}) {v}))")
    return "\n".join(lines + ["(check-sat)"]) + "\n"


def verdict(output):
    for line in output.splitlines():
        if line in ("sat", "unsat", "unknown", "timeout"):
            return line
    return "none"


def run_one(kelvane, limit, text):
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", delete=False) as f:
        f.write(text)
        path = f.name
    try:
        try:
            k = subprocess.run(
                [kelvane, "-n", "-C", str(limit), path],
                capture_output=True,
                text=True,
                timeout=limit + 30,
            )
        except subprocess.TimeoutExpired:
            return "hang", "none", "not run"
        try:
            z = subprocess.run(["z3", "-T:10", path], capture_output=True, text=True, timeout=30)
            z3 = verdict(z.stdout)
        except subprocess.TimeoutExpired:
            z3 = "timeout"
        return k.returncode, verdict(k.stdout), z3
    finally:
        os.unlink(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelvane", required=True)
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--limit", type=int, default=1)
    parser.add_argument("-j", type=int, default=6)
    parser.add_argument("--out", default="/tmp/kelvane-integer-edges")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    scripts = [script(rng) for _ in range(args.count)]
    results = []
    with ThreadPoolExecutor(args.j) as pool:
        for result in pool.map(lambda t: run_one(args.kelvane, args.limit, t), scripts):
            results.append(result)
            if len(results) % 1000 == 0:
                print(f"{len(results)} scripts run", file=sys.stderr, flush=True)
    tally = {}
    faults = 0
    for i, (status, ours, z3) in enumerate(results):
        tally[(ours, z3)] = tally.get((ours, z3), 0) + 1
        hang = status == "hang"
        signal = not hang and status < 0
        contradiction = {ours, z3} == {"sat", "unsat"}
        if hang or signal or contradiction:
            faults += 1
            kind = "hang" if hang else "signal" if signal else "contradiction"
            with open(os.path.join(args.out, f"{kind}-{i}.smt2"), "w") as f:
                f.write(scripts[i])
            print(f"{kind}: script {i} (kelvane {ours} status {status}, z3 {z3})")
    print(f"{args.count} scripts, seed {args.seed}, -C {args.limit}: {faults} faults")
    print(f"{'kelvane':>8} {'z3':>8} {'count':>6}")
    for (ours, z3), count in sorted(tally.items()):
        print(f"{ours:>8} {z3:>8} {count:>6}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
