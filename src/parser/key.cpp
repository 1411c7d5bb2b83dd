// Keyword recognition through the gperf-generated hash of every keyword.
#include "parser/key.h"

#include <stdexcept>

// The generated hash table and lookup, GeneratedKeywordHash::in_word_set.
#include "keyword_hash.inc"

namespace Words {

const char* Perfect_Hash::in_word_set(const char* str, size_t len) {
    const KeywordEntry* entry = GeneratedKeywordHash::in_word_set(str, len);
    return entry ? entry->name : nullptr;
}

bool KeywordChecker::isKeyword(const std::string& text) {
    return Perfect_Hash::in_word_set(text.data(), text.size()) != nullptr;
}

Keywords KeywordChecker::getKeyword(const std::string& text) {
    const KeywordEntry* entry = GeneratedKeywordHash::in_word_set(text.data(), text.size());
    if (!entry)
        throw std::runtime_error("Not a keyword");
    return entry->keyword;
}

} // namespace Words
