#pragma once
// Changes the frame of one top-level window after it exists: its buttons and bars, its task-bar
// button, whether it stays on top, and the entries of its system menu. The window manager's own
// system menu is out of reach, so the system menu is a menu of the window's own (made on first
// use, a child of the window) that ShowSysMenu opens and EnableMenuItem/RemoveMenuItem change.
// Frame settings are window hints: the window manager may ignore some, but the window keeps
// them and the getters read them back. Changes stay after the object is gone.
//
// Until a form is bound with setClient, and after a binding that failed, every member acts on no
// window: setters do nothing and getters read false.
#include <QObject>
#include <QPointer>

#include <cstdint>

class QMenu;
class QWidget;

namespace kiv {

class CFormBorder : public QObject {
    Q_OBJECT
public:
    // System-menu command identifiers.
    static constexpr int32_t SC_SIZE = 0xF000;
    static constexpr int32_t SC_MOVE = 0xF010;
    static constexpr int32_t SC_MINIMIZE = 0xF020;
    static constexpr int32_t SC_MAXIMIZE = 0xF030;
    static constexpr int32_t SC_CLOSE = 0xF060;
    static constexpr int32_t SC_RESTORE = 0xF120;

    explicit CFormBorder(QObject* parent = nullptr);
    ~CFormBorder() override;

    // Left button down on the form's own surface drags the window (the window system's move).
    bool AutoDrag() const { return autoDrag_; }
    void setAutoDrag(bool on) { autoDrag_ = on; }
    // Right button up on the form's own surface opens the system menu at the pointer.
    bool AutoSysMenu() const { return autoSysMenu_; }
    void setAutoSysMenu(bool on) { autoSysMenu_ = on; }

    // Binds a top-level window (a form, or a main window whose centre is a multiple-document
    // area). Anything else (null, a child widget) unbinds the window (hWnd() gives null) and
    // leaves the form bound earlier as Client(), still notifying the object of its mouse buttons.
    void setClient(QWidget* form);
    QWidget* Client() const;
    // The window the members act on; null while none.
    QWidget* hWnd() const { return hWnd_; }

    bool ControlBox() const;
    void setControlBox(bool on);
    // Also enables or greys the system menu's Maximize entry.
    bool MaxButton() const;
    void setMaxButton(bool on);
    // Also enables or greys the system menu's Minimize entry.
    bool MinButton() const;
    void setMinButton(bool on);
    // The system menu's Move entry only; true when the window has no Move entry.
    bool Moveable() const;
    void setMoveable(bool on);
    // Greys or enables the Size entry first, then fixes or frees the window's size.
    bool Sizeable() const;
    void setSizeable(bool on);
    // Its own task-bar button: a window with an owner stays owned (and destroyed with it) but is
    // no longer tied to it for the window manager. A shown window stays shown (a modal one stays
    // in its exec) and comes back to its normal state; a hidden one takes the switch to its show.
    bool ShowInTaskbar() const;
    void setShowInTaskbar(bool on);
    bool Titlebar() const;
    void setTitlebar(bool on);
    bool ToolWindow() const;
    void setToolWindow(bool on);
    bool TopMost() const;
    void setTopMost(bool on);
    bool WhatsThisButton() const;
    void setWhatsThisButton(bool on);

    // Enables or greys the entry with that command; no such entry: nothing.
    void EnableMenuItem(int32_t MenuItem, bool Enabled);
    // Repaints the window with its present frame.
    void Redraw();
    // Removes the entry with that command. Minimize and Maximize also turn their button off;
    // Close also takes the separator line above it.
    void RemoveMenuItem(int32_t MenuItem);
    // Opens the system menu at the screen point (x, y). x or y outside -32768..32767 raises
    // the overflow error 6 and opens nothing.
    void ShowSysMenu(int32_t x, int32_t y);

    // The bound window's system menu, made on first use; null while no window is bound.
    QMenu* sysMenu() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasFlag(Qt::WindowType flag) const;
    void changeFlags(Qt::WindowFlags bits, bool on);
    void applyFlags(Qt::WindowFlags flags);
    int findMenuItem(int32_t MenuItem) const;
    void watch(QWidget* form);

    QPointer<QWidget> hWnd_;
    QPointer<QWidget> m_Client;
    QPointer<QWidget> m_MdiClient;
    QPointer<QWidget> watched_;
    bool autoSysMenu_ = false;
    bool autoDrag_ = false;
};

} // namespace kiv
