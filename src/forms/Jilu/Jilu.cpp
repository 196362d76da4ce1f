#include "Jilu/Jilu.h"

#include "common/accessibility.h"
#include "common/activation.h"
#include "common/errorbox.h"
#include "data/recordfile.h"
#include "data/recordline.h"
#include "mainFrm/mainFrm.h"
#include "text/textfile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

namespace marovia::forms {

TfrmJilu* frmJilu = nullptr;

TfrmJilu::TfrmJilu(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 查询记录"));
    setClientSize(722, 481);

    urlList = ui.urlList;
    sgLishi = ui.sgLishi;
    Sbar = ui.Sbar;

    sgLishi->setGridSize(13, 21);
    sgLishi->setDefaultColWidth(85);
    sgLishi->setDefaultRowHeight(20);
    sgLishi->setHorizontalScroller(Sbar);

    // A changed selection is the user's pick; reloading the list blocks the signal.
    connect(urlList, &QListWidget::itemSelectionChanged, this, handler(this, &TfrmJilu::urlListListBoxClick));
    new ActivationWatcher(this, isProgramWindow, [this] { guarded([this] { FormActivate(); }); });
    guarded([this] { FormCreate(); });
}

void TfrmJilu::FormCreate()
{
    const QString sitesList = context_.dataFolder.sitesListPath();
    if (QFileInfo::exists(sitesList))
        urlList->addItems(text::readLines(sitesList));
    chushihua();
}

// The grid keeps the history it shows; only the list is read again.
void TfrmJilu::FormActivate()
{
    const QSignalBlocker blocker(urlList);
    urlList->clear();
    urlList->addItems(text::readLines(context_.dataFolder.sitesListPath()));
}

void TfrmJilu::clearStringGrid()
{
    for (int row = 1; row <= data::kHistoryLength; ++row)
        for (int col = 1; col <= data::kRecordFieldCount; ++col)
            sgLishi->setCells(col, row, QString());
}

// The grid is cleared only when its first data cell holds text, so a history whose
// newest line is empty leaves the rows below it to the next site shown.
void TfrmJilu::urlListListBoxClick()
{
    if (!sgLishi->Cells(1, 1).isEmpty())
        clearStringGrid();
    const QList<QListWidgetItem*> selected = urlList->selectedItems();
    if (selected.isEmpty())
        return;
    try {
        showHistory(selected.first()->text());
    } catch (...) {
        // A missing, unreadable or unwritable record file shows nothing more.
    }
}

void TfrmJilu::showHistory(const QString& site)
{
    // An entry that is no plain file name would lead the trim to a file outside the data folder.
    if (!data::DataFolder::isPlainFileName(site))
        return;
    const QStringList lines = data::newestRecordLines(context_.dataFolder.recordFilePath(site));
    for (int n = 0; n < lines.size(); ++n) {
        const QStringList fields = data::splitRecordLine(lines[n]);
        for (int k = 0; k < fields.size() && k < data::kRecordFieldCount; ++k)
            sgLishi->setCells(k + 1, n + 1, fields[k]);
    }
}

void TfrmJilu::setVisible(bool visible)
{
    // Placed by its size once skinned, as it shows.
    if (visible)
        ensureSkinned();
    if (visible && !placed_) {
        placed_ = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!testAttribute(Qt::WA_Moved) && screen) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    SkinWindow::setVisible(visible);
}

void TfrmJilu::chushihua()
{
    struct Column {
        int width;
        const char16_t* header;
    };
    static constexpr Column columns[] = {
        { 30, u"序号" },
        { 85, u"百度/反链" },
        { 85, u"谷歌/反链" },
        { 85, u"雅虎/反链" },
        { 85, u"搜狗/反链" },
        { 85, u"搜搜/反链" },
        { 85, u"有道/反链" },
        { 85, u"必应/反链" },
        { 65, u"PageRank" },
        { 70, u"SogouRank" },
        { 65, u"AlexaRank" },
        { 65, u"ChinaRank" },
        { 150, u"查询时间" },
    };
    for (int col = 0; col < int(std::size(columns)); ++col) {
        sgLishi->setColWidth(col, columns[col].width);
        sgLishi->setCells(col, 0, QString::fromUtf16(columns[col].header));
    }
    for (int row = 1; row <= 20; ++row)
        sgLishi->setCells(0, row, QString::number(row));
}

} // namespace marovia::forms
