// The pieces of the SAT encoding on their edge cases: trimming and set-up, length diagrams, bound
// sharpening, length indicators and the equation automata.

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "sat/encoding.h"

using namespace Words::Sat;
using Words::IEntry;
using Words::Solvers::Result;
using Equations = std::vector<std::pair<std::string, std::string>>;

namespace {

// Symbols spelled by one character each: upper-case letters are variables, lower-case letters
// terminals, all declared in one context.
class Alphabet {
  public:
    Alphabet() {
        for (char c = 'A'; c <= 'Z'; ++c)
            context.addVariable(c);
        for (char c = 'a'; c <= 'z'; ++c)
            context.addTerminal(c);
    }
    Side side(const std::string& text) const {
        Side symbols;
        for (char c : text)
            symbols.push_back(context.findSymbol(c));
        return symbols;
    }
    IEntry* symbol(char c) const { return context.findSymbol(c); }

    Words::Context context;
};

const Alphabet& alphabet() {
    static const Alphabet letters;
    return letters;
}

Side side(const std::string& text) {
    return alphabet().side(text);
}

IEntry* symbol(char c) {
    return alphabet().symbol(c);
}

std::string spell(const Side& side) {
    std::string text;
    for (IEntry* entry : side)
        text += entry->getRepr();
    return text;
}

std::vector<std::string> spell(const std::vector<Side>& sides) {
    std::vector<std::string> texts;
    for (const Side& s : sides)
        texts.push_back(spell(s));
    return texts;
}

std::vector<std::pair<IEntry*, int64_t>> terms(const std::vector<std::pair<char, int64_t>>& t) {
    std::vector<std::pair<IEntry*, int64_t>> result;
    for (const auto& term : t)
        result.emplace_back(symbol(term.first), term.second);
    return result;
}

// One iteration's state built by hand: the symbols of the given stored equations (left, right)
// numbered, every variable with `bound` positions, the two constants in a fresh solver.
class Iteration {
  public:
    Iteration(const Equations& equations, int bound) {
        for (const auto& equation : equations) {
            encoding.input_equations_lhs.push_back(side(equation.first));
            encoding.input_equations_rhs.push_back(side(equation.second));
            encoding.readSymbols(encoding.input_equations_lhs.back());
            encoding.readSymbols(encoding.input_equations_rhs.back());
        }
        encoding.beginIteration(solver, bound);
    }

    void addLettersAndLengths() {
        encoding.addLetters(solver);
        encoding.addOneHotEncoding(solver);
    }

    int variable(char var) const { return encoding.variableIndex(symbol(var)); }
    int& maxPadding(char var) { return encoding.iteration.maxPadding[variable(var)]; }

    void forceLength(char var, int k) {
        solver.addClause(encoding.iteration.oneHotEncoding.at(variable(var)).at(k));
    }

    // Fixes the letters of a variable's positions: the word, then padding.
    void forceValue(char var, const std::string& word) {
        const int v = variable(var);
        for (int p = 0; p < encoding.iteration.maxPadding[v]; ++p) {
            const int t = p < static_cast<int>(word.size())
                              ? encoding.terminalIndex(symbol(word[p]))
                              : encoding.sigmaSize;
            solver.addClause(mkLit(encoding.letter(v, p, t)));
        }
    }

    // The value of a variable in the model.
    std::string value(char var) {
        const int v = variable(var);
        std::string word;
        for (int p = 0; p < encoding.iteration.maxPadding[v]; ++p)
            for (int t = 0; t < encoding.sigmaSize; ++t)
                if (solver.modelValue(encoding.letter(v, p, t)) == Value::True)
                    word += encoding.index2Terminal.at(t)->getRepr();
        return word;
    }

    Encoding encoding;
    SatSolver solver;
    std::ostringstream text;
    StreamWrapper out{&text};
};

} // namespace

TEST(SatTrimming, RemovesCommonPrefixAndSuffix) {
    struct Case {
        std::string first, second, trimmedFirst, trimmedSecond;
    };
    const Case cases[] = {
        {"aXb", "aYb", "X", "Y"},     {"ab", "ba", "ab", "ba"},   {"", "ab", "", "ab"},
        {"aX", "aXa", "", "a"},       {"ab", "abab", "", "ab"},   {"abab", "ab", "ab", ""},
        {"Xab", "Xabab", "", "ab"},   {"aXa", "a", "Xa", ""},     {"XaY", "XaY", "", ""},
        {"XabY", "XbaY", "ab", "ba"}, {"aaXaa", "aaaa", "X", ""},
    };
    for (const Case& c : cases) {
        Side first = side(c.first);
        Side second = side(c.second);
        removeLeadingAndEndingSymbols(first, second);
        EXPECT_EQ(spell(first), c.trimmedFirst) << c.first << " against " << c.second;
        EXPECT_EQ(spell(second), c.trimmedSecond) << c.first << " against " << c.second;
    }
}

namespace {

std::string substitute(const std::string& side, const std::string& x, const std::string& y) {
    std::string out;
    for (char c : side)
        out += c == 'X' ? x : c == 'Y' ? y : std::string(1, c);
    return out;
}

// The pairs (x, y) of words of at most 3 letters over {a, b} that solve left = right.
std::set<std::pair<std::string, std::string>> solutions(const std::string& left,
                                                        const std::string& right) {
    std::vector<std::string> words{""};
    for (size_t k = 0; k < words.size() && words[k].size() < 3; ++k)
        for (char c : {'a', 'b'})
            words.push_back(words[k] + c);
    std::set<std::pair<std::string, std::string>> found;
    for (const auto& x : words)
        for (const auto& y : words)
            if (substitute(left, x, y) == substitute(right, x, y))
                found.insert({x, y});
    return found;
}

} // namespace

TEST(SatTrimming, KeepsTheSolutionsOfTheUntrimmedPair) {
    std::mt19937 random(7);
    auto randomSide = [&] {
        // Built from a short period so that prefix and suffix often overlap.
        const std::string symbols = "XYab";
        std::string period;
        for (int l = 1 + random() % 3; l > 0; --l)
            period.push_back(symbols[random() % 4]);
        std::string s;
        for (int k = random() % 4; k > 0; --k)
            s += period;
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        const std::string left = randomSide();
        std::string right = randomSide();
        if (random() % 2)
            right = left + right;
        Side first = side(left);
        Side second = side(right);
        removeLeadingAndEndingSymbols(first, second);
        EXPECT_EQ(solutions(spell(first), spell(second)), solutions(left, right))
            << left << " = " << right << " trimmed to " << spell(first) << " = " << spell(second);
    }
}

TEST(SatSetup, SettlesTrivialEquationsAndNumbersTheRest) {
    struct Case {
        Equations equations; // left, right as written
        Result result;
        std::vector<std::string> storedLhs, storedRhs;
        std::string variables; // in index order
        std::string terminals; // in index order
    };
    const Case cases[] = {
        {{}, Result::HasSolution, {}, {}, "", ""},
        {{{"ab", "ab"}, {"aXb", "aXb"}}, Result::HasSolution, {}, {}, "", ""},
        {{{"ab", "ba"}, {"X", "a"}}, Result::NoSolution, {}, {}, "", ""},
        {{{"ab", "abab"}}, Result::NoSolution, {}, {}, "", ""},
        {{{"Xab", "Xabab"}}, Result::NoSolution, {}, {}, "", ""},
        {{{"XY", "YX"}}, Result::Undecided, {"YX"}, {"XY"}, "YX", ""},
        {{{"aXb", "aXb"}, {"Y", "ba"}}, Result::Undecided, {"ba"}, {"Y"}, "Y", "ba"},
        {{{"aXb", "aYb"}, {"cZ", "Zc"}}, Result::Undecided, {"Y", "Zc"}, {"X", "cZ"}, "YXZ", "c"},
    };
    for (const Case& c : cases) {
        std::vector<Side> lefts;
        std::vector<Side> rights;
        for (const auto& equation : c.equations) {
            lefts.push_back(side(equation.first));
            rights.push_back(side(equation.second));
        }
        SCOPED_TRACE(::testing::PrintToString(c.equations));
        Encoding encoding;
        EXPECT_EQ(encoding.setupSolverMain(lefts, rights), c.result);
        if (c.result == Result::NoSolution)
            continue;
        EXPECT_EQ(spell(encoding.input_equations_lhs), c.storedLhs);
        EXPECT_EQ(spell(encoding.input_equations_rhs), c.storedRhs);
        EXPECT_EQ(spell(encoding.index2Varible), c.variables);
        EXPECT_EQ(encoding.numberOfVariables(), static_cast<int>(c.variables.size()));
        EXPECT_EQ(spell(encoding.index2Terminal), c.terminals);
        EXPECT_EQ(encoding.sigmaSize, static_cast<int>(c.terminals.size()));
    }
}

TEST(SatSetup, ASecondEncodingSeesOnlyItsOwnEquations) {
    Encoding first;
    ASSERT_EQ(first.setupSolverMain({side("X")}, {side("ab")}), Result::Undecided);
    Encoding second;
    ASSERT_EQ(second.setupSolverMain({side("Y")}, {side("b")}), Result::Undecided);
    EXPECT_EQ(spell(second.input_equations_lhs), std::vector<std::string>{"b"});
    EXPECT_EQ(spell(second.input_equations_rhs), std::vector<std::string>{"Y"});
    EXPECT_EQ(second.variableIndex(symbol('X')), -1);
    EXPECT_EQ(first.variableIndex(symbol('X')), 0);
}

namespace {

// The number in the first diagnostic line that matches pattern (one group), or -1.
int countIn(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern)))
        return -1;
    return std::stoi(match[1]);
}

} // namespace

TEST(SatLengthDiagram, CountsStatesAndMarkedStates) {
    struct Case {
        const char* what;
        Equations equations;
        std::vector<std::pair<char, int64_t>> constraint; // none: the first equation's diagram
        int rhs;
        int bound;
        bool result;
        int states; // in the diagram
        int marked; // on a path to an accepting state; -1 when the diagram fails before marking
    };
    const Case cases[] = {
        {"2|X| <= 3", {{"X", "Xa"}}, {{'X', 2}}, 3, 5, true, 7, 3},
        {"X = aX never has equal lengths", {{"X", "aX"}}, {}, 0, 4, false, 2, -1},
        {"XY = YX", {{"XY", "YX"}}, {}, 0, 3, true, 3, 3},
        {"|X| <= 1 with Y in no term", {{"XY", "YX"}}, {{'X', 1}}, 1, 2, true, 7, 5},
        {"|X| >= 3 beyond the bound", {{"XY", "YX"}}, {{'X', -1}}, -3, 2, false, 7, -1},
        {"XX = aaa", {{"XX", "aaa"}}, {}, 0, 4, false, 6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Iteration iteration(c.equations, c.bound);
        iteration.addLettersAndLengths();
        bool result;
        Encoding& e = iteration.encoding;
        if (c.constraint.empty()) {
            result = e.addSizeEqualityConstraint(iteration.solver, e.input_equations_lhs[0],
                                                 e.input_equations_rhs[0], iteration.out);
        } else {
            e.addLinearConstraint(terms(c.constraint), c.rhs);
            result = e.addLinearEqualityConstraint(iteration.solver, e.input_linears_lhs[0],
                                                   e.input_linears_rhs[0], iteration.out);
        }
        EXPECT_EQ(result, c.result);
        const std::string text = iteration.text.str();
        EXPECT_EQ(countIn(text, "Created ([0-9]+) states for MDD"), c.states);
        EXPECT_EQ(countIn(text, "have ([0-9]+) marked states"), c.marked);
    }
}

TEST(SatLengthDiagram, LeavesExactlyTheLengthsThatMeetTheConstraint) {
    struct Case {
        const char* what;
        std::vector<std::pair<char, int64_t>> terms;
        int64_t rhs;
        std::set<int> allowed; // lengths of X, bound 5
    };
    const Case cases[] = {
        {"2|X| <= 3", {{'X', 2}}, 3, {0, 1}},
        {"-|X| <= -4", {{'X', -1}}, -4, {4, 5}},
        {"|X| - |Y| <= -2 with |Y| = 3", {{'X', 1}, {'Y', -1}}, -2, {0, 1}},
        // Sums and numbers beyond 32 bits must not wrap around.
        {"(2^31 - 1)|X| <= 0", {{'X', 2147483647}}, 0, {0}},
        {"-|X| <= 2^31, from |X| >= -2^31", {{'X', -1}}, 2147483648, {0, 1, 2, 3, 4, 5}},
        {"2^32 |X| <= 2^32", {{'X', 4294967296}}, 4294967296, {0, 1}},
        {"(2^62)|X| - (2^62)|Y| <= -2^63 with |Y| = 3",
         {{'X', int64_t(1) << 62}, {'Y', -(int64_t(1) << 62)}},
         INT64_MIN,
         {0, 1}},
    };
    for (const Case& c : cases) {
        for (int length = 0; length <= 5; ++length) {
            SCOPED_TRACE(std::string(c.what) + ", |X| = " + std::to_string(length));
            Iteration iteration({{"XaY", "YaX"}}, 5);
            iteration.addLettersAndLengths();
            Encoding& e = iteration.encoding;
            e.addLinearConstraint(terms(c.terms), c.rhs);
            iteration.forceLength('X', length);
            iteration.forceLength('Y', 3);
            const bool built = e.addLinearEqualityConstraint(
                iteration.solver, e.input_linears_lhs[0], e.input_linears_rhs[0], iteration.out);
            ASSERT_TRUE(built);
            const bool allowed = c.allowed.count(length) != 0;
            EXPECT_EQ(iteration.solver.solve(), allowed ? Value::True : Value::False);
        }
    }
}

TEST(SatLengthDiagram, EquationDiagramAllowsExactlyTheEqualLengths) {
    // YaY = X: |X| = 2|Y| + 1, bound 5 for both.
    for (int y = 0; y <= 5; ++y) {
        for (int x = 0; x <= 5; ++x) {
            Iteration iteration({{"YaY", "X"}}, 5);
            iteration.addLettersAndLengths();
            iteration.forceLength('X', x);
            iteration.forceLength('Y', y);
            ASSERT_TRUE(iteration.encoding.addSizeEqualityConstraint(iteration.solver, side("YaY"),
                                                                     side("X"), iteration.out));
            EXPECT_EQ(iteration.solver.solve(), x == 2 * y + 1 ? Value::True : Value::False)
                << "|X| = " << x << ", |Y| = " << y;
        }
    }
}

TEST(SatLengthDiagram, FailsOnAVariableWithoutLengths) {
    Iteration iteration({{"XY", "YX"}}, 3);
    iteration.maxPadding('X') = -1;
    iteration.addLettersAndLengths();
    Encoding& e = iteration.encoding;
    EXPECT_FALSE(
        e.addSizeEqualityConstraint(iteration.solver, side("XY"), side("YX"), iteration.out));
    e.addLinearConstraint(terms({{'Y', 1}}), 3);
    EXPECT_FALSE(e.addLinearEqualityConstraint(iteration.solver, e.input_linears_lhs[0],
                                               e.input_linears_rhs[0], iteration.out));
}

TEST(SatLengthDiagram, ConstraintWithoutVariablesIsDecidedByItsBound) {
    for (int rhs : {3, 0, -1}) {
        Iteration iteration({}, 1);
        iteration.addLettersAndLengths();
        Encoding& e = iteration.encoding;
        e.addLinearConstraint({}, rhs);
        const bool built = e.addLinearEqualityConstraint(iteration.solver, e.input_linears_lhs[0],
                                                         e.input_linears_rhs[0], iteration.out);
        EXPECT_EQ(built, rhs >= 0) << "0 <= " << rhs;
        if (built) {
            EXPECT_EQ(iteration.solver.solve(), Value::True);
        }
    }
}

TEST(SatLengthDiagram, NumbersConstraintVariablesOfNoEquation) {
    Iteration iteration({{"X", "a"}}, 2);
    Encoding& e = iteration.encoding;
    e.addLinearConstraint(terms({{'Z', -1}, {'X', 1}}), 0);
    const int z = iteration.variable('Z');
    ASSERT_EQ(z, 1);
    EXPECT_EQ(e.index2Varible.at(z), symbol('Z'));
    EXPECT_EQ(e.input_linears_lhs[0], (std::vector<int64_t>{1, -1}));
}

TEST(SatSharpening, LowersBoundsFromTheLengthEquation) {
    struct Case {
        std::string lhs, rhs;
        std::map<char, int> bounds; // after sharpening from 4
        std::string text;
    };
    const Case cases[] = {
        {"YaY",
         "X",
         {{'Y', 1}, {'X', 3}},
         "Got equation \n-2 * Y 1 * X = 1\nc Can infer bound Y <= -3/-2 = 1\n"
         "c Can infer bound X <= 3/1 = 3\n"},
        {"XX", "aaa", {{'X', 1}}, "Got equation \n-2 * X = -3\nc Can infer bound X <= -3/-2 = 1\n"},
        {"X", "aX", {{'X', 4}}, "Got equation \n0 * X = -1\n"},
        {"aaX", "b", {{'X', -1}}, "Got equation \n-1 * X = 1\nc Can infer bound X <= 1/-1 = -1\n"},
        {"XY",
         "aaY",
         {{'X', 2}, {'Y', 4}},
         "Got equation \n-1 * X 0 * Y = -2\nc Can infer bound X <= -2/-1 = 2\n"},
        {"XaY",
         "bbbbbb",
         {{'X', 4}, {'Y', 4}},
         "Got equation \n-1 * X -1 * Y = -5\nc Can infer bound X <= -5/-1 = 5\n"
         "c Can infer bound Y <= -5/-1 = 5\n"},
    };
    for (const Case& c : cases) {
        Iteration iteration({{c.lhs, c.rhs}}, 4);
        iteration.encoding.sharpenBounds(side(c.lhs), side(c.rhs), iteration.out);
        for (const auto& bound : c.bounds)
            EXPECT_EQ(iteration.maxPadding(bound.first), bound.second)
                << c.lhs << " = " << c.rhs << ", bound of " << bound.first;
        EXPECT_EQ(iteration.text.str(), c.text);
    }
}

TEST(SatLetterCounts, RejectsEquationsWhoseLettersCannotBalance) {
    struct Case {
        std::string lhs, rhs;
        int bound;
        bool balance;
    };
    const Case cases[] = {
        {"aX", "Xb", 3, false},   // X as often on both sides: the letters alone must balance
        {"XaY", "YaX", 3, true},  //
        {"XX", "ab", 3, false},   // 2 |X|_a = 1 has no integer solution
        {"XX", "aa", 3, true},    //
        {"X", "aaaa", 3, false},  // four a need more than three positions
        {"X", "aaa", 3, true},    //
        {"XaX", "YbY", 1, false}, // |X|_a - |Y|_a = 1/2 for a
        {"XXa", "YYYb", 2, true}, // 2|X|_a - 3|Y|_a = -1 at |X|_a = 1, |Y|_a = 1
        {"XXa", "YYYb", 0, false},
    };
    for (const Case& c : cases) {
        Iteration iteration({{c.lhs, c.rhs}}, c.bound);
        EXPECT_EQ(iteration.encoding.lettersCanBalance(side(c.lhs), side(c.rhs), iteration.out),
                  c.balance)
            << c.lhs << " = " << c.rhs << " within " << c.bound;
        EXPECT_EQ(iteration.text.str().empty(), c.balance) << c.lhs << " = " << c.rhs;
    }
}

namespace {

// Whether some X and Y of at most bound letters over ab make lhs and rhs equal.
bool solvableWithin(const std::string& lhs, const std::string& rhs, int bound) {
    std::vector<std::string> words{""};
    for (size_t k = 0; k < words.size(); ++k)
        if (static_cast<int>(words[k].size()) < bound)
            for (char c : {'a', 'b'})
                words.push_back(words[k] + c);
    auto spell = [](const std::string& text, const std::string& x, const std::string& y) {
        std::string word;
        for (char c : text)
            word += c == 'X' ? x : c == 'Y' ? y : std::string(1, c);
        return word;
    };
    for (const std::string& x : words)
        for (const std::string& y : words)
            if (spell(lhs, x, y) == spell(rhs, x, y))
                return true;
    return false;
}

} // namespace

TEST(SatLetterCounts, NeverRejectsAnEquationWithASolutionWithinTheBounds) {
    std::mt19937 random(7);
    auto randomSide = [&] {
        std::string text;
        for (int n = std::uniform_int_distribution<int>(1, 6)(random); n > 0; --n)
            text += "XYab"[std::uniform_int_distribution<int>(0, 3)(random)];
        return text;
    };
    int rejected = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string lhs = randomSide();
        const std::string rhs = randomSide();
        const int bound = std::uniform_int_distribution<int>(0, 3)(random);
        Iteration iteration({{lhs, rhs}}, bound);
        if (iteration.encoding.lettersCanBalance(side(lhs), side(rhs), iteration.out))
            continue;
        ++rejected;
        EXPECT_FALSE(solvableWithin(lhs, rhs, bound)) << lhs << " = " << rhs << " within " << bound;
    }
    EXPECT_GT(rejected, 50); // the check must have been put to the test
}

TEST(SatLengthIndicators, VariableWithoutPositionsIsEmpty) {
    Iteration iteration({{"XY", "YX"}}, 2);
    const int x = iteration.variable('X');
    iteration.maxPadding('X') = 0;
    iteration.addLettersAndLengths();
    const Encoding::Iteration& tables = iteration.encoding.iteration;
    EXPECT_EQ(tables.oneHotEncoding.at(x), std::vector<Lit>{mkLit(tables.trueConst)});
    EXPECT_TRUE(tables.variableVars.at(x).empty());
    ASSERT_EQ(iteration.solver.solve(), Value::True);
    EXPECT_EQ(iteration.value('X'), "");
}

TEST(SatLengthIndicators, EachLiteralSelectsItsLengthAndExcludesTheOthers) {
    for (int k = 0; k <= 3; ++k) {
        for (int other = k; other <= 3; ++other) {
            Iteration iteration({{"Xa", "aX"}}, 3);
            iteration.addLettersAndLengths();
            iteration.forceLength('X', k);
            iteration.forceLength('X', other);
            SCOPED_TRACE("lengths " + std::to_string(k) + " and " + std::to_string(other));
            ASSERT_EQ(iteration.solver.solve(), k == other ? Value::True : Value::False);
            if (k == other) {
                EXPECT_EQ(iteration.value('X'), std::string(k, 'a'));
            }
        }
    }
}

namespace {

template <bool B> void checkTableOfXEqualsA(const std::string& automatonText) {
    // Stored as left side a, right side X; X has one position.
    Iteration iteration({{"a", "X"}}, 1);
    iteration.addLettersAndLengths();
    Encoding& e = iteration.encoding;
    ASSERT_TRUE(e.addSizeEqualityConstraint(iteration.solver, side("a"), side("X"), iteration.out));
    iteration.text.str("");
    e.encodeEquation<B>(iteration.solver, e.input_equations_lhs[0], e.input_equations_rhs[0],
                        iteration.out);
    const auto& stateTables = e.iteration.stateTables;
    EXPECT_EQ(iteration.text.str(), "Done with first part, have 1 many columns\n"
                                    "creating table of size 1 x 1\n" +
                                        automatonText);
    ASSERT_EQ(stateTables.size(), 1u);
    EXPECT_EQ(stateTables[0].size(), 4u);
    EXPECT_EQ(e.iteration.stateTableRows, std::vector<int>{2});
    EXPECT_EQ(e.iteration.stateTableColumns, std::vector<int>{2});

    ASSERT_EQ(iteration.solver.simplify(), true);
    ASSERT_EQ(iteration.solver.solve(), Value::True);
    EXPECT_EQ(iteration.value('X'), "a");
    // The diagonal move from (0, 0) to (1, 1).
    const std::vector<Value> expected{Value::True, Value::False, Value::False, Value::True};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(iteration.solver.modelValue(stateTables[0][k]), expected[k]) << "state " << k;
}

} // namespace

TEST(SatAutomaton, XEqualsAIsATwoByTwoTable) {
    {
        SCOPED_TRACE("new encoding");
        checkTableOfXEqualsA<true>("");
    }
    SCOPED_TRACE("old encoding");
    checkTableOfXEqualsA<false>(
        "Have automaton size 1 times 1 and created 4 many state variables\n");
}

TEST(SatAutomaton, RejectsWordsThatDifferOnlyInOrder) {
    // XY = ab with |X| = |Y| = 1 has the one solution X = a, Y = b; the other letter pairs of the
    // same lengths must be excluded by the automaton alone.
    for (bool newEncodingUsed : {true, false}) {
        for (std::string value : {"aa", "ab", "ba", "bb"}) {
            Iteration iteration({{"ab", "XY"}}, 1);
            iteration.addLettersAndLengths();
            Encoding& e = iteration.encoding;
            const int a = e.terminalIndex(symbol(value[0]));
            const int b = e.terminalIndex(symbol(value[1]));
            iteration.solver.addClause(mkLit(e.letter(iteration.variable('X'), 0, a)));
            iteration.solver.addClause(mkLit(e.letter(iteration.variable('Y'), 0, b)));
            if (newEncodingUsed)
                e.encodeEquation<true>(iteration.solver, e.input_equations_lhs[0],
                                       e.input_equations_rhs[0], iteration.out);
            else
                e.encodeEquation<false>(iteration.solver, e.input_equations_lhs[0],
                                        e.input_equations_rhs[0], iteration.out);
            EXPECT_EQ(iteration.solver.solve(), value == "ab" ? Value::True : Value::False)
                << (newEncodingUsed ? "new" : "old") << " encoding, XY = " << value;
        }
    }
}

TEST(SatAutomaton, OldEncodingAloneReadsBothSidesToTheEnd) {
    // Without the length diagram the old automaton must still tell the words apart.
    struct Case {
        std::string left, right, x;
        bool equal;
    };
    const Case cases[] = {
        {"ab", "X", "ab", true}, {"ab", "X", "b", false}, {"ab", "X", "a", false},
        {"ab", "X", "", false},  {"a", "X", "aa", false}, {"aXb", "abX", "b", true},
    };
    for (const Case& c : cases) {
        Iteration iteration({{c.left, c.right}}, 2);
        iteration.addLettersAndLengths();
        iteration.forceValue('X', c.x);
        Encoding& e = iteration.encoding;
        e.encodeEquation<false>(iteration.solver, e.input_equations_lhs[0],
                                e.input_equations_rhs[0], iteration.out);
        EXPECT_EQ(iteration.solver.solve(), c.equal ? Value::True : Value::False)
            << c.left << " = " << c.right << " with X = " << c.x;
    }
}
