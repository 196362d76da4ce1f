/*
 * Builds a QIcon whose pictures a callback paints at the requested pixel size. paint() converts
 * its rectangle to device pixels and, like pixmap(), goes through scaledPixmap(). That takes the
 * normal picture from the cache in drawn(), lets the application's style derive the other modes
 * from it and sets the pixel ratio. The icon's state makes no difference to the picture.
 */
#include "common/drawnicon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <map>
#include <utility>

namespace marovia::forms {
namespace {

class DrawnIconEngine : public QIconEngine {
public:
    DrawnIconEngine(QSize designSize, SizedDrawing drawing, QList<QSize> sizes)
        : designSize_(designSize)
        , drawing_(std::move(drawing))
        , sizes_(std::move(sizes))
    {
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("marovia-drawn"); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // At a ratio of 1.5, a rectangle of 16 by 16 asks for a pixmap of 24 by 24 device pixels.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // QPainter cannot paint on a null pixmap, so an empty size ends here.
        if (size.isEmpty())
            return {};
        QPixmap pixmap = drawn(size);
        // Only the normal picture is cached; the other modes are generated from it on each call.
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        // Set on this copy, so the cached pixmap keeps its ratio of 1.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

private:
    // The window system asks for every offered size each time a window's icon is set;
    // each size is drawn once.
    QPixmap drawn(const QSize& size)
    {
        const auto key = std::make_pair(size.width(), size.height());
        if (const auto found = drawn_.find(key); found != drawn_.end())
            return found->second;
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is copied into the cache and
            // returned.
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // A design 32 wide drawn at 48 pixels is scaled by 1.5. Width and height scale
            // separately, and neither side of the design size may be zero.
            painter.scale(
                qreal(size.width()) / designSize_.width(), qreal(size.height()) / designSize_.height());
            drawing_(painter, size.width());
        }
        drawn_.emplace(key, pixmap);
        return pixmap;
    }

    QSize designSize_;
    SizedDrawing drawing_;
    QList<QSize> sizes_;
    std::map<std::pair<int, int>, QPixmap> drawn_;
};

} // namespace

QIcon drawnIcon(QSize designSize, SizedDrawing drawing, QList<QSize> sizes)
{
    return QIcon(new DrawnIconEngine(designSize, std::move(drawing), std::move(sizes)));
}

} // namespace marovia::forms
