// The symbol table.

#include "smtlib/symbols.h"

namespace Words {
namespace Smtlib {

const Declaration* SymbolTable::find(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &entries[it->second].declaration;
}

void SymbolTable::declare(const std::string& name, Declaration declaration) {
    if (declaration.kind == Declaration::Kind::StringConstant)
        strings.push_back(name);
    else if (declaration.kind == Declaration::Kind::IntegerConstant)
        integers.push_back(name);
    else if (declaration.kind == Declaration::Kind::BooleanConstant)
        booleans.push_back(name);
    entries.push_back({name, std::move(declaration)});
    byName.emplace(entries.back().name, entries.size() - 1);
}

bool SymbolTable::redeclare(const std::string& name, Declaration declaration, const Mark& since) {
    auto it = byName.find(name);
    if (it == byName.end() || it->second < since.names)
        return false;
    entries[it->second].declaration = std::move(declaration);
    return true;
}

void SymbolTable::restore(const Mark& m) {
    for (std::size_t i = m.names; i < entries.size(); ++i)
        byName.erase(entries[i].name);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(m.names), entries.end());
    strings.resize(m.strings);
    integers.resize(m.integers);
    booleans.resize(m.booleans);
}

} // namespace Smtlib
} // namespace Words
