#!/usr/bin/env python3
"""Drives kelvane through a pipe the way SMT-LIB solver wrappers (pysmt's, say) do: one command
at a time, reading each response before the next, and failing unless every option, declaration,
assertion, push, pop and reset answers exactly "success".

Usage: pipe_driver.py KELVANE
"""
import subprocess
import sys


class Pipe:
    def __init__(self, program):
        self.p = subprocess.Popen([program, "--smtlib", "-"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(self, command):
        self.p.stdin.write(command + "\n")
        self.p.stdin.flush()

    def line(self):
        out = self.p.stdout.readline()
        if not out:
            raise RuntimeError("kelvane closed the pipe")
        return out.rstrip("\n")

    def expect(self, command, response):
        self.send(command)
        got = self.line()
        if got != response:
            raise RuntimeError("%s answered %r, not %r" % (command, got, response))

    def value(self, term):
        """The value of one term by get-value, as a wrapper reads models."""
        self.send("(get-value (%s))" % term)
        text = self.line()
        prefix = "((%s " % term
        if not text.startswith(prefix) or not text.endswith("))"):
            raise RuntimeError("get-value of %s answered %r" % (term, text))
        return text[len(prefix):-2]


def main():
    k = Pipe(sys.argv[1])
    for option in ['(set-option :print-success true)',
                   '(set-option :diagnostic-output-channel "stdout")',
                   '(set-option :produce-models true)', '(set-option :random-seed 3)',
                   '(set-option :produce-unsat-cores true)', '(set-logic QF_SLIA)']:
        k.expect(option, "success")
    for declaration in ["(declare-fun x () String)", "(declare-fun y () String)",
                        "(declare-fun p () Bool)", "(declare-fun n () Int)"]:
        k.expect(declaration, "success")
    k.expect('(assert (let ((.def_0 (str.++ x "ab"))) (= .def_0 (str.++ "a" y))))', "success")
    k.expect("(assert (=> p (> (str.len x) 2)))", "success")
    k.expect("(push 1)", "success")
    k.expect("(assert (and p (not (= x y)) (= n (str.len y))))", "success")
    k.expect("(check-sat)", "sat")
    x, y, p, n = (k.value(t) for t in ("x", "y", "p", "n"))
    if p != "true" or x == y or len(eval(x)) <= 2 or int(n) != len(eval(y)):
        raise RuntimeError("model x=%s y=%s p=%s n=%s fails" % (x, y, p, n))
    k.expect("(pop 1)", "success")
    k.expect("(push 1)", "success")
    k.expect('(assert (! (= x "") :named empty))', "success")
    k.expect("(assert (! p :named pset))", "success")
    k.expect("(check-sat)", "unsat")
    k.expect("(get-unsat-core)", "(empty pset)")
    k.expect("(pop 1)", "success")
    k.expect("(check-sat-assuming ((not p)))", "sat")
    k.expect("(get-info :name)", '(:name "kelvane")')
    k.expect("(reset-assertions)", "success")
    k.expect("(declare-fun x () String)", "success")
    k.expect("(assert (distinct x x))", "success")
    k.expect("(check-sat)", "unsat")
    k.expect("(exit)", "success")
    k.p.wait(timeout=10)
    print("the pipe session ran to the end")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as e:
        print("pipe driver:", e)
        sys.exit(1)
