#pragma once
// One lookup run from its definition: the request as it says, the span between its markers
// cleaned and read as a number, its verdicts, the engine's suspension within a batch, and
// nothing at all for a retired lookup.

#include "lookups/outcome.h"
#include "lookups/sources/sourcedefinition.h"
#include "platform/platform.h"
#include "settings/settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace marovia::lookups {

// Handed each answer's address, the moment it came and its raw body.
using KeepAnswer = std::function<void(const QString& address, const QDateTime& at, const QByteArray& body)>;

struct LookupContext {
    const Settings& settings;
    MessagePump processMessages = platform::processMessages;
    EngineSuspensions* suspensions = nullptr; // none: no engine is ever left alone
    KeepAnswer keepAnswer {};
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The answer as text: "0" with its reason on any failure, empty and retired for a retired
// lookup. Never raises.
Outcome<QString> runLookup(
    const SourceDefinition& definition, const LookupContext& context, const QString& domain);
// The lookup of that id in the settings' set (the described one when the settings name none).
Outcome<QString> runLookup(const QString& id, const LookupContext& context, const QString& domain);

// A lookup whose definition reads a 32-bit number, as that number.
Outcome<qint32> asNumber(const Outcome<QString>& text);

// What a lookup makes of the answer its service sent: the value or the fallback with its
// reason, the verdict, and the cleaned span where the markers were found.
struct AnswerReading {
    Outcome<QString> outcome;
    Verdict verdict;
    std::optional<QString> span;
};
AnswerReading readAnswer(const SourceDefinition& definition, const net::FetchedBody& body);

// The cleaned span of the page between the scrape's markers (or its first alternative's
// that is found); nothing when none is found.
std::optional<QString> scrapePage(const ScrapeDefinition& scrape, const QString& page);

} // namespace marovia::lookups
