"""What a run answered and whether the answer holds up.

kelvane's exit status is its verdict (0 a solution, printed; 1 no solution; 10 none within the
bounds, which is no claim about the problem; 20 undecided; 30 out of memory; 40 CPU time; 50 and
255 errors). SMT-LIB solvers print sat, unsat or unknown and, after get-model, a model.

Every sat is checked before it counts: kelvane's substitution against the .eq, letter for letter
and exactly for the lengths; a model against the SMT-LIB script, by a checker solver answering
the script with the model's values asserted; where the checker gives no answer, by mapping the
model back to the .eq through the manifest's var_map and char_map. Any letter the model uses
beyond the problem's is mapped to one of its terminals: a map of letters to letters keeps every
equation and every length, so the mapped words solve the .eq whenever the model solves the script.
"""

import os
import tempfile
from dataclasses import dataclass

import eqfile
import runner
import smtscript

KELVANE_STATUS = {0: "sat", 1: "unsat", 10: "bounded", 20: "unknown", 30: "memout",
                  40: "timeout", 50: "error", 255: "error"}


@dataclass
class Run:
    config: object
    problem: object
    input_kind: str = ""  # eq, smt2, or smt2 written by kelvane2smt
    input_path: str = ""  # the file the solver was given
    outcome: object = None
    verdict: str = ""  # sat unsat bounded unknown memout timeout error crash skipped
    verified: bool = None  # for sat: did the solution check out
    check_note: str = ""
    encode_s: float = None
    search_s: float = None
    iterations: int = None
    result: str = ""  # sat unsat wrong timeout unknown error skipped, after classification
    note: str = ""


def kelvane_verdict(outcome):
    if outcome.failed_to_start:
        return "error"
    if outcome.timed_out:
        return "timeout"
    if outcome.signal is not None:
        return "crash"
    return KELVANE_STATUS.get(outcome.status, "error")


def smt_verdict(outcome, answer):
    if outcome.failed_to_start:
        return "error"
    if outcome.timed_out:
        return "timeout"
    if answer.verdict in ("sat", "unsat", "unknown"):
        return answer.verdict
    if outcome.signal is not None:
        return "crash"
    # kelvane on a script: its own statuses for memory and CPU time.
    return {30: "memout", 40: "timeout"}.get(outcome.status, "error")


def check_kelvane_solution(problem, output):
    substitution = eqfile.read_substitution(output)
    if substitution is None:
        return False, "no substitution printed"
    try:
        parsed = eqfile.parse_eq(read_text(problem.eq_path))
    except eqfile.EqFormatError as error:
        return False, f"problem file not understood: {error}"
    return eqfile.check_substitution(parsed, substitution)


def check_model(problem, script_path, model, checker, check_limit, identity_map):
    """(verified, note): the checker's word first, the mapping to the .eq where it has none."""
    missing = smtscript.missing_values(read_text(script_path), model)
    if missing:
        return False, "model has no value for " + ", ".join(missing)
    notes = []
    if checker:
        text = smtscript.ground_check_script(read_text(script_path), model)
        with tempfile.NamedTemporaryFile("w", suffix=".smt2", delete=False) as file:
            file.write(text)
        try:
            checked = runner.run_limited(checker_command(checker, file.name), check_limit)
        finally:
            os.unlink(file.name)
        verdict = smtscript.read_answer(checked.stdout).verdict
        if verdict == "sat":
            return True, ""
        if verdict == "unsat":
            return False, "model refuted by the checker"
        notes.append("checker gave no answer")
    if problem.eq_path:
        verified, why = check_model_on_eq(problem, model, identity_map)
        return verified, "; ".join(notes + ([why] if why else ["checked on the .eq"]))
    return False, "; ".join(notes + ["no .eq to check the model on"])


def checker_command(checker, path):
    name = os.path.basename(checker)
    return [checker, "--lang=smt2", path] if name.startswith("cvc5") else [checker, path]


def check_model_on_eq(problem, model, identity_map):
    try:
        parsed = eqfile.parse_eq(read_text(problem.eq_path))
    except eqfile.EqFormatError as error:
        return False, f"problem file not understood: {error}"
    record = problem.record
    if identity_map:
        var_map, char_map = {v: v for v in parsed.variables}, {t: t for t in parsed.terminals}
    elif record.get("var_map"):
        var_map, char_map = record["var_map"], record.get("char_map", {})
    else:
        return False, "no mapping from the script to the .eq"
    letter_of = {smt: eq for eq, smt in char_map.items()}
    substitution = {}
    for variable in parsed.variables:
        name = var_map.get(variable)
        if name not in model:
            return False, f"model has no value for {name}"
        try:
            word = smtscript.decode_literal(model[name][1])
        except ValueError:
            return False, f"value of {name} is not a string"
        if word and not parsed.terminals:
            return False, "letters in the model, none in the problem"
        substitution[variable] = "".join(letter_of.get(c, parsed.terminals[0] if word else "")
                                         for c in word)
    return eqfile.check_substitution(parsed, substitution)


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


def last_line(outcome):
    for text in (outcome.stderr, outcome.stdout):
        lines = [line.strip() for line in text.split("\n") if line.strip()]
        if lines:
            return lines[-1][:160]
    return ""


def read_run(run, script_path, checker, check_limit):
    """Fills verdict, verification and timings of a finished run."""
    read_verdict(run, script_path, checker, check_limit)
    if run.verdict in ("error", "crash") and not run.note:
        run.note = run.outcome.failed_to_start or last_line(run.outcome)


def read_verdict(run, script_path, checker, check_limit):
    outcome = run.outcome
    if run.config.kind == "kelvane":
        run.verdict = kelvane_verdict(outcome)
        seconds, counts = eqfile.read_timings(outcome.stdout)
        if "Encoding" in seconds or "Solving" in seconds:
            run.encode_s = seconds.get("Encoding", 0.0)
            run.search_s = seconds.get("Solving", 0.0)
            run.iterations = counts.get("Encoding", 0)
        if run.verdict == "sat":
            run.verified, run.check_note = check_kelvane_solution(run.problem, outcome.stdout)
        return
    answer = smtscript.read_answer(outcome.stdout)
    run.verdict = smt_verdict(outcome, answer)
    if answer.error and run.verdict == "error":
        run.note = answer.error[:200]
    if run.verdict == "sat":
        if not answer.model:
            run.verified, run.check_note = False, "no model printed"
        else:
            identity = run.input_kind == "smt2 from kelvane2smt"
            run.verified, run.check_note = check_model(run.problem, script_path, answer.model,
                                                       checker, check_limit, identity)


def classify(runs):
    """Sets each run's result against what is known of its problem: the labels, and every model
    verified in this run. An unverified sat is wrong; so is unsat on a problem known sat."""
    known = {}
    for run in runs:
        problem = run.problem
        if run.verdict == "sat" and run.verified:
            known[problem.ident] = "sat"
        else:
            known.setdefault(problem.ident, None)
    conflicts = set()
    for run in runs:
        problem = run.problem
        proven_sat = known.get(problem.ident) == "sat"
        if proven_sat and problem.expected == "unsat":
            conflicts.add(problem.ident)
        truth = "sat" if proven_sat else problem.expected
        if run.verdict == "sat":
            if run.verified:
                run.result = "sat"
            else:
                run.result, run.note = "wrong", run.check_note or "sat not verified"
        elif run.verdict == "unsat":
            if truth == "sat":
                run.result = "wrong"
                run.note = "unsat, but a verified model exists" if proven_sat else \
                    f"unsat, but sat by the {problem.expected_from}"
            else:
                run.result = "unsat"
        elif run.verdict in ("timeout",):
            run.result = "timeout"
        elif run.verdict in ("bounded", "unknown", "memout"):
            run.result = "unknown"
        elif run.verdict == "skipped":
            run.result = "skipped"
        else:
            run.result = "error"
    return conflicts
