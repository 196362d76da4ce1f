#pragma once
// The program's own caption bar: optional icon, the caption text and up to three
// buttons. Dragging it moves its window.

#include <QPoint>
#include <QWidget>

class QLabel;
class QToolButton;

namespace marovia::forms {

class CaptionBar : public QWidget {
    Q_OBJECT
public:
    enum Element {
        Icon = 0x1,
        MinimizeButton = 0x2,
        RollUpButton = 0x4,
        CloseButton = 0x8,
    };
    Q_DECLARE_FLAGS(Elements, Element)

    static constexpr int kHeight = 24;

    explicit CaptionBar(Elements elements, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setIcon(const QIcon& icon);
    // Shows the roll-up button's glyph for folding (false) or unfolding (true).
    void setRolledUp(bool rolledUp);

    QToolButton* minimizeButton() const { return minimize_; }
    QToolButton* rollUpButton() const { return rollUp_; }
    QToolButton* closeButton() const { return close_; }

signals:
    void minimizeClicked();
    void rollUpClicked();
    void closeClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolButton* addButton(const QString& objectName, const QString& accessibleName);

    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* minimize_ = nullptr;
    QToolButton* rollUp_ = nullptr;
    QToolButton* close_ = nullptr;
    bool dragging_ = false;
    QPoint dragOffset_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CaptionBar::Elements)

} // namespace marovia::forms
