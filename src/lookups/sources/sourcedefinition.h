#pragma once
// How one lookup asks its service and reads the answer, as a source file defines it, and
// a whole set of such definitions. Where a value is shown and recorded stays in the
// source table: a definition is matched to its row by id.

#include "lookups/sources/verdicts.h"
#include "net/pagefetch.h"

#include <QList>
#include <QPair>
#include <QString>

#include <map>
#include <optional>

namespace marovia::lookups {

enum class RedirectRule {
    None, // a redirect fails the lookup
    Follow,
    SameHost, // followed only while it stays on the request's host
};

enum class NumberReading {
    Text, // the cleaned match as it stands
    Int32, // a signed 32-bit decimal
    TrimmedNonNegativeInt32, // blanks and controls trimmed, below 0 read as 0
    Count, // digits with separators, 万 and 亿 read as the history reads them
};

// One cleaning step: every occurrence of text removed, or replaced by with.
struct CleanStep {
    QString text;
    std::optional<QString> with;
    bool operator==(const CleanStep&) const = default;
};

struct ScrapeAlternative {
    QString opening;
    QString closing;
    QList<CleanStep> clean;
    bool operator==(const ScrapeAlternative&) const = default;
};

struct ScrapeDefinition {
    QString opening;
    QString closing; // searched after the opening
    QList<CleanStep> clean; // in order
    NumberReading number = NumberReading::Text;
    // Tried in order when the opening and closing are not found.
    QList<ScrapeAlternative> alternatives;
    bool operator==(const ScrapeDefinition&) const = default;
};

struct RequestDefinition {
    QString host; // a Settings member name ("baiduHost"), or the host text itself
    QString scheme = QStringLiteral("http"); // used when the host text carries none
    QString target; // holds {site}; {alexaAccessId} may stand in it too
    // None: no User-Agent header; "default": the fetch's own; otherwise the text.
    std::optional<QString> userAgent;
    QList<QPair<QString, QString>> headers; // after the usual ones, in this order
    net::Decoding decoding = net::Decoding::CodePage;
    std::optional<int> readTimeoutMs;
    RedirectRule redirects = RedirectRule::None;
    bool processMessagesAfter = false;
    bool operator==(const RequestDefinition&) const = default;
};

struct SourceDefinition {
    QString id; // the lookup's function name, as in the source table
    bool retired = false; // the service is gone: never asked
    RequestDefinition request;
    ScrapeDefinition scrape;
    Verdicts verdicts;
};

inline constexpr char kDefaultUserAgentWord[] = "default";

struct SourceSet {
    QString name;
    QString written; // when the definitions were written
    bool experimental = false;
    std::map<QString, SourceDefinition> lookups; // by id

    // Null when the set has no such lookup.
    const SourceDefinition* find(const QString& id) const
    {
        const auto found = lookups.find(id);
        return found == lookups.end() ? nullptr : &found->second;
    }
};

} // namespace marovia::lookups
