#!/usr/bin/env python3
"""The graph of each string function reduction on the standard's edge cases: with the arguments
fixed by equations (so the term is reduced, not evaluated), kelvane must find the term equal to
the value this file's evaluator gives and must refute every other value; z3 and cvc5 must agree
on the value where they read the term.

Usage: graph.py KELVANE. Exits 1 on any fault, printing it.
"""
import subprocess
import sys
import tempfile
import os

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from differential import value, show, run, verdict  # noqa: E402

# (term over the constants x, y, i; bindings of x, y, i)
CASES = [
    (("to_code", ("var", "x")), {"x": "a"}),
    (("to_code", ("var", "x")), {"x": "ab"}),
    (("to_code", ("var", "x")), {"x": ""}),
    (("to_code", ("var", "x")), {"x": "\u03e8"}),
    (("from_code", ("ivar", "i")), {"i": 97}),
    (("from_code", ("ivar", "i")), {"i": 1000}),
    (("from_code", ("ivar", "i")), {"i": 196607}),
    (("from_code", ("ivar", "i")), {"i": 196608}),
    (("from_code", ("ivar", "i")), {"i": -1}),
    (("lt", ("var", "x"), ("var", "y")), {"x": "", "y": "a"}),
    (("lt", ("var", "x"), ("var", "y")), {"x": "a", "y": "a"}),
    (("lt", ("var", "x"), ("var", "y")), {"x": "ab", "y": "b"}),
    (("lt", ("var", "x"), ("var", "y")), {"x": "b", "y": "ab"}),
    (("lt", ("var", "x"), ("var", "y")), {"x": "ab", "y": "a"}),
    (("lt", ("var", "x"), ("var", "y")), {"x": "a\u03e8", "y": "a\u03e9"}),
    (("le", ("var", "x"), ("var", "y")), {"x": "ab", "y": "ab"}),
    (("le", ("var", "x"), ("var", "y")), {"x": "b", "y": "ab"}),
    (("le", ("var", "x"), ("var", "y")), {"x": "", "y": ""}),
    # constant positions, read through the shared letters of x
    (("at", ("var", "x"), ("num", 0)), {"x": ""}),
    (("at", ("var", "x"), ("num", 2)), {"x": "abc"}),
    (("at", ("var", "x"), ("num", 3)), {"x": "abc"}),
    (("at", ("var", "x"), ("num", -1)), {"x": "abc"}),
    (("substr", ("var", "x"), ("num", 1), ("num", 5)), {"x": "abc"}),
    (("substr", ("var", "x"), ("num", 1), ("num", 0)), {"x": "abc"}),
    (("substr", ("var", "x"), ("num", 0), ("num", 2)), {"x": "a"}),
    (("substr", ("var", "x"), ("num", 2), ("num", 63)), {"x": "abcd"}),
]


def literal(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v) if v >= 0 else "(- %d)" % -v
    return '"%s"' % "".join(c if 32 <= ord(c) < 127 and c != '"' else "\\u{%x}" % ord(c) for c in v)


def script(term, bindings, goal):
    lines = ["(set-logic QF_SLIA)", "(declare-fun x () String)", "(declare-fun y () String)",
             "(declare-fun i () Int)"]
    lines += ["(assert (= %s %s))" % (name, literal(v)) for name, v in sorted(bindings.items())]
    lines.append("(assert %s)" % goal)
    lines.append("(check-sat)")
    return "\n".join(lines) + "\n"


def main():
    kelvane = sys.argv[1]
    faults = 0
    for term, bindings in CASES:
        m = {"x": "", "y": "", "i": 0}
        m.update(bindings)
        expected = literal(value(term, m))
        equal = "(= %s %s)" % (show(term), expected)
        checks = [([kelvane], equal, "sat"), ([kelvane], "(not %s)" % equal, "unsat")]
        checks += [(peer, equal, "sat") for peer in (["z3"], ["cvc5", "--lang", "smt2"])]
        for command, goal, want in checks:
            got = verdict(run(command, script(term, bindings, goal)))
            peer_unread = command[0] != kelvane and got == "unknown"
            if got != want and not peer_unread:
                faults += 1
                print("%s with %s: %s says %s to %s" % (show(term), bindings, command[0], got, goal))
    print("%d cases; %d faults" % (len(CASES), faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
