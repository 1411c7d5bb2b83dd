"""Problem files (.eq) read on their own, so that the benchmark can check every solution it is
shown against the problem as written, without trusting the program that printed it.

A problem file declares Variables and Terminals, lists Equation and LinConstraint lines and ends
with the solver clause, e.g. SatGlucose(0). Symbols are single letters; a declaration with commas
or spaces inside the braces is read as a list of longer names, and sides are then split by
longest match.
"""

import re
from dataclasses import dataclass, field

CLAUSE_LINE = re.compile(r"^\s*[A-Za-z]+\s*\(\s*\d+\s*\)\s*$")
TERM = re.compile(r"([+-])\s*(\d+)\s*(?:\|\s*([A-Za-z0-9_]+)\s*\|)?")
TIMING_LINE = re.compile(r"^(.+?)\s*:\s*(\d+) milliseconds\s*$")


class EqFormatError(ValueError):
    pass


@dataclass
class Constraint:
    comparison: str  # one of <= >= < >
    terms: list  # (coefficient, variable or None) of left minus right

    def holds(self, lengths):
        difference = sum(c * (lengths[v] if v else 1) for c, v in self.terms)
        return {
            "<=": difference <= 0,
            ">=": difference >= 0,
            "<": difference < 0,
            ">": difference > 0,
        }[self.comparison]


@dataclass
class EqProblem:
    variables: list = field(default_factory=list)
    terminals: list = field(default_factory=list)
    equations: list = field(default_factory=list)  # (left symbols, right symbols)
    constraints: list = field(default_factory=list)
    clause: str = None


def file_number(sign, digits):
    """A number as the program's reader takes it: signed 32 bits, modulo 2^32."""
    value = int(digits) % (1 << 32)
    if sign == "-":
        value = (-value) % (1 << 32)
    return value - (1 << 32) if value >= (1 << 31) else value


def declared_names(body):
    body = body.strip()
    if re.search(r"[,\s]", body):
        return [name for name in re.split(r"[,\s]+", body) if name]
    return list(body)


def split_symbols(text, names):
    """Splits a side or a word into declared names, longest first; None if it does not split."""
    if all(len(n) == 1 for n in names):
        return list(text) if all(c in names for c in text) else None
    ordered = sorted(names, key=len, reverse=True)
    symbols, at = [], 0
    while at < len(text):
        match = next((n for n in ordered if text.startswith(n, at)), None)
        if match is None:
            return None
        symbols.append(match)
        at += len(match)
    return symbols


def parse_eq(text):
    problem = EqProblem()
    lines = [line.strip() for line in text.splitlines()]
    lines = [line for line in lines if line]
    for number, line in enumerate(lines, 1):
        declaration = re.match(r"^(Variables|Terminals)\s*\{(.*)\}$", line)
        item = re.match(r"^(Equation|LinConstraint)\s*:(.*)$", line)
        if declaration:
            names = declared_names(declaration.group(2))
            if declaration.group(1) == "Variables":
                problem.variables = names
            else:
                problem.terminals = names
        elif item and item.group(1) == "Equation":
            left, equals, right = item.group(2).partition("=")
            if not equals:
                raise EqFormatError(f"line {number}: equation without '='")
            symbols = problem.variables + problem.terminals
            sides = [split_symbols(side.strip(), symbols) for side in (left, right)]
            if None in sides:
                raise EqFormatError(f"line {number}: undeclared symbol")
            problem.equations.append(tuple(sides))
        elif item:
            problem.constraints.append(parse_constraint(item.group(2), problem.variables, number))
        elif CLAUSE_LINE.match(line) and number == len(lines):
            problem.clause = line
        else:
            raise EqFormatError(f"line {number}: not understood: {line}")
    return problem


def parse_constraint(text, variables, number):
    match = re.match(r"^\s*\[\s*(<=|>=|<|>)(.*),(.*)\]\s*$", text)
    if not match:
        raise EqFormatError(f"line {number}: bad length constraint")
    terms = []
    for side, sign_of_side in ((match.group(2), 1), (match.group(3), -1)):
        rest = side.strip()
        while rest:
            term = TERM.match(rest)
            if not term:
                raise EqFormatError(f"line {number}: bad term {rest}")
            coefficient = file_number(term.group(1), term.group(2))
            variable = term.group(3)
            if variable is not None and variable not in variables:
                raise EqFormatError(f"line {number}: |{variable}| is not a variable")
            terms.append((sign_of_side * coefficient, variable))
            rest = rest[term.end():].strip()
    return Constraint(match.group(1), terms)


def check_substitution(problem, substitution):
    """(True, "") when every variable has a word over the terminals that makes every equation
    hold letter for letter and every constraint hold exactly; else (False, why)."""
    words = {}
    for variable in problem.variables:
        if variable not in substitution:
            return False, f"no word for {variable}"
        letters = split_symbols(substitution[variable], problem.terminals)
        if letters is None:
            return False, f"{variable} has a letter that is not a terminal"
        words[variable] = letters
    for index, (left, right) in enumerate(problem.equations, 1):
        images = [[letter for s in side for letter in words.get(s, [s])] for side in (left, right)]
        if images[0] != images[1]:
            return False, f"equation {index} does not hold"
    lengths = {v: len(w) for v, w in words.items()}
    for index, constraint in enumerate(problem.constraints, 1):
        if not constraint.holds(lengths):
            return False, f"length constraint {index} does not hold"
    return True, ""


def with_clause(text, clause):
    """The problem text with its solver clause (the last line) replaced by clause."""
    lines = text.rstrip("\n").split("\n")
    while lines and not lines[-1].strip():
        lines.pop()
    if lines and CLAUSE_LINE.match(lines[-1]):
        lines[-1] = clause
    else:
        lines.append(clause)
    return "\n".join(lines) + "\n"


def read_substitution(output):
    """The "Substitution:" block of the program's output as {variable: word}, or None."""
    lines = output.split("\n")
    try:
        start = next(i for i, line in enumerate(lines) if line.strip() == "Substitution:")
    except StopIteration:
        return None
    substitution = {}
    for line in lines[start + 1:]:
        if not line.strip():
            break
        name, colon, word = line.partition(":")
        if not colon:
            return None
        substitution[name.strip()] = word.strip()
    return substitution


def read_timings(output):
    """Sums of the printed "NAME : N milliseconds" lines, in seconds, with their counts."""
    seconds, counts = {}, {}
    for line in output.split("\n"):
        match = TIMING_LINE.match(line)
        if match:
            name = match.group(1).strip()
            seconds[name] = seconds.get(name, 0.0) + int(match.group(2)) / 1000.0
            counts[name] = counts.get(name, 0) + 1
    return seconds, counts
