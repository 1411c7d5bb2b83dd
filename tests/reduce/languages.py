#!/usr/bin/env python3
"""Random differential test of memberships in languages that depend on the model: str.to_re of
words that are not constant and ite between languages, under concatenation, union,
intersection, complement, difference, re.opt and small loops, beside ground parts, in any
polarity; each script run through kelvane, z3 and cvc5.

- every model kelvane prints is checked by a matcher here, written from SMT-LIB's definitions;
- every unsat of kelvane is checked by brute force over words on {a, b} up to length 3 and
  both values of the Boolean constant, and must agree with both peers when they decide.

Usage: languages.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_LANGUAGE_SCRIPTS or 60.
"""
import functools
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from differential_runs import script, try_script, campaign  # noqa: E402


def gen_word(r):
    k = r.random()
    if k < 0.45:
        return ("var", r.choice("xy"))
    if k < 0.7:
        return ("lit", "".join(r.choice("ab") for _ in range(r.randint(0, 2))))
    return ("concat", gen_word(r), gen_word(r))


def gen_regex(r, depth):
    k = r.random()
    if depth == 0 or k < 0.3:
        g = r.random()
        if g < 0.55:
            return ("to_re", gen_word(r))
        if g < 0.7:
            return ("allchar",)
        if g < 0.8:
            return ("star", ("to_re", ("lit", r.choice(["a", "b", "ab"]))))
        return ("range",)
    if k < 0.5:
        return ("re.++", gen_regex(r, depth - 1), gen_regex(r, depth - 1))
    if k < 0.6:
        return ("re.union", gen_regex(r, depth - 1), gen_regex(r, depth - 1))
    if k < 0.67:
        return ("re.inter", gen_regex(r, depth - 1), gen_regex(r, depth - 1))
    if k < 0.74:
        return ("re.comp", gen_regex(r, depth - 1))
    if k < 0.8:
        return ("re.diff", gen_regex(r, depth - 1), gen_regex(r, depth - 1))
    if k < 0.85:
        return ("re.opt", gen_regex(r, depth - 1))
    if k < 0.9:
        return ("loop", gen_regex(r, depth - 1), r.randint(0, 2), r.randint(0, 2))
    return ("ite", gen_cond(r), gen_regex(r, depth - 1), gen_regex(r, depth - 1))


def gen_cond(r):
    return ("b",) if r.random() < 0.5 else ("eq", ("var", r.choice("xy")), gen_word(r))


def gen_formula(r, depth):
    k = r.random()
    if depth == 0 or k < 0.5:
        if r.random() < 0.85:
            return ("in", gen_word(r), gen_regex(r, 2))
        return ("eq", gen_word(r), gen_word(r))
    if k < 0.7:
        return ("not", gen_formula(r, depth - 1))
    return (r.choice(["and", "or"]), gen_formula(r, depth - 1), gen_formula(r, depth - 1))


def show(t):
    tag = t[0]
    if tag == "var":
        return t[1]
    if tag == "lit":
        return '"%s"' % t[1]
    if tag == "b":
        return "b"
    if tag == "allchar":
        return "re.allchar"
    if tag == "range":
        return '(re.range "a" "b")'
    if tag == "star":
        return "(re.* %s)" % show(t[1])
    if tag == "loop":
        return "((_ re.loop %d %d) %s)" % (t[2], t[3], show(t[1]))
    names = {"concat": "str.++", "to_re": "str.to_re", "in": "str.in_re", "eq": "="}
    return "(%s %s)" % (names.get(tag, tag), " ".join(show(a) for a in t[1:]))


def word(t, m):
    if t[0] == "var":
        return m[t[1]]
    if t[0] == "lit":
        return t[1]
    return word(t[1], m) + word(t[2], m)


def truth(t, m):
    tag = t[0]
    if tag == "b":
        return m["b"]
    if tag == "eq":
        return word(t[1], m) == word(t[2], m)
    if tag == "in":
        return matches(word(t[1], m), t[2], m)
    if tag == "not":
        return not truth(t[1], m)
    if tag == "and":
        return truth(t[1], m) and truth(t[2], m)
    return truth(t[1], m) or truth(t[2], m)


def matches(w, regex, m):
    @functools.lru_cache(maxsize=None)
    def go(i, j, node):
        tag = node[0]
        s = w[i:j]
        if tag == "to_re":
            return s == word(node[1], m)
        if tag == "allchar":
            return len(s) == 1
        if tag == "range":
            return s in ("a", "b")
        if tag == "star":
            return i == j or any(go(i, k, node[1]) and go(k, j, node) for k in range(i + 1, j + 1))
        if tag == "re.++":
            return any(go(i, k, node[1]) and go(k, j, node[2]) for k in range(i, j + 1))
        if tag == "re.union":
            return go(i, j, node[1]) or go(i, j, node[2])
        if tag == "re.inter":
            return go(i, j, node[1]) and go(i, j, node[2])
        if tag == "re.comp":
            return not go(i, j, node[1])
        if tag == "re.diff":
            return go(i, j, node[1]) and not go(i, j, node[2])
        if tag == "re.opt":
            return i == j or go(i, j, node[1])
        if tag == "loop":
            def power(n, a):
                if n == 0:
                    return a == j
                return any(go(a, k, node[1]) and power(n - 1, k) for k in range(a, j + 1))
            return any(power(n, i) for n in range(node[2], node[3] + 1))
        return go(i, j, node[2] if truth(node[1], m) else node[3])
    return go(0, len(w), regex)


def script_text(assertions, model=True):
    lines = ["(set-logic QF_SLIA)", "(declare-fun x () String)", "(declare-fun y () String)",
             "(declare-fun b () Bool)"]
    return script(lines, assertions, show, model)


def parse_model(out):
    m = {"x": "", "y": "", "b": False}
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("(define-fun"):
            continue
        name = line.split()[1]
        if " Bool " in line:
            m[name] = line.rstrip(")").split()[-1] == "true"
        elif '"' in line:
            m[name] = line[line.index('"') + 1:line.rindex('"')]
    return m


def brute_force(assertions):
    words = [""] + ["".join(w) for n in (1, 2, 3) for w in itertools.product("ab", repeat=n)]
    for x, y, b in itertools.product(words, words, (False, True)):
        m = {"x": x, "y": y, "b": b}
        if all(truth(a, m) for a in assertions):
            return m
    return None


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = [gen_formula(r, r.randint(0, 2)) for _ in range(r.randint(1, 2))]
    return try_script(kelvane, seed, assertions, script_text, truth, parse_model, brute_force)


def main():
    return campaign(one, "KELVANE_LANGUAGE_SCRIPTS", "60", "languages", "KELVANE_STRING_JOBS")


if __name__ == "__main__":
    sys.exit(main())
