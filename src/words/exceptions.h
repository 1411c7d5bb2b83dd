#ifndef WORDS_EXCEPTIONS_H
#define WORDS_EXCEPTIONS_H

// The exception type of the whole system.

#include <stdexcept>
#include <string>

namespace Words {

// The exception type of the whole system; its what() text is what the programs print.
class WordException : public std::runtime_error {
  public:
    explicit WordException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Words

#endif
