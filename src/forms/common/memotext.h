#pragma once

#include "lookups/scrape.h"

#include <QString>

namespace marovia::forms {

// An answer of many megabytes would hold the window for as long as the memo lays it out,
// so the memo shows its first 1 MiB of text and then a line that says the rest was cut.
inline constexpr qsizetype kMemoTextLimit = qsizetype(1) << 20;

// A lookup's text as a memo shows it: CR LF and CR CR LF (the soft break of a wrapped
// line) each break the line once, where Qt would read each CR as a break of its own.
inline QString memoDisplayText(const QString& text)
{
    // A line break shrinks to one character from at most three, so only this much of a
    // longer text can be shown; the rest is never copied.
    const QString head = text.left(3 * kMemoTextLimit + 2);
    QString shown = lookups::replaceAll(lookups::replaceAll(head, u"\r\r\n", u"\n"), u"\r\n", u"\n");
    if (shown.size() <= kMemoTextLimit)
        return shown;
    qsizetype kept = kMemoTextLimit;
    if (shown.at(kept - 1).isHighSurrogate())
        --kept;
    shown.truncate(kept);
    if (!shown.endsWith(QLatin1Char('\n')))
        shown.append(QLatin1Char('\n'));
    shown.append(QStringLiteral("……（内容过长，已截断）"));
    return shown;
}

} // namespace marovia::forms
