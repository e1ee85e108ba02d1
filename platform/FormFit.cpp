#include "platform/FormFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace qel {

namespace {

// A container whose children were placed by hand: a plain widget, frame or group box without a
// layout. Anything else places its own children.
bool handPlaced(const QWidget* w) {
    if (w->layout() != nullptr)
        return false;
    const QMetaObject* m = w->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
           m == &QGroupBox::staticMetaObject || w->isWindow();
}

QSize pushButtonNeeds(const QPushButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (b->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    if (!b->icon().isNull())
        text.rwidth() += b->iconSize().width() + 4;
    // Some room on either side, so the text does not touch the button's frame.
    text.rwidth() += 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
    return text + (b->size() - contents.size());
}

// The size the control needs for its whole text at its present width; an invalid size when it
// shows no text.
QSize textNeeds(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull() || l->movie() != nullptr)
            return {};
        if (l->wordWrap())
            return {std::min(l->width(), l->sizeHint().width()), l->heightForWidth(l->width())};
        return l->sizeHint();
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return {};
        if (auto* p = qobject_cast<const QPushButton*>(b))
            return pushButtonNeeds(p);
        if (auto* t = qobject_cast<const QToolButton*>(b);
            t != nullptr && t->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        return b->sizeHint();
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.lineWidth = 1;
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        return {2 * label.left() + g->fontMetrics().size(Qt::TextShowMnemonic, g->title()).width(),
                0};
    }
    return {};
}

// Sizes w, keeping a fixed size fixed.
void setSize(QWidget* w, QSize size) {
    if (w->minimumSize() == w->maximumSize())
        w->setFixedSize(size);
    else
        w->resize(size);
}

// Puts a strip `by` pixels wide into the container at x = line (across: false) or `by` pixels
// high at y = line (down: true): children beyond the line move, children across it stretch.
void insertStrip(QWidget* container, const QWidget* grown, int line, int by, bool down) {
    for (QWidget* c : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c == grown || c->isWindow())
            continue;
        const QRect r = c->geometry();
        const int start = down ? r.y() : r.x();
        const int end = start + (down ? r.height() : r.width());
        // A control across the line that begins after the grown one moves with what lies beyond
        // (a button at the end of a row); one that begins with it or before stretches (a box
        // under a caption).
        const int grownStart = down ? grown->y() : grown->x();
        if (start >= line || (end > line && start > grownStart))
            c->move(down ? r.topLeft() + QPoint(0, by) : r.topLeft() + QPoint(by, 0));
        else if (end > line)
            setSize(c, down ? r.size() + QSize(0, by) : r.size() + QSize(by, 0));
    }
    setSize(container, container->size() + (down ? QSize(0, by) : QSize(by, 0)));
}

// Grows the container's text controls and hand-placed containers; the container grows with them.
void fitContainer(QWidget* container) {
    std::vector<QWidget*> children;
    for (QWidget* c : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow())
            children.push_back(c);
    std::sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
    });
    for (QWidget* c : children) {
        QSize needs;
        const QSize before = c->size();
        if (handPlaced(c)) {
            fitContainer(c);
            needs = c->size();
            if (auto* g = qobject_cast<QGroupBox*>(c))
                needs = needs.expandedTo(textNeeds(g));
            setSize(c, before);
        } else if (!c->isHidden()) {
            needs = textNeeds(c);
        }
        if (!needs.isValid())
            continue;
        const int dx = needs.width() - before.width();
        const int dy = needs.height() - before.height();
        if (dx > 0) {
            insertStrip(container, c, c->x() + before.width(), dx, false);
            setSize(c, QSize(c->width() + dx, c->height()));
        }
        if (dy > 0) {
            insertStrip(container, c, c->y() + before.height(), dy, true);
            setSize(c, QSize(c->width(), c->height() + dy));
        }
    }
}

// Room across a laid-out window for its title bar.
class TitleBarRoom : public QSpacerItem {
public:
    explicit TitleBarRoom(int width)
        : QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed) {}
};

// A layout that fixes its window's size to what its items need undoes any resize the next time it
// lays the window out: such a layout keeps the title bar's room among its items. True when it
// does; a title that needs no room leaves a layout without one as it is.
bool keepTitleBarRoom(QWidget* window, int title) {
    QLayout* layout = window->layout();
    if (layout == nullptr || layout->sizeConstraint() != QLayout::SetFixedSize)
        return false;
    const QMargins margins = layout->contentsMargins();
    const int room = std::max(0, title - margins.left() - margins.right());
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* kept = dynamic_cast<TitleBarRoom*>(layout->itemAt(i))) {
            if (kept->sizeHint().width() != room) {
                kept->changeSize(room, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
                layout->invalidate();
                layout->activate();
            }
            return true;
        }
    }
    if (title <= window->width())
        return true;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    auto* box = qobject_cast<QBoxLayout*>(layout);
    if (grid != nullptr)
        grid->addItem(new TitleBarRoom(room), grid->rowCount(), 0, 1,
                      grid->columnCount()); // owned by the layout
    else if (box != nullptr && (box->direction() == QBoxLayout::TopToBottom ||
                                box->direction() == QBoxLayout::BottomToTop))
        box->addItem(new TitleBarRoom(room)); // owned by the layout
    else
        return false;
    layout->activate();
    return true;
}

class FormFitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) {
                // Fitting must never stop a window from showing.
                try {
                    fitToText(w);
                } catch (...) {
                }
            }
        }
        return false;
    }
};

void installFormFit() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FormFitFilter(app)); // owned by the application
}

} // namespace

QFont titleBarFont() {
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 1);
    else
        font.setPixelSize(font.pixelSize() + 1);
    return font;
}

int titleBarWidth(const QWidget* window) {
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    // The window icon, each button and the space the caption keeps from them, as a window
    // manager's title bar lays them out at the desktop's default size. A window manager gives a
    // dialog the same buttons as a main window whatever its flags ask for: three are counted
    // for every window.
    constexpr int kIcon = 28;
    constexpr int kButton = 28;
    constexpr int kButtons = 3;
    constexpr int kPadding = 16;
    return kIcon + kButtons * kButton + kPadding +
           QFontMetrics(titleBarFont()).horizontalAdvance(title);
}

void fitToText(QWidget* window) {
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return;
    // Only a window of a fixed size is placed wholly from its twips; a resizable one places its
    // controls from its size in its own code, which a later resize would undo.
    if (window->minimumSize() == window->maximumSize() && handPlaced(window))
        fitContainer(window);
    if (window->windowTitle().isEmpty() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    // A main window's caption carries its document's path, of any length: the window manager
    // shortens it as any program's, and the window keeps the size its own layout gives it.
    if (window->inherits("QMainWindow"))
        return;
    // Wider than the screen, a window's edges and buttons would lie out of reach.
    int title = titleBarWidth(window);
    if (const QScreen* screen = window->screen())
        title = std::min(title, screen->availableGeometry().width());
    if (keepTitleBarRoom(window, title) || title <= window->width())
        return;
    setSize(window, QSize(title, window->height()));
}

Q_COREAPP_STARTUP_FUNCTION(installFormFit)

} // namespace qel
