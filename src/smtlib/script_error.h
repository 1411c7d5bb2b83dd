#ifndef WORDS_SMTLIB_SCRIPT_ERROR_H
#define WORDS_SMTLIB_SCRIPT_ERROR_H

// Places in a script, and the error that reading or interpreting one of its commands raises. The
// interpreter turns each into an (error "LINE:COL: ...") response.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Words {
namespace Smtlib {

// Lines and columns count from 1; a column counts characters, not bytes.
struct Position {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

inline std::string describe(Position p) {
    return std::to_string(p.line) + ":" + std::to_string(p.column);
}

class ScriptError : public std::runtime_error {
  public:
    enum class Kind {
        Malformed, // not a valid script, or not the problem it seems to state
        Outside,   // valid, but beyond what the solvers decide
        TooLarge   // valid and decidable, but beyond the sizes this reader handles
    };

    ScriptError(Kind kind, Position where, const std::string& message)
        : std::runtime_error(message), kind(kind), where(where) {}

    // "... is outside the supported fragment", for the construct named by what.
    static ScriptError outside(Position where, const std::string& what) {
        return ScriptError(Kind::Outside, where, what + " is outside the supported fragment");
    }
    static ScriptError malformed(Position where, const std::string& message) {
        return ScriptError(Kind::Malformed, where, message);
    }

    std::string response() const { return describe(where) + ": " + what(); } // inside (error ...)

    Kind kind;
    Position where;
};

} // namespace Smtlib
} // namespace Words

#endif
