// Numbers of the problem file reach the solvers as 32-bit values; one that does not fit would
// arrive wrapped around (a length bound of 10^100 - 1 as -1), so the parser refuses it.

#include <gtest/gtest.h>

#include <sstream>

#include "parser/parser.h"
#include "words/linconstraint.h"

namespace {

struct Parsed {
    Words::Options options;
    std::unique_ptr<Words::Solvers::Solver> solver;
    std::string messages;
};

void parse(const std::string& text, Parsed& p) {
    Words::mylineno = 1;
    Words::column = 1;
    std::istringstream in(text);
    std::ostringstream messages;
    p.solver = Words::Parser::Create(in)->Parse(p.options, messages);
    p.messages = messages.str();
}

TEST(ParserNumbers, FitsExactlyTheSigned32BitRange) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true},
        {"2147483647", true},
        {"0000000000002147483647", true},
        {"2147483648", false},
        {"4294967295", false},
        {"4294967297", false},
        {"99999999999999999999999999999999999999999999999999", false},
    };
    for (const auto& [digits, fits] : cases)
        EXPECT_EQ(Words::fitsNumber(digits), fits) << digits;
}

TEST(ParserNumbers, RefusesANumberThatDoesNotFitWhereItStands) {
    const std::pair<const char*, const char*> cases[] = {
        {"Variables {X}\nTerminals {a}\nEquation: X = a\nSatGlucose(2147483648)\n",
         "On 4.21:  unexpected 2147483648\n"},
        {"Variables {X}\nTerminals {a}\nEquation: X = a\nLinConstraint: [<= +1|X|, +4294967296]\n"
         "SatGlucose(1)\n",
         "On 4.37:  unexpected 4294967296\n"},
        {"Variables {X}\nTerminals {a}\nEquation: X = a\nLinConstraint: [> -4294967297|X|, +0]\n"
         "SatGlucose(1)\n",
         "On 4.29:  unexpected 4294967297\n"},
    };
    for (const auto& [text, message] : cases) {
        Parsed p;
        parse(text, p);
        EXPECT_FALSE(p.solver) << text;
        EXPECT_EQ(p.messages, message) << text;
    }
}

TEST(ParserNumbers, TheLargestNumbersArriveUnchanged) {
    Parsed p;
    parse("Variables {X}\nTerminals {a}\nEquation: X = a\n"
          "LinConstraint: [<= -2147483647|X|, +2147483647]\nReachability(2147483647)\n",
          p);
    ASSERT_TRUE(p.solver) << p.messages;
    ASSERT_EQ(p.options.constraints.size(), 1u);
    auto* linear = p.options.constraints[0]->getLinconstraint();
    ASSERT_EQ(linear->lhs.size(), 1u);
    EXPECT_EQ(linear->lhs[0].number, -2147483647);
    EXPECT_EQ(linear->rhs, 2147483647);
}

} // namespace
