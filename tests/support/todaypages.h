#pragma once
// The saved pages of today's set and what each gives: expected.tsv beside them holds the
// page's file name, its value and its reason, one page a line ("#" starts a comment).

#include <QFile>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>
#include <vector>

namespace marovia::testing {

struct SavedPage {
    std::string file; // "<lookup>-<kind>.html"
    QString value;
    QString reason;
};

inline std::ostream& operator<<(std::ostream& out, const SavedPage& page)
{
    return out << page.file;
}

inline std::vector<SavedPage> savedPages(const QString& folder)
{
    QFile file(folder + QStringLiteral("/expected.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<SavedPage> pages;
    for (const QString& line :
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        pages.push_back({ fields.value(0).toStdString(), fields.value(1), fields.value(2) });
    }
    return pages;
}

} // namespace marovia::testing
