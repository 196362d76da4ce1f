#pragma once
// A frameless top-level window of fixed size: the program's caption bar on top and a
// client area below, into which a window's Designer form is set up. Both sit on the
// window's face, which carries the skin's style sheet. A window is skinned when it is
// first shown, or earlier where it asks for it: a window that stays hidden costs the
// start nothing to skin. A window may likewise build its controls only when it is first
// shown or one of them is first used (buildForm, LazyForm), so that the side windows the
// start creates hidden cost it no more than their frames.

#include "common/captionbar.h"

#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace marovia::forms {

class SkinWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 1;

    explicit SkinWindow(CaptionBar::Elements elements, QWidget* parent = nullptr);

    QWidget* clientArea() const { return client_; }
    CaptionBar* captionBar() const { return caption_; }

    void setClientSize(int w, int h);
    QSize clientSize() const { return client_->size(); }
    // Widens or heightens the client area, leaving margin pixels, where a control that sized
    // itself to its text (a long host name in a link label) runs past it.
    void growClientToControls(int margin);

    // Builds the window's controls now, once: buildForm() runs. The first use of a control
    // through the window's LazyForm, skinning or showing the window does it too.
    void ensureBuilt();
    bool isBuilt() const { return built_; }

    // Gives the face the skin's style sheet, once, after the controls are built; then
    // skinApplied() runs.
    void ensureSkinned();
    bool isSkinned() const { return skinned_; }

    // Rolled up, the window folds to its caption bar; unrolled it shows the client area again.
    bool isRolledUp() const { return rolledUp_; }
    void setRolledUp(bool rolledUp);
    void toggleRollUp() { setRolledUp(!rolledUp_); }

    // Where the window goes when it shows: the top-left corner the anchor gives for the
    // frame's size, at its first showing only (and not when it was moved before that), or
    // at every showing.
    enum class PlaceWhen { FirstShowing, EveryShowing };
    using Anchor = std::function<QPoint(QSize frame)>;
    void setPlacement(Anchor anchor, PlaceWhen when);
    // Moves the window where its anchor says, now.
    void place();

    void setVisible(bool visible) override;

protected:
    // Makes the controls of a window that builds them on demand, and does what the window
    // does once they exist. A window that builds them in its constructor leaves it empty.
    virtual void buildForm() { }

    // Sizes that follow the skin's fonts are worked out here.
    virtual void skinApplied() { }

    // Makes the client area no larger than room, for a window larger than its screen: by
    // default the client area scrolls inside a frame of that size.
    virtual void fitClientTo(QSize room);

    // Each time the window is shown, once it has placed itself, it is kept inside the
    // available area of its screen, and made smaller where it is larger than that.
    bool event(QEvent* event) override;

    // A side window that is hidden while it holds the focus hands it back to the
    // window that owns it.
    void hideEvent(QHideEvent* event) override;

private:
    void applyFixedSize();
    void fitToScreen();
    QWidget* clientFrame() const;

    QWidget* face_;
    CaptionBar* caption_;
    QWidget* client_;
    QScrollArea* scroller_ = nullptr;
    bool rolledUp_ = false;
    bool built_ = false;
    bool skinned_ = false;
    Anchor anchor_;
    PlaceWhen placeWhen_ = PlaceWhen::FirstShowing;
    bool shownOnce_ = false;
};

// Anchors: centred on the primary screen, on its area without panels, or on a window
// (on the screen while there is none).
SkinWindow::Anchor centredOnScreen();
SkinWindow::Anchor centredOnWorkArea();
SkinWindow::Anchor centredOn(std::function<const QWidget*()> window);

// Shows the window, brings it to the front and gives it the focus.
void bringToFront(QWidget* window);

// A window's Designer form whose controls are made on their first use: reaching any of
// them through it builds the window (buildForm) first, so no method of the window has to.
template <typename Form> class LazyForm {
public:
    explicit LazyForm(SkinWindow* window)
        : window_(window)
    {
    }

    Form* operator->() const { return &get(); }
    Form& get() const
    {
        window_->ensureBuilt();
        return *form_;
    }
    // True once the controls exist; asking builds nothing.
    explicit operator bool() const { return form_ != nullptr; }

    // For buildForm: makes the controls in the window's client area.
    Form& setUp()
    {
        form_ = Owned(new Form, [](Form* form) { delete form; });
        form_->setupUi(window_->clientArea());
        return *form_;
    }

private:
    // The deleter comes with the form, so the window's header needs only its name.
    using Owned = std::unique_ptr<Form, void (*)(Form*)>;

    SkinWindow* window_;
    Owned form_ { nullptr, nullptr };
};

// Widens and heightens every label below root that shows text to at least its size hint,
// as labels that size themselves to their text do. Call it once the texts are set.
void growLabelsToText(QWidget* root);

} // namespace marovia::forms
