#pragma once
// Tells the benchmark runner when a window has been shown: once its native window is
// first exposed and the paint that follows is done, "shown <steady clock in ns>" goes
// to stdout. The steady clock is the system's monotonic clock, the one the runner reads
// before it starts the process.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <functional>

namespace marovia::bench {

inline long long steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class ShownProbe : public QObject {
public:
    ShownProbe(QWidget* window, std::function<void()> then)
        : window_(window)
        , then_(std::move(then))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Expose && window_->windowHandle() == watched
            && window_->windowHandle()->isExposed()) {
            seen_ = true;
            // The expose is answered by a synchronous paint; the timer runs after it.
            QTimer::singleShot(0, this, [this] {
                std::printf("shown %lld\n", steadyNowNs());
                std::fflush(stdout);
                then_();
            });
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> then_;
    bool seen_ = false;
};

// What a started program does once shown, from MAROVIA_BENCH_MODE: "startup" quits,
// anything else stays idle until the runner ends it.
inline bool quitsWhenShown()
{
    return qEnvironmentVariable("MAROVIA_BENCH_MODE") == QLatin1String("startup");
}

} // namespace marovia::bench
