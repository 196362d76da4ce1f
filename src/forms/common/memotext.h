#pragma once

#include <QString>

namespace marovia::forms {

// A lookup's text as a memo shows it: CR LF and CR CR LF (the soft break of a wrapped
// line) each break the line once, where Qt would read each CR as a break of its own.
inline QString memoDisplayText(QString text)
{
    text.replace(QStringLiteral("\r\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace marovia::forms
