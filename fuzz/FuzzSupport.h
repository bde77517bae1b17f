#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by every fuzz target.
namespace FuzzSupport {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A broken promise of the code under test: stop with a report libFuzzer records as a crash.
inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

// The loaders' diagnostic lines would flood the fuzzer's console at every input.
inline void silenceStandardOutput()
{
    if (!std::freopen("/dev/null", "w", stdout))
        std::fprintf(stderr, "cannot silence standard output\n");
}

} // namespace FuzzSupport
