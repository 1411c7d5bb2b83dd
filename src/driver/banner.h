#ifndef WORDS_DRIVER_BANNER_H
#define WORDS_DRIVER_BANNER_H

// The banner of kelvane.

#include <ostream>

#include "sat/satlib.h"

namespace Words {
namespace Driver {

// The program's name, version, build date and revision, the SAT library the run uses, its
// authors.
void printBanner(std::ostream& os, Sat::Library library);

} // namespace Driver
} // namespace Words

#endif
