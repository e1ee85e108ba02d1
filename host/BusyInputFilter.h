#pragma once
// While a command of the main window runs, the window takes no input from the person: no click,
// key, wheel turn or shortcut reaches it, its menu bar, its toolbar, its tree, its grid or the
// menus it opened. Waits on the gateway let window events run; a click taken then would start
// another command in the middle of the first, or a key would change a value the command is about
// to read, and what the person chose would land on a window the command has changed meanwhile.
// Refused, nothing is taken at all, and the person is told at once.
//
// A mouse button pressed before the command began is released as usual: its release still reaches
// the widget that took the press, so that nothing stays pressed or half dragged. A command that
// release would choose is refused where it arrives, as every other choice made meanwhile.
//
// The window still moves, resizes, repaints and minimises, and the windows the command shows (its
// questions, its wait box, its dialogs) take input as usual; a key or a click in one of them that
// takes nothing, as the wait box, is told as refused too. A menu of the window that is open
// when a press or key is refused closes, so that nothing stays on the screen that seems to offer
// a choice.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace host {

class BusyInputFilter : public QObject {
public:
    // Watches every event of the application for `window`, whose child it becomes. busy tells
    // whether a command runs now; refused is called once per refused press, key, shortcut or
    // turn of the wheel.
    BusyInputFilter(QWidget* window, std::function<bool()> busy, std::function<void()> refused);

    // Whether input aimed at target would reach the window: target is the window, a widget in
    // it, a menu it opened (however deep), or a shortcut or menu item of those.
    bool aimsAtWindow(QObject* target) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool widgetOfWindow(const QWidget* widget) const;
    // Whether target lies in a window other than the main window's that has no control to
    // take a key or a click, such as a wait box.
    bool takesNoInput(QObject* target) const;
    void closeMenusOfWindow();
    void tell();
    // Keeps count of the buttons the window took presses of; true for the release of one of them
    // that comes while busy, which then goes on to its widget.
    bool releaseOfEarlierPress(QObject* target, const QEvent* event, bool busy);

    // Wheel events closer together than this belong to one turn.
    static constexpr qint64 kWheelTurnMs = 500;

    QPointer<QWidget> window_;
    std::function<bool()> busy_;
    std::function<void()> refused_;
    QElapsedTimer lastWheel_;
    // Buttons whose press the window took and whose release has not come yet.
    Qt::MouseButtons pressedBefore_;
    // The last release let through while busy, known again in the widget's copy of it.
    struct PassedRelease {
        Qt::MouseButton button = Qt::NoButton;
        quint64 timestamp = 0;
    } passedRelease_;
};

} // namespace host
