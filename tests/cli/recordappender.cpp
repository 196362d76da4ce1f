// Writes one record file as a window or a command line does, from its own process:
//   recordappender append FILE TAG COUNT   appends COUNT lines "TAG-<n>-<filler>", one append each
//   recordappender trim FILE COUNT         cuts the file back to its newest lines COUNT times,
//                                          as the history window does when it shows a site
#include "data/recordfile.h"
#include "text/textfile.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: recordappender append FILE TAG COUNT | trim FILE COUNT\n", stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace marovia;
    if (argc < 4)
        return usage();
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        if (std::strcmp(argv[1], "append") == 0 && argc == 5) {
            const QString tag = QString::fromLocal8Bit(argv[3]);
            // Long enough that a torn write would show inside a line.
            const QString filler(200, QLatin1Char('x'));
            for (int n = 0, count = std::atoi(argv[4]); n < count; ++n)
                data::appendRecordLine(path, QStringLiteral("%1-%2-%3").arg(tag).arg(n).arg(filler));
            return 0;
        }
        if (std::strcmp(argv[1], "trim") == 0 && argc == 4) {
            for (int n = 0, count = std::atoi(argv[3]); n < count; ++n)
                data::newestRecordLines(path);
            return 0;
        }
    } catch (const text::FileError& error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
    return usage();
}
