#include "problem.h"

#include <algorithm>
#include <sstream>

namespace Gen {

namespace {

// The file's numbers are 32-bit; a larger coefficient is written as several terms that add up.
void renderTerms(std::ostringstream& out, const std::vector<Term>& terms) {
    const int64_t most = 2147483647;
    for (const Term& t : terms) {
        int64_t left = t.coefficient < 0 ? -t.coefficient : t.coefficient;
        do {
            int64_t part = left > most ? most : left;
            left -= part;
            out << ' ' << (t.coefficient < 0 ? '-' : '+') << part;
            if (t.variable != 0)
                out << '|' << t.variable << '|';
        } while (left > 0);
    }
}

int64_t sideValue(const std::vector<Term>& terms, const Assignment& assignment) {
    int64_t sum = 0;
    for (const Term& t : terms) {
        if (t.variable == 0) {
            sum += t.coefficient;
            continue;
        }
        auto found = assignment.find(t.variable);
        int64_t length = found == assignment.end() ? 0 : static_cast<int64_t>(found->second.size());
        sum += t.coefficient * length;
    }
    return sum;
}

} // namespace

std::string render(const Problem& problem, const std::string& method, uint64_t number) {
    std::ostringstream out;
    out << "Variables {" << problem.variables << "}\n";
    out << "Terminals {" << problem.terminals << "}\n";
    for (const auto& [lhs, rhs] : problem.equations)
        out << "Equation: " << lhs << " = " << rhs << "\n";
    for (const LengthConstraint& c : problem.constraints) {
        out << "LinConstraint: [" << c.comparison;
        renderTerms(out, c.left);
        out << ',';
        renderTerms(out, c.right);
        out << "]\n";
    }
    out << method << "(" << number << ")\n";
    return out.str();
}

std::string substitute(const std::string& side, const Assignment& assignment) {
    std::string result;
    for (char c : side) {
        auto found = assignment.find(c);
        if (found != assignment.end())
            result += found->second;
        else if (!(c >= 'A' && c <= 'Z'))
            result += c;
    }
    return result;
}

int64_t difference(const LengthConstraint& constraint, const Assignment& assignment) {
    return sideValue(constraint.left, assignment) - sideValue(constraint.right, assignment);
}

bool holds(const LengthConstraint& constraint, const Assignment& assignment) {
    int64_t d = difference(constraint, assignment);
    if (constraint.comparison == "<=")
        return d <= 0;
    if (constraint.comparison == ">=")
        return d >= 0;
    if (constraint.comparison == "<")
        return d < 0;
    return d > 0;
}

std::string violation(const Problem& problem, const Assignment& assignment) {
    for (const auto& [lhs, rhs] : problem.equations) {
        std::string left = substitute(lhs, assignment);
        std::string right = substitute(rhs, assignment);
        if (left != right)
            return "equation " + lhs + " = " + rhs + " becomes " + left + " = " + right;
    }
    for (size_t i = 0; i < problem.constraints.size(); ++i) {
        if (!holds(problem.constraints[i], assignment))
            return "length constraint " + std::to_string(i + 1) + " fails";
    }
    return "";
}

size_t symbolCount(const Problem& problem) {
    size_t count = 0;
    for (const auto& [lhs, rhs] : problem.equations)
        count += lhs.size() + rhs.size();
    return count;
}

size_t longestValue(const Assignment& assignment) {
    size_t longest = 0;
    for (const auto& entry : assignment)
        longest = std::max(longest, entry.second.size());
    return longest;
}

} // namespace Gen
