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
    chart_ = loadHistoryChart(ui->chartPage, &reason);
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
    if (!chart_)
        return;
    QStringList oldestFirst = shownLines_;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    const QList<data::HistoryRun> runs = data::readHistoryRuns(oldestFirst);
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
    return askSaveFileName(this, { caption, folder.filePath(name), filter });
}

void TfrmJilu::btnExportCsvClick()
{
    if (shownSite_.isEmpty())
        return;
    const QString site = shownSite_;
    const QString path = askFileName(
        QStringLiteral("导出 CSV"), site + QStringLiteral("-历史.csv"), QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    const QStringList lines = text::readLines(context_.dataFolder.recordFilePath(site));
    text::saveBytes(path, data::historyCsv(lines));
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
