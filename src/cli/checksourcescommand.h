#pragma once
// `marovia --check-sources [FILE] [--page LOOKUP=SAVED.html ...]`: a source file checked as
// the start checks sources.json, and each named lookup's scrape and verdicts run on a
// saved page as if its service had sent it with status 200, so that a definition can be
// mended from a saved page without touching the program.

#include "cli/exitstatus.h"
#include "data/datafolder.h"
#include "lookups/sources/sourcechoice.h"
#include "settings/settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace marovia::cli {

struct PageToCheck {
    QString lookup; // the lookup's id, such as "BaiduSiteCount"
    QString path; // a saved page, or a snapshot the program kept
};

struct CheckSourcesRequest {
    QString file; // empty: the data folder's sources.json, when there is one
    QList<PageToCheck> pages;
};

// The exit statuses of the check.
enum class CheckStatus : int {
    Passed = 0,
    PageGaveNoValue = 1, // a page gave the fallback, or could not be read
    FileHasErrors = 2,
    Usage = 64, // a page named a lookup the set does not have
};

struct CheckSourcesOutcome {
    CheckStatus status = CheckStatus::Passed;
    QByteArray output; // for standard output: the file's verdict, then each page's answer and why
    QStringList messages; // one line each for standard error: the file's errors
};

// The usage error of the arguments after "--check-sources", or an empty text.
QString parseCheckSources(const QStringList& arguments, CheckSourcesRequest& request, bool& help);

CheckSourcesOutcome checkSources(
    const CheckSourcesRequest& request, lookups::BuiltInSet chosen, const QString& dataFolderSources);

// The settings of a query from the command line: the chosen built-in set with the data
// folder's sources.json on top, which is left out when it has errors; or with the file
// given, which must read cleanly.
struct CommandLineSources {
    Settings settings;
    QStringList messages; // for standard error: the file's problems
    bool refused = false; // the file given has errors or is missing: nothing is asked
};
CommandLineSources commandLineSources(
    const data::DataFolder& folder, const QString& file, const lookups::SourceChoice& choice);

// The whole command, given the arguments after "--check-sources"; returns the exit status.
int runCheckSourcesCommand(const QStringList& arguments);

} // namespace marovia::cli
