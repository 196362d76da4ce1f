#include "Jilu/historychart.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace marovia::forms {

namespace {
QString& modulePathOverride()
{
    static QString path;
    return path;
}

QStringList moduleCandidates()
{
    if (!modulePathOverride().isEmpty())
        return { modulePathOverride() };
    const QDir folder(QCoreApplication::applicationDirPath());
    return { folder.filePath(QStringLiteral("marovia_trendchart")),
        folder.filePath(QStringLiteral("../lib/marovia/marovia_trendchart")) };
}
} // namespace

void setHistoryChartModulePath(const QString& path)
{
    modulePathOverride() = path;
}

HistoryChart* loadHistoryChart(QWidget* parent, QString* error)
{
    // Resolved once; a library is never unloaded, so the chart's code outlives every chart.
    static CreateHistoryChart create = nullptr;
    QString reason;
    for (const QString& candidate : moduleCandidates()) {
        if (create)
            break;
        QLibrary library(candidate);
        create = reinterpret_cast<CreateHistoryChart>(library.resolve(kCreateHistoryChartSymbol));
        reason = library.errorString();
    }
    if (create)
        return create(parent);
    if (error)
        *error = reason;
    return nullptr;
}

} // namespace marovia::forms
