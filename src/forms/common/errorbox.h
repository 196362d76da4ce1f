#pragma once
// The standard error box: an error that escapes a handler is shown once in a
// critical message box titled "Marovia", and the program goes on. The windows show their
// boxes through AppServices, which a test replaces.

#include <QString>

#include <exception>
#include <utility>

namespace marovia::forms {

struct AppServices;

// The text as the box shows it: a full stop is appended when the last character's
// code lies above that of the full stop.
QString errorBoxText(const QString& message);

enum class MessageKind { Error, Notice };

// The real boxes: a critical box for an error, an information box for a notice, both
// titled "Marovia".
void showMessageBox(MessageKind kind, const QString& text);

void showErrorBox(const AppServices& services, const QString& message);
void showNoticeBox(const AppServices& services, const QString& message);

// A question with 是, 否 and 取消 in a box titled "Marovia"; 取消 and closing the box alike
// give Cancel.
enum class Answer { Yes, No, Cancel };
Answer showQuestionBox(const QString& question);
Answer askYesNoCancel(const AppServices& services, const QString& question);

void reportException(const AppServices& services, std::exception_ptr error);

// Runs the function; an exception escaping it goes to the services' error box.
template <typename Function> void runReportingErrors(const AppServices& services, Function&& function)
{
    try {
        std::forward<Function>(function)();
    } catch (...) {
        reportException(services, std::current_exception());
    }
}

// A handler for connect(): calls the member function under runReportingErrors().
template <typename Window, typename... Args>
auto handler(const AppServices& services, Window* window, void (Window::*member)(Args...))
{
    return [&services, window, member](
               Args... args) { runReportingErrors(services, [&] { (window->*member)(args...); }); };
}

} // namespace marovia::forms
