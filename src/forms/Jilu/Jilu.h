#pragma once
// The query history window: the listed sites and the newest twenty runs of the chosen one,
// as the grid ("表格") or as a trend chart ("趋势图"), and their export.

#include "common/appcontext.h"
#include "common/skinwindow.h"
#include "data/failurenotes.h"

#include <memory>

class QLabel;
class QListWidgetItem;

namespace Ui {
class TfrmJilu;
}

namespace marovia::forms {

class HistoryChart;

class TfrmJilu : public SkinWindow {
    Q_OBJECT
public:
    enum Tab { TableTab = 0, ChartTab = 1 };

    explicit TfrmJilu(const AppContext& context, QWidget* parent = nullptr);
    ~TfrmJilu() override;

    void FormCreate();
    void FormActivate();
    void urlListListBoxClick();

    // The history grid's column widths, header row and row numbers.
    void chushihua();
    // Empties the data cells: columns 1 to 12 of rows 1 to 20.
    void clearStringGrid();

    // Writes the runs the window shows, oldest first, to a CSV file the user picks, and says how many.
    void btnExportCsvClick();
    // Writes the chart as a PNG file the user picks, at the screen's pixel ratio.
    void btnSaveChartClick();

    // Selects the listed site, as a click on it does, and shows its history; a site not in
    // the list selects nothing.
    void selectSite(const QString& site);
    // Shows the window with its list read afresh and the site selected; an empty site
    // selects nothing.
    void showAtSite(const QString& site);

    // The site whose history stands in the grid, empty when none.
    const QString& shownSite() const { return shownSite_; }
    // The chart, made the first time its tab is shown; null before, or without its module.
    HistoryChart* chart() const { return chart_; }

protected:
    void buildForm() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void fitClientTo(QSize room) override;

private:
    void showHistory(const QString& site);
    void urlListItemClicked(QListWidgetItem* item);
    void tabChanged(int index);
    void ensureChart();
    void updateChart();
    bool recordFileChanged() const;
    void showExportNote(const QString& text, const QString& path);
    QString askFileName(const QString& caption, const QString& name, const QString& filter);

    const AppContext& context_;
    LazyForm<Ui::TfrmJilu> ui { this };
    QString shownSite_;
    QStringList shownLines_; // newest first, as the grid shows them
    data::FailureNotes shownNotes_; // the failure notes beside them, read with them
    QListWidgetItem* selectedAtPress_ = nullptr;
    HistoryChart* chart_ = nullptr;
    bool chartTried_ = false;
    QLabel* exportNote_ = nullptr;
    QMetaObject::Connection reselectOnFocus_;
};

extern TfrmJilu* frmJilu;

} // namespace marovia::forms
