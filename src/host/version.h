#ifndef WORDS_HOST_VERSION_H
#define WORDS_HOST_VERSION_H

// The program's version, for the banner and for SMT-LIB's get-info.

namespace Words {
namespace Host {

constexpr const char* versionMajor = "0";
constexpr const char* versionMinor = "2";
constexpr const char* version = "0.2";

} // namespace Host
} // namespace Words

#endif
