#ifndef KELVANE_TESTS_GEN_PROBLEM_H
#define KELVANE_TESTS_GEN_PROBLEM_H

// A problem as the test tools see it: plain characters, kept apart from the solver's word model
// so that checking a solution does not trust any code of the solver.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Gen {

// One term of a length constraint: coefficient times the length of variable, or the constant
// coefficient when variable is 0.
struct Term {
    int64_t coefficient;
    char variable;
};

// left <cmp> right, as written in the file; comparison is one of "<=", ">=", "<", ">".
struct LengthConstraint {
    std::string comparison;
    std::vector<Term> left;
    std::vector<Term> right;
};

struct Problem {
    std::string variables; // declaration order
    std::string terminals; // declaration order
    std::vector<std::pair<std::string, std::string>> equations;
    std::vector<LengthConstraint> constraints;
};

// What each variable stands for; a missing variable stands for the empty word.
using Assignment = std::map<char, std::string>;

// The problem file with the given solver clause.
std::string render(const Problem& problem, const std::string& method, uint64_t number);
// The side with every variable replaced by its word.
std::string substitute(const std::string& side, const Assignment& assignment);
// The constraint's left minus right, under the assignment (constants included).
int64_t difference(const LengthConstraint& constraint, const Assignment& assignment);
bool holds(const LengthConstraint& constraint, const Assignment& assignment);
// Empty when the assignment solves every equation and constraint, else what fails.
std::string violation(const Problem& problem, const Assignment& assignment);
// Symbols in all equations, both sides, as written.
size_t symbolCount(const Problem& problem);
// The length of the longest word of the assignment.
size_t longestValue(const Assignment& assignment);

} // namespace Gen

#endif
