#pragma once
// What the fuzz targets share: a failed property aborts, so libFuzzer keeps the
// input as a crash, and the input seen as bytes or as text.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace marovia::fuzz {

[[noreturn]] inline void failed(const char* property, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, property);
    std::abort();
}

// Where to split size bytes into pieces of 1 to maxStep bytes, from a small
// generator seeded by the input.
inline std::vector<qsizetype> cutPoints(unsigned seed, qsizetype size, unsigned maxStep)
{
    std::vector<qsizetype> cuts;
    for (qsizetype at = 0;;) {
        seed = seed * 1103515245u + 12345u;
        at += 1 + qsizetype((seed >> 16) % maxStep);
        if (at >= size)
            return cuts;
        cuts.push_back(at);
    }
}

inline QByteArrayView bytesOf(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

// True when the bytes are well-formed UTF-8 in Qt's reading (no replacement made).
inline bool isWellFormedUtf8(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace marovia::fuzz

#define FUZZ_CHECK(condition) ((condition) ? void() : ::marovia::fuzz::failed(#condition, __FILE__, __LINE__))
