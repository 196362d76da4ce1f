/*
 * Carries messages, questions and exceptions to modal boxes. showErrorBox(), showNoticeBox() and
 * askYesNoCancel() go through the callbacks in AppServices, while showMessageBox() and
 * showQuestionBox() build the real QMessageBox and block until it is closed. reportException()
 * turns an exception into text and ends in showErrorBox().
 */
#include "common/errorbox.h"

#include "common/appservices.h"
#include "common/skin.h"

#include <QApplication>
#include <QMessageBox>

namespace marovia::forms {

QString errorBoxText(const QString& message)
{
    // Compares character codes: a letter or digit lies above the full stop (0x2E) and gets one,
    // while '!' (0x21), ')' (0x29) and the stop itself do not.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void showMessageBox(MessageKind kind, const QString& text)
{
    const bool error = kind == MessageKind::Error;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, QStringLiteral("Marovia"), text,
        QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(error ? QStringLiteral("errorBox") : QStringLiteral("noticeBox"));
    box.setStyleSheet(skinStyleSheet());
    box.exec();
}

void showErrorBox(const AppServices& services, const QString& message)
{
    services.showMessage(MessageKind::Error, errorBoxText(message));
}

void showNoticeBox(const AppServices& services, const QString& message)
{
    services.showMessage(MessageKind::Notice, message);
}

Answer showQuestionBox(const QString& question)
{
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

Answer askYesNoCancel(const AppServices& services, const QString& question)
{
    return services.askQuestion(question);
}

void reportException(const AppServices& services, std::exception_ptr error)
{
    try {
        // Rethrowing is how the exception's type and text are reached; the pointer must not be
        // null. what() is read as UTF-8, and the last handler takes exceptions not derived from
        // std::exception.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        showErrorBox(services, QString::fromUtf8(e.what()));
    } catch (...) {
        showErrorBox(services, QStringLiteral("发生未知错误"));
    }
}

} // namespace marovia::forms
