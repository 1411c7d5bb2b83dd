#ifndef WORDS_SOLVERS_OUT_OF_MEMORY_H
#define WORDS_SOLVERS_OUT_OF_MEMORY_H

// The exception that memory exhaustion anywhere inside solving becomes; the program reports it
// as "Ran out of memory". translateOutOfMemory is the one place the C++ library's exhaustion
// becomes it.

#include <new>
#include <stdexcept>
#include <utility>

#include "words/exceptions.h"

namespace Words {
namespace Solvers {

class OutOfMemoryException : public WordException {
  public:
    OutOfMemoryException() : WordException("Out of memory") {}
};

// Runs body; memory exhaustion inside it leaves as OutOfMemoryException: std::bad_alloc, and
// std::length_error, which a container throws when asked for more than it can ever hold.
template <class Body> decltype(auto) translateOutOfMemory(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryException();
    } catch (const std::length_error&) {
        throw OutOfMemoryException();
    }
}

} // namespace Solvers
} // namespace Words

#endif
