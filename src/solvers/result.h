#ifndef WORDS_SOLVERS_RESULT_H
#define WORDS_SOLVERS_RESULT_H

// The verdict every method returns from Solve.

namespace Words {
namespace Solvers {

enum class Result { HasSolution = 0, NoSolutionWithinBounds = 1, NoSolution = 2, Undecided = 3 };

// The verdict's name, for tools and test reports.
const char* resultName(Result result);

} // namespace Solvers
} // namespace Words

#endif
