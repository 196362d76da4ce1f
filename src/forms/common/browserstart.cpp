#include "common/browserstart.h"

#include "common/skin.h"
#include "platform/platform.h"

#include <QMessageBox>
#include <QWidget>

namespace marovia::forms {
namespace {
std::function<void(const QString&)>& failureRecorder()
{
    static std::function<void(const QString&)> instance;
    return instance;
}
} // namespace

void openInBrowser(QWidget* owner, const QString& address)
{
    if (!platform::startBrowser(address, owner ? owner->winId() : 0))
        showBrowserFailure(owner, address);
}

void showBrowserFailure(QWidget* owner, const QString& address)
{
    if (failureRecorder()) {
        failureRecorder()(address);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Marovia"),
        QStringLiteral("无法启动浏览器。请复制下面的网址，在浏览器中打开："), QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("browserFailureBox"));
    box.setInformativeText(address);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStyleSheet(skinStyleSheet());
    box.exec();
}

void setBrowserFailureRecorder(std::function<void(const QString&)> recorder)
{
    failureRecorder() = std::move(recorder);
}

} // namespace marovia::forms
