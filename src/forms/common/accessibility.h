#pragma once
// What keyboard users and screen readers need beyond the forms' own settings.

#include <QLabel>

class QWidget;

namespace marovia::forms {

// A label that shows a value beside its caption label (the Alexa rank, the ChinaRank).
// Screen readers read it as its accessible name followed by the value, and the value
// alone as its value, so an empty one still has a name. A value is shown as plain text,
// whatever it starts with.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(QWidget* parent = nullptr)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
    }

protected:
    // A failed value (see markFailure) keeps room for its warning mark after the text.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Escape closes a side window, as the close button of its caption does (closing hides it).
void closeOnEscape(QWidget* window);

// Makes the value labels read as said above. Call once, after the application object
// exists and before the windows are made.
void installAccessibility();

} // namespace marovia::forms
