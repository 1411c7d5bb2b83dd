// The method table, expanded from methods.def.
#include "solvers/methods.h"

namespace Words {
namespace Solvers {

const std::vector<Method>& methods() {
    static const std::vector<Method> table = {
#define METHOD(keyword, meaning) {#keyword, &make##keyword, NumberMeaning::meaning},
#include "solvers/methods.def"
#undef METHOD
    };
    return table;
}

const Method* findMethod(const std::string& keyword) {
    for (const Method& method : methods())
        if (keyword == method.keyword)
            return &method;
    return nullptr;
}

std::unique_ptr<Solver> makeSolver(const std::string& keyword, uint64_t number) {
    const Method* method = findMethod(keyword);
    return method ? method->make(number) : nullptr;
}

} // namespace Solvers
} // namespace Words
