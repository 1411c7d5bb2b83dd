// Escapes of string literals, and the quoting of symbols and response texts.

#include "smtlib/literals.h"

#include <cstring>
#include <set>

namespace Words {
namespace Smtlib {

namespace {

int hexValue(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

// The code points of the UTF-8 text; false for a malformed or overlong sequence.
bool decodeUtf8(const std::string& text, std::u32string& out) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80                   ? 0
                    : lead >= 0xC2 && lead < 0xE0 ? 1
                    : lead >= 0xE0 && lead < 0xF0 ? 2
                    : lead >= 0xF0 && lead < 0xF5 ? 3
                                                  : -1;
        if (extra < 0 || i + extra >= text.size())
            return false;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < smallest[extra] || c > 0x10FFFF)
            return false;
        out += c;
        i += extra + 1;
    }
    return true;
}

// At text[i] == '\\': the character an escape starting there makes and its length, 0 when
// none starts there. Raises for braces over hex digits that make no character.
std::size_t readEscape(const std::u32string& text, std::size_t i, char32_t& c, Position where) {
    if (i + 1 >= text.size() || text[i + 1] != 'u')
        return 0;
    if (i + 6 <= text.size()) {
        char32_t value = 0;
        bool fourDigits = true;
        for (std::size_t k = i + 2; k < i + 6 && fourDigits; ++k) {
            fourDigits = hexValue(text[k]) >= 0;
            value = value * 16 + (fourDigits ? hexValue(text[k]) : 0);
        }
        if (fourDigits) {
            c = value;
            return 6;
        }
    }
    if (i + 2 >= text.size() || text[i + 2] != '{')
        return 0;
    std::size_t k = i + 3;
    char32_t value = 0;
    while (k < text.size() && hexValue(text[k]) >= 0) {
        if (value <= largestCharacter)
            value = value * 16 + hexValue(text[k]);
        ++k;
    }
    std::size_t digits = k - (i + 3);
    if (digits == 0 || k >= text.size() || text[k] != '}')
        return 0;
    if (digits > 5 || value > largestCharacter)
        throw ScriptError::malformed(
            where, "the escape \\u{" + std::string(text.begin() + i + 3, text.begin() + k) +
                       "} makes no character: at most 5 hex digits and 2FFFF");
    c = value;
    return k + 1 - i;
}

} // namespace

std::u32string decodeLiteral(const std::string& text, Position where) {
    std::string lexical;
    lexical.reserve(text.size());
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        lexical += text[i];
        if (text[i] == '"')
            ++i;
    }
    std::u32string characters;
    if (!decodeUtf8(lexical, characters))
        throw ScriptError::malformed(where, "a string literal that is not UTF-8");
    std::u32string out;
    out.reserve(characters.size());
    for (std::size_t i = 0; i < characters.size();) {
        char32_t c = characters[i];
        std::size_t length = c == '\\' ? readEscape(characters, i, c, where) : 0;
        if (c > largestCharacter)
            throw ScriptError::malformed(where,
                                         "a string literal holds a character beyond \\u{2ffff}");
        out += c;
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string encodeLiteral(const std::u32string& characters) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (char32_t c : characters) {
        if (c == '"') {
            out += "\"\"";
        } else if (c >= 0x20 && c <= 0x7E && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::string hex;
            do {
                hex.insert(hex.begin(), digits[c & 15]);
                c >>= 4;
            } while (c != 0);
            out += "\\u{" + hex + "}";
        }
    }
    return out + "\"";
}

std::string quoteText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string toUtf8(const std::u32string& characters) {
    std::string out;
    for (char32_t c : characters) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isReservedWord(const std::string& name) {
    static const std::set<std::string> words = {"!",
                                                "_",
                                                "as",
                                                "BINARY",
                                                "DECIMAL",
                                                "exists",
                                                "HEXADECIMAL",
                                                "forall",
                                                "let",
                                                "match",
                                                "NUMERAL",
                                                "par",
                                                "STRING",
                                                "assert",
                                                "check-sat",
                                                "check-sat-assuming",
                                                "declare-const",
                                                "declare-datatype",
                                                "declare-datatypes",
                                                "declare-fun",
                                                "declare-sort",
                                                "define-fun",
                                                "define-fun-rec",
                                                "define-funs-rec",
                                                "define-sort",
                                                "echo",
                                                "exit",
                                                "get-assertions",
                                                "get-assignment",
                                                "get-info",
                                                "get-model",
                                                "get-option",
                                                "get-proof",
                                                "get-unsat-assumptions",
                                                "get-unsat-core",
                                                "get-value",
                                                "pop",
                                                "push",
                                                "reset",
                                                "reset-assertions",
                                                "set-info",
                                                "set-logic",
                                                "set-option"};
    return words.count(name) > 0;
}

std::string encodeSymbol(const std::string& name) {
    bool simple = !name.empty() && !(name[0] >= '0' && name[0] <= '9') && !isReservedWord(name);
    for (char c : name) {
        bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        simple = simple && c != 0 && (letterOrDigit || std::strchr("~!@$%^&*_-+=<>.?/", c));
    }
    return simple ? name : "|" + name + "|";
}

} // namespace Smtlib
} // namespace Words
