// The history window's trend chart tab and its two exports.

#include "Jilu/Jilu.h"

#include "Jilu/historychart.h"
#include "common/filedialog.h"
#include "data/historycsv.h"
#include "data/historyrun.h"
#include "text/textfile.h"

#include "ui_Jilu.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace marovia::forms {

void TfrmJilu::tabChanged(int index)
{
    const bool chartShown = index == ChartTab;
    ui->sgLishi->setVisible(!chartShown);
    ui->Sbar->setVisible(!chartShown);
    ui->chartPage->setVisible(chartShown);
    if (chartShown)
        ensureChart();
}

// Made on the first showing of its tab: Qt Charts is loaded only then.
void TfrmJilu::ensureChart()
{
    if (chartTried_)
        return;
    chartTried_ = true;
    auto* layout = new QVBoxLayout(ui->chartPage);
    layout->setContentsMargins(0, 0, 0, 0);
    QString reason;
    chart_ = loadHistoryChart(ui->chartPage, context_.services.chartModulePath, &reason);
    if (!chart_) {
        auto* note = new QLabel(QStringLiteral("无法载入趋势图：%1").arg(reason), ui->chartPage);
        note->setObjectName(QStringLiteral("chartMissing"));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note);
        ui->btnSaveChart->setEnabled(false);
        return;
    }
    layout->addWidget(chart_->widget());
    updateChart();
}

void TfrmJilu::updateChart()
{
    ui->btnExportCsv->setEnabled(!shownSite_.isEmpty());
    if (exportNote_)
        exportNote_->hide();
    if (!chart_)
        return;
    QStringList oldestFirst = shownLines_;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    const QList<data::HistoryRun> runs = data::readHistoryRuns(oldestFirst, shownNotes_);
    chart_->showRuns({ data::trendChartData(runs, data::TrendView::Pages),
        data::trendChartData(runs, data::TrendView::Links),
        data::trendChartData(runs, data::TrendView::Ranks) });
}

QString TfrmJilu::askFileName(const QString& caption, const QString& name, const QString& filter)
{
    // Without a documents folder the dialog opens in the home folder, not wherever the
    // program was started.
    QDir folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!folder.exists())
        folder.setPath(QDir::homePath());
    return askSaveFileName(context_.services, this, { caption, folder.filePath(name), filter });
}

// The file holds the runs the window shows. Runs recorded since the site was shown (by a
// batch, say) are shown first, so that the window and the file agree.
void TfrmJilu::btnExportCsvClick()
{
    if (shownSite_.isEmpty())
        return;
    const QString site = shownSite_;
    if (recordFileChanged()) {
        clearStringGrid();
        showHistory(site);
        updateChart();
    }
    const QString path = askFileName(
        QStringLiteral("导出 CSV"), site + QStringLiteral("-历史.csv"), QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    QStringList oldestFirst = shownLines_;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    text::saveBytes(path, data::historyCsv(oldestFirst, shownNotes_));
    showExportNote(QStringLiteral("已导出 %1 次查询").arg(oldestFirst.size()), path);
}

bool TfrmJilu::recordFileChanged() const
{
    QStringList onFile;
    try {
        onFile = text::readLines(context_.dataFolder.recordFilePath(shownSite_));
    } catch (const text::FileError&) {
        return false; // a file gone or unreadable leaves what is shown to be exported
    }
    std::reverse(onFile.begin(), onFile.end());
    return onFile != shownLines_;
}

// Beside the export button until another site is shown.
void TfrmJilu::showExportNote(const QString& text, const QString& path)
{
    if (!exportNote_) {
        exportNote_ = new QLabel(ui->btnExportCsv->parentWidget());
        exportNote_->setObjectName(QStringLiteral("exportNote"));
        exportNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    const int left = ui->tabs->x() + ui->tabs->sizeHint().width() + 8;
    exportNote_->setGeometry(
        left, ui->btnExportCsv->y(), ui->btnExportCsv->x() - 6 - left, ui->btnExportCsv->height());
    exportNote_->setText(text);
    exportNote_->setToolTip(QDir::toNativeSeparators(path));
    exportNote_->setAccessibleName(text);
    exportNote_->show();
}

void TfrmJilu::btnSaveChartClick()
{
    ui->tabs->setCurrentIndex(ChartTab);
    if (!chart_)
        return;
    const QString name
        = (shownSite_.isEmpty() ? QStringLiteral("查询记录") : shownSite_) + QStringLiteral("-趋势图.png");
    const QString path = askFileName(QStringLiteral("保存图表"), name, QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    chart_->picture().save(&buffer, "PNG");
    text::saveBytes(path, png);
}

} // namespace marovia::forms
