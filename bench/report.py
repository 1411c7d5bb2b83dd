"""Tables of a benchmark run: per family and in total, one row per solver configuration, as
Markdown; and the raw runs as TSV, one line per (solver, problem).

PAR-2 is the sum of the wall times of the solved problems plus twice the limit for every other
one (a wrong answer included). The encoding and search columns sum kelvane's printed "Encoding"
and "Solving" lines over the runs that printed them (a run killed at the limit prints none).
"""

import csv

COLUMNS = ["solver", "solved", "sat", "unsat", "wrong", "timeout", "unknown", "error", "PAR-2 s",
           "encode s", "search s"]
TSV_FIELDS = ["solver", "kind", "problem", "family", "file", "input", "verdict", "verified",
              "result", "status", "signal", "wall_s", "cpu_s", "max_rss_mb", "encode_s",
              "search_s", "iterations", "expected", "note"]
VIRTUAL_BEST = "virtual best"


def seconds(value):
    return "" if value is None else f"{value:.3f}"


def tsv_row(run):
    outcome = run.outcome
    return {
        "solver": run.config.label,
        "kind": run.config.kind,
        "problem": run.problem.ident,
        "family": run.problem.family,
        "file": run.problem.eq_path if run.config.reads_eq() else
        (run.problem.smt_path or run.problem.eq_path),
        "input": run.input_kind,
        "verdict": run.verdict,
        "verified": {True: "yes", False: "no", None: ""}[run.verified],
        "result": run.result,
        "status": "" if outcome is None or outcome.status is None else outcome.status,
        "signal": "" if outcome is None or outcome.signal is None else outcome.signal,
        "wall_s": "" if outcome is None else seconds(outcome.wall),
        "cpu_s": "" if outcome is None else seconds(outcome.cpu),
        "max_rss_mb": "" if outcome is None else f"{outcome.max_rss_mb:.1f}",
        "encode_s": seconds(run.encode_s),
        "search_s": seconds(run.search_s),
        "iterations": "" if run.iterations is None else run.iterations,
        "expected": run.problem.expected or "",
        "note": " ".join(run.note.split()),
    }


def write_tsv(runs, path):
    with open(path, "w", newline="") as file:
        writer = csv.DictWriter(file, fieldnames=TSV_FIELDS, delimiter="\t", lineterminator="\n")
        writer.writeheader()
        for run in runs:
            writer.writerow(tsv_row(run))


def solved(run):
    return run.result in ("sat", "unsat")


def summary_row(label, runs, limit):
    counts = {key: sum(r.result == key for r in runs)
              for key in ("sat", "unsat", "wrong", "timeout", "unknown", "error")}
    par2 = sum(r.outcome.wall if solved(r) else 2 * limit for r in runs)
    timed = [r for r in runs if r.encode_s is not None]
    encode = sum(r.encode_s for r in timed) if timed else None
    search = sum(r.search_s for r in timed) if timed else None
    return [label, counts["sat"] + counts["unsat"], counts["sat"], counts["unsat"],
            counts["wrong"], counts["timeout"], counts["unknown"], counts["error"], f"{par2:.1f}",
            "-" if encode is None else f"{encode:.1f}", "-" if search is None else f"{search:.1f}"]


def virtual_best_row(by_problem, limit):
    """The best of all configurations on each problem: solved if any solved it, in its time."""
    solved_count, sat, unsat, par2 = 0, 0, 0, 0.0
    for runs in by_problem.values():
        good = [r for r in runs if solved(r)]
        if good:
            best = min(good, key=lambda r: r.outcome.wall)
            solved_count += 1
            sat += best.result == "sat"
            unsat += best.result == "unsat"
            par2 += best.outcome.wall
        else:
            par2 += 2 * limit
    return [VIRTUAL_BEST, solved_count, sat, unsat, "", "", "", "", f"{par2:.1f}", "", ""]


def markdown_table(rows):
    lines = ["| " + " | ".join(COLUMNS) + " |",
             "| " + " | ".join(["---"] + ["---:"] * (len(COLUMNS) - 1)) + " |"]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines)


def tables(runs, configs, limit):
    """Markdown: one table per family (when there are several) and the total."""
    counted = [r for r in runs if r.result != "skipped"]
    families = sorted({r.problem.family for r in counted})
    groups = ([(family, [r for r in counted if r.problem.family == family])
               for family in families] if len(families) > 1 else [])
    groups.append(("total", counted))
    parts = []
    for name, group in groups:
        problems = {r.problem.ident for r in group}
        parts.append(f"### {name} ({len(problems)} problems, limit {limit:g} s)\n")
        rows, by_problem = [], {}
        for config in configs:
            mine = [r for r in group if r.config is config]
            if mine:
                rows.append(summary_row(config.label, mine, limit))
        for r in group:
            by_problem.setdefault(r.problem.ident, []).append(r)
        if len(rows) > 1:
            rows.append(virtual_best_row(by_problem, limit))
        parts.append(markdown_table(rows) + "\n")
    skipped = {}
    for r in runs:
        if r.result == "skipped":
            skipped[r.config.label] = skipped.get(r.config.label, 0) + 1
    for label, count in skipped.items():
        parts.append(f"{label}: {count} problems without an .eq file not run.\n")
    return "\n".join(parts)


def wrong_list(runs):
    lines = [f"- {r.config.label} on {r.problem.main_path()}: {r.verdict}, {r.note}"
             for r in runs if r.result == "wrong"]
    return "\n".join(lines)
