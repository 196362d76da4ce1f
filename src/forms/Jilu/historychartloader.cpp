/*
 * Works out where the chart module may lie, checks each place, resolves the module's entry
 * function there and calls it to make a chart. A place that fails leaves a reason, and the joined
 * reasons become the caller's error text. The resolved function and its place are kept between
 * calls, so later charts skip the search.
 */
#include "Jilu/historychart.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace marovia::forms {

namespace {
#ifdef Q_OS_WIN
const QLatin1String kModuleFile("marovia_trendchart.dll");
#else
const QLatin1String kModuleFile("marovia_trendchart.so");
#endif

// Why the module at path may not be loaded, or empty: a folder or file another user
// may write could hold a library planted there.
QString refusal(const QString& path)
{
    const QFileInfo file(path);
    // The folder is judged before the file is looked for, so a missing file in a folder others may
    // write is reported as the folder's problem.
    if (const QString why = platform::othersMayWrite(file.absolutePath()); !why.isEmpty())
        return QStringLiteral("文件夹%1").arg(why);
    if (!file.exists())
        return QStringLiteral("找不到文件");
    if (const QString why = platform::othersMayWrite(file.absoluteFilePath()); !why.isEmpty())
        return QStringLiteral("文件%1").arg(why);
    return {};
}
} // namespace

QStringList historyChartModuleCandidates(const QString& executableFolder, const QString& modulePath)
{
    if (!modulePath.isEmpty())
        return { modulePath };
    const QDir folder(executableFolder);
    // With the executable in /opt/x/bin, cleanPath folds the ".." and gives /opt/x/lib/marovia/
    // plus the module's name.
    if (platform::isInstalledProgram(executableFolder))
        return { QDir::cleanPath(folder.filePath(QStringLiteral("../lib/marovia/") + kModuleFile)) };
    return { folder.filePath(kModuleFile) };
}

HistoryChart* loadHistoryChart(QWidget* parent, const QString& modulePath, QString* error)
{
    // Resolved once per place; a library is never unloaded, so the chart's code outlives
    // every chart.
    static CreateHistoryChart create = nullptr;
    static QString loadedFrom;
    const QStringList candidates
        = historyChartModuleCandidates(QCoreApplication::applicationDirPath(), modulePath);
    // A call whose candidates do not include the kept place goes through the search again.
    if (create && candidates.contains(loadedFrom))
        return create(parent);
    QStringList reasons;
    for (const QString& candidate : candidates) {
        QString why = refusal(candidate);
        if (why.isEmpty()) {
            // QLibrary's destructor does not unload, so the module stays when this local goes.
            QLibrary library(candidate);
            if (const auto found
                = reinterpret_cast<CreateHistoryChart>(library.resolve(kCreateHistoryChartSymbol))) {
                create = found;
                loadedFrom = candidate;
                return create(parent);
            }
            // resolve() loads the library first, so this text covers a failed load as well as a
            // missing symbol.
            why = library.errorString();
        }
        reasons << QStringLiteral("%1（%2）").arg(QDir::toNativeSeparators(candidate), why);
    }
    if (error)
        *error = reasons.join(QStringLiteral("；"));
    return nullptr;
}

} // namespace marovia::forms
