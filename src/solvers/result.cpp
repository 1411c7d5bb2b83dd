// Names of the verdicts.
#include "solvers/result.h"

namespace Words {
namespace Solvers {

const char* resultName(Result result) {
    switch (result) {
    case Result::HasSolution:
        return "HasSolution";
    case Result::NoSolutionWithinBounds:
        return "NoSolutionWithinBounds";
    case Result::NoSolution:
        return "NoSolution";
    case Result::Undecided:
        return "Undecided";
    }
    return "?";
}

} // namespace Solvers
} // namespace Words
