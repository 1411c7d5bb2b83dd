#!/usr/bin/env python3
"""Random differential test of OSTRICH's functions of capture groups: (_ str.extract n) and
str.replace_cg_all over ECMAScript patterns (re.from_ecma2020), in Boolean combinations of
equations and lengths on two string constants, each script run through kelvane.

- the reference is Python's own regex engine (re.fullmatch, re.sub), which shares nothing with
  kelvane's priority matcher; on the patterns of the table its matches and groups are
  JavaScript's (each was checked against node);
- every model kelvane prints is checked by that reference; every unsat by brute force over
  the words on a, b, c of length at most three, which decides every script: the assertions
  bound x and y to that length, and x lies in the language each extraction is defined on;
- peers: neither z3 nor cvc5 reads these functions, so kelvane stands alone here; each
  script runs under a CPU limit, as instances can rule out subjects one value at a time.

Usage: captures.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_CAPTURE_SCRIPTS or 60.
"""
import itertools
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from differential_runs import (script, campaign, first_model, judge, parse_string_model, run,  # noqa: E402
                               verdict)

# ECMAScript patterns without the empty word, with two groups each; Python's form of each.
PATTERNS = ["(a+)(b*)", "(a+?)(a*)", "(a|ab)(b*)", ".*?(b+)()", "(a*)b(a*)", "(a)?b()", "(a|b)(c?)",
            "(ab|a)(b?)c*", "(b)$()", "^(a)()"]
PYTHON = [p.replace("$", r"\Z") for p in PATTERNS]
# The languages of the extractions of the anchored patterns, where an anchor inside the regex
# would not be read as a language.
GUARDS = {8: '(re.++ re.all (str.to_re "b"))', 9: '(re.++ (str.to_re "a") re.all)'}
LIMIT = 3


def extraction_pattern(k):
    # The first match of the pattern anywhere: the extraction is defined where it matches.
    return ".*?(?:%s).*" % PATTERNS[k]


def gen_str(r, depth):
    if depth == 0 or r.random() < 0.3:
        if r.random() < 0.7:
            return ("var", r.choice("xy"))
        return ("lit", "".join(r.choice("abc") for _ in range(r.randint(0, 2))))
    k = r.randrange(len(PATTERNS))
    if r.random() < 0.5:
        return ("extract", r.randint(0, 2), k)
    template = [r.choice([("lit", r.choice(["", "c", "ab"])), ("ref", r.randint(0, 2))])
                for _ in range(r.randint(1, 3))]
    return ("replace", gen_str(r, 0), k, template)


def gen_atom(r):
    if r.random() < 0.7:
        return ("eq", gen_str(r, 2), gen_str(r, 1) if r.random() < 0.4 else
                ("lit", "".join(r.choice("abc") for _ in range(r.randint(0, 3)))))
    return ("le", ("len", gen_str(r, 2)), ("num", r.randint(0, 3)))


def gen_formula(r, depth):
    if depth == 0 or r.random() < 0.5:
        return gen_atom(r)
    if r.random() < 0.4:
        return ("not", gen_formula(r, depth - 1))
    return (r.choice(["or", "and"]), gen_formula(r, depth - 1), gen_formula(r, depth - 1))


def show(t):
    tag = t[0]
    if tag == "var":
        return t[1]
    if tag == "lit":
        return '"%s"' % t[1]
    if tag == "num":
        return str(t[1])
    if tag == "extract":
        return "((_ str.extract %d) x (re.from_ecma2020 '%s'))" % (t[1], extraction_pattern(t[2]))
    if tag == "replace":
        pieces = ['(str.to_re "%s")' % p[1] if p[0] == "lit" else "(_ re.reference %d)" % p[1]
                  for p in t[3]]
        return "(str.replace_cg_all %s (re.from_ecma2020 '%s') (re.++ %s))" % (
            show(t[1]), PATTERNS[t[2]], " ".join(pieces))
    if tag == "in":
        return "(str.in_re x %s)" % GUARDS.get(t[1], "(re.from_ecma2020 '%s')" % extraction_pattern(t[1]))
    names = {"eq": "=", "le": "<=", "len": "str.len"}
    return "(%s %s)" % (names.get(tag, tag), " ".join(show(a) for a in t[1:]))


def value(t, m):
    tag = t[0]
    if tag == "var":
        return m[t[1]]
    if tag in ("lit", "num"):
        return t[1]
    if tag == "extract":
        found = re.fullmatch(".*?(?:%s).*" % PYTHON[t[2]], m["x"])
        group = found.group(t[1]) if found else None
        return "\0" if group is None else group
    if tag == "in":
        return re.fullmatch(".*?(?:%s).*" % PYTHON[t[1]], m["x"]) is not None
    if tag == "replace":
        def by(found):
            return "".join(p[1] if p[0] == "lit" else (found.group(p[1]) or "") for p in t[3])
        return re.sub(PYTHON[t[2]], by, value(t[1], m))
    a = [value(x, m) for x in t[1:]]
    if tag == "len":
        return len(a[0])
    if tag == "eq":
        return a[0] == a[1]
    if tag == "le":
        return a[0] <= a[1]
    if tag == "not":
        return not a[0]
    if tag == "or":
        return a[0] or a[1]
    return a[0] and a[1]


def extractions(t):
    if t[0] == "extract":
        yield t[2]
    for a in t[1:]:
        if isinstance(a, tuple):
            yield from extractions(a)


def script_text(assertions, model=True):
    lines = ["(set-logic QF_SLIA)", "(declare-fun x () String)", "(declare-fun y () String)",
             "(assert (<= (str.len x) %d))" % LIMIT, "(assert (<= (str.len y) %d))" % LIMIT]
    return script(lines, assertions, show, model)


# A letter no pattern or literal names stands for all such letters.
WORDS = [""] + ["".join(w) for n in range(1, LIMIT + 1) for w in itertools.product("abcd", repeat=n)]


def brute_force(assertions):
    return first_model(assertions, value, WORDS)


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = [gen_formula(r, r.randint(0, 2)) for _ in range(r.randint(1, 2))]
    # Each extraction is defined on x: x has a match of its pattern, asserted first.
    guards = sorted({k for a in assertions for k in extractions(a)})
    assertions = [("in", k) for k in guards] + assertions
    # Instances one subject value at a time can take long to rule out every value: a CPU limit
    # makes those unknown, which is allowed. No peer reads the functions, so none is asked.
    text = script_text(assertions)
    ours = run([kelvane, "-T", "3"], text)
    v = verdict(ours)
    peers = ["unknown", "unknown"]
    fault = judge(v, lambda: all(value(a, parse_string_model(ours)) for a in assertions),
                  lambda: brute_force(assertions), peers)
    return seed, v, peers, fault, text


def main():
    return campaign(one, "KELVANE_CAPTURE_SCRIPTS", "60", "captures", "KELVANE_CAPTURE_JOBS")


if __name__ == "__main__":
    sys.exit(main())
