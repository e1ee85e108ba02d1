#pragma once
// The link library's diagnostic log: a window with a scrolling text when the process has a
// QApplication (made on its thread), standard error otherwise. Nothing is logged unless the log
// was switched on by GWYCOM_Init with debug = 1; closing the window switches it off for good.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class QWidget;

namespace gwycom {

class TDebugForm {
public:
    static constexpr size_t TrimAbove = 31744; // characters
    static constexpr size_t TrimCount = 16384;

    explicit TDebugForm(void* owner);
    ~TDebugForm();
    TDebugForm(const TDebugForm&) = delete;
    TDebugForm& operator=(const TDebugForm&) = delete;

    // Turns logging on and shows the window (GWYCOM_Init with debug = 1).
    void switchLoggingOn();
    bool loggingOn() const;
    // Appends one line (nothing when logging is off).
    void log(std::string_view line);

    // The log's text as the window shows it, one line per entry, each ending in '\n'.
    std::string text() const;
    // The window (null without a QApplication on the creating thread).
    QWidget* window() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace gwycom
