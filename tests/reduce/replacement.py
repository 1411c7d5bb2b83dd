#!/usr/bin/env python3
"""Random differential test of the replacements: str.replace_all, str.replace_re,
str.replace_re_all, str.replace_re_longest and str.replace_re_longest_all over a table of
regexes and str.to_re of a string constant, in Boolean combinations of equations, lengths and
containment on two string constants, each script run through kelvane, z3 and cvc5.

- every model kelvane prints is checked by the reference here: leftmost matches found by trying
  every span with Python's own regex engine, which shares nothing with kelvane's derivatives;
- every unsat of kelvane is checked by brute force over the words on a, b, c of length at most
  three, which decides every script here: the assertions bound x and y to that length;
- peers: z3 does not read the regex replacements, cvc5 not the longest forms (unknown then).

Usage: replacement.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_REPLACE_SCRIPTS or 60.
"""
import itertools
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from differential_runs import script, campaign, first_model, parse_string_model, try_script  # noqa: E402

# (SMT-LIB regex, the same for Python's fullmatch)
REGEXES = [
    ('(str.to_re "a")', "a"),
    ('(str.to_re "ab")', "ab"),
    ('(re.* (str.to_re "a"))', "a*"),
    ('(re.+ (str.to_re "a"))', "a+"),
    ('(re.union (str.to_re "b") (str.to_re "ab"))', "b|ab"),
    ('(re.++ (str.to_re "a") re.all (str.to_re "b"))', "a.*b"),
    ('(re.++ re.allchar (str.to_re "b"))', ".b"),
    ('(re.opt (str.to_re "b"))', "b?"),
    ('(re.+ (re.union (str.to_re "a") (str.to_re "c")))', "[ac]+"),
    ('(re.union (str.to_re "abc") (str.to_re "b"))', "abc|b"),
]
COMPILED = [re.compile(p, re.DOTALL) for _, p in REGEXES]
NULLABLE = [bool(c.fullmatch("")) for c in COMPILED]
OPS = ["replace_all", "replace_re", "replace_re_all", "replace_re_longest",
       "replace_re_longest_all"]
LIMIT = 3  # the longest x and y brute force tries; the scripts bound them so


def gen_str(r, depth):
    if depth == 0 or r.random() < 0.3:
        if r.random() < 0.7:
            return ("var", r.choice("xy"))
        return ("lit", "".join(r.choice("abc") for _ in range(r.randint(0, 2))))
    op = r.choice(OPS)
    if op == "replace_all":
        pattern = ("lit", "".join(r.choice("ab") for _ in range(r.randint(0, 2))))
        if r.random() < 0.3:
            pattern = ("var", r.choice("xy"))
    elif "longest" not in op and r.random() < 0.25:
        pattern = ("to_re", r.choice("xy"))  # a regex that is not ground: one word
    else:
        choices = [k for k in range(len(REGEXES)) if "longest" not in op or not NULLABLE[k]]
        pattern = ("re", r.choice(choices))
    by = ("lit", "".join(r.choice("abc") for _ in range(r.randint(0, 2))))
    if r.random() < 0.2:
        by = ("var", "y")
    return (op, gen_str(r, depth - 1), pattern, by)


def gen_atom(r):
    k = r.random()
    if k < 0.5:
        return ("eq", gen_str(r, 2), gen_str(r, 1) if r.random() < 0.4 else
                ("lit", "".join(r.choice("abc") for _ in range(r.randint(0, 4)))))
    if k < 0.75:
        return ("le", ("len", gen_str(r, 2)), ("num", r.randint(0, 4)))
    return ("contains", gen_str(r, 2), ("lit", r.choice(["a", "b", "ab", "c"])))


def gen_formula(r, depth):
    if depth == 0 or r.random() < 0.5:
        return gen_atom(r)
    k = r.random()
    if k < 0.4:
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
    if tag == "re":
        return REGEXES[t[1]][0]
    if tag == "to_re":
        return "(str.to_re %s)" % t[1]
    names = {"eq": "=", "le": "<=", "len": "str.len", "contains": "str.contains"}
    return "(%s %s)" % (names.get(tag, "str." + tag if tag in OPS else tag),
                        " ".join(show(a) for a in t[1:]))


def first_match(s, compiled, start, longest, nonempty):
    for i in range(start, len(s) + 1):
        ends = [j for j in range(i + nonempty, len(s) + 1) if compiled.fullmatch(s[i:j])]
        if ends:
            return i, max(ends) if longest else min(ends)
    return None


def replaced(op, s, pattern, u):
    if op == "replace_all":
        if pattern[0] == "var":
            pattern = ("lit", pattern[2])
        if pattern[1] == "":
            return s
        out, at = "", 0
        while True:
            found = s.find(pattern[1], at)
            if found < 0:
                return out + s[at:]
            out += s[at:found] + u
            at = found + len(pattern[1])
    longest, every = "longest" in op, op.endswith("_all")
    compiled = (COMPILED[pattern[1]] if pattern[0] == "re" else
                re.compile(re.escape(pattern[2]), re.DOTALL))
    out, at = "", 0
    while True:
        m = first_match(s, compiled, at, longest, every)
        if m is None:
            return out + s[at:]
        out += s[at:m[0]] + u
        at = m[1]
        if not every:
            return out + s[at:]


def value(t, m):
    tag = t[0]
    if tag == "var":
        return m[t[1]]
    if tag in ("lit", "num"):
        return t[1]
    if tag in OPS:
        pattern = t[2] + (m[t[2][1]],) if t[2][0] in ("var", "to_re") else t[2]
        return replaced(tag, value(t[1], m), pattern, value(t[3], m))
    a = [value(x, m) for x in t[1:]]
    if tag == "len":
        return len(a[0])
    if tag == "eq":
        return a[0] == a[1]
    if tag == "le":
        return a[0] <= a[1]
    if tag == "contains":
        return a[1] in a[0]
    if tag == "not":
        return not a[0]
    if tag == "or":
        return a[0] or a[1]
    return a[0] and a[1]


def script_text(assertions, model=True):
    lines = ["(set-logic QF_SLIA)", "(declare-fun x () String)", "(declare-fun y () String)",
             "(assert (<= (str.len x) %d))" % LIMIT, "(assert (<= (str.len y) %d))" % LIMIT]
    return script(lines, assertions, show, model)


# A letter no regex or literal names stands for all such letters.
WORDS = [""] + ["".join(w) for n in range(1, LIMIT + 1) for w in itertools.product("abcd", repeat=n)]


def brute_force(assertions):
    return first_model(assertions, value, WORDS)


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = [gen_formula(r, r.randint(0, 2)) for _ in range(r.randint(1, 2))]
    return try_script(kelvane, seed, assertions, script_text, value, parse_string_model,
                      brute_force)


def main():
    return campaign(one, "KELVANE_REPLACE_SCRIPTS", "60", "replace", "KELVANE_REPLACE_JOBS")


if __name__ == "__main__":
    sys.exit(main())
