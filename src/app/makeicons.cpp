// Build tool: writes the program's icon as PNG files for the desktop installation,
// <output folder>/<size>x<size>/marovia.png for every size given.
//
//   marovia_icons <output folder> <size>...

#include "common/pictures.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

using namespace marovia::forms;

int main(int argc, char** argv)
{
    // No window is shown: the build machine may have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: marovia_icons <output folder> <size>...\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    const QIcon icon = programIconForFiles();
    const QList<QSize> designed = icon.availableSizes();
    for (const QString& argument : arguments.mid(2)) {
        const int size = argument.toInt();
        // A size the icon is not designed for would be a scaled copy of another.
        if (!designed.contains(QSize(size, size))) {
            std::fprintf(stderr, "marovia_icons: the icon is not drawn at %s pixels\n", qPrintable(argument));
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1").arg(size);
        const QString path = output.filePath(folder + QStringLiteral("/marovia.png"));
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        if (pixmap.size() != QSize(size, size) || !output.mkpath(folder) || !pixmap.save(path, "PNG")) {
            std::fprintf(stderr, "marovia_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
