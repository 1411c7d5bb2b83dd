// The method table, expanded from methods.def; it names the methods and builds none.
#include "solvers/methods.h"

namespace Words {
namespace Solvers {

const std::vector<Method>& methods() {
    static const std::vector<Method> table = {
#define METHOD(keyword, meaning) {#keyword, NumberMeaning::meaning},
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

} // namespace Solvers
} // namespace Words
