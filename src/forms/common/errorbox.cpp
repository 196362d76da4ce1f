#include "common/errorbox.h"

#include "common/skin.h"

#include <QApplication>
#include <QMessageBox>

namespace marovia::forms {
namespace {
std::function<void(const QString&)>& recorder()
{
    static std::function<void(const QString&)> instance;
    return instance;
}
} // namespace

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message)
{
    const QString text = errorBoxText(message);
    if (recorder()) {
        recorder()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Marovia"), text, QMessageBox::Ok,
        QApplication::activeWindow());
    box.setObjectName(QStringLiteral("errorBox"));
    box.setStyleSheet(skinStyleSheet());
    box.exec();
}

void setErrorBoxRecorder(std::function<void(const QString&)> newRecorder)
{
    recorder() = std::move(newRecorder);
}

void reportException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        showErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("发生未知错误"));
    }
}

} // namespace marovia::forms
