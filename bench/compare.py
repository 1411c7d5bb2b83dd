#!/usr/bin/env python3
"""Benchmark runner: solves sets of problems with kelvane configurations and with other SMT-LIB
solvers side by side under one wall-clock limit, checks every solution printed, and writes a
table per family, the raw runs and a cactus plot.

  python3 bench/compare.py --set ../shared/benchmarks/kepler22-eq \\
      --solver 'kelvane:SatGlucose(0),flags=--simplify' --solver z3 --solver cvc5 \\
      --limit 10 -j 4 --out results/kepler
  python3 bench/compare.py --hard-set --solver 'kelvane:SatGlucose(0)' --limit 20
  python3 bench/compare.py --self-test

Solvers are written KIND[:CLAUSE][,label=NAME][,bin=PATH][,flags=FLAGS] (see configs.py), so two
kelvane builds can run in one comparison: --solver 'kelvane:SatGlucose(0),bin=old/kelvane,
label=before' --solver 'kelvane:SatGlucose(0),label=after'.
"""

import argparse
import datetime
import importlib.util
import os
import platform
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True  # no __pycache__ beside the sources

import configs as configs_module  # noqa: E402
import eqfile  # noqa: E402
import hardset  # noqa: E402
import problems as problems_module  # noqa: E402
import report  # noqa: E402
import runner  # noqa: E402
import smtscript  # noqa: E402
import verdicts  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, with python3-matplotlib


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Runs kelvane, z3 and cvc5 on problem sets, checks every answer and writes "
                    "tables, the raw runs and a cactus plot.",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=configs_module.__doc__)
    parser.add_argument("paths", nargs="*", help="problem folders, files or lists of files")
    parser.add_argument("--set", action="append", default=[], metavar="PATH",
                        help="a folder of .eq/.smt2 files, one file, or a list of files")
    parser.add_argument("--solver", action="append", default=[], metavar="CONFIG",
                        help="a solver configuration (repeatable; default: kelvane:SatGlucose(0))")
    parser.add_argument("--limit", type=float, default=10.0, help="wall seconds per run")
    parser.add_argument("-j", "--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="runs at a time (default: half the cores)")
    parser.add_argument("--memory", type=int, default=4096,
                        help="address-space limit per run in MB (0: none)")
    parser.add_argument("--out", help="results folder (default: out/bench-DATE-TIME)")
    parser.add_argument("--kelvane", default=os.path.join(REPO, "build", "kelvane"),
                        help="kelvane binary for solvers without bin=")
    parser.add_argument("--kelvane2smt", default=os.path.join(REPO, "build", "kelvane2smt"),
                        help="writes the script for .eq files without an .smt2 beside them")
    parser.add_argument("--kelvane-flags", default="", metavar="FLAGS",
                        help="flags for every kelvane:... solver, e.g. --kelvane-flags=--simplify")
    parser.add_argument("--z3", default="z3", help="z3 binary")
    parser.add_argument("--cvc5", default="cvc5", help="cvc5 binary")
    parser.add_argument("--checker", default="z3",
                        help="solver that checks models with their values asserted ('none': "
                             "check on the .eq only)")
    parser.add_argument("--check-limit", type=float, default=30.0,
                        help="wall seconds for one model check")
    parser.add_argument("--hard-set", action="store_true",
                        help="add the generated hard satisfiable set (written into the results)")
    parser.add_argument("--hard-seed", type=int, default=hardset.DEFAULT_SEED)
    parser.add_argument("--hard-count", type=int, default=hardset.DEFAULT_COUNT)
    parser.add_argument("--hard-gen", metavar="KELVANE_GEN",
                        help="add kelvane_gen's small planted problems to the hard set")
    parser.add_argument("--hard-gen-count", type=int, default=20,
                        help="how many problems kelvane_gen draws (only the planted are kept)")
    parser.add_argument("--keep-work", action="store_true",
                        help="keep the temporary inputs (rewritten .eq copies, scripts)")
    parser.add_argument("-v", "--verbose", action="store_true", help="a line per finished run")
    parser.add_argument("--self-test", action="store_true",
                        help="check the answer checkers on known right and wrong answers")
    return parser.parse_args(argv)


def make_configs(args):
    defaults = {"kelvane": args.kelvane, "z3": args.z3, "cvc5": args.cvc5,
                "kelvane-flags": shlex.split(args.kelvane_flags)}
    written = args.solver or ["kelvane:SatGlucose(0)"]
    configs = [configs_module.parse_config(text, defaults) for text in written]
    configs_module.check_labels(configs)
    for config in configs:
        if not shutil.which(config.binary):
            raise ValueError(f"{config.label}: cannot run {config.binary}")
    return configs


def safe_name(text):
    return "".join(c if c.isalnum() or c in "-_." else "_" for c in text)


class Inputs:
    """The files the solvers read, written before the runs: rewritten copies of the .eq, and for
    every problem one SMT-LIB script with models switched on."""

    def __init__(self, work, kelvane2smt):
        self.work = work
        self.kelvane2smt = kelvane2smt
        self.eq = {}  # (problem, clause) -> path
        self.scripts = {}  # problem -> (path or None, input kind or why not)

    def prepare(self, problems, configs):
        clauses = sorted({c.clause for c in configs if c.reads_eq()}, key=str)
        wants_script = any(not c.reads_eq() for c in configs)
        for index, problem in enumerate(problems):
            base = os.path.join(self.work, f"{index:05d}-{safe_name(problem.stem)}")
            if problem.eq_path:
                text = verdicts.read_text(problem.eq_path)
                for number, clause in enumerate(clauses):
                    if clause is None:
                        self.eq[(problem.ident, clause)] = problem.eq_path
                        continue
                    path = f"{base}-{number}.eq"
                    with open(path, "w") as file:
                        file.write(eqfile.with_clause(text, clause))
                    self.eq[(problem.ident, clause)] = path
            if wants_script:
                self.scripts[problem.ident] = self.script(problem, base)

    def script(self, problem, base):
        kind = "smt2"
        if problem.smt_path:
            text = verdicts.read_text(problem.smt_path)
        else:
            converted = runner.run_limited([self.kelvane2smt, problem.eq_path], 60)
            if converted.status != 0:
                return None, f"kelvane2smt failed (status {converted.status})"
            text, kind = converted.stdout, "smt2 from kelvane2smt"
        path = base + ".smt2"
        with open(path, "w") as file:
            file.write(smtscript.solver_script(text))
        return path, kind


class Progress:
    def __init__(self, total, verbose):
        self.total, self.done, self.verbose = total, 0, verbose
        self.lock = threading.Lock()
        self.step = max(1, total // 20)

    def finished(self, run):
        with self.lock:
            self.done += 1
            wall = f"{run.outcome.wall:.2f}s" if run.outcome else ""
            if self.verbose or (run.verdict == "sat" and run.verified is False):
                print(f"[{self.done}/{self.total}] {run.config.label} {run.problem.ident}: "
                      f"{run.verdict} {wall} {run.check_note}", file=sys.stderr, flush=True)
            elif self.done % self.step == 0 or self.done == self.total:
                print(f"[{self.done}/{self.total}]", file=sys.stderr, flush=True)


def run_all(problems, configs, inputs, args, checker):
    progress = Progress(len(problems) * len(configs), args.verbose)
    stopping = threading.Event()

    def one(job):
        if stopping.is_set():
            return None
        problem, config = job
        run = verdicts.Run(config=config, problem=problem)
        if config.reads_eq():
            if not problem.eq_path:
                run.verdict = "skipped"
                progress.finished(run)
                return run
            path, run.input_kind = inputs.eq[(problem.ident, config.clause)], "eq"
        else:
            path, run.input_kind = inputs.scripts[problem.ident]
            if path is None:
                run.verdict, run.note = "error", run.input_kind
                progress.finished(run)
                return run
        run.input_path = path
        run.outcome = runner.run_limited(config.command(path), args.limit, args.memory)
        verdicts.read_run(run, path, checker, args.check_limit)
        progress.finished(run)
        return run

    # Problem by problem, every configuration of one problem next to the others.
    jobs = [(problem, config) for problem in problems for config in configs]
    pool = ThreadPoolExecutor(max_workers=args.jobs)
    try:
        futures = [pool.submit(one, job) for job in jobs]
        runs = [future.result() for future in futures]
    except KeyboardInterrupt:
        stopping.set()
        pool.shutdown(wait=False, cancel_futures=True)
        runner.kill_running()
        raise
    pool.shutdown()
    return runs


def version_of(config, runs):
    if config.kind in ("kelvane", "kelvane-smt"):
        for run in runs:
            if run.config is config and run.outcome and "Revision:" in run.outcome.stdout:
                lines = run.outcome.stdout.split("\n")
                revision = next(line for line in lines if line.startswith("Revision:"))
                return f"{lines[0].strip()}, {revision.strip()}"
        return ""
    try:
        shown = subprocess.run([config.binary, "--version"], capture_output=True, text=True,
                               timeout=10).stdout.strip().split("\n")
        return shown[0] if shown else ""
    except (OSError, subprocess.SubprocessError):
        return ""


def plot_all(out, runs, limit):
    """cactus.png over all problems, and one per family when there are several."""
    tsv = os.path.join(out, "runs.tsv")
    families = sorted({r.problem.family for r in runs if r.result != "skipped"})
    plots = [(None, "cactus.png")]
    if len(families) > 1:
        plots += [(family, f"cactus-{safe_name(family)}.png") for family in families]
    made = []
    for family, name in plots:
        command = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "cactus.py"), tsv,
                   os.path.join(out, name), "--limit", str(limit)] + \
            (["--family", family] if family else [])
        python = sys.executable if importlib.util.find_spec("matplotlib") else \
            SYSTEM_PYTHON if os.path.exists(SYSTEM_PYTHON) else None
        if python is None:
            return "no plot: matplotlib is missing (scripts/install-deps.sh bench)"
        done = subprocess.run([python] + command, capture_output=True, text=True)
        if done.returncode != 0:
            return "no plot: " + (done.stderr.strip().split("\n") or [""])[-1]
        made.append(name)
    return "plots: " + ", ".join(made)


def write_wrong_outputs(out, runs):
    wrong = [r for r in runs if r.result == "wrong" and r.outcome]
    if not wrong:
        return
    folder = os.path.join(out, "wrong")
    os.makedirs(folder, exist_ok=True)
    for r in wrong:
        name = safe_name(f"{r.config.label}__{r.problem.ident}") + ".txt"
        with open(os.path.join(folder, name), "w") as file:
            file.write(f"# {' '.join(r.config.command(r.input_path))}\n# {r.note}\n")
            file.write(r.outcome.stdout + "\n# stderr\n" + r.outcome.stderr)


def header(args, configs, runs, problems, argv):
    lines = [f"# Benchmark run {datetime.datetime.now():%Y-%m-%d %H:%M}", "",
             f"- command: `{' '.join(shlex.quote(a) for a in ['bench/compare.py'] + argv)}`",
             f"- {len(problems)} problems, limit {args.limit:g} s wall, {args.jobs} parallel "
             f"runs, memory {args.memory or 'unlimited'} MB, host {platform.node()} "
             f"({os.cpu_count()} cores)"]
    for config in configs:
        version = version_of(config, runs)
        lines.append(f"- {config.label}: `{config.binary}`" + (f" ({version})" if version else ""))
    return "\n".join(lines) + "\n"


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    args = parse_arguments(argv)
    if args.self_test:
        import selftest

        return selftest.run(shutil.which(args.checker) if args.checker != "none" else None)
    try:
        configs = make_configs(args)
    except ValueError as error:
        print(f"compare.py: {error}", file=sys.stderr)
        return 2
    out = args.out or os.path.join("out", f"bench-{datetime.datetime.now():%Y%m%d-%H%M%S}")
    os.makedirs(out, exist_ok=True)
    sources = args.paths + args.set
    if args.hard_set:
        folder = os.path.join(out, "hard-set")
        hardset.write_set(folder, args.hard_seed, args.hard_count, args.hard_gen,
                          args.hard_gen_count)
        sources.append(folder)
    if not sources:
        print("compare.py: no problems (name a folder, a file or --hard-set)", file=sys.stderr)
        return 2
    problems = problems_module.collect(sources)
    checker = None if args.checker == "none" else shutil.which(args.checker)
    if args.checker != "none" and not checker:
        print(f"compare.py: checker {args.checker} not found; models are checked on the .eq only",
              file=sys.stderr)
    work = tempfile.mkdtemp(prefix="kelvane-bench-")
    try:
        inputs = Inputs(work, args.kelvane2smt)
        inputs.prepare(problems, configs)
        runs = run_all(problems, configs, inputs, args, checker)
    finally:
        if args.keep_work:
            print(f"inputs kept in {work}", file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)
    conflicts = verdicts.classify(runs)
    report.write_tsv(runs, os.path.join(out, "runs.tsv"))
    write_wrong_outputs(out, runs)
    text = header(args, configs, runs, problems, argv) + "\n" + \
        report.tables(runs, configs, args.limit)
    wrong = report.wrong_list(runs)
    if wrong:
        text += "\n### wrong answers\n\n" + wrong + "\n"
    if conflicts:
        text += "\n### labels contradicted by a verified model\n\n" + \
            "\n".join(f"- {ident}" for ident in sorted(conflicts)) + "\n"
    plots = plot_all(out, runs, args.limit)
    text += f"\nRaw runs: {os.path.join(out, 'runs.tsv')}; {plots}\n"
    with open(os.path.join(out, "summary.md"), "w") as file:
        file.write(text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
