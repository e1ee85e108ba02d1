#include "plugin/controls/CFormBorder.h"

#include <QCursor>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <limits>

#include "platform/AutomationError.h"

namespace kiv {
namespace {

const char* const kBorderSource = "CFormBorder";
const char* const kMenuName = "qelSystemMenu";
const char* const kTaskbarProperty = "qelShowInTaskbar"; // the window's own task-bar flag
const char* const kFormTypeProperty = "qelFormType";     // the type a tool window goes back to
const char* const kCommandProperty = "qelCommand";       // an entry's command identifier
const char* const kHintsProperty = "qelFrameHints";      // the frame as set, see frameHints

constexpr Qt::WindowFlags kFrameHints =
    Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
    Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint |
    Qt::WindowStaysOnTopHint;

// The frame settings as they were set. Qt gives back the system menu and the title bar whenever
// a window has a button, so the window keeps what was asked for beside its flags; the getters
// read that, and the window shows what a frame with those settings shows.
Qt::WindowFlags frameHints(const QWidget* form) {
    const QVariant kept = form->property(kHintsProperty);
    return kept.isValid() ? Qt::WindowFlags(kept.toInt()) : (form->windowFlags() & kFrameHints);
}

// The window's flags for a type and frame settings: the buttons live in the title bar, and
// without the system menu there are none.
Qt::WindowFlags windowFlagsFor(const QWidget* form, Qt::WindowFlags type, Qt::WindowFlags hints) {
    if (!hints.testFlag(Qt::WindowSystemMenuHint) || !hints.testFlag(Qt::WindowTitleHint)) {
        hints &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    }
    // Hints count only with CustomizeWindowHint: without it Qt puts the defaults back.
    const Qt::WindowFlags others = form->windowFlags() & ~(Qt::WindowType_Mask | kFrameHints);
    return others | type | hints | Qt::CustomizeWindowHint;
}

// A window with an owner is left out of the task bar; one with its own button has none.
void applyTaskbarOwner(QWidget* form) {
    QWindow* window = form->windowHandle();
    if (window == nullptr) {
        return;
    }
    const QWidget* owner = form->parentWidget();
    const bool own = form->property(kTaskbarProperty).toBool();
    window->setTransientParent(own || owner == nullptr ? nullptr : owner->window()->windowHandle());
}

bool isMdiFrame(QWidget* form) {
    const auto* main = qobject_cast<QMainWindow*>(form);
    return main != nullptr && qobject_cast<QMdiArea*>(main->centralWidget()) != nullptr;
}

QAction* addEntry(QMenu* menu, const QString& text, int32_t command) {
    QAction* entry = menu->addAction(text);
    entry->setProperty(kCommandProperty, command);
    return entry;
}

// The system menu a window starts with; each entry does what the window system's would.
QMenu* makeSysMenu(QWidget* form) {
    auto* menu = new QMenu(form); // owned by the window, so it outlives the border object
    menu->setObjectName(kMenuName);
    QPointer<QWidget> target(form);
    QObject::connect(addEntry(menu, "&Restore", CFormBorder::SC_RESTORE), &QAction::triggered, form,
                     [target] {
                         if (target)
                             target->showNormal();
                     });
    QObject::connect(addEntry(menu, "&Move", CFormBorder::SC_MOVE), &QAction::triggered, form,
                     [target] {
                         if (target && target->windowHandle())
                             target->windowHandle()->startSystemMove();
                     });
    QObject::connect(
        addEntry(menu, "&Size", CFormBorder::SC_SIZE), &QAction::triggered, form, [target] {
            if (target && target->windowHandle())
                target->windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        });
    QAction* minimize = addEntry(menu, "Mi&nimize", CFormBorder::SC_MINIMIZE);
    minimize->setEnabled(frameHints(form).testFlag(Qt::WindowMinimizeButtonHint));
    QObject::connect(minimize, &QAction::triggered, form, [target] {
        if (target)
            target->showMinimized();
    });
    QAction* maximize = addEntry(menu, "Ma&ximize", CFormBorder::SC_MAXIMIZE);
    maximize->setEnabled(frameHints(form).testFlag(Qt::WindowMaximizeButtonHint));
    QObject::connect(maximize, &QAction::triggered, form, [target] {
        if (target)
            target->showMaximized();
    });
    menu->addSeparator();
    QObject::connect(addEntry(menu, "&Close", CFormBorder::SC_CLOSE), &QAction::triggered, form,
                     [target] {
                         if (target)
                             target->close();
                     });
    return menu;
}

} // namespace

CFormBorder::CFormBorder(QObject* parent) : QObject(parent) {}

CFormBorder::~CFormBorder() {
    if (watched_) {
        watched_->removeEventFilter(this);
    }
}

void CFormBorder::setClient(QWidget* form) {
    hWnd_ = nullptr;
    if (form == nullptr || !form->isWindow()) {
        return; // the forms bound so far stay bound
    }
    if (isMdiFrame(form)) {
        m_Client = nullptr;
        m_MdiClient = form;
    } else {
        m_MdiClient = nullptr;
        m_Client = form;
    }
    hWnd_ = form;
    watch(form);
}

QWidget* CFormBorder::Client() const {
    if (m_Client) {
        return m_Client;
    }
    return m_MdiClient;
}

void CFormBorder::watch(QWidget* form) {
    if (watched_ == form) {
        return;
    }
    if (watched_) {
        watched_->removeEventFilter(this);
    }
    watched_ = form;
    form->installEventFilter(this);
}

bool CFormBorder::hasFlag(Qt::WindowType flag) const {
    return hWnd_ && frameHints(hWnd_).testFlag(flag);
}

void CFormBorder::changeFlags(Qt::WindowFlags bits, bool on) {
    if (!hWnd_) {
        return;
    }
    Qt::WindowFlags hints = frameHints(hWnd_);
    if (on) {
        hints |= bits;
    } else {
        hints &= ~bits;
    }
    hWnd_->setProperty(kHintsProperty, static_cast<int>(hints));
    applyFlags(windowFlagsFor(hWnd_, hWnd_->windowFlags() & Qt::WindowType_Mask, hints));
}

void CFormBorder::applyFlags(Qt::WindowFlags flags) {
    QWidget* form = hWnd_;
    if (flags != form->windowFlags()) {
        // Qt re-creates the window for new flags and hides it; it comes back as it was.
        const bool shown = form->isVisible();
        const Qt::WindowStates state = form->windowState();
        const QPoint place = form->pos();
        form->setWindowFlags(flags);
        if (shown) {
            if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
                form->move(place);
            }
            form->setWindowState(state);
            form->show();
            applyTaskbarOwner(form); // the new window took its owner back
        }
    }
    Redraw();
}

void CFormBorder::Redraw() {
    if (hWnd_) {
        hWnd_->update();
    }
}

bool CFormBorder::ControlBox() const {
    return hasFlag(Qt::WindowSystemMenuHint);
}

void CFormBorder::setControlBox(bool on) {
    changeFlags(Qt::WindowSystemMenuHint, on);
}

bool CFormBorder::MaxButton() const {
    return hasFlag(Qt::WindowMaximizeButtonHint);
}

void CFormBorder::setMaxButton(bool on) {
    changeFlags(Qt::WindowMaximizeButtonHint, on);
    EnableMenuItem(SC_MAXIMIZE, on);
}

bool CFormBorder::MinButton() const {
    return hasFlag(Qt::WindowMinimizeButtonHint);
}

void CFormBorder::setMinButton(bool on) {
    changeFlags(Qt::WindowMinimizeButtonHint, on);
    EnableMenuItem(SC_MINIMIZE, on);
}

bool CFormBorder::Moveable() const {
    const int position = findMenuItem(SC_MOVE);
    if (position < 0) {
        return true;
    }
    return sysMenu()->actions().at(position)->isEnabled();
}

void CFormBorder::setMoveable(bool on) {
    EnableMenuItem(SC_MOVE, on);
}

bool CFormBorder::Sizeable() const {
    return hWnd_ && hWnd_->minimumSize() != hWnd_->maximumSize();
}

void CFormBorder::setSizeable(bool on) {
    EnableMenuItem(SC_SIZE, on);
    if (!hWnd_) {
        return;
    }
    if (on) {
        hWnd_->setMinimumSize(0, 0);
        hWnd_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        hWnd_->setFixedSize(hWnd_->size());
    }
    Redraw();
}

bool CFormBorder::ShowInTaskbar() const {
    return hWnd_ && hWnd_->property(kTaskbarProperty).toBool();
}

void CFormBorder::setShowInTaskbar(bool on) {
    if (!hWnd_) {
        return;
    }
    QWidget* form = hWnd_;
    form->setProperty(kTaskbarProperty, on);
    applyTaskbarOwner(form);
    // Never hidden for the switch: hiding a dialog ends its exec(), and its modal state with it.
    // A hidden window keeps hidden and shows with the switch made.
    if (form->isVisible()) {
        form->showNormal();
    }
    Redraw();
}

bool CFormBorder::Titlebar() const {
    return hasFlag(Qt::WindowTitleHint);
}

void CFormBorder::setTitlebar(bool on) {
    changeFlags(Qt::WindowTitleHint, on);
}

bool CFormBorder::ToolWindow() const {
    return hWnd_ && (hWnd_->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
}

void CFormBorder::setToolWindow(bool on) {
    if (!hWnd_) {
        return;
    }
    const Qt::WindowFlags flags = hWnd_->windowFlags();
    const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    if (type != Qt::Tool) {
        hWnd_->setProperty(kFormTypeProperty, static_cast<int>(type));
    }
    const QVariant earlier = hWnd_->property(kFormTypeProperty);
    const Qt::WindowFlags formType =
        earlier.isValid() ? Qt::WindowFlags(earlier.toInt()) : Qt::WindowFlags(Qt::Window);
    applyFlags(windowFlagsFor(hWnd_, on ? Qt::WindowFlags(Qt::Tool) : formType, frameHints(hWnd_)));
}

bool CFormBorder::TopMost() const {
    return hasFlag(Qt::WindowStaysOnTopHint);
}

void CFormBorder::setTopMost(bool on) {
    changeFlags(Qt::WindowStaysOnTopHint, on);
}

bool CFormBorder::WhatsThisButton() const {
    return hasFlag(Qt::WindowContextHelpButtonHint);
}

void CFormBorder::setWhatsThisButton(bool on) {
    changeFlags(Qt::WindowContextHelpButtonHint, on);
}

QMenu* CFormBorder::sysMenu() const {
    if (!hWnd_) {
        return nullptr;
    }
    auto* menu = hWnd_->findChild<QMenu*>(kMenuName, Qt::FindDirectChildrenOnly);
    return menu != nullptr ? menu : makeSysMenu(hWnd_);
}

int CFormBorder::findMenuItem(int32_t MenuItem) const {
    QMenu* menu = sysMenu();
    if (menu == nullptr) {
        return -1;
    }
    const QList<QAction*> entries = menu->actions();
    for (int i = 0; i < entries.size(); ++i) {
        const QVariant command = entries[i]->property(kCommandProperty);
        if (command.isValid() &&
            (command.toInt() == MenuItem || command.toInt() == (MenuItem & ~0x8000))) {
            return i;
        }
    }
    return -1;
}

void CFormBorder::EnableMenuItem(int32_t MenuItem, bool Enabled) {
    const int position = findMenuItem(MenuItem);
    if (position < 0) {
        return;
    }
    QAction* entry = sysMenu()->actions().at(position);
    entry->setEnabled(Enabled);
    entry->setChecked(false);
}

void CFormBorder::RemoveMenuItem(int32_t MenuItem) {
    if (!hWnd_) {
        return;
    }
    if (MenuItem == SC_MINIMIZE) {
        setMinButton(false);
    } else if (MenuItem == SC_MAXIMIZE) {
        setMaxButton(false);
    } else if (MenuItem == SC_CLOSE) {
        // Only a separator: an entry above Close that is no separator stays.
        const int above = findMenuItem(SC_CLOSE) - 1;
        if (above >= 0) {
            QAction* line = sysMenu()->actions().at(above);
            if (line->isSeparator()) {
                sysMenu()->removeAction(line);
                delete line;
            }
        }
    }
    const int position = findMenuItem(MenuItem);
    if (position >= 0) {
        QAction* entry = sysMenu()->actions().at(position);
        sysMenu()->removeAction(entry);
        delete entry;
    }
}

void CFormBorder::ShowSysMenu(int32_t x, int32_t y) {
    constexpr int32_t low = std::numeric_limits<int16_t>::min();
    constexpr int32_t high = std::numeric_limits<int16_t>::max();
    if (x < low || x > high || y < low || y > high) {
        throw qel::AutomationError(qel::rterr::Overflow, kBorderSource, "Overflow");
    }
    if (QMenu* menu = sysMenu()) {
        menu->popup(QPoint(x, y));
    }
}

bool CFormBorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched != watched_ || (watched_ != m_Client && watched_ != m_MdiClient)) {
        return false;
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched_ == hWnd_) {
        // A window made by this show was tied to its owner again.
        applyTaskbarOwner(hWnd_);
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Presses on the form's child controls belong to those controls, also when they pass them on.
    if (watched_->childAt(mouse->position().toPoint()) != nullptr) {
        return false;
    }
    try {
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && autoDrag_ &&
            hWnd_ && hWnd_->windowHandle()) {
            hWnd_->windowHandle()->startSystemMove();
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton &&
                   autoSysMenu_) {
            const QPoint at = QCursor::pos();
            ShowSysMenu(at.x(), at.y());
        }
    } catch (const qel::AutomationError&) {
        // A pointer beyond 16-bit screen coordinates opens no menu.
    }
    return false;
}

} // namespace kiv
