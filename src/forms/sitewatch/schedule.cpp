#include "sitewatch/schedule.h"

#include "common/accessibility.h"
#include "common/errorbox.h"

#include "ui_schedule.h"

#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimeEdit>

namespace marovia::forms {

TfrmSchedule::TfrmSchedule(const AppContext& context, watch::ScheduleStore& store, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
    , store_(store)
    , ui(std::make_unique<Ui::TfrmSchedule>())
{
    ui->setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 定时查询"));
    setClientSize(228, 128);
    setPlacement(centredOn([this] { return parentWidget(); }), PlaceWhen::EveryShowing);

    // Picking a time means the daily choice.
    connect(ui->teAt, &QTimeEdit::timeChanged, ui->rbDaily, [this] { ui->rbDaily->setChecked(true); });
    connect(
        ui->btnOk, &QPushButton::clicked, this, handler(context_.services, this, &TfrmSchedule::btnOkClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

TfrmSchedule::~TfrmSchedule() = default;

void TfrmSchedule::btnOkClick()
{
    const watch::DailySchedule chosen { ui->rbDaily->isChecked() ? ui->teAt->time() : QTime() };
    const watch::DailySchedule kept = store_.schedule();
    // Only a change is written: pressing OK on the kept choice leaves the file alone.
    if (chosen.at != kept.at)
        store_.setSchedule(chosen, context_.now());
    close();
}

void TfrmSchedule::showEvent(QShowEvent* event)
{
    SkinWindow::showEvent(event);
    if (event->spontaneous())
        return;
    const watch::DailySchedule kept = store_.schedule();
    {
        const QSignalBlocker blocker(ui->teAt);
        if (kept.isOn())
            ui->teAt->setTime(kept.at);
    }
    (kept.isOn() ? ui->rbDaily : ui->rbOff)->setChecked(true);
}

// The hint's two lines take the skin's Chinese face, which is taller than the form
// allows for: the buttons and the window's bottom move down with it.
void TfrmSchedule::skinApplied()
{
    growLabelsToText(clientArea());
    constexpr int kGapBelowHint = 8;
    const int shift = ui->lblHint->geometry().bottom() + 1 + kGapBelowHint - ui->btnOk->y();
    if (shift > 0) {
        for (QPushButton* button : { ui->btnOk, ui->btnCancel })
            button->move(button->x(), button->y() + shift);
        setClientSize(clientSize().width(), clientSize().height() + shift);
    }
    growClientToControls(8);
}

} // namespace marovia::forms
