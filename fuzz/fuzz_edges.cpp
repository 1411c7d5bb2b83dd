// Fuzzes the SMT-LIB road with the real methods on small budgets, with integer terms pushed to the
// 32-bit and 64-bit edges: a custom mutation replaces a numeral of the script by a value near
// +-2^31, 2^32, 2^62, 2^63 or 2^64, where coefficients overflow once a word equation is substituted
// into the length terms. Beyond not crashing (no signal, no sanitizer report):
// - a model a method finds, translated back, satisfies the query by the query's own check (for
//   the first queries of a script; the rest are answered unknown, to keep an input cheap);
// - the status is one of the documented ones.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "parser/parser.h"
#include "regular/decide.h"
#include "smtlib/interpreter.h"
#include "smtlib/translation.h"
#include "solvers/methods.h"
#include "solvers/relay.h"
#include "words/solution.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using namespace Words;

[[noreturn]] void fault(const std::string& what, const std::string& script) {
    std::cerr << "fuzz fault: " << what << "\n--- script:\n" << script << std::endl;
    std::abort();
}

class Keeper : public Solvers::DummyResultGatherer {
  public:
    void setSubstitution(Substitution& s) override { substitution = s; }
    Substitution substitution;
};

// Both ways a script is solved: the automatic strategy for a few turns, the Nielsen method alone.
const char* const clauses[] = {"Auto(4)", "Nielsen(64)"};

Smtlib::Answer solveWith(const char* text, const Smtlib::Query& query, const std::string& script) {
    Smtlib::Answer unknown;
    // Memberships take the road of the automata, as in the driver.
    if (!query.memberships.empty()) {
        if (!query.equations.empty())
            return unknown;
        Smtlib::Answer answer = Regular::decide(query);
        if (answer.verdict == Smtlib::Verdict::Sat &&
            !Smtlib::satisfies(query, answer.strings, answer.integers))
            fault("the automata gave a model that fails the query", script);
        return answer;
    }
    if (query.containsFalse || Smtlib::numberOfCases(query) != 1)
        return unknown;
    std::string problem;
    const auto clause = Parser::ParseSolverClause(text, problem);
    Smtlib::Translation translation;
    std::string reason;
    if (!clause || !Smtlib::translate(query, 0, translation, reason))
        return unknown;
    const Options reference = translation.problem;
    std::unique_ptr<Solvers::Solver> solver = Solvers::makeSolver(*clause, Solvers::Settings());
    Solvers::QuietRelay quiet;
    const Solvers::Result result = solver->Solve(translation.problem, quiet);
    if (result != Solvers::Result::HasSolution)
        return unknown;
    Keeper keeper;
    solver->getResults(keeper);
    if (!satisfies(reference, keeper.substitution))
        fault(std::string(text) + " gave a solution that fails the problem", script);
    Smtlib::Answer answer;
    if (!Smtlib::modelOf(translation, keeper.substitution, answer, reason))
        return unknown;
    if (!Smtlib::satisfies(query, answer.strings, answer.integers))
        fault(std::string(text) + " gave a model that fails the query", script);
    return answer;
}

// Values near the edges, as decimal digits (a sign comes from the script around them).
std::string edgeDigits(std::mt19937& random) {
    static const unsigned exponents[] = {31, 32, 61, 62, 63, 64, 65};
    const unsigned e = exponents[random() % (sizeof exponents / sizeof exponents[0])];
    const int offset = static_cast<int>(random() % 5) - 2;
    __extension__ typedef unsigned __int128 Wide;
    Wide value = (Wide(1) << e) + static_cast<Wide>(static_cast<__int128>(offset));
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    std::mt19937 random(seed);
    std::string script(reinterpret_cast<const char*>(data), size);
    // The numerals of the script: maximal digit runs not inside a symbol.
    std::vector<std::pair<size_t, size_t>> numerals;
    for (size_t i = 0; i < script.size();) {
        const bool startsRun = std::isdigit(static_cast<unsigned char>(script[i])) &&
                               (i == 0 || std::strchr("( \t\n\r", script[i - 1]) != nullptr);
        size_t j = i;
        while (j < script.size() && std::isdigit(static_cast<unsigned char>(script[j])))
            ++j;
        if (startsRun)
            numerals.emplace_back(i, j - i);
        i = j > i ? j : i + 1;
    }
    if (numerals.empty() || random() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const auto [at, length] = numerals[random() % numerals.size()];
    std::string replacement = edgeDigits(random);
    if (random() % 3 == 0)
        replacement = "(- " + replacement + ")";
    else if (random() % 4 == 0)
        replacement = "(- " + replacement + " " + std::to_string(random() % 3) + ")";
    script.replace(at, length, replacement);
    if (script.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, script.data(), script.size());
    return script.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    for (const char* clause : clauses) {
        std::istringstream in(script);
        std::ostringstream out, err;
        // The Boolean core asks again after an unknown, so the queries of one script are
        // bounded: past the bound each is unknown at once.
        int queriesLeft = 64;
        const Host::ExitStatus status =
            Smtlib::runScript(in, out, err, [&](const Smtlib::Query& q) {
                return queriesLeft-- > 0 ? solveWith(clause, q, script) : Smtlib::Answer();
            });
        const int code = Host::code(status);
        if (code != 0 && code != 1 && code != 20 && code != 50)
            fault("an undocumented status " + std::to_string(code), script);
    }
    return 0;
}
