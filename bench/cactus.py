#!/usr/bin/env python3
"""Cactus plot of a benchmark run: for every solver configuration, how many problems it solved
within a time, on a logarithmic time axis. Reads the runs.tsv that compare.py writes, so it can
also be run on its own, by an interpreter that has matplotlib:

  python3 bench/cactus.py RESULTS/runs.tsv RESULTS/cactus.png --limit 10 [--family NAME]
"""

import argparse
import csv
import sys


def read_rows(path):
    with open(path, newline="") as file:
        return list(csv.DictReader(file, delimiter="\t"))


def plot(rows, limit, path, title):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    labels = list(dict.fromkeys(row["solver"] for row in rows))
    problems = len({row["problem"] for row in rows})
    figure, axes = plt.subplots(figsize=(8, 5))
    shortest = limit
    for label in labels:
        times = sorted(float(row["wall_s"]) for row in rows
                       if row["solver"] == label and row["result"] in ("sat", "unsat"))
        shortest = min([shortest] + times)
        # A step up at every solve, held to the limit.
        xs = times + [limit]
        ys = list(range(1, len(times) + 1)) + [len(times)]
        axes.step(xs, ys, where="post", label=f"{label} ({len(times)})")
    axes.set_xscale("log")
    axes.set_xlim(max(shortest * 0.8, 1e-3), limit * 1.05)
    axes.set_ylim(0, problems * 1.02 + 1)
    axes.set_xlabel("wall time (s)")
    axes.set_ylabel(f"problems solved (of {problems})")
    axes.set_title(title)
    axes.grid(True, which="both", alpha=0.3)
    axes.legend(loc="upper left", fontsize="small")
    figure.tight_layout()
    figure.savefig(path, dpi=120)
    plt.close(figure)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("runs")
    parser.add_argument("png")
    parser.add_argument("--limit", type=float, default=10.0)
    parser.add_argument("--family", help="only the problems of this family")
    parser.add_argument("--title", default="")
    args = parser.parse_args()
    rows = [row for row in read_rows(args.runs)
            if row["result"] != "skipped" and (not args.family or row["family"] == args.family)]
    plot(rows, args.limit, args.png, args.title or args.family or "all problems")
    return 0


if __name__ == "__main__":
    sys.exit(main())
