#pragma once
// Tells the benchmark runner when a window has been shown: once the first paint of the
// window (the answer to its first expose) is done, "shown <steady clock in ns>" goes to
// stdout. The steady clock is the system's monotonic clock, the one the runner reads
// before it starts the process.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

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
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_) {
            seen_ = true;
            // The window's first paint pass paints all of it at once; the timer runs after it.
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
