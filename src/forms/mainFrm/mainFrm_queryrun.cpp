// The query run behind "查   询" as the window shows it: the run itself is a QueryRun,
// and the window paints each answer the moment it arrives.

#include "mainFrm/mainFrm.h"

#include "common/failuremark.h"
#include "common/panelface.h"
#include "common/pictures.h"
#include "data/listedsite.h"
#include "lookups/sourcetable.h"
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
#include <QStyle>
#include <QTableWidgetItem>

#include <utility>

namespace marovia::forms {
namespace {

// The grid cell of the n-th count query.
int countColumn(int index)
{
    return lookups::sourceTable()[std::size_t(index)].gridColumn;
}
int countRow(int index)
{
    return lookups::sourceTable()[std::size_t(index)].gridRow;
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

const QString kRetiredText = QStringLiteral("已停止服务");
// Grey with a contrast of 4.5:1 on white, and no warning mark: nothing failed, nothing was asked.
const QColor kRetiredTextColor(0x76, 0x76, 0x76);

// The rank displays show a retired service in grey through the skin's "retired" property.
void markRetired(QWidget* display, bool retired)
{
    if (display->property("retired").toBool() == retired)
        return;
    display->setProperty("retired", retired);
    display->style()->unpolish(display);
    display->style()->polish(display);
    display->update();
}

// An unchanged colour is left alone: each change would paint the cell once more.
void setCellColour(QTableWidgetItem* cell, const QBrush& colour)
{
    if (cell && cell->foreground() != colour)
        cell->setForeground(colour);
}

const QString kQueryCaption = QStringLiteral("查   询");
const QString kAllFailedNote = QStringLiteral("全部查询失败，未保存记录");
const QString kStopCaption = QStringLiteral("停   止");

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
    if (ownRun_)
        ownRun_->stop();
    siteWatch_->stopBatch();
}

void TfrmMain::setRunLocked(bool locked)
{
    ui_->txtUrl->setEnabled(!locked);
    ui_->btnQure->setText(locked ? kStopCaption : kQueryCaption);
    // The caption's spaces only widen it; a screen reader says the word.
    ui_->btnQure->setAccessibleName(QString(ui_->btnQure->text()).remove(QLatin1Char(' ')));
}

QueryRunEnd TfrmMain::runQuery()
{
    if (running_ || ownRun_)
        return QueryRunEnd::Rejected;
    showRunNote(QString());
    clearedBeforeRun_ = clearShownAnswers();
    run::QueryRun run(context_.settings, context_.dataFolder, ui_->txtUrl->currentText(), siteBoxList(),
        context_.now, context_.services.processMessages);
    if (!run.siteIsValid()) {
        if (std::exchange(clearedBeforeRun_, false))
            paintChangesNow(this);
        showDefaultSite();
        return QueryRunEnd::Rejected;
    }
    const RunLock lock(this);
    ownRun_ = &run;
    const auto notRunning = qScopeGuard([this, &run] {
        ownRun_ = nullptr;
        running_ = false;
        answers_ = run.answers();
    });
    return run.run(*this);
}

bool TfrmMain::clearShownAnswers()
{
    if (ui_->StringGD->Cells(1, 1).isEmpty())
        return false;
    clearResults();
    return true;
}

void TfrmMain::runStarted(const QString& site)
{
    if (ui_->txtUrl->currentText() != site)
        ui_->txtUrl->setEditText(site);
    showRunNote(QString());
    const bool clearing = clearShownAnswers() || std::exchange(clearedBeforeRun_, false);
    running_ = true;
    ui_->ImagePR->clear();
    markFailure(ui_->ImagePR, QString());
    markRetired(ui_->ImagePR, false);
    // The cleared display goes to the screen with the locked button and site box, in one paint.
    if (clearing)
        paintChangesNow(this);
}

void TfrmMain::runEnded(QueryRunEnd end)
{
    running_ = false;
    // A run in which nothing answered says so instead of recording a line of zeros.
    if (end == QueryRunEnd::AllFailed)
        showRunNote(kAllFailedNote);
}

// The default site text shows from its start, however narrow the box.
void TfrmMain::showDefaultSite()
{
    ui_->txtUrl->setEditText(context_.settings.makerHost);
    ui_->txtUrl->lineEdit()->setCursorPosition(0);
}

void TfrmMain::clearResults()
{
    for (int index = 0; index < lookups::kCountQueryCount; ++index) {
        ui_->StringGD->setCells(countColumn(index), countRow(index), QString());
        ui_->StringGD->setCellFailure(countColumn(index), countRow(index), QString());
        setCellColour(ui_->StringGD->item(countRow(index), countColumn(index)), QBrush());
    }
    ui_->ImagePR->hide();
    ui_->SouGouRankG->hide();
    ui_->lblAlexaRank->clear();
    ui_->lblChinaRank->clear();
    for (QWidget* display : { static_cast<QWidget*>(ui_->ImagePR), static_cast<QWidget*>(ui_->SouGouRankG),
             static_cast<QWidget*>(ui_->lblAlexaRank), static_cast<QWidget*>(ui_->lblChinaRank) }) {
        markFailure(display, QString());
        markRetired(display, false);
    }
    ui_->SouGouRankG->setFormat(QStringLiteral("%v%"));
}

void TfrmMain::countAnswered(int index, const lookups::Outcome<QString>& answer)
{
    ui_->StringGD->setCells(
        countColumn(index), countRow(index), answer.retired ? kRetiredText : answer.value);
    ui_->StringGD->setCellFailure(countColumn(index), countRow(index), answer.reason);
    // A failed cell takes its muted colour from the failure mark; the others are set here.
    if (!answer.failed()) {
        setCellColour(ui_->StringGD->item(countRow(index), countColumn(index)),
            answer.retired ? QBrush(kRetiredTextColor) : QBrush());
    }
    ui_->StringGD->repaintCell(countColumn(index), countRow(index));
}

void TfrmMain::pageRankAnswered(const lookups::Outcome<qint32>& pageRank)
{
    markRetired(ui_->ImagePR, pageRank.retired);
    if (pageRank.retired) {
        ui_->ImagePR->setText(kRetiredText);
        markFailure(ui_->ImagePR, QString());
        ui_->ImagePR->setAccessibleDescription(kRetiredText);
        fillWithPanelFace(ui_->ImagePR);
        showNow(ui_->ImagePR);
        return;
    }
    ui_->ImagePR->setPixmap(pageRankPictureFor(pageRank, ui_->ImagePR->devicePixelRatioF()));
    markFailure(ui_->ImagePR, pageRank.reason);
    if (!pageRank.failed())
        ui_->ImagePR->setAccessibleDescription(QString::number(pageRank.value));
    fillWithPanelFace(ui_->ImagePR);
    showNow(ui_->ImagePR);
}

void TfrmMain::sogouRatingAnswered(const lookups::Outcome<qint32>& sogouRating)
{
    ui_->SouGouRankG->setProgress(sogouRating.retired ? 0 : sogouRating.value);
    ui_->SouGouRankG->setFormat(sogouRating.retired ? kRetiredText : QStringLiteral("%v%"));
    markRetired(ui_->SouGouRankG, sogouRating.retired);
    markFailure(ui_->SouGouRankG, sogouRating.reason);
    fillWithPanelFace(ui_->SouGouRankG);
    showNow(ui_->SouGouRankG);
}

void TfrmMain::alexaRankAnswered(const lookups::Outcome<QString>& alexaRank)
{
    showRankText(ui_->lblAlexaRank, alexaRank);
}

void TfrmMain::chinaRankAnswered(const lookups::Outcome<QString>& chinaRank)
{
    showRankText(ui_->lblChinaRank, chinaRank);
}

// The rank labels grow with their text.
void TfrmMain::showRankText(QLabel* label, const lookups::Outcome<QString>& answer)
{
    label->setText(answer.retired ? kRetiredText : answer.value);
    markRetired(label, answer.retired);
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

// The reason line stands right under the grid; what lies below it moves down to make room.
void TfrmMain::makeRoomForFocusReason(bool shown)
{
    QLabel* line = ui_->lblFocusReason;
    const QRect grid = ui_->StringGD->geometry();
    line->setGeometry(grid.x(), grid.bottom() + 3, grid.width(), line->height());
    const int shift = shown ? line->height() + 2 : -(line->height() + 2);
    for (QWidget* control : clientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != line && control->y() > grid.bottom())
            control->move(control->x(), control->y() + shift);
    }
    const QSize client = clientArea()->size();
    setClientSize(client.width(), client.height() + shift);
}

// The line holds the last run's answers as they arrived. A record file that cannot be
// created or written is reported in the standard error box rather than losing the line
// silently.
void TfrmMain::SaveToFile(const QString& pageRank)
{
    data::RecordValues values = answers_.values;
    values.pageRank = pageRank;
    data::recordSite(
        context_.dataFolder, ui_->txtUrl->currentText(), values, answers_.reasons, context_.now());
}

} // namespace marovia::forms
