#!/usr/bin/env python3
"""Writes huge SMT-LIB scripts and problem files and measures kelvane on each under a CPU limit:
CPU time against the limit plus one second (wall time too, which load on the machine stretches),
and peak memory (resident set) against 1 GB. The
reading and translating steps are under the limits like the solving, so every input must end in
time, however far it got.

    python3 bench/huge_inputs.py --kelvane build/kelvane [--limit 10] [--out DIR] [--only NAME]

The inputs (n = 10^5 unless --scale says otherwise):
  many-declarations   n declared string constants, one equation over two of them
  one-long-equation   n declared string constants, one equation over all of them
  many-lengths        n declared constants, each with a length constraint
  long-sum            one length constraint summing the lengths of n constants
  long-literal        a literal of 10^6 letters equated with x ++ "b" ++ y
  deep-concat         str.++ nested n deep
  deep-let            let nested n deep
  deep-sum            + nested n deep over a length
  deep-not            not nested n deep over a comparison
  file-many-variables a problem file whose equation has 10^5 letters over 26 variables
"""

import argparse
import os
import resource
import subprocess
import sys
import time


def many_declarations(n):
    lines = [f"(declare-const x{i} String)" for i in range(n)]
    lines.append('(assert (= (str.++ x0 "ab") (str.++ "a" x1)))')
    return "\n".join(lines + ["(check-sat)"]) + "\n"


def one_long_equation(n):
    lines = [f"(declare-const x{i} String)" for i in range(n)]
    left = " ".join(f"x{i}" for i in range(n))
    right = " ".join(f"x{(i + 1) % n}" for i in range(n))
    lines.append(f'(assert (= (str.++ {left} "a") (str.++ "b" {right})))')
    return "\n".join(lines + ["(check-sat)"]) + "\n"


def many_lengths(n):
    lines = [f"(declare-const x{i} String)" for i in range(n)]
    lines += [f"(assert (>= (str.len x{i}) {i % 7}))" for i in range(n)]
    lines.append('(assert (= (str.++ x0 "ab") (str.++ "a" x1)))')
    return "\n".join(lines + ["(check-sat)"]) + "\n"


def long_sum(n):
    lines = [f"(declare-const x{i} String)" for i in range(n)]
    total = " ".join(f"(str.len x{i})" for i in range(n))
    lines.append(f"(assert (= (+ {total}) 1))")
    lines.append('(assert (= (str.++ x0 "a") (str.++ "a" x0)))')
    return "\n".join(lines + ["(check-sat)"]) + "\n"


def long_literal(n):
    word = ("ab" * (n // 2 + 1))[:n]
    return (
        "(declare-const x String)\n(declare-const y String)\n"
        f'(assert (= "{word}" (str.++ x "b" y)))\n(check-sat)\n'
    )


def deep_concat(n):
    term = "(str.++ x " * n + '"a"' + ")" * n
    return f'(declare-const x String)\n(assert (= {term} (str.++ "a" x)))\n(check-sat)\n'


def deep_let(n):
    body = "(str.++ " + " ".join(f"v{i}" for i in range(0, n, max(1, n // 8))) + ")"
    term = "".join(f"(let ((v{i} x)) " for i in range(n)) + f"(= {body} x)" + ")" * n
    return f"(declare-const x String)\n(assert {term})\n(check-sat)\n"


def deep_sum(n):
    term = "(+ 1 " * n + "(str.len x)" + ")" * n
    return f"(declare-const x String)\n(assert (>= {term} 0))\n(check-sat)\n"


def deep_not(n):
    term = "(not " * n + "(>= (str.len x) 1)" + ")" * n
    return f"(declare-const x String)\n(assert {term})\n(check-sat)\n"


def file_many_variables(n):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    left = "".join(letters[i % 26] for i in range(n))
    right = "".join(letters[(i * 7 + 3) % 26] for i in range(n))
    return f"Variables {{{letters}}}\nTerminals {{ab}}\nEquation: {left}a = b{right}\nAuto(0)\n"


INPUTS = {
    "many-declarations": (many_declarations, ".smt2"),
    "one-long-equation": (one_long_equation, ".smt2"),
    "many-lengths": (many_lengths, ".smt2"),
    "long-sum": (long_sum, ".smt2"),
    "long-literal": (lambda n: long_literal(10 * n), ".smt2"),
    "deep-concat": (deep_concat, ".smt2"),
    "deep-let": (deep_let, ".smt2"),
    "deep-sum": (deep_sum, ".smt2"),
    "deep-not": (deep_not, ".smt2"),
    "file-many-variables": (file_many_variables, ".eq"),
}


def measure(kelvane, path, limit):
    """(wall seconds, CPU seconds, peak resident MB, exit status, first output line) of one
    run."""
    start = time.monotonic()
    proc = subprocess.Popen(
        [kelvane, "-n", "-C", str(limit), path],
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
    )
    out, _ = proc.communicate()
    wall = time.monotonic() - start
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    peak = usage.ru_maxrss / 1024.0  # the largest of the children so far
    cpu = usage.ru_utime + usage.ru_stime
    lines = out.decode(errors="replace").splitlines()
    return wall, cpu, peak, proc.returncode, (lines[0] if lines else "-")[:40]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelvane", required=True)
    parser.add_argument("--limit", type=int, default=10)
    parser.add_argument("--scale", type=int, default=100000)
    parser.add_argument("--out", default="/tmp/kelvane-huge-inputs")
    parser.add_argument("--only", action="append")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    failed = False
    print(f"{'input':22} {'MB in':>7} {'wall s':>7} {'CPU s':>7} {'peak MB':>8} status  answer")
    for name, (make, suffix) in INPUTS.items():
        if args.only and name not in args.only:
            continue
        path = os.path.join(args.out, name + suffix)
        with open(path, "w") as f:
            f.write(make(args.scale))
        size = os.path.getsize(path) / 1e6
        # Each input in its own process, so that the peak is its own.
        result = subprocess.run(
            [sys.executable, __file__, "--measure-one", args.kelvane, path, str(args.limit)],
            capture_output=True,
            text=True,
        )
        wall, cpu, peak, status, answer = result.stdout.strip().split("\t")
        wall, cpu, peak = float(wall), float(cpu), float(peak)
        ok = cpu <= args.limit + 1 and peak < 1024 and int(status) >= 0
        failed |= not ok
        flag = "" if ok else "  <-- over"
        print(f"{name:22} {size:7.1f} {wall:7.2f} {cpu:7.2f} {peak:8.0f} {status:>6}  {answer}{flag}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--measure-one":
        wall, cpu, peak, status, answer = measure(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        print(f"{wall:.2f}\t{cpu:.2f}\t{peak:.0f}\t{status}\t{answer}")
    else:
        main()
