// The SAT solver over each library through the one seam the encoding uses: answers, models,
// top-level propagation, budgeted searches and the counts kept for measurements.

#include <gtest/gtest.h>

#include <vector>

#include "sat/satlib.h"

using namespace Words::Sat;

namespace {

struct Clauses {
    const char* what;
    int variables;
    std::vector<std::vector<int>> clauses; // DIMACS style: v + 1, negative when negated
    bool propagates;                       // simplify() succeeds
    Value answer;
    std::vector<Value> model; // of variables 0, 1, ... when the answer is Value::True
};

Lit literal(int dimacs) {
    return mkLit(std::abs(dimacs) - 1, dimacs < 0);
}

const Library libraries[] = {Library::MiniSat, Library::CaDiCaL};

} // namespace

TEST(SatLibrary, AnswersAndModelsAgreeOnEveryLibrary) {
    const Value T = Value::True;
    const Value F = Value::False;
    const Clauses cases[] = {
        {"a unit and a binary clause", 2, {{-1}, {1, 2}}, true, T, {F, T}},
        {"an implication chain", 3, {{1}, {-1, 2}, {-2, -3}}, true, T, {T, T, F}},
        {"contradicting units", 1, {{1}, {-1}}, false, F, {}},
        {"a conflict only the search finds", 2, {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}}, true, F, {}},
        {"no clauses", 1, {}, true, T, {}},
    };
    for (Library library : libraries) {
        for (const Clauses& c : cases) {
            SCOPED_TRACE(std::string(nameOf(library)) + ": " + c.what);
            SatSolver solver(library);
            EXPECT_EQ(solver.library(), library);
            for (int v = 0; v < c.variables; ++v)
                EXPECT_EQ(solver.newVar(), v);
            for (const auto& clause : c.clauses) {
                LitVec literals;
                for (int l : clause)
                    literals.push_back(literal(l));
                solver.addClause(literals);
            }
            EXPECT_EQ(solver.nVars(), c.variables);
            EXPECT_EQ(solver.nClauses(), static_cast<long>(c.clauses.size()));
            ASSERT_EQ(solver.simplify(), c.propagates);
            if (!c.propagates)
                continue;
            ASSERT_EQ(solver.solve(), c.answer);
            for (size_t v = 0; v < c.model.size(); ++v)
                EXPECT_EQ(solver.modelValue(static_cast<Var>(v)), c.model[v]) << "variable " << v;
        }
    }
}

TEST(SatLibrary, UnitsArePropagatedAtTheTopLevel) {
    for (Library library : libraries) {
        SCOPED_TRACE(nameOf(library));
        SatSolver solver(library);
        const Var x = solver.newVar();
        const Var y = solver.newVar();
        const Var free = solver.newVar();
        solver.addClause(mkLit(x));
        solver.addClause(LitVec{~mkLit(x), mkLit(y)});
        solver.addClause(LitVec{mkLit(free), mkLit(y)});
        ASSERT_TRUE(solver.simplify());
        ASSERT_EQ(solver.solve(), Value::True);
        EXPECT_TRUE(solver.wasPropagated(x));
        EXPECT_TRUE(solver.wasPropagated(y));
        EXPECT_FALSE(solver.wasPropagated(free));
        // A variable no clause fixes still has a value.
        EXPECT_NE(solver.modelValue(free), Value::Undefined);
    }
}

// Pigeons into holes, one pigeon more than holes: unsatisfiable, and only after many conflicts.
void addPigeonhole(SatSolver& solver, int holes) {
    const int pigeons = holes + 1;
    std::vector<Var> in(static_cast<size_t>(pigeons * holes));
    for (Var& v : in)
        v = solver.newVar();
    auto at = [&](int p, int h) { return mkLit(in[static_cast<size_t>(p * holes + h)]); };
    for (int p = 0; p < pigeons; ++p) {
        LitVec somewhere;
        for (int h = 0; h < holes; ++h)
            somewhere.push_back(at(p, h));
        solver.addClause(somewhere);
    }
    for (int h = 0; h < holes; ++h)
        for (int p = 0; p < pigeons; ++p)
            for (int q = p + 1; q < pigeons; ++q)
                solver.addClause(LitVec{~at(p, h), ~at(q, h)});
}

TEST(SatLibrary, ABudgetedSearchStopsAndResumes) {
    for (Library library : libraries) {
        SCOPED_TRACE(nameOf(library));
        SatSolver solver(library);
        addPigeonhole(solver, 6);
        EXPECT_EQ(solver.solve(1), Value::Undefined);
        EXPECT_EQ(solver.solve(1), Value::Undefined);
        EXPECT_EQ(solver.solve(-1), Value::False);
    }
}

TEST(SatLibrary, NamesEveryLibraryForTheBannerAndTheCommandLine) {
    for (const LibraryName& row : libraryNames) {
        Library found = row.library == Library::MiniSat ? Library::CaDiCaL : Library::MiniSat;
        EXPECT_TRUE(libraryOfOption(row.option, found)) << row.option;
        EXPECT_EQ(found, row.library);
        EXPECT_STREQ(nameOf(row.library), row.name);
        EXPECT_STREQ(optionOf(row.library), row.option);
    }
    Library unchanged = Library::CaDiCaL;
    EXPECT_FALSE(libraryOfOption("CaDiCaL", unchanged));
    EXPECT_EQ(unchanged, Library::CaDiCaL);
}
