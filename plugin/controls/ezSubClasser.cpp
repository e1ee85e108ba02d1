/*
 * Routes a widget's events to an owner through a Qt event filter. HookWindow attaches a filter
 * object as a child of the widget, and the other calls find it again by searching the widget's
 * children, so the child list is the only record of a hook.
 */
#include "plugin/controls/ezSubClasser.h"

#include <QWidget>

#include <exception>

#include "platform/AutomationError.h"

namespace kiv {
namespace {

const char* const kHookName = "qelWndSubClass";

// The link from a widget to its owner: a child of the widget, so it goes with it.
class SubclassHook : public QObject {
public:
    // The widget as parent ties the hook's lifetime to it; the owner is held as a bare pointer.
    SubclassHook(QWidget* hWnd, IWndSubClass* owner) : QObject(hWnd), hWnd_(hWnd), owner_(owner) {
        setObjectName(kHookName);
        hWnd->installEventFilter(this);
    }
    ~SubclassHook() override { hWnd_->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != hWnd_) {
            return false;
        }
        try {
            // Returning true stops Qt from delivering the event to the widget.
            return owner_->WindowProc(hWnd_, event);
        } catch (const std::exception&) {
            return false; // the widget handles what the owner failed on
        }
    }

private:
    QWidget* hWnd_;
    IWndSubClass* owner_;
};

SubclassHook* hookOf(QWidget* hWnd) {
    for (QObject* child : hWnd->children()) {
        if (child->objectName() == QLatin1String(kHookName)) {
            // The name alone could match some other child, so the type is checked as well.
            if (auto* hook = dynamic_cast<SubclassHook*>(child)) {
                return hook;
            }
        }
    }
    return nullptr;
}

} // namespace

bool HookWindow(QWidget* hWnd, IWndSubClass* Owner) {
    if (Owner == nullptr) {
        throw qel::AutomationError(qel::rterr::TypeMismatch, "ezSubClasser", "Type mismatch");
    }
    if (hWnd == nullptr || hookOf(hWnd) != nullptr) {
        return false;
    }
    new SubclassHook(hWnd, Owner); // owned by hWnd
    return true;
}

void UnhookWindow(QWidget* hWnd) {
    if (hWnd == nullptr) {
        return;
    }
    // Without a hook this deletes a null pointer, which does nothing; otherwise the destructor
    // removes the filter.
    delete hookOf(hWnd);
}

bool IsHooked(QWidget* hWnd) {
    return hWnd != nullptr && hookOf(hWnd) != nullptr;
}

} // namespace kiv
