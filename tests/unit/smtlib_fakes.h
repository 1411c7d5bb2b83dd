#ifndef KELVANE_TESTS_SMTLIB_FAKES_H
#define KELVANE_TESTS_SMTLIB_FAKES_H

// Stand-in solvers for the SMT-LIB front end, and a run of a script with one. The brute-force
// solver tries every short model; its unsat means "none within the bounds", so the tests give it
// only problems whose real verdict is known (checked against z3 and cvc5 when they were written).

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "smtlib/interpreter.h"
#include "smtlib/query.h"

namespace SmtlibFakes {

using Words::Smtlib::Answer;
using Words::Smtlib::Query;
using Words::Smtlib::Verdict;

struct Bounds {
    std::size_t longestWord = 4;   // letters per string constant
    std::int64_t largestValue = 4; // integers from -largestValue to largestValue
    std::size_t budget = 2000000;  // models tried before giving up with unknown
};

// An equation side or membership subject written as text: upper case letters are the constants
// A, B, ... (index 0, 1, ...), every other character a letter.
inline std::vector<Words::Smtlib::Item> side(const std::string& text) {
    std::vector<Words::Smtlib::Item> items;
    for (char c : text)
        items.push_back(c >= 'A' && c <= 'Z' ? Words::Smtlib::Item::constant(std::size_t(c - 'A'))
                                             : Words::Smtlib::Item::letter(char32_t(c)));
    return items;
}

// Every word over the alphabet of at most the longest length, shortest first.
inline std::vector<std::u32string> shortWords(const std::vector<char32_t>& alphabet,
                                              std::size_t longest) {
    std::vector<std::u32string> words{U""};
    for (std::size_t from = 0; from < words.size(); ++from) {
        if (words[from].size() == longest)
            continue;
        for (char32_t c : alphabet)
            words.push_back(words[from] + c);
    }
    return words;
}

// The first model in the order of an odometer over the constants, or unsat when none is within
// the bounds.
inline Answer bruteForce(const Query& q, const Bounds& bounds = {}) {
    Answer a;
    if (q.containsFalse) {
        a.verdict = Verdict::Unsat;
        return a;
    }
    std::vector<std::u32string> words = shortWords(q.alphabet, bounds.longestWord);
    std::size_t n = q.stringConstants.size(), m = q.integerConstants.size();
    std::vector<std::size_t> digit(n + m, 0);
    std::size_t base = words.size(),
                intBase = static_cast<std::size_t>(2 * bounds.largestValue + 1);
    a.strings.assign(n, U"");
    a.integers.assign(m, -bounds.largestValue);
    for (std::size_t tried = 0; tried < bounds.budget; ++tried) {
        for (std::size_t i = 0; i < n; ++i)
            a.strings[i] = words[digit[i]];
        for (std::size_t i = 0; i < m; ++i)
            a.integers[i] = static_cast<std::int64_t>(digit[n + i]) - bounds.largestValue;
        if (Words::Smtlib::satisfies(q, a.strings, a.integers)) {
            a.verdict = Verdict::Sat;
            return a;
        }
        std::size_t i = 0;
        while (i < n + m && ++digit[i] == (i < n ? base : intBase))
            digit[i++] = 0;
        if (i == n + m) {
            a.verdict = Verdict::Unsat;
            a.strings.clear();
            a.integers.clear();
            return a;
        }
    }
    a.verdict = Verdict::Unknown;
    a.reasonUnknown = "the brute force ran out of budget";
    a.strings.clear();
    a.integers.clear();
    return a;
}

// One run of a script: what it printed, its status, and the queries it asked.
struct ScriptRun {
    std::string out;
    std::string err;
    int status;
    std::vector<Query> queries;
};

template <typename Fake> ScriptRun runScript(const std::string& script, Fake fake) {
    ScriptRun run;
    std::istringstream in(script);
    std::ostringstream out, err;
    auto solver = [&](const Query& q) {
        run.queries.push_back(q);
        return fake(q);
    };
    run.status = Words::Host::code(Words::Smtlib::runScript(in, out, err, solver));
    run.out = out.str();
    run.err = err.str();
    return run;
}

inline ScriptRun runScript(const std::string& script) {
    return runScript(script, [](const Query& q) { return bruteForce(q); });
}

} // namespace SmtlibFakes

#endif
