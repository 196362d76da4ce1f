// The baseline program of the start-up and memory figures: a bare Qt Widgets program
// showing one window with one line of Chinese text, on the same platform as Marovia.

#include "shownprobe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("你好，世界"), &window));
    window.resize(200, 350);

    marovia::bench::ShownProbe probe(&window, [] {
        if (marovia::bench::quitsWhenShown())
            QCoreApplication::quit();
    });
    window.show();
    return app.exec();
}
