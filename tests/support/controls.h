#pragma once
// A window's control found by its object name, as the form names it.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace marovia::testing {

// Stops the test program when the window has no such control: every caller goes on to use it.
template <typename Control> Control* control(const QObject& window, const char* objectName)
{
    Control* found = window.findChild<Control*>(QString::fromLatin1(objectName));
    if (!found)
        qFatal("%s has no control %s", qPrintable(window.objectName()), objectName);
    return found;
}

} // namespace marovia::testing
