"""SMT-LIB 2 scripts and answers as the benchmark needs them: the script handed to a solver (models
on, ending in get-model), the verdict and model read back from its output, and the script that
checks a model by asserting its values as ground equalities.

The reader keeps the text of every expression, so that a model value is asserted exactly as the
solver wrote it, escapes included; only the fallback check through a problem file decodes them.
"""

import re
from dataclasses import dataclass

VERDICTS = ("sat", "unsat", "unknown")
SIMPLE_SYMBOL = re.compile(r"[A-Za-z~!@$%^&*_\-+=<>.?/][\w~!@$%^&*\-+=<>.?/]*")


@dataclass
class Node:
    text: str  # the expression as written
    children: list = None  # None for an atom (symbol, numeral, string literal)

    def head(self):
        if self.children and self.children[0].children is None:
            return self.children[0].text
        return None


def read_expressions(text):
    """Top-level expressions of text; an unfinished one at the end (a killed solver's output) is
    dropped. Comments, string literals and |quoted| symbols are honoured."""
    stack, top, at, n = [], [], 0, len(text)
    while at < n:
        c = text[at]
        if c.isspace():
            at += 1
            continue
        if c == ";":
            end = text.find("\n", at)
            at = n if end < 0 else end + 1
            continue
        if c == "(":
            stack.append((at, []))
            at += 1
            continue
        if c == ")":
            if not stack:
                at += 1
                continue
            start, children = stack.pop()
            node = Node(text[start:at + 1], children)
            (stack[-1][1] if stack else top).append(node)
            at += 1
            continue
        start = at
        if c == '"':
            at += 1
            while at < n and not (text[at] == '"' and text[at + 1:at + 2] != '"'):
                at += 2 if text[at] == '"' else 1
            if at >= n:
                break
            at += 1
        elif c == "|":
            end = text.find("|", at + 1)
            if end < 0:
                break
            at = end + 1
        else:
            while at < n and not text[at].isspace() and text[at] not in '()";|':
                at += 1
        node = Node(text[start:at])
        (stack[-1][1] if stack else top).append(node)
    return top


def symbol_name(text):
    return text[1:-1] if len(text) >= 2 and text[0] == "|" and text[-1] == "|" else text


def solver_script(text):
    """The script with models switched on, without its own get-model, get-value and exit, and
    with one get-model after the last check-sat."""
    kept = [e.text for e in read_expressions(text)
            if e.head() not in ("get-model", "get-value", "exit")]
    has_option = any(re.match(r"\(\s*set-option\s+:produce-models\s+true\s*\)", t) for t in kept)
    lines = ([] if has_option else ["(set-option :produce-models true)"]) + kept
    return "\n".join(lines) + "\n(get-model)\n"


@dataclass
class Answer:
    verdict: str = None  # sat, unsat, unknown, or None when none was printed
    model: dict = None  # name -> (sort text, value text) for constants
    error: str = None  # the first (error ...) response


def read_answer(output):
    answer = Answer()
    model = {}
    for e in read_expressions(output):
        if e.children is None:
            if e.text in VERDICTS:
                answer.verdict = e.text
            continue
        if e.head() == "error":
            if answer.error is None:
                answer.error = e.text
            continue
        collect_definitions(e, model)
    if model:
        answer.model = model
    return answer


def collect_definitions(node, model):
    """define-fun forms of constants, at any depth (z3 once wrapped them in (model ...))."""
    if node.children is None:
        return
    if node.head() == "define-fun" and len(node.children) == 5:
        _, name, arguments, sort, value = node.children
        if arguments.children == []:
            model[symbol_name(name.text)] = (sort.text, value.text)
        return
    for child in node.children:
        collect_definitions(child, model)


def ground_check_script(text, model):
    """The script's declarations and assertions with each model value asserted, and a check-sat:
    sat exactly when the model satisfies the script (a constant the model leaves out stays free)."""
    kept = [e.text for e in read_expressions(text)
            if e.head() not in ("check-sat", "get-model", "get-value", "exit", "get-info", "echo")]
    declared = set()
    for e in read_expressions(text):
        if e.head() in ("declare-fun", "declare-const") and len(e.children) >= 2:
            declared.add(symbol_name(e.children[1].text))
    fixes = []
    for name, (_, value) in sorted(model.items()):
        if name in declared:
            quoted = name if SIMPLE_SYMBOL.fullmatch(name) else f"|{name}|"
            fixes.append(f"(assert (= {quoted} {value}))")
    return "\n".join(kept + fixes + ["(check-sat)", "(exit)"]) + "\n"


def atoms(node):
    if node.children is None:
        yield node.text
        return
    for child in node.children:
        yield from atoms(child)


def missing_values(text, model):
    """Constants that occur in an assertion but have no value in the model: a model may leave
    out only what no assertion mentions."""
    expressions = read_expressions(text)
    used = {symbol_name(atom) for e in expressions if e.head() == "assert" for atom in atoms(e)}
    declared = [symbol_name(e.children[1].text) for e in expressions
                if e.head() in ("declare-fun", "declare-const") and len(e.children) >= 2]
    return [name for name in declared if name in used and name not in model]


def decode_literal(text):
    """The characters of a string literal: "" is a quote, \\u{d..ddddd} and \\udddd are code
    points (SMT-LIB 2.6), \\xdd is the older form z3 once printed."""
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise ValueError(f"not a string literal: {text}")
    body = text[1:-1].replace('""', '"')
    pattern = re.compile(r"\\u\{([0-9a-fA-F]{1,5})\}|\\u([0-9a-fA-F]{4})|\\x([0-9a-fA-F]{2})")
    return pattern.sub(lambda m: chr(int(next(g for g in m.groups() if g), 16)), body)
