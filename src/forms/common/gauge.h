#pragma once
// A horizontal bar from 0 to 100 that shows its value followed by "%".

#include <QFont>
#include <QProgressBar>
#include <QTextLayout>

#include <memory>

namespace marovia::forms {

class Gauge : public QProgressBar {
    Q_OBJECT
public:
    explicit Gauge(QWidget* parent = nullptr);

    // QProgressBar ignores values outside its range; the gauge clamps them instead.
    void setProgress(int value);
    int progress() const { return value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The caption laid out as QPainter::drawText(inner, Qt::AlignCenter, caption) lays it
    // out, kept while caption, font and size stay the same: the gauge is repainted at once
    // during a query run, and laying the caption out costs more than drawing it.
    struct Caption {
        QString text;
        QFont font;
        QSize size;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::unique_ptr<QTextLayout> layout;
        QPointF offset; // of the line, from the top left of the inner rectangle
        QRectF bounds; // of the text, likewise
    };

    const Caption& caption(const QRect& inner);

    Caption caption_;
};

} // namespace marovia::forms
