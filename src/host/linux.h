#ifndef WORDS_HOST_LINUX_H
#define WORDS_HOST_LINUX_H

// CPU-time and address-space limits of this process, and its peak memory.

#include <cstdint>
#include <ostream>

namespace Words {
namespace Host {

// What the process says when the CPU cap is reached: "Timed out" on standard error, and for an
// SMT-LIB script first the answer "unknown" on standard output, for the check-sat it was on.
enum class TimeoutReport { Plain, SmtlibAnswer };

// Caps the CPU time of this process and arranges for the report and status 40 when the cap is
// reached. Refuses (and reports it on os) when the hard limit is already finite.
bool setCPULimit(unsigned long seconds, std::ostream& os,
                 TimeoutReport report = TimeoutReport::Plain);

// Caps the address space of this process; an allocation beyond it fails where it is made.
// Refuses when the hard limit is already finite or the byte count does not fit the limit type.
bool setVMLimit(unsigned long megabytes, std::ostream& os);

// The most resident memory this process has held so far, in bytes.
uint64_t peakResidentBytes();

// The SIGXCPU handlers installed by setCPULimit.
void cpu_limit_reached(int signal);
void cpu_limit_reached_in_script(int signal);

} // namespace Host
} // namespace Words

#endif
