#pragma once
// The data folder "kavix" with the sites list "website.txt" and the record files
// "data/<site>.txt". Every path is resolved against one base folder, so the
// current directory never matters.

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

private:
    QString base_;
};

} // namespace marovia::data
