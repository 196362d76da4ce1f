#pragma once
// Where no system tray exists, the summary of a batch shows in this small window.

#include "common/skinwindow.h"

#include "ui_batchsummary.h"

#include <functional>

class QLabel;
class QPushButton;

namespace marovia::forms {

class TfrmBatchSummary : public SkinWindow {
    Q_OBJECT
public:
    // openHistory: what "查看记录" does.
    TfrmBatchSummary(std::function<void()> openHistory, QWidget* parent = nullptr);

    void showSummary(const QString& text);

    QLabel* lblSummary;
    QPushButton* btnHistory;
    QPushButton* btnClose;

private:
    std::function<void()> openHistory_;
    Ui::TfrmBatchSummary ui;
};

} // namespace marovia::forms
