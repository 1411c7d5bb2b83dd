"""The problems of a benchmark run: folders, single files or lists of files, each .eq paired with
the .smt2 of the same name beside it, with what is known about each problem: its family and its
answer, from the folder's manifest.jsonl or from the file name (-sat, -unsat).
"""

import json
import os
import re
from dataclasses import dataclass, field

PROBLEM_SUFFIXES = (".eq", ".smt2")


@dataclass
class Problem:
    ident: str  # set/stem, unique within a run
    stem: str
    eq_path: str = None
    smt_path: str = None  # the original script, when there is one
    family: str = ""
    expected: str = None  # sat or unsat when known before the run
    expected_from: str = ""  # where that came from
    record: dict = field(default_factory=dict)  # the manifest's line for the problem

    def main_path(self):
        return self.eq_path or self.smt_path


def name_label(stem):
    tokens = re.split(r"[-_.]", stem.lower())
    if "unsat" in tokens:
        return "unsat"
    if "sat" in tokens:
        return "sat"
    return None


def family_from_name(stem):
    """quad-length-003-2-sat -> quad-length, ttt_001 -> ttt, 7-planted -> planted."""
    tokens = [t for t in re.split(r"[-_]", stem) if t]
    leading = []
    for token in tokens:
        if token.isdigit() or token.lower() in ("sat", "unsat"):
            break
        leading.append(token)
    if leading:
        return "-".join(leading)
    rest = [t for t in tokens if not t.isdigit()]
    return "-".join(rest)


def read_manifest(folder, cache):
    if folder not in cache:
        records = {}
        path = os.path.join(folder, "manifest.jsonl")
        if os.path.exists(path):
            with open(path) as lines:
                for line in lines:
                    if line.strip():
                        record = json.loads(line)
                        records[record.get("name", "")] = record
        cache[folder] = records
    return cache[folder]


def expand(source):
    """Problem files named by source: a folder's .eq and .smt2 files, the file itself, or the
    paths listed in a list file (one a line, relative to the list's folder, # for comments)."""
    if os.path.isdir(source):
        return sorted(os.path.join(source, name) for name in os.listdir(source)
                      if name.endswith(PROBLEM_SUFFIXES))
    if source.endswith(PROBLEM_SUFFIXES):
        return [source]
    base = os.path.dirname(source)
    paths = []
    with open(source) as lines:
        for line in lines:
            line = line.split("#")[0].strip()
            if line:
                paths.extend(expand(os.path.join(base, line)))
    return paths


def collect(sources):
    grouped = {}
    for source in sources:
        if not os.path.exists(source):
            raise FileNotFoundError(source)
        for path in expand(source):
            folder, name = os.path.split(os.path.normpath(path))
            stem, suffix = os.path.splitext(name)
            entry = grouped.setdefault((folder, stem), {})
            entry[suffix] = path
    # An .eq named on its own still finds its original beside it.
    for (folder, stem), entry in grouped.items():
        beside = os.path.join(folder, stem + ".smt2")
        if ".eq" in entry and ".smt2" not in entry and os.path.exists(beside):
            entry[".smt2"] = beside
    manifests, problems, idents = {}, [], set()
    for (folder, stem), entry in sorted(grouped.items()):
        set_name = os.path.basename(folder) or "."
        ident = f"{set_name}/{stem}"
        while ident in idents:
            ident += "'"
        idents.add(ident)
        record = read_manifest(folder, manifests).get(stem, {})
        problem = Problem(ident=ident, stem=stem, eq_path=entry.get(".eq"),
                          smt_path=entry.get(".smt2"), record=record)
        problem.family = record.get("family") or family_from_name(stem) or set_name
        if record.get("expected") in ("sat", "unsat"):
            problem.expected, problem.expected_from = record["expected"], "manifest"
        elif record.get("name_label") in ("sat", "unsat"):
            problem.expected, problem.expected_from = record["name_label"], "file name"
        elif name_label(stem):
            problem.expected, problem.expected_from = name_label(stem), "file name"
        problems.append(problem)
    return problems
