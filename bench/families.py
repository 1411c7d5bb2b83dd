#!/usr/bin/env python3
"""Seeded families of systems that are not quadratic, each with its verdict known by
construction (in manifest.jsonl beside the files):

  commute      P Q = Q P and P w = w P over blocks of variables (P two variables, Q a variable,
               a letter, a variable), |P| >= 1: sat exactly when Q's letter is in w's primitive
               root; half of them also |P| = 3|Q| + 3, sat exactly when besides the root's
               length divides 3
  conjugate    P u = v P over a block P, u and v letters, |P| >= 1 now and then: sat exactly
               when u and v are conjugate (and not both needed empty); the unsat ones differ
               from a conjugate of u in one letter
  clash        A B = w (a constant word) among planted equations sharing variables, and an
               equation A E = z F with |A| >= 1: sat exactly when z is w's first letter
  counts       a block of two to four variables fixed to a word w (A B C = w) and P E = E z F
               with P the block's variables in another order, among planted equations over many
               variables and letters (more counts than the abstraction keeps per letter): unsat
               when w lacks z (z is counted once more on the right), sat when z is the first
               letter of P's word p (E a power of p, F the rest of p)
  chain        P_1 P_2 = P_2 P_1, ..., P_(k-1) P_k = P_k P_(k-1) and P_1 w = w P_1 over blocks of
               one or two variables, every block non-empty, and P_k = U z V: each block is a
               power of w's primitive root r in turn, so sat exactly when z is in r; half of
               them also |P_k| = 3|P_1| + 2, sat exactly when besides |r| divides 2
  exponential  X_n a X_n U_{n-1} X_{n-1} ... U_1 X_1 = a X_n X_{n-1} X_{n-1} V_{n-1} ... X_1 X_1
               V_1 a a, with each U_i = V_i a small planted equation over variables of its own
               and both letters: sat, X_i = a^(2^i)
  long         one equation around a planted solution with one word of 200 to 400 letters, that
               word's length as a lower bound: sat

  python3 bench/families.py --out DIR [--seed 1] [--count 40] [--n 3] [--inner 2]

The random numbers are those of hardset.py (splitmix64), so a seed writes the same files
everywhere.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True

import hardset  # noqa: E402

CLAUSE = "Auto(0)"


def primitive_root(w):
    for p in range(1, len(w)):
        if len(w) % p == 0 and w == w[:p] * (len(w) // p):
            return w[:p]
    return w


def word(random, letters, low, high):
    return "".join(random.pick(letters) for _ in range(random.between(low, high)))


def constraint(terms, cmp, constant):
    """sum of coefficient * |v| CMP constant in the problem file's notation (= as two lines)."""
    written = " ".join(f"{c:+d}|{v}|" for v, c in terms)
    if cmp == "=":
        return [f"LinConstraint: [{c} {written}, {constant:+d}]" for c in (">=", "<=")]
    return [f"LinConstraint: [{cmp} {written}, {constant:+d}]"]


def render(variables, letters, equations, constraints=()):
    lines = ["Variables {" + "".join(sorted(set(variables))) + "}",
             "Terminals {" + "".join(sorted(set(letters))) + "}"]
    lines += [f"Equation: {left} = {right}" for left, right in equations]
    lines += list(constraints)
    return "\n".join(lines + [CLAUSE]) + "\n"


def commute(random):
    names = random.shuffled("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
    f, c, i, g = names[:4]
    w = word(random, "ab", 1, 4)
    letter = random.pick("ab")
    p, q = f + c, i + letter + g
    equations = [(p + q, q + p), (p + w, w + p)]
    if random.chance(50):
        equations = [(q + p, p + q), (w + p, p + w)]
    constraints = constraint([(f, 1), (c, 1)], ">=", 1)
    root = primitive_root(w)
    sat = letter in root
    if random.chance(50):
        constraints += constraint([(f, 1), (c, 1), (i, -3), (g, -3)], "=", 6)
        sat = sat and 3 % len(root) == 0
    return [f, c, i, g], "ab", equations, constraints, sat, None


def conjugate(random):
    names = random.shuffled("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
    x, y = names[:2]
    u = word(random, "ab", 2, 6)
    cut = random.between(0, len(u) - 1)
    v = u[cut:] + u[:cut]
    sat = True
    if random.chance(50):
        at = random.below(len(v))
        v = v[:at] + ("b" if v[at] == "a" else "a") + v[at + 1:]
        sat = False
    constraints = []
    if random.chance(50) or u == v:
        constraints += constraint([(x, 1), (y, 1)], ">=", 1)
    if random.chance(50):
        constraints += constraint([(x, 1), (y, -1)], ">=", random.between(0, 40))
    # Solutions P = (ts)^k t, u = st, v = ts: any length in t's residue class modulo |u|.
    return [x, y], "ab", [(x + y + u, v + x + y)], constraints, sat, None


def planted_equation(random, variables, assignment, letters):
    """A left side over variables and letters and a right side spelling out its image (the
    two sides different when twenty tries find such)."""
    for _ in range(20):
        left = [random.pick(variables) if random.chance(70) else random.pick(letters)
                for _ in range(random.between(2, 4))]
        image = hardset.substitute(left, assignment)
        right = hardset.matching_side(random, image, variables, assignment, set(variables),
                                      hardset.image_cuts(left, assignment))
        if left != right:
            break
    return "".join(left), "".join(right)


def clash(random):
    names = random.shuffled("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
    letters = "abcdefghijklmnopqrstuvwxyz"[:random.between(3, 6)]
    a, b, e, f = names[:4]
    others = names[4:4 + random.between(4, 8)]
    assignment = {v: word(random, letters, 1, 4) for v in [a, b, e] + others}
    w = assignment[a] + assignment[b]
    first = w[0]
    sat = random.chance(50)
    z = first if sat else random.pick([c for c in letters if c != first])
    assignment[f] = assignment[a][1:] + assignment[e] if sat else "x"
    equations = [(a + b, w), (a + e, z + f)]
    shared = [a, b, e] + others
    for _ in range(random.between(4, 7)):
        equations.append(planted_equation(random, shared, assignment, letters))
    equations = random.shuffled(equations)
    constraints = constraint([(a, 1)], ">=", 1)
    return [a, b, e, f] + others, letters, equations, constraints, sat, assignment if sat else None


def counts(random):
    names = random.shuffled("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
    letters = "abcdefghijklmnopqrstuvwxy"[:random.between(6, 10)]
    block = names[:random.between(2, 4)]
    e, f = names[len(block):len(block) + 2]
    others = names[len(block) + 2:len(block) + 2 + random.between(10, 16)]
    assignment = {v: word(random, letters, 1, 3) for v in block + others}
    w = "".join(assignment[v] for v in block)
    order = random.shuffled(block)
    p = "".join(assignment[v] for v in order)
    sat = random.chance(50)
    if sat:
        z = p[0]
        assignment[e] = p * random.below(3)
        assignment[f] = p[1:]
    else:
        z = random.pick([c for c in letters if c not in w] or ["z"])
        if z not in letters:
            letters += z
        assignment[e] = word(random, letters, 0, 3)
    equations = [("".join(block), w), ("".join(order) + e, e + z + f)]
    shared = block + [e] + others
    for _ in range(random.between(6, 9)):
        equations.append(planted_equation(random, shared, assignment, letters))
    equations = random.shuffled(equations)
    return block + [e, f] + others, letters, equations, [], sat, assignment if sat else None


def chain(random):
    names = random.shuffled("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
    u, v = names[:2]
    pool = names[2:]
    blocks = [[pool.pop() for _ in range(random.between(1, 2))] for _ in range(random.between(3, 6))]
    w = word(random, "abc", 1, 3) * random.between(1, 3)
    root = primitive_root(w)
    z = random.pick("abc")
    sat = z in root
    lengthed = random.chance(50)
    sat = sat and (not lengthed or 2 % len(root) == 0)
    sides = ["".join(b) for b in blocks]
    equations = [(sides[i] + sides[i + 1], sides[i + 1] + sides[i]) for i in range(len(sides) - 1)]
    equations.append((sides[0] + w, w + sides[0]) if random.chance(50) else (w + sides[0], sides[0] + w))
    equations.append((sides[-1], u + z + v))
    equations = random.shuffled(equations)
    constraints = []
    for b in blocks:
        constraints += constraint([(x, 1) for x in b], ">=", 1)
    last, first = blocks[-1], blocks[0]
    if lengthed:
        constraints += constraint([(x, 1) for x in last] + [(x, -3) for x in first], "=", 2)
    solution = None
    if sat:
        solution = {}
        powers = [1] * len(blocks)
        if lengthed:
            powers[-1] = 3 + 2 // len(root)
        for b, k in zip(blocks, powers):
            value = root * k
            for x in b[:-1]:
                cut = random.below(len(value) + 1)
                solution[x], value = value[:cut], value[cut:]
            solution[b[-1]] = value
        value = root * powers[-1]
        at = random.pick([i for i, c in enumerate(value) if c == z])
        solution[u], solution[v] = value[:at], value[at + 1:]
    variables = [x for b in blocks for x in b] + [u, v]
    return variables, "abc", equations, constraints, sat, solution


def exponential(random, n, inner):
    names = random.shuffled([c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"])
    xs = names[:n]  # xs[i] is X_{i+1}
    pool = names[n:]
    left = [xs[n - 1], "a", xs[n - 1]]
    right = ["a", xs[n - 1]]
    variables = list(xs)
    solution = {xs[i]: "a" * 2 ** (i + 1) for i in range(n)}
    for i in range(n - 1, 0, -1):
        own = [pool.pop(), pool.pop()] if len(pool) >= 2 else []
        assignment = {v: word(random, "ab", 0, inner) + "b" for v in own}
        solution.update(assignment)
        u, v = planted_equation(random, own, assignment, "ab") if own else ("b", "b")
        variables += own
        left += [u, xs[i - 1]]
        right += [xs[i - 1], xs[i - 1], v]
    right += ["a", "a"]
    return variables, "ab", [("".join(left), "".join(right))], [], True, solution


def long_equation(random):
    names = random.shuffled("ABCDEFGHIJKLMNOPQRSTUVWXYZ")[:random.between(4, 7)]
    assignment = {v: word(random, "ab", 0, 3) for v in names}
    longest = random.pick(names)
    assignment[longest] = word(random, "ab", 200, 400)
    left = random.shuffled(names)
    left.insert(random.below(len(left) + 1), random.pick("ab"))
    image = hardset.substitute(left, assignment)
    for _ in range(200):
        right = hardset.matching_side(random, image, names, assignment, set(names),
                                      hardset.image_cuts(left, assignment))
        if len(right) <= 3 * len(left) and right != left:
            break
    constraints = constraint([(longest, 1)], ">=", len(assignment[longest]))
    return names, "ab", [("".join(left), "".join(right))], constraints, True, assignment


def write_set(folder, seed=1, count=40, n=3, inner=2):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.endswith(".eq") or name == "manifest.jsonl":
            os.unlink(os.path.join(folder, name))
    random = hardset.Random(seed)
    # New families go last, so that a seed keeps writing the same files of the others.
    makers = {"commute": commute, "conjugate": conjugate, "clash": clash,
              "exponential": lambda r: exponential(r, n + r.below(n), inner), "long": long_equation,
              "counts": counts, "chain": chain}
    records = []
    for family, make in makers.items():
        for index in range(count):
            variables, letters, equations, constraints, sat, solution = make(random)
            if solution is not None:  # the planted words must solve the equations
                for left, right in equations:
                    assert hardset.substitute(left, solution) == hardset.substitute(right, solution)
            expected = "sat" if sat else "unsat"
            name = f"{family}-{index + 1:03d}-{expected}"
            hardset.write_problem(folder, name, render(variables, letters, equations, constraints))
            records.append({"name": name, "family": family, "expected": expected, "seed": seed})
    hardset.write_manifest(folder, records)
    return records


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True, help="folder to write the set into")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=40, help="problems per family")
    parser.add_argument("--n", type=int, default=3,
                        help="the exponential family's n ranges over n .. 2n-1")
    parser.add_argument("--inner", type=int, default=2,
                        help="the longest planted word of its inner equations, less one")
    args = parser.parse_args()
    records = write_set(args.out, args.seed, args.count, args.n, args.inner)
    print(f"{len(records)} problems in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
