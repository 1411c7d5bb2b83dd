#include "parser/key.h"

#include <cstring>
#include <stdexcept>

namespace Words {

namespace {

constexpr size_t minLength = 6;
constexpr size_t maxLength = 13;
constexpr size_t maxSlot = 18;

// Slot = length + a value of the first character; the eight keywords fall into distinct slots.
const char* const slots[maxSlot + 1] = {nullptr,        nullptr,         nullptr,        nullptr,
                                        nullptr,        nullptr,         nullptr,        nullptr,
                                        "Equation",     "Variables",     "SatGlucose",   "Length",
                                        "Reachability", "SatGlucoseOld", "Terminals",    nullptr,
                                        nullptr,        nullptr,         "LinConstraint"};

size_t firstCharacterValue(char c) {
    switch (c) {
    case 'E':
    case 'R':
    case 'S':
    case 'V':
        return 0;
    case 'L':
    case 'T':
        return 5;
    default:
        return 19;
    }
}

} // namespace

const char* Perfect_Hash::in_word_set(const char* str, size_t len) {
    if (len < minLength || len > maxLength)
        return nullptr;
    size_t slot = len + firstCharacterValue(str[0]);
    if (slot > maxSlot)
        return nullptr;
    const char* word = slots[slot];
    if (word && *str == *word && std::strncmp(str + 1, word + 1, len - 1) == 0 && word[len] == '\0')
        return word;
    return nullptr;
}

bool KeywordChecker::isKeyword(const std::string& text) {
    return Perfect_Hash::in_word_set(text.data(), text.size()) != nullptr;
}

Keywords KeywordChecker::getKeyword(const std::string& text) {
    static const char* const texts[] = {"Variables",     "Terminals",     "Equation",
                                        "Length",        "LinConstraint", "SatGlucose",
                                        "SatGlucoseOld", "Reachability"};
    for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); ++i) {
        if (text == texts[i])
            return static_cast<Keywords>(i);
    }
    throw std::runtime_error("Not a keyword");
}

} // namespace Words
