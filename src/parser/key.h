#ifndef WORDS_PARSER_KEY_H
#define WORDS_PARSER_KEY_H

#include <cstddef>
#include <string>

namespace Words {

enum class Keywords {
    Variables = 0,
    Terminals = 1,
    Equation = 2,
    Length = 3,
    LinConstraint = 4,
    SatGlucose = 5,
    SatGlucoseOld = 6,
    Reachability = 7
};

// A perfect hash over the eight keyword texts.
class Perfect_Hash {
  public:
    // The keyword text equal to the given text, or null.
    static const char* in_word_set(const char* str, size_t len);
};

class KeywordChecker {
  public:
    static bool isKeyword(const std::string& text);
    static Keywords getKeyword(const std::string& text); // throws std::runtime_error otherwise
};

} // namespace Words

#endif
