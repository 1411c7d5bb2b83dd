#ifndef WORDS_SAT_SATLIB_H
#define WORDS_SAT_SATLIB_H

// The one place that speaks to the SAT library; nothing else includes its headers.

namespace Words {
namespace Sat {

// The name of the SAT library this build links, as the banner shows it.
inline constexpr const char* libraryName = "MiniSat";

} // namespace Sat
} // namespace Words

#endif
