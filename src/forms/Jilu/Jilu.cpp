#include "Jilu/Jilu.h"

#include "Jilu/historychart.h"
#include "common/accessibility.h"
#include "common/activation.h"
#include "common/errorbox.h"
#include "data/failurenotes.h"
#include "data/recordfile.h"
#include "data/recordline.h"
#include "data/runvalues.h"
#include "lookups/sourcetable.h"
#include "text/textfile.h"

#include "ui_Jilu.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>

namespace marovia::forms {

TfrmJilu* frmJilu = nullptr;

// Created hidden at the start, the window builds its controls when first shown or used.
TfrmJilu::TfrmJilu(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 查询记录"));
    setClientSize(722, 505);
    setPlacement(centredOnWorkArea(), PlaceWhen::FirstShowing);
}

void TfrmJilu::buildForm()
{
    ui.setUp();

    ui->sgLishi->setGridSize(13, 21);
    ui->sgLishi->setDefaultColWidth(85);
    ui->sgLishi->setDefaultRowHeight(20);
    ui->sgLishi->setHorizontalScroller(ui->Sbar);
    ui->sgLishi->setFirstColumnFixed(true);
    ui->sgLishi->fillHeightWithRowsThatFit();

    ui->tabs->addTab(QStringLiteral("表格"));
    ui->tabs->addTab(QStringLiteral("趋势图"));
    ui->tabs->setDrawBase(false);
    ui->tabs->setExpanding(false);
    ui->tabs->setUsesScrollButtons(false);
    for (QToolButton* scroll : ui->tabs->findChildren<QToolButton*>())
        scroll->setAccessibleName(scroll->objectName().contains(QLatin1String("Left"))
                ? QStringLiteral("向左滚动标签")
                : QStringLiteral("向右滚动标签"));

    // A changed selection is the user's pick; reloading the list blocks the signal. A click
    // on the entry already shown reloads it.
    connect(ui->urlList, &QListWidget::itemSelectionChanged, this,
        handler(context_.services, this, &TfrmJilu::urlListListBoxClick));
    connect(ui->urlList, &QListWidget::itemClicked, this,
        handler(context_.services, this, &TfrmJilu::urlListItemClicked));
    ui->urlList->viewport()->installEventFilter(this);
    connect(
        ui->tabs, &QTabBar::currentChanged, this, handler(context_.services, this, &TfrmJilu::tabChanged));
    connect(ui->btnExportCsv, &QPushButton::clicked, this,
        handler(context_.services, this, &TfrmJilu::btnExportCsvClick));
    connect(ui->btnSaveChart, &QPushButton::clicked, this,
        handler(context_.services, this, &TfrmJilu::btnSaveChartClick));
    ui->btnExportCsv->setEnabled(false);
    new ActivationWatcher(
        this, isProgramWindow, [this] { runReportingErrors(context_.services, [this] { FormActivate(); }); });
    runReportingErrors(context_.services, [this] { FormCreate(); });
}

TfrmJilu::~TfrmJilu() = default;

void TfrmJilu::FormCreate()
{
    const QString sitesList = context_.dataFolder.sitesListPath();
    if (QFileInfo::exists(sitesList))
        ui->urlList->addItems(text::readLines(sitesList));
    chushihua();
}

// The grid keeps the history it shows; only the list is read again.
void TfrmJilu::FormActivate()
{
    const QSignalBlocker blocker(ui->urlList);
    ui->urlList->clear();
    selectedAtPress_ = nullptr;
    ui->urlList->addItems(text::readLines(context_.dataFolder.sitesListPath()));
}

void TfrmJilu::clearStringGrid()
{
    for (int row = 1; row <= data::kHistoryLength; ++row)
        for (int col = 1; col <= data::kRecordFieldCount; ++col) {
            ui->sgLishi->setCells(col, row, QString());
            ui->sgLishi->setCellFailure(col, row, QString());
        }
}

// The grid is cleared before every site is shown, so no site's rows stand under another's
// name (a history whose newest line is empty would otherwise leave the rows below it).
void TfrmJilu::urlListListBoxClick()
{
    clearStringGrid();
    shownSite_.clear();
    shownLines_.clear();
    shownNotes_.clear();
    const QList<QListWidgetItem*> selected = ui->urlList->selectedItems();
    if (!selected.isEmpty()) {
        try {
            showHistory(selected.first()->text());
        } catch (...) {
            // A missing, unreadable or unwritable record file shows nothing more.
        }
    }
    updateChart();
}

void TfrmJilu::selectSite(const QString& site)
{
    const QList<QListWidgetItem*> found = ui->urlList->findItems(site, Qt::MatchExactly);
    if (!found.isEmpty() && ui->urlList->currentItem() != found.first())
        ui->urlList->setCurrentItem(found.first());
}

void TfrmJilu::showAtSite(const QString& site)
{
    bringToFront(this);
    FormActivate();
    if (site.isEmpty())
        return;
    selectSite(site);
    // The window reloads its list when it takes the focus, which loses the selection: select again then.
    disconnect(reselectOnFocus_);
    reselectOnFocus_
        = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this, site](const QWindow* now) {
              if (!now || now != windowHandle())
                  return;
              disconnect(reselectOnFocus_);
              selectSite(site);
          });
}

void TfrmJilu::urlListItemClicked(QListWidgetItem* item)
{
    if (item && item == selectedAtPress_ && item->isSelected())
        urlListListBoxClick();
}

bool TfrmJilu::eventFilter(QObject* watched, QEvent* event)
{
    const bool press
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (ui && watched == ui->urlList->viewport() && press) {
        // A click below the last site, where no entry is, keeps the site shown.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!ui->urlList->indexAt(mouse->position().toPoint()).isValid())
            return true;
        const QList<QListWidgetItem*> selected = ui->urlList->selectedItems();
        selectedAtPress_ = selected.isEmpty() ? nullptr : selected.first();
    }
    return SkinWindow::eventFilter(watched, event);
}

void TfrmJilu::showHistory(const QString& site)
{
    // An entry that is no plain file name would lead the trim to a file outside the data folder.
    if (!data::DataFolder::isPlainFileName(site))
        return;
    const QString recordFile = context_.dataFolder.recordFilePath(site);
    const QStringList lines = data::newestRecordLines(recordFile);
    const data::FailureNotes notes = data::readFailureNotes(recordFile);
    shownSite_ = site;
    shownLines_ = lines;
    shownNotes_ = notes;
    for (int n = 0; n < lines.size(); ++n) {
        const data::RunValues values = data::RunValues::parse(lines[n], data::failuresOf(notes, lines[n]));
        for (int k = 0; k < data::kRecordFieldCount; ++k) {
            ui->sgLishi->setCells(k + 1, n + 1, values.field(k));
            ui->sgLishi->setCellFailure(k + 1, n + 1, data::fieldFailure(values.failures, k));
        }
    }
}

// Too tall or too wide for the screen, the list, the grid and the chart give up the
// difference; the grid then scrolls.
void TfrmJilu::fitClientTo(QSize room)
{
    const QSize lack = (clientSize() - room).expandedTo(QSize(0, 0));
    if (lack.isNull())
        return;
    ui->urlList->resize(ui->urlList->width(), ui->urlList->height() - lack.height());
    for (QWidget* page : { static_cast<QWidget*>(ui->sgLishi), ui->chartPage })
        page->resize(page->width() - lack.width(), page->height() - lack.height());
    ui->Sbar->setGeometry(
        ui->Sbar->x(), ui->Sbar->y() - lack.height(), ui->Sbar->width() - lack.width(), ui->Sbar->height());
    for (QPushButton* button : { ui->btnExportCsv, ui->btnSaveChart })
        button->move(button->x() - lack.width(), button->y());
    ui->tabs->resize(
        std::max(ui->tabs->width() - lack.width(), ui->tabs->sizeHint().width()), ui->tabs->height());
    setClientSize(clientSize().width() - lack.width(), clientSize().height() - lack.height());
}

void TfrmJilu::chushihua()
{
    // The widths of the number column, of each engine's, each rank's, and the query time's.
    constexpr int kNumberWidth = 30;
    constexpr int kEngineWidth = 85;
    constexpr int kRankWidths[] = { 65, 70, 65, 65 };
    static_assert(std::size(kRankWidths) == lookups::kRankLookupCount);
    constexpr int kTimeWidth = 150;
    ui->sgLishi->setColWidth(0, kNumberWidth);
    ui->sgLishi->setCells(0, 0, QStringLiteral("序号"));
    const auto& rows = lookups::sourceTable();
    int col = 1;
    for (std::size_t engine = 0; engine < lookups::kEngineCount; ++engine, ++col) {
        ui->sgLishi->setColWidth(col, kEngineWidth);
        ui->sgLishi->setCells(col, 0, rows[2 * engine].line.toString() + QStringLiteral("/反链"));
    }
    for (std::size_t rank = 0; rank < lookups::kRankLookupCount; ++rank, ++col) {
        ui->sgLishi->setColWidth(col, kRankWidths[rank]);
        ui->sgLishi->setCells(col, 0, rows[lookups::kCountQueryCount + rank].line.toString());
    }
    ui->sgLishi->setColWidth(col, kTimeWidth);
    ui->sgLishi->setCells(col, 0, QStringLiteral("查询时间"));
    for (int row = 1; row <= data::kHistoryLength; ++row)
        ui->sgLishi->setCells(0, row, QString::number(row));
}

} // namespace marovia::forms
