#include "common/browserstart.h"

#include "common/appservices.h"
#include "common/skin.h"

#include <QMessageBox>
#include <QWidget>

namespace marovia::forms {
void openInBrowser(const AppServices& services, QWidget* owner, const QString& address)
{
    if (!services.startBrowser(address, owner ? owner->winId() : 0))
        services.reportBrowserFailure(owner, address);
}

void showBrowserFailureBox(QWidget* owner, const QString& address)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Marovia"),
        QStringLiteral("无法启动浏览器。请复制下面的网址，在浏览器中打开："), QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("browserFailureBox"));
    box.setInformativeText(address);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStyleSheet(skinStyleSheet());
    box.exec();
}

} // namespace marovia::forms
