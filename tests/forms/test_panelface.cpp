// Controls on a skinned panel's flat face are filled with the face's colour, and only there.

#include "common/panelface.h"

#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

using namespace marovia::forms;

namespace {

// The tests put this colour into the panel's palette themselves, so the comparison does not depend
// on a loaded skin.
const QColor kFace(0xf8, 0xf9, 0xfb);

struct Placement {
    const char* name;
    QRect geometry; // on a panel of 181 x 25
    bool filled;
};

// The second row leaves 3 pixels free on every side (3 + 175 = 178 of 181, 3 + 19 = 22 of 25) and
// still counts as face. The right border row ends at 72 + 108 = 180: inside the panel, but past
// 178, so it is not filled.
const Placement kPlacements[] = {
    { "on the face", { 72, 5, 104, 16 }, true },
    { "reaching the face's edge", { 3, 3, 175, 19 }, true },
    { "over the right border", { 72, 5, 108, 16 }, false },
    { "over the bottom border", { 72, 5, 60, 20 }, false },
    { "in a rounded corner", { 1, 1, 20, 10 }, false },
    { "partly outside the panel", { 150, 5, 60, 16 }, false },
};

class PanelFaceTest : public ::testing::TestWithParam<Placement> { };

} // namespace

TEST_P(PanelFaceTest, FillsOnlyOnTheFlatFace)
{
    QFrame panel;
    // This property marks the frame as a skinned panel; a plain frame without it gives no fill, as
    // the last test shows.
    panel.setProperty("skinRole", QStringLiteral("panel"));
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, kFace);
    panel.setPalette(palette);
    panel.resize(181, 25);
    auto* display = new QLabel(&panel);
    display->setGeometry(GetParam().geometry);

    fillWithPanelFace(display);
    EXPECT_EQ(display->autoFillBackground(), GetParam().filled);
    if (GetParam().filled) {
        EXPECT_EQ(display->palette().color(display->backgroundRole()), kFace);
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, PanelFaceTest, ::testing::ValuesIn(kPlacements),
    [](const ::testing::TestParamInfo<Placement>& row) {
        // gtest allows no spaces or apostrophes in test names, so "reaching the face's edge"
        // becomes "reaching_the_face_s_edge".
        std::string name = row.param.name;
        for (char& c : name)
            if (c == ' ' || c == '\'')
                c = '_';
        return name;
    });

// The fill is decided anew at each call, in both directions. At width 60 the label ends at 132, on
// the face; at 140 it would end at 212, beyond the panel's 181.
TEST(PanelFace, ControlThatGrowsOffTheFaceTurnsTransparentAndBack)
{
    QFrame panel;
    panel.setProperty("skinRole", QStringLiteral("panel"));
    panel.resize(181, 25);
    auto* value = new QLabel(&panel);
    value->setGeometry(72, 5, 60, 16);
    fillWithPanelFace(value);
    ASSERT_TRUE(value->autoFillBackground());

    value->resize(140, 16);
    fillWithPanelFace(value);
    EXPECT_FALSE(value->autoFillBackground());
    value->resize(60, 16);
    fillWithPanelFace(value);
    EXPECT_TRUE(value->autoFillBackground());
}

// Size and position match the filled label of the previous test, so only the missing skinRole can
// make the difference.
TEST(PanelFace, OtherParentsLeaveTheControlTransparent)
{
    QFrame plain;
    plain.resize(181, 25);
    auto* value = new QLabel(&plain);
    value->setGeometry(72, 5, 60, 16);
    fillWithPanelFace(value);
    EXPECT_FALSE(value->autoFillBackground());
}
