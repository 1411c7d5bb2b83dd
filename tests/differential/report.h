#ifndef KELVANE_TESTS_DIFFERENTIAL_REPORT_H
#define KELVANE_TESTS_DIFFERENTIAL_REPORT_H

// Reads what kelvane printed and checks a claimed solution against the problem as written,
// without any of the solver's code.

#include <string>
#include <utility>
#include <vector>

#include "problem.h"

namespace Differential {

struct Report {
    std::string verdict;                                     // the last non-empty line
    bool hasSubstitution = false;                            // a substitution report was found
    std::vector<std::pair<std::string, std::string>> values; // name and word, as printed
    std::vector<std::string> equations;                      // the equations after substitution
    std::string malformed;                                   // why the report could not be read
};

// Progress lines end in a carriage return and are overwritten; only what follows the last one
// on a line counts.
Report readReport(const std::string& out);

// Empty when the report shows a solution of the problem, else what is wrong with it.
std::string checkSolution(const Gen::Problem& problem, const Report& report);

// The words of the report as an assignment, "_" dropped (it stands for the empty word).
Gen::Assignment assignmentOf(const Report& report);

// The last line kelvane prints for a verdict status, or empty for statuses without one.
std::string verdictText(int status);

} // namespace Differential

#endif
