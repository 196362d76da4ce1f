// The drawn icons: sharp at every size and display scale, since they are drawn for each
// one rather than scaled from a small picture.

#include "common/pictures.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace marovia::forms;

namespace {

// The name serves only to tell in a failure message which icon was being checked.
struct NamedIcon {
    std::string name;
    QIcon icon;
};

// Gathers 16 icons: the program's, six for the toolbar, five for the menu and four caption glyphs.
// The limits 6 and 5 are the same ones that UnknownPicturesAreNull tests from outside, so a new
// picture means changing both places.
std::vector<NamedIcon> everyIcon()
{
    std::vector<NamedIcon> icons { { "program", programIcon() } };
    for (int i = 0; i < 6; ++i)
        icons.push_back({ "toolbar " + std::to_string(i), toolbarIcon(i) });
    for (int i = 0; i < 5; ++i)
        icons.push_back({ "menu " + std::to_string(i), menuIcon(i) });
    for (const CaptionGlyph glyph :
        { CaptionGlyph::Minimize, CaptionGlyph::RollUp, CaptionGlyph::RollDown, CaptionGlyph::Close })
        icons.push_back({ "caption glyph " + std::to_string(int(glyph)), captionIcon(glyph, Qt::white) });
    return icons;
}

TEST(DrawnIcons, EveryScaleGetsAPictureOfItsOwnDevicePixels)
{
    for (const NamedIcon& entry : everyIcon()) {
        SCOPED_TRACE(entry.name);
        ASSERT_FALSE(entry.icon.isNull());
        for (const qreal ratio : { 1.0, 1.25, 1.5, 2.0, 3.0 }) {
            SCOPED_TRACE(ratio);
            const QPixmap pixmap = entry.icon.pixmap(QSize(16, 16), ratio);
            // The pixmap grows with the ratio, for example 16 * 1.25 = 20 pixels, while its size
            // in device independent units stays 16 x 16.
            EXPECT_EQ(pixmap.size(), QSize(qRound(16 * ratio), qRound(16 * ratio)));
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(16, 16));
        }
        // At 200 % the picture is drawn anew, not the 100 % one blown up.
        const QImage sharp
            = entry.icon.pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // The fast transformation turns each pixel into a 2 x 2 block, which is what a merely
        // enlarged icon would look like. Both images are converted to one format, so a difference
        // can only come from the pixels.
        const QImage blownUp = entry.icon.pixmap(QSize(16, 16), 1.0)
                                   .toImage()
                                   .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        EXPECT_NE(sharp, blownUp);
    }
}

// The icon has to list each size among its available ones, because pixmap() alone could also
// deliver a picture scaled down from a larger one.
TEST(DrawnIcons, TheProgramIconIsDesignedForTheDesktopsSizes)
{
    const QIcon icon = programIconForFiles();
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        // Rounded corners are transparent; the centre is covered.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
}

// Saturation runs from 0 to 255, so the limit of 128 asks that every pixel stay below about half.
// The assertion ends the test at the first pixel that fails, instead of reporting hundreds.
TEST(DrawnIcons, ADisabledButtonShowsItsPictureGreyed)
{
    const QIcon icon = toolbarIcon(3);
    const QImage normal = icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);
    // The red pin turns grey: no pixel keeps a strong colour.
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            ASSERT_LT(QColor(disabled.pixel(x, y)).hsvSaturation(), 128) << x << "," << y;
}

// Valid indexes are 0 to 5 for the toolbar and 0 to 4 for the menu; the test takes the nearest
// index on either side of each range.
TEST(DrawnIcons, UnknownPicturesAreNull)
{
    EXPECT_TRUE(toolbarIcon(-1).isNull());
    EXPECT_TRUE(toolbarIcon(6).isNull());
    EXPECT_TRUE(menuIcon(-1).isNull());
    EXPECT_TRUE(menuIcon(5).isNull());
}

} // namespace
