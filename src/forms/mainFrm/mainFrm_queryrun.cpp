// The query run behind "查   询": the fourteen counts, the rank display and the
// record line of a listed site.

#include "mainFrm/mainFrm.h"

#include "common/failuremark.h"
#include "common/panelface.h"
#include "common/pictures.h"
#include "data/failurenotes.h"
#include "data/recordfile.h"
#include "data/recordline.h"
#include "lookups/countqueries.h"
#include "lookups/domaincheck.h"
#include "lookups/ranklookups.h"
#include "net/cancellation.h"
#include "sitewatch/sitewatch.h"
#include "ui_mainFrm.h"

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

namespace marovia::forms {
namespace {

// The grid cell of the n-th count query: row by row, page count then back-links.
int countColumn(int index)
{
    return 1 + index % 2;
}
int countRow(int index)
{
    return 1 + index / 2;
}

// Paints everything changed since the last paint (here the cleared cells and rank
// display) at once, as a repaint of the whole window would show it, without painting
// again what has not changed.
void paintChangesNow(QWidget* window)
{
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
}

// The eleven PageRank pictures, and that of a failed lookup, are drawn once for each
// scale they are shown at.
QPixmap pageRankPictureFor(const lookups::Outcome<qint32>& pageRank, qreal dpr)
{
    const bool failed = pageRank.failed();
    const QString key = failed ? QStringLiteral("marovia-pagerank-failed@%1").arg(dpr)
                               : QStringLiteral("marovia-pagerank-%1@%2").arg(pageRank.value).arg(dpr);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = failed ? failedPageRankPicture(dpr) : pageRankPicture(pageRank.value, dpr);
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

// Shows the control and paints it at once. Showing also asks for a paint at the next pass
// of the event loop, which would only paint it a second time.
void showNow(QWidget* control)
{
    control->show();
    control->repaint();
    QCoreApplication::removePostedEvents(control, QEvent::UpdateLater);
}

const QString kQueryCaption = QStringLiteral("查   询");
const QString kAllFailedNote = QStringLiteral("全部查询失败，未保存记录");
constexpr int kLookupCount = 18;
const QString kStopCaption = QStringLiteral("停   止");
// The record line holds the Sogou rating as the gauge shows it.
constexpr int kSogouRatingMin = 0;
constexpr int kSogouRatingMax = 100;

int failedLookupCount(const watch::LookupFailures& failures)
{
    return int(std::count(failures.counts.cbegin(), failures.counts.cend(), true)) + int(failures.pageRank)
        + int(failures.sogouRank) + int(failures.alexaRank) + int(failures.chinaRank);
}

// The run's failed values with the reasons their displays show.
data::RunFailures shownFailures(const Ui::TfrmMain& ui, const watch::LookupFailures& failed)
{
    data::RunFailures failures = watch::asRunFailures(failed);
    const auto shown = [&failures](std::size_t value, const QString& reason) {
        if (failures.failed(value) && !reason.isEmpty())
            failures.reasons[value] = reason;
    };
    for (int index = 0; index < 14; ++index)
        shown(std::size_t(index), ui.StringGD->cellFailure(countColumn(index), countRow(index)));
    shown(14, ui.ImagePR->toolTip());
    shown(15, ui.SouGouRankG->toolTip());
    shown(16, ui.lblAlexaRank->toolTip());
    shown(17, ui.lblChinaRank->toolTip());
    return failures;
}

// For as long as it lives the window is locked for its run.
class RunLock {
public:
    explicit RunLock(TfrmMain* window)
        : window_(window)
    {
        window_->setRunLocked(true);
    }
    ~RunLock() { window_->setRunLocked(false); }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

private:
    TfrmMain* window_;
};

} // namespace

void TfrmMain::btnQureClick()
{
    if (running_ || siteWatch_->isBatchRunning())
        stopQuery();
    else
        runQuery();
}

QueryRunEnd TfrmMain::querySite(const QString& site)
{
    ui_->txtUrl->setEditText(site);
    return runQuery();
}

// Stops a batch of every listed site with it.
void TfrmMain::stopQuery()
{
    if (cancellation_)
        cancellation_->cancel();
    siteWatch_->stopBatch();
}

void TfrmMain::setRunLocked(bool locked)
{
    ui_->txtUrl->setEnabled(!locked);
    ui_->btnQure->setText(locked ? kStopCaption : kQueryCaption);
    // The caption's spaces only widen it; a screen reader says the word.
    ui_->btnQure->setAccessibleName(QString(ui_->btnQure->text()).remove(QLatin1Char(' ')));
}

bool TfrmMain::stopRequested() const
{
    return cancellation_ && cancellation_->isCancelled();
}

QueryRunEnd TfrmMain::runQuery()
{
    if (running_)
        return QueryRunEnd::Rejected;
    showRunNote(QString());
    const bool clearing = !ui_->StringGD->Cells(1, 1).isEmpty();
    if (clearing)
        clearResults();
    const QString site = ui_->txtUrl->currentText();
    if (site.isEmpty() || !lookups::IsValidDomain(site)) {
        if (clearing)
            paintChangesNow(this);
        showDefaultSite();
        return QueryRunEnd::Rejected;
    }
    const RunLock lock(this);
    net::FetchCancellation cancellation;
    const net::FetchCancelScope cancelScope(cancellation);
    running_ = true;
    cancellation_ = &cancellation;
    answers_ = {};
    const auto notRunning = qScopeGuard([this] {
        running_ = false;
        cancellation_ = nullptr;
    });
    ui_->ImagePR->clear();
    markFailure(ui_->ImagePR, QString());
    // The cleared display goes to the screen with the locked button and site box, in one paint.
    if (clearing)
        paintChangesNow(this);
    if (!runCountQueries(site))
        return QueryRunEnd::Stopped;
    const std::optional<qint32> pageRank = showRanks(site);
    if (!pageRank)
        return QueryRunEnd::Stopped;
    // A run in which nothing answered says so instead of recording a line of zeros.
    if (failedLookupCount(answers_.failures) == kLookupCount) {
        showRunNote(kAllFailedNote);
        return QueryRunEnd::AllFailed;
    }
    saveListedSite(site, *pageRank);
    return QueryRunEnd::Finished;
}

// The default site text shows from its start, however narrow the box.
void TfrmMain::showDefaultSite()
{
    ui_->txtUrl->setEditText(context_.settings.makerHost);
    ui_->txtUrl->lineEdit()->setCursorPosition(0);
}

void TfrmMain::clearResults()
{
    for (int index = 0; index < 14; ++index) {
        ui_->StringGD->setCells(countColumn(index), countRow(index), QString());
        ui_->StringGD->setCellFailure(countColumn(index), countRow(index), QString());
    }
    ui_->ImagePR->hide();
    ui_->SouGouRankG->hide();
    ui_->lblAlexaRank->clear();
    ui_->lblChinaRank->clear();
    for (QWidget* display : { static_cast<QWidget*>(ui_->ImagePR), static_cast<QWidget*>(ui_->SouGouRankG),
             static_cast<QWidget*>(ui_->lblAlexaRank), static_cast<QWidget*>(ui_->lblChinaRank) })
        markFailure(display, QString());
}

// False when the user stopped the run: the stopped query's cell and the later ones stay empty.
bool TfrmMain::runCountQueries(const QString& site)
{
    const auto& rows = lookups::countQueryRows();
    for (int index = 0; index < int(rows.size()); ++index) {
        const lookups::Outcome<QString> answer
            = lookups::countQueryOutcome(rows[std::size_t(index)], context_.settings, site);
        if (stopRequested())
            return false;
        answers_.values.counts[std::size_t(index)] = answer.value;
        answers_.failures.counts[std::size_t(index)] = answer.failed();
        ui_->StringGD->setCells(countColumn(index), countRow(index), answer.value);
        ui_->StringGD->setCellFailure(countColumn(index), countRow(index), answer.reason);
        ui_->StringGD->repaintCell(countColumn(index), countRow(index));
    }
    return true;
}

// The run's PageRank, or nothing when the user stopped the run.
std::optional<qint32> TfrmMain::showRanks(const QString& site)
{
    const Settings& settings = context_.settings;
    const lookups::Outcome<qint32> pageRank = lookups::pageRankOutcome(settings, site);
    if (stopRequested())
        return std::nullopt;
    answers_.failures.pageRank = pageRank.failed();
    ui_->ImagePR->setPixmap(pageRankPictureFor(pageRank, ui_->ImagePR->devicePixelRatioF()));
    markFailure(ui_->ImagePR, pageRank.reason);
    if (!pageRank.failed())
        ui_->ImagePR->setAccessibleDescription(QString::number(pageRank.value));
    fillWithPanelFace(ui_->ImagePR);
    showNow(ui_->ImagePR);

    const lookups::Outcome<qint32> sogouRating = lookups::sogouRankOutcome(settings, site);
    if (stopRequested())
        return std::nullopt;
    answers_.values.sogouRating = std::clamp(sogouRating.value, kSogouRatingMin, kSogouRatingMax);
    answers_.failures.sogouRank = sogouRating.failed();
    ui_->SouGouRankG->setProgress(sogouRating.value);
    markFailure(ui_->SouGouRankG, sogouRating.reason);
    fillWithPanelFace(ui_->SouGouRankG);
    showNow(ui_->SouGouRankG);

    const lookups::Outcome<QString> alexaRank = lookups::alexaRankOutcome(settings, site);
    if (stopRequested())
        return std::nullopt;
    answers_.values.alexaRank = alexaRank.value;
    answers_.failures.alexaRank = alexaRank.failed();
    showRankText(ui_->lblAlexaRank, alexaRank);
    const lookups::Outcome<QString> chinaRank = lookups::chinaRankOutcome(settings, site);
    if (stopRequested())
        return std::nullopt;
    answers_.values.chinaRank = chinaRank.value;
    answers_.failures.chinaRank = chinaRank.failed();
    showRankText(ui_->lblChinaRank, chinaRank);
    return pageRank.value;
}

// The rank labels grow with their text.
void TfrmMain::showRankText(QLabel* label, const lookups::Outcome<QString>& answer)
{
    label->setText(answer.value);
    markFailure(label, answer.reason);
    label->adjustSize();
    fillWithPanelFace(label);
    label->repaint();
}

// The note under the ranks shows until the next run; the window grows to hold it.
void TfrmMain::showRunNote(const QString& note)
{
    if (note.isEmpty() == ui_->lblQueryNote->isHidden())
        return;
    ui_->lblQueryNote->setText(note);
    ui_->lblQueryNote->setVisible(!note.isEmpty());
    // A label with a name of its own does not tell screen readers that its text changed.
    QAccessibleEvent changed(ui_->lblQueryNote, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    const QSize client = clientArea()->size();
    const int noteHeight = ui_->lblQueryNote->height() + 2;
    setClientSize(client.width(), client.height() + (note.isEmpty() ? -noteHeight : noteHeight));
}

void TfrmMain::saveListedSite(const QString& site, qint32 pageRank)
{
    const int entries = ui_->txtUrl->count();
    for (int i = 0; i < entries; ++i) {
        if (ui_->txtUrl->itemText(i) == site)
            SaveToFile(QString::number(pageRank));
    }
}

// The line holds the run's answers as they arrived. A record file that cannot be created
// or written is reported in the standard error box rather than losing the line silently.
void TfrmMain::SaveToFile(const QString& pageRank)
{
    data::RecordValues values = answers_.values;
    values.pageRank = pageRank;
    values.queryTime = data::dateTimeText(context_.now(), QLocale::system());
    const QString path = context_.dataFolder.recordFilePath(ui_->txtUrl->currentText());
    data::appendRecordLine(path, data::buildRecordLine(values));
    data::appendFailureNote(path, values.queryTime, shownFailures(*ui_, answers_.failures));
}

} // namespace marovia::forms
