#pragma once
// The standard error box: an error that escapes a handler is shown once in a
// critical message box titled "Marovia", and the program goes on.

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace marovia::forms {

// The text as the box shows it: a full stop is appended when the last character's
// code lies above that of the full stop.
QString errorBoxText(const QString& message);

void showErrorBox(const QString& message);

// A notice in an information box titled "Marovia"; tests receive it like an error box's text.
void showNoticeBox(const QString& message);

// A question with 是, 否 and 取消 in a box titled "Marovia"; 取消 and closing the box alike
// give Cancel.
enum class Answer { Yes, No, Cancel };
Answer askYesNoCancel(const QString& question);

// Seam for tests: answers in the question box's place; empty restores the box.
void setQuestionAnswerer(std::function<Answer(const QString& question)> answerer);

// Seam for tests: receives the box's text instead of a real box; empty restores it.
void setErrorBoxRecorder(std::function<void(const QString& text)> recorder);

void reportException(std::exception_ptr error);

// Runs the function; an exception escaping it goes to the standard error box.
template <typename Function> void guarded(Function&& function)
{
    try {
        std::forward<Function>(function)();
    } catch (...) {
        reportException(std::current_exception());
    }
}

// A handler for connect(): calls the member function under guarded().
template <typename Window, typename... Args> auto handler(Window* window, void (Window::*member)(Args...))
{
    return [window, member](Args... args) { guarded([&] { (window->*member)(args...); }); };
}

} // namespace marovia::forms
