// The size check that keeps slot arrays within what this process may allocate.
#include "reach/store.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <limits>

#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Reach {

namespace {

// What one allocation can get at most: the address-space limit, if any, and the physical memory,
// if known. An array beyond the machine's memory would thrash long before the search ends.
uint64_t allocatableBytes() {
    uint64_t most = static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        most = std::min<uint64_t>(most, limit.rlim_cur);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0 &&
        static_cast<uint64_t>(pages) <= most / static_cast<uint64_t>(pageSize))
        most = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    return most;
}

} // namespace

void checkSlotArraySize(uint64_t bound) {
    constexpr uint64_t slotBytes = sizeof(IEntry*);
    if (bound > allocatableBytes() / slotBytes)
        throw Solvers::OutOfMemoryException();
}

} // namespace Reach
} // namespace Words
