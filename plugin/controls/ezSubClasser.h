#pragma once
// Lets an owner object see every event of a widget before the widget does. The owner implements
// IWndSubClass; HookWindow links it to the widget and from then on hands it each event first.
// Any number of widgets can be hooked at once, each with its own owner; the link lives with the
// widget, not in a table here.
//
// The owner must outlive the hook: it calls UnhookWindow before it goes away (the hook holds no
// reference to it). A widget that is destroyed takes its hook with it.
class QEvent;
class QWidget;

namespace kiv {

class IWndSubClass {
public:
    // Sees an event of the hooked widget before the widget does. Returns true when the owner
    // consumed it (the widget then never sees it), false to let the widget handle it as usual.
    // An exception counts as false.
    virtual bool WindowProc(QWidget* hWnd, QEvent* event) = 0;

protected:
    ~IWndSubClass() = default;
};

// Hooks hWnd for Owner. Returns false and changes nothing when hWnd is null or already hooked
// (a widget is hooked by one owner at a time). A null Owner raises the type-mismatch error 13.
bool HookWindow(QWidget* hWnd, IWndSubClass* Owner);
// Ends the hook of hWnd; nothing when it is not hooked.
void UnhookWindow(QWidget* hWnd);
// True while hWnd is hooked.
bool IsHooked(QWidget* hWnd);

} // namespace kiv
