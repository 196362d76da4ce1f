#pragma once
// Reads the built-in source set the user chose on a thread of its own, while the
// application object is built: the set is parsed once per process and kept, so the
// start's own load then finds it ready.

#include <QString>

#include <thread>

namespace marovia::app {

class SourceSetPreload {
public:
    // choicePath: the sources choice file (SourceChoiceStore's).
    explicit SourceSetPreload(QString choicePath);
    ~SourceSetPreload();
    SourceSetPreload(const SourceSetPreload&) = delete;
    SourceSetPreload& operator=(const SourceSetPreload&) = delete;

    // Waits for the reading; call it before the sources are loaded.
    void finish();

private:
    std::thread reader_;
};

} // namespace marovia::app
