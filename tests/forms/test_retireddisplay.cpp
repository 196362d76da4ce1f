// A retired service's cell or rank display reads "已停止服务" in grey, with no warning
// mark; a blocked lookup keeps the failure mark with its reason as the tip.

#include "mainwindowtest.h"

#include "run/queryrun.h"

#include <QImage>

namespace {

const QString kRetired = QStringLiteral("已停止服务");
const QString kBlocked = QStringLiteral("被拦截：搜索引擎要求人机验证");

// The text and the reason are both empty and only the third member is set, so the wording a
// retired display shows has to come from the window, not from the answer.
lookups::Outcome<QString> retiredText()
{
    return { QString(), QString(), true };
}

// The darkest pixel of the area: antialiased text is never darker than its own colour.
int darkestGrey(const QImage& image)
{
    // Starting at white, an image without pixels gives 255, which the upper bound of 0xC0 in the
    // retired cell test rejects.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// Whether any pixel of the area has a colour of its own, as the warning mark has.
bool hasColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Equal channels give a spread of 0, so any grey passes as colourless. The margin of
            // 40 also lets a slight tint through: (200, 190, 180) spreads by 20 and does not
            // count, (220, 60, 40) spreads by 180 and does.
            if (std::max({ c.red(), c.green(), c.blue() }) - std::min({ c.red(), c.green(), c.blue() }) > 40)
                return true;
        }
    return false;
}

class RetiredDisplayTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        open();
        window->show();
        // The tests grab pixels from the grid, so the window must really be on screen. A fatal
        // failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window is itself the sink, so a test can hand it an answer directly and read the result
    // on the next line.
    run::QueryRunSink& sink() { return *window; }

    // The n-th count query's cell.
    QTableWidgetItem* cell(int index) const { return resultGrid->item(cellRow(index), cellColumn(index)); }
    QImage cellImage(int index) const
    {
        // visualItemRect() is given in viewport coordinates, so the viewport is grabbed; grabbing
        // the grid itself would shift the area by its headers and frame.
        return resultGrid->viewport()->grab(resultGrid->visualItemRect(cell(index))).toImage();
    }
};

TEST_F(RetiredDisplayTest, ARetiredCellIsGreyWithoutTheFailureMark)
{
    // One cell each for a plain answer, a retired service and a failure. The braces with two
    // members leave the retired flag out.
    sink().countAnswered(0, { countAnswer(0), QString() });
    sink().countAnswered(2, retiredText());
    sink().countAnswered(3, { QStringLiteral("0"), kBlocked });

    EXPECT_EQ(cell(2)->text(), kRetired);
    EXPECT_TRUE(cell(2)->toolTip().isEmpty());
    EXPECT_TRUE(cell(2)->icon().isNull());
    const QColor grey = cell(2)->foreground().color();
    // Equal channels prove a grey of some shade; how dark it is drawn is bounded by the pixel
    // checks below.
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());

    const QImage answered = cellImage(0);
    const QImage greyCell = cellImage(2);
    // The bounds leave a gap between the two kinds of text: an answer reaches below 80, a retired
    // cell stays within 96 to 191.
    EXPECT_LT(darkestGrey(answered), 0x50) << "an answer is dark";
    EXPECT_GE(darkestGrey(greyCell), 0x60) << "a retired cell is grey";
    EXPECT_LT(darkestGrey(greyCell), 0xC0) << "and its text is drawn";
    EXPECT_FALSE(hasColour(greyCell)) << "no warning mark";

    EXPECT_EQ(cell(3)->text(), "0");
    EXPECT_EQ(cell(3)->toolTip(), kBlocked) << "a blocked cell fails as any failure";
    EXPECT_FALSE(cell(3)->icon().isNull());
    // This also shows that hasColour() does notice the mark, without which the EXPECT_FALSE for
    // the retired cell would prove little.
    EXPECT_TRUE(hasColour(cellImage(3))) << "its warning mark";
}

TEST_F(RetiredDisplayTest, TheNextAnswerInARetiredCellIsDarkAgain)
{
    // The same cell is answered twice, so a grey left over from the first answer would show up in
    // the second.
    sink().countAnswered(0, retiredText());
    sink().countAnswered(0, { countAnswer(0), QString() });
    EXPECT_LT(darkestGrey(cellImage(0)), 0x50);

    sink().countAnswered(1, retiredText());
    sink().countAnswered(1, { QStringLiteral("0"), kBlocked });
    EXPECT_EQ(cell(1)->foreground().color(), kFailedTextColor);
    EXPECT_FALSE(cell(1)->icon().isNull());
}

TEST_F(RetiredDisplayTest, TheFourRankDisplaysShowTheServiceIsGone)
{
    // The number 0 comes with the retired flag, and the flag must win: neither display may show
    // the 0 as a rank.
    sink().pageRankAnswered({ 0, QString(), true });
    sink().sogouRatingAnswered({ 0, QString(), true });
    sink().alexaRankAnswered(retiredText());
    sink().chinaRankAnswered(retiredText());

    EXPECT_EQ(ImagePR(*window)->text(), kRetired);
    EXPECT_EQ(SouGouRankG(*window)->text(), kRetired);
    EXPECT_EQ(lblAlexaRank(*window)->text(), kRetired);
    EXPECT_EQ(lblChinaRank(*window)->text(), kRetired);
    // The casts give the braced list a single element type.
    for (QWidget* display :
        { static_cast<QWidget*>(ImagePR(*window)), static_cast<QWidget*>(SouGouRankG(*window)),
            static_cast<QWidget*>(lblAlexaRank(*window)), static_cast<QWidget*>(lblChinaRank(*window)) }) {
        EXPECT_FALSE(hasFailureMark(display)) << display->objectName().toStdString();
        EXPECT_TRUE(display->toolTip().isEmpty()) << display->objectName().toStdString();
        // 0x76 is 118 on each channel, which lies inside the 96 to 191 range the retired cell is
        // held to.
        EXPECT_EQ(display->palette().color(QPalette::WindowText), QColor(0x76, 0x76, 0x76))
            << display->objectName().toStdString();
    }

    // A failure after a retirement must bring back mark, tip and text colour together.
    sink().alexaRankAnswered({ QStringLiteral("0"), kBlocked });
    EXPECT_TRUE(hasFailureMark(lblAlexaRank(*window)));
    EXPECT_EQ(lblAlexaRank(*window)->toolTip(), kBlocked);
    EXPECT_EQ(lblAlexaRank(*window)->text(), "0");
    EXPECT_NE(lblAlexaRank(*window)->palette().color(QPalette::WindowText), QColor(0x76, 0x76, 0x76));

    sink().sogouRatingAnswered({ 85, QString() });
    EXPECT_EQ(SouGouRankG(*window)->text(), "85%");
    // A page rank is shown as a picture, so the retired wording must be gone as well as the pixmap
    // set.
    sink().pageRankAnswered({ 6, QString() });
    EXPECT_TRUE(ImagePR(*window)->text().isEmpty());
    EXPECT_FALSE(ImagePR(*window)->pixmap().isNull());
}

} // namespace
