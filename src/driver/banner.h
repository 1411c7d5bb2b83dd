#ifndef WORDS_DRIVER_BANNER_H
#define WORDS_DRIVER_BANNER_H

// The banner of kelvane.

#include <ostream>

namespace Words {
namespace Driver {

// The program's name, version, build date and revision, the SAT library it links, its authors.
void printBanner(std::ostream& os);

} // namespace Driver
} // namespace Words

#endif
