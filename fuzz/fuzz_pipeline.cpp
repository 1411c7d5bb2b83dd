// Fuzzes the whole road of kelvane on small bounds: parse, simplify (optionally), solve, report.
// The first byte of an input picks the method of the method table and a small number for it (the
// file's own clause is ignored, so that every input is quick); the rest is the problem file. A solution the solver
// reports must solve the problem as parsed, equations and length constraints.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "simplify/step.h"
#include "solvers/methods.h"
#include "words/linconstraint.h"

namespace {

class Keeper : public Words::Solvers::DummyResultGatherer {
  public:
    void setSubstitution(Words::Substitution& s) override {
        substitution = s;
        delivered = true;
    }
    Words::Substitution substitution;
    bool delivered = false;
};

// The word with the variables replaced and the empty-word symbol dropped.
std::vector<Words::IEntry*> image(const Words::Word& w, const Words::Substitution& s,
                                  const Words::Context& ctx) {
    std::vector<Words::IEntry*> out;
    for (Words::IEntry* e : w) {
        if (e->isVariable()) {
            auto found = s.find(e);
            if (found == s.end())
                continue;
            for (Words::IEntry* letter : found->second) {
                if (letter->isVariable())
                    Fuzz::fault("a variable's word holds a variable");
                if (letter != ctx.getEpsilon())
                    out.push_back(letter);
            }
        } else if (e != ctx.getEpsilon()) {
            out.push_back(e);
        }
    }
    return out;
}

// Coefficients may use all 64 bits; their products with lengths need more.
__extension__ typedef __int128 Wide;

int64_t length(Words::IEntry* v, const Words::Substitution& s, const Words::Context& ctx) {
    auto found = s.find(v);
    if (found == s.end())
        return 0;
    int64_t n = 0;
    for (Words::IEntry* letter : found->second)
        n += letter != ctx.getEpsilon();
    return n;
}

void checkSolution(const Words::Options& problem, const Words::Substitution& s) {
    for (const Words::Equation& eq : problem.equations) {
        if (image(eq.lhs, s, problem.context) != image(eq.rhs, s, problem.context))
            Fuzz::fault("the reported solution does not solve an equation");
    }
    for (const auto& c : problem.constraints) {
        Words::Constraints::LinearConstraint* linear = c->getLinconstraint();
        Wide sum = 0;
        for (const auto& term : linear->lhs)
            sum += static_cast<Wide>(term.number) * length(term.entry, s, problem.context);
        if (sum > linear->rhs)
            Fuzz::fault("the reported solution breaks a length constraint");
    }
}

// The low seven bits of the first byte pick the method, pick % (number of methods), and its
// number, 1 to 3.
const Words::Solvers::Method& method(uint8_t first) {
    const auto& methods = Words::Solvers::methods();
    return methods[(first & 0x7F) % methods.size()];
}

uint64_t number(uint8_t first) {
    return 1 + ((first & 0x7F) / Words::Solvers::methods().size()) % 3;
}

// Even small bounds leave some problems exponentially hard: letter counts that cannot balance
// over many variables keep the SAT search busy for minutes, and the search of Reachability may
// visit every choice of letters for every slot. Such runs find nothing a smaller problem would
// not, and stall the fuzzer.
bool tooBigToBeQuick(const Words::Options& problem, uint8_t pick) {
    size_t symbols = 0;
    for (const Words::Equation& eq : problem.equations)
        symbols += eq.lhs.characters() + eq.rhs.characters();
    if (problem.context.nbVars() > 8 || symbols > 48)
        return true;
    if (method(pick).meaning != Words::Solvers::NumberMeaning::LettersPerVariable)
        return false;
    double states = 1;
    for (uint64_t slot = 0; slot < number(pick) * problem.context.nbVars(); ++slot)
        states *= static_cast<double>(problem.context.nbTerms());
    return states > 1e5;
}

std::unique_ptr<Words::Solvers::Solver> smallSolver(uint8_t pick) {
    return Words::Solvers::makeSolver(method(pick).keyword, number(pick),
                                      Words::Solvers::Settings());
}

// Solves the problem and checks what the solver reports; whether it found a checked solution.
bool solveAndCheck(uint8_t pick, Words::Options& problem, const Words::Options& reference) {
    auto solver = smallSolver(pick);
    Words::Solvers::QuietRelay relay;
    try {
        if (solver->Solve(problem, relay) != Words::Solvers::Result::HasSolution)
            return false;
        Keeper keeper;
        solver->getResults(keeper);
        if (!keeper.delivered)
            Fuzz::fault("a solution was found but not delivered");
        checkSolution(reference, keeper.substitution);
        return true;
    } catch (const Words::Solvers::OutOfMemoryException&) {
        return false;
    }
}

} // namespace

// With the high bit of the first byte set, the simplifiers run first, as with --simplify. Their
// "unsatisfiable" is a proof, so the solver must then find no solution of the problem as parsed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    Fuzz::Parsed parsed;
    Fuzz::parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1), parsed);
    if (!parsed.solver || tooBigToBeQuick(parsed.options, data[0]))
        return 0;
    const Words::Options reference = parsed.options;
    if (data[0] & 0x80) {
        Words::Substitution ground;
        switch (Words::Simplify::simplifyProblem(parsed.options, reference, ground)) {
        case Words::Simplify::SimplifierResult::Satisfied:
            checkSolution(reference, ground);
            return 0;
        case Words::Simplify::SimplifierResult::Unsatisfiable: {
            Words::Options again = reference;
            if (solveAndCheck(data[0], again, reference))
                Fuzz::fault("the simplifiers found no solution, the solver found one");
            return 0;
        }
        case Words::Simplify::SimplifierResult::Unresolved:
            break;
        }
    }
    solveAndCheck(data[0], parsed.options, reference);
    return 0;
}
