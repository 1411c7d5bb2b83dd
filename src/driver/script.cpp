// kelvane on SMT-LIB scripts: every check-sat becomes one or more problems of the word model (see
// smtlib/translation.h), each solved by a fresh solver of the chosen method; one with regular
// memberships goes to regular/equations.h, which uses the automata and the word methods (with the
// memberships themselves when the method takes them, without the simplifiers). A solution
// is checked against the problem before it becomes a model, and the script checks the model against
// its assertions before it answers sat.

#include "driver/script.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "boolean/lengths.h"
#include "parser/parser.h"
#include "regular/equations.h"
#include "simplify/step.h"
#include "smtlib/interpreter.h"
#include "smtlib/translation.h"
#include "solvers/methods.h"
#include "solvers/out_of_memory.h"
#include "solvers/relay.h"
#include "solvers/settings.h"
#include "words/solution.h"

namespace Words {
namespace Driver {

namespace {

using Smtlib::Answer;
using Smtlib::Query;
using Smtlib::Verdict;
using Solvers::Result;

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

Answer unknown(const std::string& reason) {
    Answer answer;
    answer.verdict = Verdict::Unknown;
    answer.reasonUnknown = reason;
    return answer;
}

// Solves the check-sats of one script with the method of one clause, built afresh for each
// problem from the settings as the script has set them so far.
class ScriptSolver {
  public:
    ScriptSolver(const CommandLine& values, const Solvers::Clause& clause)
        : values(values), clause(clause), settings(values.settings) {}

    // A set-option :kelvane.NAME: none for no such setting, else why the value is refused, or
    // empty.
    std::optional<std::string> setOption(const std::string& name, const std::string& value) {
        const Solvers::Setting* setting = Solvers::findSetting(name);
        if (!setting)
            return std::nullopt;
        std::string why;
        if (!setting->read(value, settings, why))
            return "kelvane." + name + " " + why;
        return "";
    }

    Answer solve(const Query& query) {
        // Lengths alone refute many queries, most of all the subsets the Boolean core asks
        // about when it shrinks a refuted assignment to its core; that costs microseconds.
        if (query.containsFalse || Boolean::lengthsRefute(query)) {
            Answer answer;
            answer.verdict = Verdict::Unsat;
            return answer;
        }
        // Numbers alone go to the integer arithmetic, which takes any size of them; the word
        // methods know a number as the length of a word.
        if (std::optional<Answer> numbers = Boolean::integersAlone(query))
            return *numbers;
        if (!query.memberships.empty()) {
            std::unique_ptr<Solvers::Solver> probe = Solvers::makeSolver(clause, settings);
            Regular::WordRoad exact;
            if (probe && probe->takesMemberships())
                exact = [this](const Query& words) { return solveWords(words, true); };
            return Regular::decideWithEquations(
                query, [this](const Query& words) { return solveWords(words); }, Regular::Limits(),
                Regular::EliminationLimits(), exact);
        }
        return solveWords(query, false, true);
    }

  private:
    // Past this many letters in all, the words of a model stay shared (Answer::shared) when the
    // caller takes them so.
    static constexpr std::uint64_t flatLetters = std::uint64_t(1) << 22;

    // A query on the word methods, without memberships or, for a method that takes them, with.
    // Shared words only when shared, else every word written out.
    Answer solveWords(const Query& query, bool withMemberships = false, bool shared = false) {
        const uint64_t cases = Smtlib::numberOfCases(query);
        if (cases == 0)
            return unknown("too many integer disequalities");
        std::string reason;
        bool open = false;
        for (uint64_t choice = 0; choice < cases; ++choice) {
            Smtlib::Translation translation;
            if (!Smtlib::translate(query, choice, translation, reason, withMemberships)) {
                open = true;
                continue;
            }
            Shared::Values solution;
            switch (solveProblem(translation.problem, solution)) {
            case Result::HasSolution: {
                Answer answer;
                if (Smtlib::modelOf(translation, solution, answer, reason,
                                    shared ? flatLetters
                                           : std::numeric_limits<std::uint64_t>::max()))
                    return answer;
                open = true;
                break;
            }
            case Result::NoSolution:
                break;
            default:
                open = true;
                reason = "incomplete";
                break;
            }
        }
        if (open)
            return unknown(reason);
        Answer answer;
        answer.verdict = Verdict::Unsat;
        return answer;
    }

    // The problem's verdict; a solution is one of the problem as translated.
    Result solveProblem(Options& problem, Shared::Values& solution) {
        const Options reference = problem;
        const bool simplifying = values.simplify && problem.memberships.empty();
        if (simplifying) {
            switch (Simplify::simplifyProblem(problem, reference, solution)) {
            case Simplify::SimplifierResult::Satisfied:
                return Result::HasSolution;
            case Simplify::SimplifierResult::Unsatisfiable:
                return Result::NoSolution;
            case Simplify::SimplifierResult::Unresolved:
                break;
            }
        }
        std::unique_ptr<Solvers::Solver> solver = Solvers::makeSolver(clause, settings);
        if (!solver)
            return Result::Undecided;
        if (values.diagnostics)
            solver->enableDiagnosticOutput();
        if (!simplifying)
            solver->lendOriginal(reference);
        Solvers::StreamRelay diagnostics(std::cerr);
        Solvers::QuietRelay quiet;
        Solvers::MessageRelay& relay =
            values.diagnostics ? static_cast<Solvers::MessageRelay&>(diagnostics) : quiet;
        const Result result = solver->Solve(problem, relay);
        if (result != Result::HasSolution)
            return result;
        if (const Shared::Values* found = solver->sharedSolution()) {
            if (!Shared::satisfies(reference, *found)) {
                std::cerr << "kelvane: the method's solution fails the problem's check"
                          << std::endl;
                return Result::Undecided;
            }
            solution = *found;
            return result;
        }
        Solvers::SubstitutionKeeper keeper;
        solver->getResults(keeper);
        if (!satisfies(reference, keeper.substitution)) {
            std::cerr << "kelvane: the method's solution fails the problem's check" << std::endl;
            return Result::Undecided;
        }
        solution = Shared::share(keeper.substitution);
        return result;
    }

    const CommandLine& values;
    const Solvers::Clause clause;
    Solvers::Settings settings;
};

} // namespace

bool isScript(const CommandLine& values) {
    if (values.smtlib || endsWith(values.configuration, ".smt2"))
        return true;
    if (values.configuration == "-")
        return false;
    std::ifstream in(values.configuration, std::ios::binary);
    char c;
    while (in.get(c)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '(' || c == ';';
    }
    return false;
}

Host::ExitStatus runScript(const CommandLine& values, std::istream& in) {
    std::string problem;
    const std::optional<Solvers::Clause> clause = Parser::ParseSolverClause(
        values.solverGiven ? values.solverClause : defaultScriptClause, problem);
    if (!clause) {
        std::cerr << "--solver '" << values.solverClause << "': " << problem << std::endl;
        return Host::ExitStatus::UsageError;
    }
    ScriptSolver solver(values, *clause);
    try {
        return Smtlib::runScript(
            in, std::cout, std::cerr, [&](const Query& query) { return solver.solve(query); },
            [&](const std::string& name, const std::string& value) {
                return solver.setOption(name, value);
            },
            std::min<std::uint64_t>(values.checkSatCpulim, 1000000000) * 1000);
    } catch (const Solvers::OutOfMemoryException&) {
    } catch (const std::bad_alloc&) {
    }
    std::cout << "unknown" << std::endl;
    std::cerr << "Ran out of memory" << std::endl;
    return Host::ExitStatus::OutOfMemory;
}

} // namespace Driver
} // namespace Words
