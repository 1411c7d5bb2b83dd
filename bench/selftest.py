"""Checks of the benchmark's own checkers, run by compare.py --self-test: right and wrong
substitutions and models must be told apart, and a wrong answer must be counted as wrong,
or every figure of the benchmark is worthless.
"""

import os
import tempfile
import time

import eqfile
import problems
import runner
import smtscript
import verdicts
from configs import Config, parse_config

PROBLEM = """Variables {XY}
Terminals {ab}
Equation: XaY = YaX
Equation: Xb = bX
LinConstraint: [>= +1|X| +1|Y|, +2]
SatGlucose(10)
"""

SCRIPT = """(set-logic QF_SLIA)
(declare-fun x () String)
(declare-fun |y y| () String)
(assert (= (str.++ x "a" |y y|) (str.++ |y y| "a" x)))
(assert (= (str.++ x "b") (str.++ "b" x)))
(assert (>= (+ (str.len x) (str.len |y y|)) 2))
(check-sat)
(get-model)
(exit)
"""

KELVANE_OUTPUT = """SatSolver Ready
Substitution: 
X: b
Y: bb

Equations after substition
babb == bbab

Timing info
Encoding  : 3 milliseconds
Solving : 5 milliseconds
Encoding  : 4 milliseconds
Solving : 10 milliseconds
Overall Solving Time : 22 milliseconds

Found a solution
"""


def model_output(x, y):
    return f'sat\n(\n  (define-fun x () String\n    {x})\n  (define-fun |y y| () String {y})\n)\n'


def check(condition, what, failures):
    if not condition:
        failures.append(what)


def substitution_cases(failures):
    problem = eqfile.parse_eq(PROBLEM)
    cases = [  # substitution, holds, what it shows
        ({"X": "b", "Y": "b"}, True, "a solution"),
        ({"X": "bb", "Y": "bb"}, True, "another solution"),
        ({"X": "bb", "Y": "b"}, False, "equal images of one equation only"),
        ({"X": "b", "Y": "a"}, False, "an equation broken by one letter"),
        ({"X": "", "Y": ""}, False, "a length constraint broken"),
        ({"X": "b", "Y": "bc"}, False, "a letter that is not a terminal"),
        ({"X": "b"}, False, "a variable without a word"),
    ]
    for substitution, holds, what in cases:
        check(eqfile.check_substitution(problem, substitution)[0] == holds,
              f"substitution check: {what} {substitution}", failures)
    big = eqfile.parse_eq("Variables {X}\nTerminals {a}\nEquation: X = X\n"
                          "LinConstraint: [> +1|X|, +4294967297]\nSatGlucose(0)\n")
    check(eqfile.check_substitution(big, {"X": "aa"})[0],
          "numbers read modulo 2^32 like the program's reader", failures)
    check(eqfile.read_substitution(KELVANE_OUTPUT) == {"X": "b", "Y": "bb"},
          "substitution block read", failures)
    seconds, counts = eqfile.read_timings(KELVANE_OUTPUT)
    check(abs(seconds["Encoding"] - 0.007) < 1e-9 and abs(seconds["Solving"] - 0.015) < 1e-9
          and counts["Encoding"] == 2, "timing lines summed", failures)
    rewritten = eqfile.with_clause(PROBLEM, "Reachability(3)")
    check(rewritten.rstrip().split("\n")[-1] == "Reachability(3)"
          and "SatGlucose" not in rewritten, "solver clause replaced", failures)
    check(eqfile.parse_eq(rewritten).clause == "Reachability(3)", "rewritten file reads", failures)


def answer_cases(failures):
    answer = smtscript.read_answer(model_output('"b"', '"bb"'))
    check(answer.verdict == "sat" and answer.model["y y"] == ("String", '"bb"'),
          "model with a quoted symbol read", failures)
    check(smtscript.read_answer("unsat\n(error \"no model\")\n").verdict == "unsat",
          "unsat read past an error response", failures)
    check(smtscript.read_answer('sat\n((define-fun x () String "a').model is None,
          "cut-off model ignored", failures)
    literals = [('"a""b"', 'a"b'), ('"\\u{62}a"', "ba"), ('"\\u0062"', "b"), ('"\\x62"', "b"),
                ('""', "")]
    for literal, text in literals:
        check(smtscript.decode_literal(literal) == text, f"literal {literal}", failures)
    prepared = smtscript.solver_script(SCRIPT)
    check(prepared.count("(get-model)") == 1 and "(exit)" not in prepared
          and prepared.startswith("(set-option :produce-models true)"),
          "solver script: models on, one get-model, no exit", failures)


def mapped_model_cases(failures, work):
    eq_path = os.path.join(work, "p.eq")
    with open(eq_path, "w") as file:
        file.write(PROBLEM)
    problem = problems.Problem(ident="t/p", stem="p", eq_path=eq_path,
                               record={"var_map": {"X": "x", "Y": "y y"},
                                       "char_map": {"a": "a", "b": "b"}})
    cases = [  # x, y, verified, what it shows
        ('"b"', '"b"', True, "a right model"),
        ('"b"', '"a"', False, "a wrong model"),
        ('"\\u{62}"', '"b"', True, "an escaped letter"),
    ]
    for x, y, verified, what in cases:
        model = smtscript.read_answer(model_output(x, y)).model
        got = verdicts.check_model_on_eq(problem, model, identity_map=False)[0]
        check(got == verified, f"model mapped to the .eq: {what}", failures)
    # X = Y holds for any word: z is renamed to a terminal and the model still solves the .eq.
    free_path = os.path.join(work, "free.eq")
    with open(free_path, "w") as file:
        file.write("Variables {XY}\nTerminals {a}\nEquation: X = Y\nSatGlucose(0)\n")
    free = problems.Problem(ident="t/free", stem="free", eq_path=free_path)
    for x, y, verified in (('"zz"', '"zz"', True), ('"zz"', '"z"', False)):
        model = {"X": ("String", x), "Y": ("String", y)}
        check(verdicts.check_model_on_eq(free, model, identity_map=True)[0] == verified,
              f"letters beyond the problem's renamed: X={x} Y={y}", failures)
    return problem


def checker_cases(failures, work, problem, checker):
    script_path = os.path.join(work, "p.smt2")
    with open(script_path, "w") as file:
        file.write(smtscript.solver_script(SCRIPT))
    no_eq = problems.Problem(ident="t/q", stem="q", smt_path=script_path)
    partial = smtscript.read_answer('sat\n((define-fun x () String "b"))\n').model
    check(not verdicts.check_model(no_eq, script_path, partial, checker, 20, False)[0],
          "a model without a value for a constant of the assertions", failures)
    unmentioned = smtscript.solver_script(SCRIPT.replace("(check-sat)",
                                                         "(declare-fun z () String)\n(check-sat)"))
    check(not smtscript.missing_values(unmentioned, smtscript.read_answer(
        model_output('"b"', '"b"')).model), "a constant no assertion mentions may be left out",
        failures)
    for x, y, verified in (('"b"', '"b"', True), ('"b"', '"a"', False), ('"ab"', '"ab"', False)):
        model = smtscript.read_answer(model_output(x, y)).model
        got = verdicts.check_model(no_eq, script_path, model, checker, 20, False)[0]
        check(got == verified, f"checker on x={x} y={y}", failures)


def classification_cases(failures):
    kelvane = Config(kind="kelvane", label="k")
    peer = Config(kind="z3", label="z")
    rows = [  # label, verdict, verified, other run (verdict, verified) or None, result
        ("sat", "sat", True, None, "sat"),
        ("sat", "sat", False, None, "wrong"),
        (None, "sat", None, None, "wrong"),
        ("sat", "unsat", None, None, "wrong"),
        (None, "unsat", None, ("sat", True), "wrong"),
        (None, "unsat", None, ("sat", False), "unsat"),
        ("unsat", "unsat", None, None, "unsat"),
        ("sat", "bounded", None, None, "unknown"),
        ("unsat", "timeout", None, None, "timeout"),
        (None, "crash", None, None, "error"),
    ]
    for label, verdict, verified, other, result in rows:
        problem = problems.Problem(ident="t/c", stem="c", expected=label, expected_from="name")
        runs = [verdicts.Run(config=kelvane, problem=problem, verdict=verdict, verified=verified)]
        if other:
            runs.append(verdicts.Run(config=peer, problem=problem, verdict=other[0],
                                     verified=other[1]))
        verdicts.classify(runs)
        check(runs[0].result == result,
              f"classification of {verdict} (verified {verified}, known {label}, other {other})",
              failures)


def config_cases(failures):
    defaults = {"kelvane": "/k", "z3": "z3", "kelvane-flags": ["-n"]}
    config = parse_config("kelvane:Nielsen(0, 2),flags=--simplify -d,label=new", defaults)
    check((config.clause, config.flags, config.label, config.binary) ==
          ("Nielsen(0, 2)", ["-n", "--simplify", "-d"], "new", "/k"),
          "solver configuration with a comma inside the clause", failures)
    check(parse_config("z3,bin=/opt/z3", defaults).command("s.smt2") == ["/opt/z3", "s.smt2"],
          "peer with its own binary", failures)
    check(problems.family_from_name("quad-length-003-2-sat") == "quad-length"
          and problems.family_from_name("ttt_001") == "ttt"
          and problems.family_from_name("7-planted") == "planted", "families from names", failures)


def runner_cases(failures):
    start = time.monotonic()
    outcome = runner.run_limited(["sh", "-c", "sleep 30 & sleep 30"], 0.3)
    check(outcome.timed_out and time.monotonic() - start < 5, "run killed at the limit", failures)
    outcome = runner.run_limited(["sh", "-c", "echo sat; exit 3"], 5)
    check(outcome.status == 3 and outcome.stdout == "sat\n" and not outcome.timed_out,
          "exit status and output kept", failures)


def run(checker):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        substitution_cases(failures)
        answer_cases(failures)
        problem = mapped_model_cases(failures, work)
        classification_cases(failures)
        config_cases(failures)
        runner_cases(failures)
        if checker:
            checker_cases(failures, work, problem, checker)
    for failure in failures:
        print(f"FAILED: {failure}")
    print(f"self-test: {len(failures)} failures" + ("" if checker else " (no checker solver)"))
    return 1 if failures else 0
