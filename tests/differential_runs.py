"""What the random differential tests of SMT-LIB scripts share: running a solver on a script,
reading its verdict, judging kelvane's verdict against brute force and the peers, and the
campaign over seeds that counts and keeps the faults."""
import itertools
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# Models may hold numerals of any length (str.to_int of a long word of digits); the evaluators
# read them as Python integers, which by default refuse more than 4300 digits.
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)


def run(command, text, timeout=20):
    with tempfile.NamedTemporaryFile("w", suffix=".smt2", delete=False) as f:
        f.write(text)
        name = f.name
    try:
        out = subprocess.run(command + [name], capture_output=True, text=True, timeout=timeout).stdout
    except subprocess.TimeoutExpired:
        out = "timeout"
    finally:
        os.unlink(name)
    return out


def verdict(out):
    first = out.split("\n", 1)[0].strip()
    return first if first in ("sat", "unsat") else "unknown"


def parse_string_model(out, names=("x", "y")):
    """The string values of a printed model, by name, \\u{...} escapes decoded; "" for each
    name it does not give."""
    m = {n: "" for n in names}
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("(define-fun") and '"' in line:
            lit = line[line.index('"') + 1:line.rindex('"')]
            m[line.split()[1]] = re.sub(r"\\u\{([0-9a-fA-F]+)\}",
                                        lambda g: chr(int(g.group(1), 16)), lit)
    return m


def script(header, assertions, show, model=True):
    """The script: the header's lines, each assertion as show writes it, check-sat, and get-model
    when model."""
    lines = list(header) + ["(assert %s)" % show(a) for a in assertions] + ["(check-sat)"]
    if model:
        lines.append("(get-model)")
    return "\n".join(lines) + "\n"


def first_model(assertions, value, words, names=("x", "y")):
    """The first assignment of words to the names that makes every assertion true, or None."""
    for values in itertools.product(words, repeat=len(names)):
        m = dict(zip(names, values))
        if all(value(a, m) for a in assertions):
            return m
    return None


def peers_on(text):
    return [verdict(run(["z3"], text)), verdict(run(["cvc5", "--lang", "smt2"], text))]


def judge(v, model_holds, brute_force, peers):
    """The fault in kelvane's verdict v, or None: a model must hold (model_holds() checks it)
    and should not stand against both peers' unsat; an unsat must survive brute force
    (brute_force() returns a model or None) and every peer's sat."""
    if v == "sat":
        if not model_holds():
            return "model fails"
        if peers == ["unsat", "unsat"]:
            return "sat where both peers say unsat"
    elif v == "unsat":
        m = brute_force()
        if m is not None:
            return "unsat, but %r is a model" % m
        if "sat" in peers:
            return "unsat where a peer says sat"
    return None


def try_script(kelvane, seed, assertions, script_text, holds, parse_model, brute_force):
    """Runs kelvane (asking for a model) and the peers on the assertions and judges kelvane's
    verdict: holds(a, model) evaluates an assertion, parse_model(out) reads kelvane's model,
    brute_force(assertions) searches one. The result one() of campaign returns."""
    text = script_text(assertions)
    ours = run([kelvane], text)
    v = verdict(ours)
    peers = peers_on(script_text(assertions, False))
    fault = judge(v, lambda: all(holds(a, parse_model(ours)) for a in assertions),
                  lambda: brute_force(assertions), peers)
    return seed, v, peers, fault, text


def campaign(one, scripts_variable, default_count, prefix, jobs_variable, faults=0):
    """Runs one(kelvane, seed) -> (seed, verdict, peers, fault, text) over the seeds the command
    line names (KELVANE [COUNT] [FIRST]); prints the summary and writes each faulty script as
    PREFIX-fault-SEED.smt2. The exit status: 1 on any fault, those passed in counted too."""
    kelvane = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else int(os.environ.get(scripts_variable, default_count))
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    tally = {"sat": 0, "unsat": 0, "unknown": 0}
    peers_decided = 0
    with ThreadPoolExecutor(max_workers=int(os.environ.get(jobs_variable, "4"))) as pool:
        done = 0
        for seed, v, peers, fault, text in pool.map(lambda s: one(kelvane, s), range(first, first + count)):
            tally[v] += 1
            peers_decided += len(peers) == 2 and "unknown" not in peers
            done += 1
            if done % 1000 == 0:
                print("%d scripts so far: %s, %d faults" % (done, tally, faults), flush=True)
            if fault:
                faults += 1
                name = "%s-fault-%d.smt2" % (prefix, seed)
                with open(name, "w") as f:
                    f.write(text)
                print("seed %d: %s (peers %s), script in %s" % (seed, fault, peers, name))
    print("%d scripts: %d sat, %d unsat, %d unknown (both peers decided %d); %d faults" %
          (count, tally["sat"], tally["unsat"], tally["unknown"], peers_decided, faults))
    return 1 if faults else 0
