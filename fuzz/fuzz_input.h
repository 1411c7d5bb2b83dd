#ifndef KELVANE_FUZZ_INPUT_H
#define KELVANE_FUZZ_INPUT_H

// What both fuzz targets share: a fresh scanner position per input, a silent echo, and a parse
// of the input into a problem.

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "parser/parser.h"
#include "parser/tokens.h"
#include "solvers/methods.h"
#include "words/exceptions.h"
#include "words/words.h"

namespace Fuzz {

struct Parsed {
    Words::Options options;
    std::unique_ptr<Words::Solvers::Solver> solver; // null after a parse error
    bool symbolError = false;                       // an undeclared symbol was named
    std::string messages;                           // what the parser reported
};

inline void parse(const std::string& text, Parsed& parsed) {
    // The scanner echoes unmatched characters to standard output; nobody reads it here. The
    // scanner writes through its own stream over cout's buffer, so failing cout is not enough.
    static const bool silenced = [] {
        std::cout.flush();
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)silenced;
    std::istringstream in(text);
    std::ostringstream messages;
    try {
        auto parser = Words::Parser::Create(in);
        const auto clause = parser->Parse(parsed.options, messages);
        if (clause)
            parsed.solver = Words::Solvers::makeSolver(*clause, Words::Solvers::Settings());
    } catch (const Words::WordException&) {
        parsed.symbolError = true;
        parsed.solver.reset();
    }
    parsed.messages = messages.str();
}

// Stops the run with the input saved, like any crash.
[[noreturn]] inline void fault(const std::string& what) {
    std::cerr.clear();
    std::cerr << "fuzz fault: " << what << std::endl;
    std::abort();
}

} // namespace Fuzz

#endif
