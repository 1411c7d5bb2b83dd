/*
 * Parses a solver's printed result into a Report and tests that report against the problem.
 * readReport walks the lines with one index, so the substitution, an empty line, the equations
 * heading, the equations and a closing empty line must come in this order; a break in it is noted
 * in malformed. checkSolution goes from shape to content: counts and names, then the words by way
 * of assignmentOf, then the equations as printed.
 */
#include "report.h"

#include <sstream>

namespace Differential {

namespace {

std::vector<std::string> visibleLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // "10%\r50%\rDone" yields "Done"; a line that ends in a carriage return yields an empty
        // line.
        size_t cr = line.rfind('\r');
        lines.push_back(cr == std::string::npos ? line : line.substr(cr + 1));
    }
    return lines;
}

// The side with every variable replaced by its word as printed, "_" kept.
std::string printedImage(const std::string& side, const Report& report) {
    std::string image;
    for (char c : side) {
        bool replaced = false;
        for (const auto& [name, word] : report.values) {
            if (name.size() == 1 && name[0] == c) {
                image += word;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            image += c;
    }
    return image;
}

} // namespace

Report readReport(const std::string& out) {
    Report report;
    std::vector<std::string> lines = visibleLines(out);
    // Searched from the end and before any parsing, so a report without a substitution, or a
    // malformed one, still has its verdict.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!it->empty()) {
            report.verdict = *it;
            break;
        }
    }
    size_t i = 0;
    // The space after the colon is part of the line and has to match.
    while (i < lines.size() && lines[i] != "Substitution: ")
        ++i;
    if (i == lines.size())
        return report;
    report.hasSubstitution = true;
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
        const std::string& line = lines[i];
        // Splits at the first ": ", so "X: ab" gives the name X and the word ab.
        size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            report.malformed = "substitution line without \": \": \"" + line + "\"";
            return report;
        }
        report.values.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    // i stands on the empty line that closed the substitution, so the heading must be the next
    // line. It is compared exactly, spelling included. Running out of lines ends here as well.
    if (i + 1 >= lines.size() || lines[i + 1] != "Equations after substition") {
        report.malformed = "no \"Equations after substition\" after the substitution";
        return report;
    }
    for (i += 2; i < lines.size() && !lines[i].empty(); ++i)
        report.equations.push_back(lines[i]);
    // getline gives no extra line for a final newline, so output that stops right after the last
    // equation counts as malformed.
    if (i == lines.size())
        report.malformed = "no empty line after the equations";
    return report;
}

Gen::Assignment assignmentOf(const Report& report) {
    Gen::Assignment assignment;
    for (const auto& [name, word] : report.values) {
        // "a_b" becomes "ab" and "_" alone becomes the empty word, which still gets its entry.
        std::string letters;
        for (char c : word) {
            if (c != '_')
                letters += c;
        }
        if (name.size() == 1)
            assignment[name[0]] = letters;
    }
    return assignment;
}

std::string checkSolution(const Gen::Problem& problem, const Report& report) {
    if (!report.hasSubstitution)
        return "no substitution report";
    if (!report.malformed.empty())
        return report.malformed;
    if (report.values.size() != problem.variables.size())
        return "the substitution lists " + std::to_string(report.values.size()) +
               " variables, the problem declares " + std::to_string(problem.variables.size());
    // Position matters: the k-th word must belong to the k-th declared variable. With the count
    // checked above, this also ensures that assignmentOf gives every declared variable a word
    // before violation is asked.
    for (size_t k = 0; k < report.values.size(); ++k) {
        const auto& [name, word] = report.values[k];
        if (name != std::string(1, problem.variables[k]))
            return "variable " + std::to_string(k + 1) + " of the substitution is \"" + name +
                   "\", declared is " + problem.variables[k];
        for (char c : word) {
            if (c != '_' && problem.terminals.find(c) == std::string::npos)
                return "the word of " + name + " holds '" + c + "', which is no terminal";
        }
    }
    std::string wrong = Gen::violation(problem, assignmentOf(report));
    if (!wrong.empty())
        return "the substitution is no solution: " + wrong;
    if (report.equations.size() != problem.equations.size())
        return "the report prints " + std::to_string(report.equations.size()) +
               " equations, the problem has " + std::to_string(problem.equations.size());
    for (size_t k = 0; k < problem.equations.size(); ++k) {
        const auto& [lhs, rhs] = problem.equations[k];
        // Here "_" stays, since this is a comparison of printed text: with X as "_" and Y as "a",
        // the equation Xa = Y is expected as "_a == a".
        std::string expected = printedImage(lhs, report) + " == " + printedImage(rhs, report);
        if (report.equations[k] != expected)
            return "equation " + std::to_string(k + 1) + " is printed as \"" + report.equations[k] +
                   "\", expected \"" + expected + "\"";
    }
    return "";
}

std::string verdictText(int status) {
    switch (status) {
    case 0:
        return "Found a solution";
    case 1:
        return "Equation has no solution";
    case 10:
        return "Equation has no solution due to set bounds";
    case 20:
        return "Equation might have solution";
    case 30:
        return "Ran out of memory";
    default:
        return "";
    }
}

} // namespace Differential
