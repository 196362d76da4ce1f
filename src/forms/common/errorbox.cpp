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

std::function<Answer(const QString&)>& answerer()
{
    static std::function<Answer(const QString&)> instance;
    return instance;
}
} // namespace

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

namespace {
void showBox(QMessageBox::Icon icon, const QString& text, const QString& objectName)
{
    if (recorder()) {
        recorder()(text);
        return;
    }
    QMessageBox box(icon, QStringLiteral("Marovia"), text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(objectName);
    box.setStyleSheet(skinStyleSheet());
    box.exec();
}
} // namespace

void showErrorBox(const QString& message)
{
    showBox(QMessageBox::Critical, errorBoxText(message), QStringLiteral("errorBox"));
}

void showNoticeBox(const QString& message)
{
    showBox(QMessageBox::Information, message, QStringLiteral("noticeBox"));
}

Answer askYesNoCancel(const QString& question)
{
    if (answerer())
        return answerer()(question);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Marovia"), question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("questionBox"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setStyleSheet(skinStyleSheet());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void setQuestionAnswerer(std::function<Answer(const QString&)> newAnswerer)
{
    answerer() = std::move(newAnswerer);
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
