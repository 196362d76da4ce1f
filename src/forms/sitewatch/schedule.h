#pragma once
// The small window behind "定时查询…": off, or every day at a time.

#include "common/appcontext.h"
#include "common/skinwindow.h"
#include "watch/schedule.h"

#include <memory>

namespace Ui {
class TfrmSchedule;
}

namespace marovia::forms {

class TfrmSchedule : public SkinWindow {
    Q_OBJECT
public:
    TfrmSchedule(const AppContext& context, watch::ScheduleStore& store, QWidget* parent = nullptr);
    ~TfrmSchedule() override;

    // Keeps the choice and closes the window.
    void btnOkClick();

protected:
    // Each showing shows the schedule as it is kept, centred on the main window.
    void showEvent(QShowEvent* event) override;
    void skinApplied() override;

private:
    const AppContext& context_;
    watch::ScheduleStore& store_;
    std::unique_ptr<Ui::TfrmSchedule> ui;
};

} // namespace marovia::forms
