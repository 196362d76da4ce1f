/*
 * Loads the two source sets from Qt resources and keeps them for the life of the process. The
 * first call reads and parses the file inside a function-local static, which C++ initialises once
 * even when threads race; later calls return the same pointer.
 */
#include "lookups/sources/builtinsources.h"

#include "lookups/sources/sourcereader.h"

#include <QFile>
#include <QFileInfo>

namespace marovia::lookups {
namespace {

std::shared_ptr<const SourceSet> builtIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the built-in source set %s is missing", qPrintable(path));
    SourceReading reading = readSourceSet(file.readAll(), QFileInfo(path).fileName());
    if (!reading.ok())
        qFatal("the built-in source set %s does not read: %s", qPrintable(path),
            qPrintable(reading.errors.join(QLatin1Char('\n'))));
    return std::make_shared<const SourceSet>(std::move(reading.set));
}

} // namespace

const std::shared_ptr<const SourceSet>& describedSources()
{
    static const std::shared_ptr<const SourceSet> set = builtIn(QString::fromLatin1(kDescribedSetFile));
    return set;
}

const std::shared_ptr<const SourceSet>& todaySources()
{
    static const std::shared_ptr<const SourceSet> set = builtIn(QString::fromLatin1(kTodaySetFile));
    return set;
}

const SourceSet& sourcesOr(const std::shared_ptr<const SourceSet>& chosen)
{
    // The reference does not keep the set alive: chosen must outlive its use.
    return chosen ? *chosen : *describedSources();
}

} // namespace marovia::lookups
