#pragma once
// Where no system tray exists, the summary of a batch shows in this small window.

#include "common/skinwindow.h"

#include <functional>
#include <memory>

namespace Ui {
class TfrmBatchSummary;
}

namespace marovia::forms {

class TfrmBatchSummary : public SkinWindow {
    Q_OBJECT
public:
    // openHistory: what "查看记录" does.
    TfrmBatchSummary(std::function<void()> openHistory, QWidget* parent = nullptr);
    ~TfrmBatchSummary() override;

    void showSummary(const QString& text);

private:
    void fitText();

    std::function<void()> openHistory_;
    std::unique_ptr<Ui::TfrmBatchSummary> ui;
    QSize ownSize_;
    int labelHeight_ = 0;
    int buttonsTop_ = 0;
};

} // namespace marovia::forms
