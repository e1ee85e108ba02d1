#pragma once
// The plug-in's please-wait box: a small topmost window without buttons that shows an animation
// beside a one-line message while the plug-in waits for the gateway. Modeless: the caller shows
// it, does its work and unloads it. There is one box at a time. It needs a QApplication.
// The box stays on the screen until its caller unloads it: a close from the window manager (its
// X, Alt+F4) cancels a wait that can stop, and is refused and told otherwise.
#include <QWidget>

#include <functional>
#include <string>

class QLabel;

namespace kiv {

class AnimatedGifCtl;

class frmMessage : public QWidget {
    Q_OBJECT
public:
    // The one box, made on first use.
    static frmMessage& get();
    // Closes and destroys the box if it exists.
    static void unload();
    static bool loaded();

    // Hands the form to the language control for relabelling when it is first made (the same
    // relabelling as setFormRelabel in FormRelabel.h registers for every form).
    static void setRelabel(std::function<void(QWidget*)> relabel);

    // Shows the box with the caption and message and starts the animation: "Icons\Search.gif"
    // beside the plug-in when it exists, else the plug-in's resource GifID. Errors of the
    // animation are passed over: the caption and message still show.
    void ShowMe(const std::string& Caption, const std::string& Message, const std::string& GifID);
    // Sets the message and repaints at once. A device path in a message stays on one line: the
    // label's text carries word joiners (U+2060) inside it.
    void Update(const std::string& Message);

    // What a close from the window manager does while this wait runs: empty, the close is refused
    // and told.
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    AnimatedGifCtl& animation() { return *AnimatedGifCtl1; }
    QLabel& label() { return *Label1; }

private:
    frmMessage();
    ~frmMessage() override;

    AnimatedGifCtl* AnimatedGifCtl1 = nullptr;
    QLabel* Label1 = nullptr;
    std::function<void()> onClose_;
};

// Shows the box for the life of the object and unloads it at the end; without a QApplication
// there is no box and the object does nothing.
class PleaseWait {
public:
    // onCancel, when given, is what the box's close from the window manager means: the caller
    // stops its wait there. Without it, the box cannot be closed while the wait runs.
    PleaseWait(const std::string& caption, const std::string& message,
               const std::string& gifId = "FindFieldbus", std::function<void()> onCancel = {});
    ~PleaseWait();
    PleaseWait(const PleaseWait&) = delete;
    PleaseWait& operator=(const PleaseWait&) = delete;
    void Update(const std::string& message);

private:
    bool shown_;
};

} // namespace kiv
