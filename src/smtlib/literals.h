#ifndef WORDS_SMTLIB_LITERALS_H
#define WORDS_SMTLIB_LITERALS_H

// String literals and symbols, read and written in the forms of SMT-LIB 2.6 and its theory of
// strings.

#include <string>

#include "smtlib/script_error.h"

namespace Words {
namespace Smtlib {

constexpr char32_t largestCharacter = 0x2FFFF; // of the theory of strings

// The characters a literal written as text (quotes included) stands for. A doubled quote is one
// quote. \udddd (four hex digits) and \u{d} to \u{ddddd} (at most 2FFFF) are characters; a
// backslash that starts neither is itself. Characters beyond ASCII may be written as they are,
// in UTF-8. Raises a Malformed error, at where, for text that is not UTF-8, for a character
// beyond 2FFFF, and for braces that close over hex digits but make no character (\u{30000},
// \u{000041}), since the peers disagree on those.
std::u32string decodeLiteral(const std::string& text, Position where);

// The literal, quotes included: printable ASCII as it is, but a quote doubled and a backslash
// as \u{5c}, so that no escape appears by accident; every other character as \u{...}.
std::string encodeLiteral(const std::u32string& characters);

// A response text as a literal: quotes doubled, every other byte as it is.
std::string quoteText(const std::string& text);

// The characters in UTF-8, for messages.
std::string toUtf8(const std::u32string& characters);

// The name as a symbol: as it is when it is a simple symbol and no reserved word, else in bars.
std::string encodeSymbol(const std::string& name);

// Words of the language itself (let, par, command names, ...): a simple symbol cannot name a
// constant with one of them.
bool isReservedWord(const std::string& name);

} // namespace Smtlib
} // namespace Words

#endif
