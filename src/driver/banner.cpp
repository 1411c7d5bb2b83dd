// The banner kelvane prints before anything else: version, build, the SAT library, authors.
#include "driver/banner.h"

#include "host/version.h"
#include "revision.h"

namespace Words {
namespace Driver {

using Host::versionMajor;
using Host::versionMinor;

void printBanner(std::ostream& os, Sat::Library library) {
    // __DATE__ is "Mmm dd yyyy" with the day already padded to two characters.
    os << "kelvane " << versionMajor << "." << versionMinor << " (" << __DATE__ << ")\n"
       << "Revision: " << KELVANE_REVISION << "\n"
       << "kelvane is a word equation solver based on " << Sat::nameOf(library) << ".\n"
       << "Developed by the kelvane project, solving word equations with length constraints.\n"
       << "Authors: the kelvane developers <kelvane-dev@lists.example.org>\n"
       << std::endl;
}

} // namespace Driver
} // namespace Words
