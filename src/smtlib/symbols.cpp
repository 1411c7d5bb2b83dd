// The symbol table.

#include "smtlib/symbols.h"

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
    order.push_back(name);
    byName.emplace(name, std::move(declaration));
}

bool SymbolTable::redeclare(const std::string& name, Declaration declaration, const Mark& since) {
    for (std::size_t i = since.names; i < order.size(); ++i) {
        if (order[i] == name) {
            byName.at(name) = std::move(declaration);
            return true;
        }
    }
    return false;
}

void SymbolTable::restore(const Mark& m) {
    for (std::size_t i = m.names; i < order.size(); ++i)
        byName.erase(order[i]);
    order.resize(m.names);
    strings.resize(m.strings);
    integers.resize(m.integers);
    booleans.resize(m.booleans);
}

} // namespace Smtlib
} // namespace Words
