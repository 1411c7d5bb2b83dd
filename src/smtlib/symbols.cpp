// The symbol table.

#include "smtlib/symbols.h"

#include <iterator>

namespace Words {
namespace Smtlib {

const Declaration* SymbolTable::find(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &it->second;
}

void SymbolTable::declare(const std::string& name, Declaration declaration) {
    if (declaration.kind == Declaration::Kind::StringConstant)
        strings.push_back(name);
    else if (declaration.kind == Declaration::Kind::IntegerConstant)
        integers.push_back(name);
    else if (declaration.kind == Declaration::Kind::BooleanConstant)
        booleans.push_back(name);
    byName.emplace(name, std::move(declaration));
}

bool SymbolTable::redeclare(const std::string& name, Declaration declaration, const Mark& since) {
    auto it = byName.find(name);
    if (it == byName.end() || std::size_t(it - byName.begin()) < since.names)
        return false;
    it.value() = std::move(declaration);
    return true;
}

void SymbolTable::restore(const Mark& m) {
    while (byName.size() > m.names)
        byName.erase(std::prev(byName.end()));
    strings.resize(m.strings);
    integers.resize(m.integers);
    booleans.resize(m.booleans);
}

} // namespace Smtlib
} // namespace Words
