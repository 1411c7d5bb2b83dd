// The SAT solver over the library chosen at run time, and the names of the libraries.

#include "sat/satlib.h"

namespace Words {
namespace Sat {

namespace {

const LibraryName& rowOf(Library library) {
    for (const LibraryName& row : libraryNames)
        if (row.library == library)
            return row;
    return libraryNames[0]; // every library has a row
}

} // namespace

const char* nameOf(Library library) {
    return rowOf(library).name;
}

const char* optionOf(Library library) {
    return rowOf(library).option;
}

bool libraryOfOption(const std::string& option, Library& library) {
    for (const LibraryName& row : libraryNames) {
        if (option == row.option) {
            library = row.library;
            return true;
        }
    }
    return false;
}

SatSolver::SatSolver(Library library)
    : chosen(library), backend(library == Library::CaDiCaL ? makeCaDiCaL() : makeMiniSat()) {}

} // namespace Sat
} // namespace Words
