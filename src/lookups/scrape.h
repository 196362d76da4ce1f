#pragma once
// Shared steps of the lookups: cutting a span out of a page and cleaning it.

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace marovia::lookups {

// The text from the first opening literal to the first closing literal after it, both
// included, or empty when either is missing: the whole first match of the pattern
// opening + "((.|\n)*?)" + closing with both literals plain text.
QString spanBetween(QStringView text, QStringView opening, QStringView closing);

// Deletes every occurrence of each literal, one literal after the other,
// case-sensitively. Empty literals are skipped.
QString removeLiterals(QString text, std::span<const QStringView> literals);

// Replaces every occurrence of a non-empty literal, left to right, never rescanning what it
// put in; in one pass, where QString::replace moves the rest of a long text again and
// again when the replacement is longer (a 50 MiB whois page took 27 s).
QString replaceAll(const QString& text, QStringView from, QStringView to);

// Removes every character U+0020 and below at both ends.
QString trimControlAndBlank(const QString& text);

// A signed 32-bit decimal: leading spaces (U+0020), an optional sign, digits, and
// nothing else. Out of range or any other text gives nothing.
std::optional<qint32> parseInt32(QStringView text);

} // namespace marovia::lookups
