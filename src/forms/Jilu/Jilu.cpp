#include "Jilu/Jilu.h"

#include <QScrollBar>

namespace marovia::forms {

TfrmJilu* frmJilu = nullptr;

TfrmJilu::TfrmJilu(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    setWindowTitle(QStringLiteral(" 查询记录"));
    setClientSize(722, 481);

    urlList = ui.urlList;
    sgLishi = ui.sgLishi;
    Sbar = ui.Sbar;

    sgLishi->setGridSize(13, 21);
    sgLishi->setDefaultColWidth(85);
    sgLishi->setDefaultRowHeight(20);
    sgLishi->setHorizontalScroller(Sbar);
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
