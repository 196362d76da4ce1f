#pragma once
// What keyboard users and screen readers need beyond the forms' own settings.

#include <QLabel>

#include <functional>

class QAbstractButton;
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

// Escape closes a side window, as the close button of its caption does (closing hides it);
// an open drop-down list or menu of the window is closed first.
void closeOnEscape(QWidget* window);

// Return and Enter anywhere in the window press the button, as a dialog's default button
// is pressed (a plain window has none); a disabled button stays unpressed, and so does one
// whose condition, when given, says no. A memo keeps its own Enter for new lines.
void pressOnEnter(QWidget* window, QAbstractButton* button, std::function<bool()> pressable = {});

// Makes the value labels read as said above. Call once, after the application object
// exists and before the windows are made.
void installAccessibility();

} // namespace marovia::forms
