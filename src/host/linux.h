#ifndef WORDS_HOST_LINUX_H
#define WORDS_HOST_LINUX_H

// CPU-time and address-space limits of this process.

#include <ostream>

namespace Words {
namespace Host {

// Caps the CPU time of this process and arranges for "Timed out" and status 40 when the cap is
// reached. Refuses (and reports it on os) when the hard limit is already finite.
bool setCPULimit(unsigned long seconds, std::ostream& os);

// Caps the address space of this process; an allocation beyond it fails where it is made.
// Refuses when the hard limit is already finite or the byte count does not fit the limit type.
bool setVMLimit(unsigned long megabytes, std::ostream& os);

// The SIGXCPU handler installed by setCPULimit.
void cpu_limit_reached(int signal);

} // namespace Host
} // namespace Words

#endif
