#pragma once
// The progress window of the transfers and firmware downloads: a small always-on-top window with a
// progress bar. Request threads open, step and close it; the window itself lives on the GUI thread
// and is fed by queued calls, so it stays painted while the request thread works. Without a
// QApplication only the state below is kept. The person cannot close or minimise it: it goes
// when its transfer ends.
#include <memory>
#include <mutex>
#include <string>

class QWidget;

namespace gwycom {

class ProgressWindow {
public:
    struct State {
        bool open = false;
        std::string caption;
        int maximum = 0;
        int position = 0;
    };

    ProgressWindow();
    ~ProgressWindow(); // closes the window
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Does nothing when a window is already open (it keeps its caption and maximum).
    void open(const std::string& caption, int maximum);
    // One step; a bar at its maximum stays there.
    void step();
    void close();

    State state() const;
    // The window on the GUI thread, once the queued open has run (null otherwise). GUI thread only.
    QWidget* widget() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace gwycom
