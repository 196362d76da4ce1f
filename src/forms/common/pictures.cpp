/*
 * Draws the program's icons and pictures as vector shapes with QPainter. A drawing function
 * reaches the screen by one of two paths: icons hand it to drawnIcon(), which calls it for the
 * sizes it needs, while the PageRank pictures run it at once through paint() and return a finished
 * pixmap. Icon drawings work in a 16 x 16 logical square whatever the device size, so their
 * coordinates hold at every scale. Callers pick toolbar and menu drawings by table index, which
 * makes the order of those tables part of the interface.
 */
#include "common/pictures.h"

#include "common/drawnicon.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <array>
#include <functional>

namespace marovia::forms {
namespace {

using Drawing = std::function<void(QPainter&)>;

qreal resolvedRatio(qreal dpr)
{
    // A ratio given by the caller wins; 0, the header's default, falls through to the primary
    // screen, and to 1.0 where there is no screen.
    if (dpr > 0)
        return dpr;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 1.0;
}

// Paints in logical coordinates onto a transparent pixmap of size * dpr device pixels.
QPixmap paint(QSize size, qreal dpr, const Drawing& drawing)
{
    const qreal ratio = resolvedRatio(dpr);
    // Rounded to whole device pixels: 70 x 16 at a ratio of 1.25 gives 87.5 x 20, so a pixmap of
    // 88 x 20.
    QPixmap pixmap(qRound(size.width() * ratio), qRound(size.height() * ratio));
    // Set before the painter opens, because the painter takes its scale from the pixmap; the
    // drawing can then keep to logical coordinates.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's pixels are undefined until filled, and the drawings leave parts of it
    // untouched.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawing(painter);
    return pixmap;
}

// The toolbar's, the menu's and the warning mark's icons: 16 x 16 at every size.
QIcon smallIcon(void (*drawing)(QPainter&))
{
    // The device size is dropped here: these drawings have the same shapes at every size, unlike
    // drawProgramIcon().
    return drawnIcon(QSize(16, 16), [drawing](QPainter& p, int) { drawing(p); });
}

const QColor kBlue(0x2f, 0x6d, 0xb5);
const QColor kLightBlue(0x6f, 0xa8, 0xe6);
const QColor kGreen(0x3a, 0x9a, 0x3a);
const QColor kOrange(0xe0, 0x7b, 0x1e);
const QColor kRed(0xc8, 0x38, 0x2e);
const QColor kSlate(0x55, 0x62, 0x72);

QPen pen(const QColor& color, qreal width)
{
    QPen p(color, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void drawSiteList(QPainter& p)
{
    p.setPen(pen(kSlate, 1));
    p.setBrush(Qt::white);
    // Half coordinates keep a 1 wide outline sharp at 16 pixels: centred on x 2.5, it covers
    // exactly the column from 2 to 3.
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
    // Each y is the middle of a row: for 5.0 the bullet spans 4 to 6 and the line runs at 5. The
    // pen changes twice per row, as the bullet must have no outline.
    for (const qreal y : { 5.0, 8.0, 11.0 }) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(4, y - 1, 2, 2));
        p.setPen(pen(kSlate, 1));
        p.drawLine(QPointF(7.5, y), QPointF(11.5, y));
    }
}

void drawClock(QPainter& p)
{
    p.setPen(pen(kBlue, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 6.2, 6.2);
    p.setPen(pen(kSlate, 1.4));
    p.drawLine(QPointF(8, 8), QPointF(8, 4.2));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void drawGlobe(QPainter& p)
{
    QLinearGradient sea(0, 1, 0, 15);
    sea.setColorAt(0, kLightBlue);
    sea.setColorAt(1, kBlue);
    p.setPen(pen(kBlue.darker(130), 1));
    p.setBrush(sea);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(pen(QColor(255, 255, 255, 220), 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 2.8, 6.3);
    p.drawLine(QPointF(1.7, 8), QPointF(14.3, 8));
    // The parallels lie 3.3 above and below the centre, where the disc is about 5.6 wide to either
    // side, so ends at x 3 and 13 stay inside it.
    p.drawLine(QPointF(3, 4.7), QPointF(13, 4.7));
    p.drawLine(QPointF(3, 11.3), QPointF(13, 11.3));
}

void drawPin(QPainter& p)
{
    QPainterPath pin;
    pin.moveTo(8, 15);
    pin.cubicTo(6.5, 11.5, 3.2, 9.5, 3.2, 6.2);
    // The arc starts at 180 degrees, the point (3.2, 6.2) where the first curve ended, and sweeps
    // clockwise over the top to (12.8, 6.2), where the next begins. If these points differed,
    // arcTo() would join them with a straight line.
    pin.arcTo(QRectF(3.2, 1.4, 9.6, 9.6), 180, -180);
    pin.cubicTo(12.8, 9.5, 9.5, 11.5, 8, 15);
    p.setPen(pen(kRed.darker(130), 1));
    p.setBrush(kRed);
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 6.2), 2, 2);
}

void drawHouse(QPainter& p)
{
    p.setPen(pen(kSlate, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    p.setBrush(kBlue);
    p.drawRect(QRectF(7, 10.5, 2.5, 4));
    // The roof comes last so that its base, at y 8.2, covers the top edge of the wall at 7.5.
    QPainterPath roof;
    roof.moveTo(1.2, 8.2);
    roof.lineTo(8, 1.6);
    roof.lineTo(14.8, 8.2);
    roof.closeSubpath();
    p.setPen(pen(kOrange.darker(140), 1));
    p.setBrush(kOrange);
    p.drawPath(roof);
}

void drawInfo(QPainter& p)
{
    p.setPen(pen(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.6), 1.25, 1.25);
    p.drawRoundedRect(QRectF(6.9, 6.8, 2.2, 5.8), 0.6, 0.6);
}

void drawWindow(QPainter& p)
{
    p.setPen(pen(kSlate, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The strip starts at (2, 3), just inside the frame's outline, which covers 1 to 2 across and
    // 2 to 3 down.
    p.drawRect(QRectF(2, 3, 12, 3));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(4, 8, 4, 3.5));
}

void drawUpgrade(QPainter& p)
{
    p.setPen(pen(kGreen.darker(130), 1));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(QPointF(8, 12), QPointF(8, 4.5));
    p.drawLine(QPointF(4.8, 7.6), QPointF(8, 4.4));
    p.drawLine(QPointF(11.2, 7.6), QPointF(8, 4.4));
}

// drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock. From 120
// degrees over 300 the ring ends at 420, that is 60, which centres the gap on 90, the top.
void drawExit(QPainter& p)
{
    p.setPen(pen(kRed, 1.8));
    p.setBrush(Qt::NoBrush);
    // An open ring with a gap at the top, crossed by the switch's stroke.
    p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
    p.drawLine(QPointF(8, 1.8), QPointF(8, 8));
}

// In units of 1/16 of the icon; size is the width in device pixels.
void drawProgramIcon(QPainter& p, int size)
{
    QLinearGradient face(0, 0, 0, 16);
    face.setColorAt(0, QColor(0x4a, 0x8a, 0xd6));
    face.setColorAt(1, QColor(0x23, 0x52, 0x8e));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.2, 3.2);
    p.setBrush(Qt::white);
    // The three bars share the base line y 13: 9 + 4, 6.5 + 6.5 and 3.5 + 9.5. Change a top and
    // its height together.
    p.drawRect(QRectF(3, 9, 2.4, 4));
    p.drawRect(QRectF(6.8, 6.5, 2.4, 6.5));
    p.drawRect(QRectF(10.6, 3.5, 2.4, 9.5));
    if (size >= 32) {
        // Larger sizes have room for the lens over the chart.
        p.setPen(pen(QColor(0xff, 0xc2, 0x4a), 1.1));
        // The glass is mostly transparent, so the bars stay visible through it. The handle starts
        // at (8.5, 8.5), where the rim crosses the diagonal.
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QPointF(6.3, 6.3), 3.1, 3.1);
        p.drawLine(QPointF(8.5, 8.5), QPointF(10.6, 10.6));
    }
}

QIcon programIconUpTo(int largestSize)
{
    QList<QSize> sizes;
    for (const int size : kProgramIconSizes) {
        if (size <= largestSize)
            sizes.append(QSize(size, size));
    }
    return drawnIcon(QSize(16, 16), drawProgramIcon, sizes);
}

} // namespace

QIcon programIcon()
{
    // One icon for the application, its windows and the tray, so that each size is
    // drawn once however many of them hand it to the window system.
    static const QIcon icon = programIconUpTo(kWindowIconLargestSize);
    return icon;
}

QIcon programIconForFiles()
{
    // The last entry serves as the largest, so the array must stay in ascending order for this to
    // offer all its sizes.
    return programIconUpTo(kProgramIconSizes[std::size(kProgramIconSizes) - 1]);
}

QIcon toolbarIcon(int index)
{
    // The position in the table is the button's index. drawHouse and drawInfo also serve
    // menuIcon(), so a change to either shows in both places.
    static const std::array<void (*)(QPainter&), 6> drawings
        = { drawSiteList, drawClock, drawGlobe, drawPin, drawHouse, drawInfo };
    if (index < 0 || index >= int(drawings.size()))
        return {};
    return smallIcon(drawings[std::size_t(index)]);
}

QIcon menuIcon(int index)
{
    static const std::array<void (*)(QPainter&), 5> drawings
        = { drawWindow, drawHouse, drawInfo, drawUpgrade, drawExit };
    // Checked as a signed number first; a negative index cast to size_t would turn into a huge
    // one.
    if (index < 0 || index >= int(drawings.size()))
        return {};
    return smallIcon(drawings[std::size_t(index)]);
}

QPixmap pageRankPicture(int n, qreal dpr)
{
    // The bar's width below relies on this range: 11 would fill 50 pixels of a track that has room
    // for 46.
    if (n < 0 || n > 10)
        return {};
    return paint(QSize(70, 16), dpr, [n](QPainter& p) {
        // Switches off what paint() switched on: the rectangles here lie on whole coordinates and
        // should have hard edges.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(0x9a, 0xa3, 0xad));
        p.setBrush(QColor(0xf6, 0xf7, 0xf9));
        // The outline adds one to the width and height, so 69 x 15 covers the whole 70 x 16.
        p.drawRect(0, 0, 69, 15);

        const QRect square(1, 1, 14, 14);
        p.fillRect(square, kGreen);
        QFont font = QGuiApplication::font();
        // The two digits of 10 need the smaller face to fit the 14 pixel square.
        font.setPixelSize(n == 10 ? 9 : 11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(square, Qt::AlignCenter, QString::number(n));

        const QRect track(19, 4, 48, 8);
        p.setPen(QColor(0xb8, 0xc0, 0xc8));
        p.setBrush(Qt::white);
        p.drawRect(track.adjusted(0, 0, -1, -1));
        // The 48 wide track loses a pixel to its outline on each side, leaving 46. Integer
        // division rounds down: n = 1 fills 4, 5 fills 23 and 10 fills all 46; 0 fills nothing.
        const int filled = (track.width() - 2) * n / 10;
        if (filled > 0)
            p.fillRect(QRect(track.left() + 1, track.top() + 1, filled, track.height() - 2), kGreen);
    });
}

namespace {
void drawWarning(QPainter& p)
{
    QPainterPath triangle;
    triangle.moveTo(8, 1.5);
    triangle.lineTo(15, 14.5);
    triangle.lineTo(1, 14.5);
    triangle.closeSubpath();
    p.setPen(pen(QColor(0x9a, 0x5b, 0x00), 1.0));
    p.setBrush(QColor(0xf5, 0xb8, 0x2e));
    p.drawPath(triangle);
    p.setPen(pen(QColor(0x33, 0x24, 0x00), 1.8));
    // With its round caps the stroke ends at y 10.7 and the dot begins at 11.2, which keeps the
    // two parts of the mark apart.
    p.drawLine(QPointF(8, 5.5), QPointF(8, 9.8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x24, 0x00));
    p.drawEllipse(QPointF(8, 12.3), 1.1, 1.1);
}
} // namespace

QIcon warningIcon()
{
    static const QIcon icon = smallIcon(drawWarning);
    return icon;
}

QPixmap failedPageRankPicture(qreal dpr)
{
    // Made with the same dpr as the target, so both resolve to the same ratio and the picture is
    // copied without scaling.
    const QPixmap zero = pageRankPicture(0, dpr);
    return paint(QSize(70, 16), dpr, [&zero](QPainter& p) {
        p.setOpacity(0.45);
        p.drawPixmap(0, 0, zero);
        // Back to full opacity, or the warning mark would be muted along with the picture.
        p.setOpacity(1.0);
        // The mark's right edge, 53 + 14 = 67, meets the end of the bar's track, 19 + 48.
        warningIcon().paint(&p, QRect(53, 1, 14, 14));
    });
}

QIcon captionIcon(CaptionGlyph glyph, const QColor& color)
{
    // Glyph and colour are captured by value because the icon may draw after this call has
    // returned, when the caller's colour may be gone.
    return drawnIcon(QSize(16, 16), [glyph, color](QPainter& p, int) {
        p.setPen(pen(color, 1.6));
        switch (glyph) {
        case CaptionGlyph::Minimize:
            p.drawLine(QPointF(4, 11), QPointF(12, 11));
            break;
        case CaptionGlyph::RollUp:
            p.drawPolyline(QPolygonF({ QPointF(4, 10), QPointF(8, 6), QPointF(12, 10) }));
            break;
        case CaptionGlyph::RollDown:
            p.drawPolyline(QPolygonF({ QPointF(4, 6), QPointF(8, 10), QPointF(12, 6) }));
            break;
        case CaptionGlyph::Close:
            p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
            break;
        }
    });
}

} // namespace marovia::forms
