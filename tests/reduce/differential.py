#!/usr/bin/env python3
"""Random differential test of the string functions: Boolean combinations of equations and
comparisons over str.at, str.substr, str.prefixof, str.suffixof, str.contains, str.indexof,
str.replace, str.is_digit, str.to_code, str.from_code, str.<, str.<=, str.to_int,
str.from_int and cvc5's str.update, str.indexof_re, str.rev, str.to_lower and str.to_upper on two
string constants and one integer, each script run through kelvane, z3 and cvc5.

- every model kelvane prints is checked by the evaluator here, written from SMT-LIB's
  definitions and sharing nothing with kelvane's;
- every unsat of kelvane is checked by brute force over short words and small integers (a model
  found refutes it) and must agree with both peers when they decide;
- a sat of kelvane where both peers say unsat is reported for a look.

Usage: differential.py KELVANE [COUNT] [SEED]; COUNT defaults to $KELVANE_STRING_SCRIPTS or 120.
Prints a summary line; exits 1 on any fault, writing each faulty script to the current folder
as strings-fault-N.smt2.
"""
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from differential_runs import script, run, verdict, peers_on, judge, try_script, campaign  # noqa: E402,F401

LETTERS = "ab"

# The languages str.indexof_re searches for, each with its matcher.
REGEXES = {
    "re.allchar": lambda w: len(w) == 1,
    '(str.to_re "ab")': lambda w: w == "ab",
    '(re.+ (str.to_re "a"))': lambda w: w != "" and set(w) == {"a"},
    '(re.* (str.to_re "b"))': lambda w: set(w) <= {"b"},
    '(re.++ (str.to_re "a") re.all (str.to_re "b"))': lambda w: len(w) >= 2 and w[0] == "a" and w[-1] == "b",
}


def gen_str(r, depth):
    k = r.random()
    if depth == 0 or k < 0.35:
        return ("var", r.choice("xy")) if r.random() < 0.7 else (
            "lit", "".join(r.choice(LETTERS) for _ in range(r.randint(0, 2))))
    if k < 0.5:
        return ("at", gen_str(r, depth - 1), gen_int(r, depth - 1))
    if k < 0.7:
        return ("substr", gen_str(r, depth - 1), gen_int(r, depth - 1), gen_int(r, depth - 1))
    if k < 0.8:
        return ("replace", gen_str(r, depth - 1), gen_str(r, 0), gen_str(r, 0))
    if k < 0.85:
        return ("from_code", gen_int(r, depth - 1))
    if k < 0.9:
        return ("from_int", gen_int(r, depth - 1))
    if k < 0.93:
        return ("update", gen_str(r, depth - 1), gen_int(r, 0), gen_str(r, 0))
    if k < 0.96:
        return (r.choice(["rev", "to_lower", "to_upper"]), gen_str(r, depth - 1))
    return ("concat", gen_str(r, depth - 1), gen_str(r, depth - 1))


def gen_int(r, depth):
    k = r.random()
    if depth == 0 or k < 0.5:
        return ("num", r.randint(-1, 3)) if r.random() < 0.6 else ("ivar", "i")
    if k < 0.7:
        return ("len", gen_str(r, depth - 1))
    if k < 0.77:
        return ("to_code", gen_str(r, depth - 1))
    if k < 0.84:
        return ("to_int", gen_str(r, depth - 1))
    if k < 0.9:
        return ("indexof_re", gen_str(r, depth - 1), r.choice(sorted(REGEXES)), gen_int(r, 0))
    return ("indexof", gen_str(r, depth - 1), gen_str(r, 0), gen_int(r, 0))


def gen_atom(r):
    k = r.random()
    if k < 0.3:
        return ("eq", gen_str(r, 2), gen_str(r, 2))
    if k < 0.5:
        return (r.choice(["<=", "="]), gen_int(r, 2), gen_int(r, 1))
    if k < 0.75:
        return (r.choice(["prefixof", "suffixof", "contains"]), gen_str(r, 1), gen_str(r, 1))
    if k < 0.9:
        return (r.choice(["lt", "le"]), gen_str(r, 1), gen_str(r, 1))
    return ("is_digit", gen_str(r, 1))


def gen_formula(r, depth, atom=None, leaf=0.4, negation=0.35, disjunction=0.7):
    """not, or and and over atom(r) (gen_atom by default), with these odds of each."""
    atom = atom or gen_atom
    if depth == 0 or r.random() < leaf:
        return atom(r)
    k = r.random()
    below = lambda: gen_formula(r, depth - 1, atom, leaf, negation, disjunction)  # noqa: E731
    if k < negation:
        return ("not", below())
    if k < disjunction:
        return ("or", below(), below())
    return ("and", below(), below())


def show(t):
    tag = t[0]
    if tag == "var" or tag == "ivar":
        return t[1]
    if tag == "lit":
        return '"%s"' % t[1]
    if tag == "indexof_re":
        return "(str.indexof_re %s %s %s)" % (show(t[1]), t[2], show(t[3]))
    if tag == "num":
        return str(t[1]) if t[1] >= 0 else "(- %d)" % -t[1]
    names = {"at": "str.at", "substr": "str.substr", "replace": "str.replace",
             "concat": "str.++", "len": "str.len", "indexof": "str.indexof", "update": "str.update",
             "eq": "=", "prefixof": "str.prefixof", "suffixof": "str.suffixof",
             "contains": "str.contains", "is_digit": "str.is_digit", "to_code": "str.to_code",
             "from_code": "str.from_code", "lt": "str.<", "le": "str.<=",
             "to_int": "str.to_int", "from_int": "str.from_int", "rev": "str.rev",
             "to_lower": "str.to_lower", "to_upper": "str.to_upper"}
    return "(%s %s)" % (names.get(tag, tag), " ".join(show(a) for a in t[1:]))


def substr(s, i, n):
    return s[i:i + min(n, len(s) - i)] if 0 <= i < len(s) and n > 0 else ""


def value(t, m):
    tag = t[0]
    if tag in ("var", "ivar"):
        return m[t[1]]
    if tag in ("lit", "num"):
        return t[1]
    if tag == "indexof_re":
        s, i = value(t[1], m), value(t[3], m)
        matches = REGEXES[t[2]]
        if not 0 <= i <= len(s):
            return -1
        return next((j for j in range(i, len(s) + 1)
                     if any(matches(s[j:e]) for e in range(j, len(s) + 1))), -1)
    a = [value(x, m) for x in t[1:]]
    if tag == "at":
        return substr(a[0], a[1], 1)
    if tag == "substr":
        return substr(*a)
    if tag == "replace":
        s, p, u = a
        at = s.find(p)
        return s if at < 0 else s[:at] + u + s[at + len(p):]
    if tag == "concat":
        return a[0] + a[1]
    if tag == "rev":
        return a[0][::-1]
    if tag in ("to_lower", "to_upper"):
        low, high = ("A", "Z") if tag == "to_lower" else ("a", "z")
        shift = 32 if tag == "to_lower" else -32
        return "".join(chr(ord(c) + shift) if low <= c <= high else c for c in a[0])
    if tag == "update":
        s, i, u = a
        return s[:i] + u[:len(s) - i] + s[i + len(u):] if 0 <= i < len(s) else s
    if tag == "to_code":
        return ord(a[0]) if len(a[0]) == 1 else -1
    if tag == "from_code":
        return chr(a[0]) if 0 <= a[0] <= 0x2FFFF else ""
    if tag == "to_int":
        return int(a[0]) if a[0] and all("0" <= c <= "9" for c in a[0]) else -1
    if tag == "from_int":
        return str(a[0]) if a[0] >= 0 else ""
    if tag == "lt":
        return a[0] < a[1]
    if tag == "le":
        return a[0] <= a[1]
    if tag == "len":
        return len(a[0])
    if tag == "indexof":
        s, p, i = a
        return s.find(p, i) if 0 <= i <= len(s) else -1
    if tag == "eq" or tag == "=":
        return a[0] == a[1]
    if tag == "<=":
        return a[0] <= a[1]
    if tag == "prefixof":
        return a[1].startswith(a[0])
    if tag == "suffixof":
        return a[1].endswith(a[0])
    if tag == "contains":
        return a[1] in a[0]
    if tag == "is_digit":
        return len(a[0]) == 1 and "0" <= a[0] <= "9"
    if tag == "not":
        return not a[0]
    if tag == "or":
        return a[0] or a[1]
    return a[0] and a[1]


def script_text(assertions, model=True):
    lines = ["(set-logic QF_SLIA)", "(declare-fun x () String)", "(declare-fun y () String)",
             "(declare-fun i () Int)"]
    return script(lines, assertions, show, model)


def parse_model(out):
    m = {"x": "", "y": "", "i": 0}
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("(define-fun"):
            continue
        name = line.split()[1]
        if " Int " in line:
            body = line[line.index(" Int ") + 5:].rstrip(")").replace("(- ", "-").strip()
            m[name] = int(body)
            continue
        lit = line[line.index('"') + 1:line.rindex('"')]
        text, k = "", 0
        while k < len(lit):
            if lit.startswith('""', k):
                text += '"'
                k += 2
            elif lit.startswith("\\u{", k):
                j = lit.index("}", k)
                text += chr(int(lit[k + 3:j], 16))
                k = j + 1
            else:
                text += lit[k]
                k += 1
        m[name] = text
    return m


def brute_force(assertions):
    words = [""]
    for n in (1, 2, 3):
        words += ["".join(w) for w in itertools.product("ab1", repeat=n)]
    words += ["0", "01", "10", "00", "A", "B", "aB", "Ab", "AB"]
    for x, y in itertools.product(words, repeat=2):
        for i in range(-1, 5):
            m = {"x": x, "y": y, "i": i}
            if all(value(a, m) for a in assertions):
                return m
    return None


def one(kelvane, seed):
    r = random.Random(seed)
    assertions = [gen_formula(r, r.randint(0, 2)) for _ in range(r.randint(1, 3))]
    return try_script(kelvane, seed, assertions, script_text, value, parse_model, brute_force)


def main():
    return campaign(one, "KELVANE_STRING_SCRIPTS", "120", "strings", "KELVANE_STRING_JOBS")


if __name__ == "__main__":
    sys.exit(main())
