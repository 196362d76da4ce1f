#pragma once
// The alert of a batch's moves: which moved sites and values are sent (the move
// rule), and the message listing each with its value before and after.

#include "alerts/webhook.h"
#include "data/runvalues.h"
#include "watch/batchrun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace marovia::alerts {

enum class MoveRule {
    All, // every move the batch found
    Worse, // a count or rating down, a rank's number up
    Counts, // the page and back-link counts only
};

inline constexpr MoveRule kMoveRules[] = { MoveRule::All, MoveRule::Worse, MoveRule::Counts };

QString ruleLabel(MoveRule rule); // "全部变化", ...
QString ruleKey(MoveRule rule); // "all", "worse", "counts"
std::optional<MoveRule> ruleFromKey(const QString& key);

struct ValueMove {
    QString name; // as the batch names it: "百度收录", "AlexaRank"
    QString before;
    QString after;
};

struct SiteMove {
    QString site;
    QList<ValueMove> values;
};

// One moved site from the batch's results: its record lines before and after the
// run and the names of the values that moved there.
SiteMove siteMove(
    const QString& site, const QString& previousLine, const QString& newLine, const QStringList& movedNames);
// The same from the two runs themselves.
SiteMove siteMove(const QString& site, const data::RunValues& before, const data::RunValues& after,
    const QStringList& movedNames);
// Every moved site of a batch, in the batch's order.
QList<SiteMove> batchMoves(const watch::BatchSummary& summary);

bool isCount(const ValueMove& move);
bool isWorse(const ValueMove& move);

// The moves the rule sends; a site left without any is left out.
QList<SiteMove> movesToSend(const QList<SiteMove>& moves, MoveRule rule);

// The alert for the moves the rule sends; nothing when there is none.
std::optional<AlertContent> movesAlert(const QList<SiteMove>& moves, MoveRule rule);

// What "发送测试消息" sends.
AlertContent testAlert();

} // namespace marovia::alerts
