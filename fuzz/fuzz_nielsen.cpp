// Fuzzes the Nielsen method on the problems the input parses to, with a small bound (the file's
// own solver clause is ignored). A reported solution must solve the problem as parsed, and on
// tiny problems (at most three variables over at most two letters) a claim of no solution must
// survive brute force over all words of up to three letters.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "fuzz_input.h"
#include "nielsen/solver.h"
#include "words/linconstraint.h"
#include "words/solution.h"

namespace {

class QuietRelay : public Words::Solvers::MessageRelay {
  public:
    void pushMessage(const std::string&) override {}
    void progressMessage(const std::string&) override {}
};

// Every value a word of terminals other than the empty-word one.
void checkValues(const Words::Options& problem, const Words::Substitution& s) {
    if (s.size() != problem.context.nbVars())
        Fuzz::fault("not every variable has a value");
    for (const auto& [var, word] : s) {
        if (!var->isVariable())
            Fuzz::fault("a value for a terminal");
        for (Words::IEntry* e : word)
            if (!e->isTerminal() || e == problem.context.getEpsilon())
                Fuzz::fault("a value holds a variable or the empty-word symbol");
    }
}

bool someSolution(const Words::Options& problem) {
    std::vector<Words::IEntry*> letters;
    for (Words::Terminal* t : problem.context.getTerminalAlphabet())
        if (t != problem.context.getEpsilon())
            letters.push_back(t);
    const auto& vars = problem.context.getVariableAlphabet();
    Words::Substitution s;
    std::function<bool(size_t)> assign = [&](size_t k) {
        if (k == vars.size())
            return Words::satisfies(problem, s);
        for (size_t length = 0; length <= 3; ++length) {
            if (length > 0 && letters.empty())
                break;
            std::vector<size_t> digit(length, 0);
            while (true) {
                Words::Word w;
                for (size_t d : digit)
                    w.append(letters[d]);
                s[vars[k]] = w;
                if (assign(k + 1))
                    return true;
                size_t i = 0;
                while (i < length && ++digit[i] == letters.size())
                    digit[i++] = 0;
                if (i == length)
                    break;
            }
        }
        return false;
    };
    return assign(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Parsed parsed;
    Fuzz::parse(std::string(reinterpret_cast<const char*>(data), size), parsed);
    if (!parsed.solver)
        return 0;
    const Words::Options problem = parsed.options;
    for (const auto& c : problem.constraints)
        if (!c->getLinconstraint())
            return 0;
    Words::Nielsen::Solver solver(100);
    QuietRelay relay;
    try {
        const Words::Solvers::Result result = solver.Solve(parsed.options, relay);
        if (result == Words::Solvers::Result::HasSolution) {
            Words::Solvers::SubstitutionKeeper keeper;
            solver.getResults(keeper);
            checkValues(problem, keeper.substitution);
            if (!Words::satisfies(problem, keeper.substitution))
                Fuzz::fault("the reported solution does not solve the problem");
        } else if (result == Words::Solvers::Result::NoSolution) {
            size_t letters = problem.context.nbTerms() - 1;
            if (problem.context.nbVars() <= 3 && letters <= 2 && someSolution(problem))
                Fuzz::fault("no solution claimed, but brute force found one");
        } else if (result != Words::Solvers::Result::Undecided) {
            Fuzz::fault("a verdict the method never gives");
        }
    } catch (const Words::Solvers::OutOfMemoryException&) {
    }
    return 0;
}
