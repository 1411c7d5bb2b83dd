#ifndef WORDS_DRIVER_BANNER_H
#define WORDS_DRIVER_BANNER_H

#include <ostream>

namespace Words {

// The program's name, version, build date and revision, the SAT library it links, its authors.
void printBanner(std::ostream& os);

} // namespace Words

#endif
