#ifndef WORDS_SOLVERS_OUT_OF_MEMORY_H
#define WORDS_SOLVERS_OUT_OF_MEMORY_H

// The exception that memory exhaustion anywhere inside solving becomes; the program reports it
// as "Ran out of memory".

#include "words/exceptions.h"

namespace Words {
namespace Solvers {

class OutOfMemoryException : public WordException {
  public:
    OutOfMemoryException() : WordException("Out of memory") {}
};

} // namespace Solvers
} // namespace Words

#endif
