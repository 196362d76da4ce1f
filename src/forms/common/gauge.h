#pragma once
// A horizontal bar from 0 to 100 that shows its value followed by "%".

#include <QProgressBar>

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
};

} // namespace marovia::forms
