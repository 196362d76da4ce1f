#pragma once
// `marovia history SITE`: a listed site's runs as the history export writes them.

#include "cli/exitstatus.h"
#include "data/datafolder.h"

#include <QByteArray>
#include <QString>

namespace marovia::cli {

enum class HistoryFormat { Csv, Json };

struct HistoryRequest {
    QString site;
    HistoryFormat format = HistoryFormat::Csv;
    bool all = false; // every run, not only the newest twenty
};

struct CommandOutcome {
    ExitStatus status = ExitStatus::Answered;
    QByteArray output; // for standard output
    QString message; // one line for standard error; empty when all went well
};

// CSV: the export's file (its mark, header and rows). JSON: one object per line and run,
// its keys the export's header, a value as a number where the export writes one.
// Runs are oldest first. The record file is only read, never cut back.
CommandOutcome runHistory(const data::DataFolder& folder, const HistoryRequest& request);

} // namespace marovia::cli
