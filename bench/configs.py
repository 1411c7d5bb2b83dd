"""Solver configurations of a run, written KIND[:CLAUSE][,label=NAME][,bin=PATH][,flags=FLAGS]:

  kelvane:CLAUSE  kelvane on a copy of the .eq whose solver clause is CLAUSE (kelvane alone: the
                  file's own clause)
  kelvane-smt     kelvane on the SMT-LIB script
  z3, cvc5        the peers on the SMT-LIB script
  smt             any other SMT-LIB solver (bin= needed), run as BIN FLAGS SCRIPT

Commas inside parentheses belong to the clause; FLAGS is split like a shell would.
"""

import shlex
from dataclasses import dataclass, field

KINDS = ("kelvane", "kelvane-smt", "z3", "cvc5", "smt")
OPTIONS = ("label", "bin", "flags")


@dataclass
class Config:
    kind: str
    clause: str = None
    label: str = ""
    binary: str = ""
    flags: list = field(default_factory=list)

    def reads_eq(self):
        return self.kind == "kelvane"

    def command(self, input_path):
        if self.kind == "cvc5":
            return [self.binary, "--lang=smt2"] + self.flags + [input_path]
        return [self.binary] + self.flags + [input_path]


def split_outside_parentheses(text):
    items, depth, current = [], 0, ""
    for c in text:
        depth += (c == "(") - (c == ")")
        if c == "," and depth == 0:
            items.append(current)
            current = ""
        else:
            current += c
    items.append(current)
    return [item.strip() for item in items]


def parse_config(text, defaults):
    """defaults: binary per kind ("kelvane", "z3", "cvc5") and "kelvane-flags", a list."""
    first, *options = split_outside_parentheses(text)
    kind, _, clause = first.partition(":")
    kind = kind.strip()
    if kind not in KINDS:
        raise ValueError(f"unknown solver kind '{kind}' in '{text}' (kinds: {', '.join(KINDS)})")
    if clause and kind != "kelvane":
        raise ValueError(f"only kelvane takes a solver clause: '{text}'")
    config = Config(kind=kind, clause=clause.strip() or None)
    given = {}
    for option in options:
        key, equals, value = option.partition("=")
        if not equals or key.strip() not in OPTIONS:
            raise ValueError(f"bad option '{option}' in '{text}' (options: {', '.join(OPTIONS)})")
        given[key.strip()] = value.strip()
    binary_kind = "kelvane" if kind == "kelvane-smt" else kind
    config.binary = given.get("bin") or defaults.get(binary_kind, "")
    if not config.binary:
        raise ValueError(f"'{text}' needs bin=PATH")
    config.flags = (defaults.get("kelvane-flags", []) if kind == "kelvane" else []) + \
        shlex.split(given.get("flags", ""))
    config.label = given.get("label") or " ".join([first.strip()] + config.flags)
    return config


def check_labels(configs):
    seen = set()
    for config in configs:
        if config.label in seen:
            raise ValueError(f"two solvers are labelled '{config.label}': give one label=NAME")
        seen.add(config.label)
