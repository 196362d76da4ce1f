#pragma once
// The data folder "kavix" with the sites list "website.txt" and the record files
// "data/<site>.txt". Every path is resolved against one base folder, so the
// current directory never matters.

#include <QDateTime>
#include <QString>

namespace marovia::data {

class DataFolder {
public:
    // base: the folder that holds "kavix" (see platform::dataFolderBase()).
    explicit DataFolder(QString base);

    QString folderPath() const; // <base>/kavix
    QString recordFolderPath() const; // <base>/kavix/data
    QString sitesListPath() const; // <base>/kavix/website.txt
    QString recordFilePath(const QString& site) const; // <base>/kavix/data/<site>.txt

    // True when a sites-list entry can name a record file: not empty, no "/" or
    // "\", not "." or "..", no control character (a NUL would cut the name short).
    static bool isPlainFileName(const QString& entry);

    // Removes what a save killed before its final rename left beside the sites list or a
    // record file (QSaveFile's "<name>.XXXXXX"), once older than a minute: a younger one
    // may belong to a save still running.
    void removeSaveLeftovers(const QDateTime& now) const;

private:
    QString base_;
};

} // namespace marovia::data
