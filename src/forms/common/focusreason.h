#pragma once
// The reason of a failed answer for keyboard users: the pointer's user reads it in the
// tooltip, a screen reader in the accessible description; while the failed grid cell or
// display has the keyboard focus, a line shows it too. A focus that came by a click shows
// no line.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace marovia::forms {

class StringGrid;

class FocusReasonLine : public QObject {
public:
    // The line's text is set; placed(true) makes room for the line, placed(false) takes it away.
    FocusReasonLine(QLabel* line, std::function<void(bool shown)> placed, QObject* parent);

    void watchGrid(StringGrid* grid);
    // A display marked by markFailure; it takes the Tab focus while it is failed.
    void watchDisplay(QWidget* display);

    QString shownReason() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    QString focusedReason() const;

    QLabel* line_;
    std::function<void(bool)> placed_;
    QPointer<StringGrid> grid_;
    std::vector<QWidget*> displays_;
    bool byKeyboard_ = false;
};

} // namespace marovia::forms
