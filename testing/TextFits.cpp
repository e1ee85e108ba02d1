/*
 * Measures whether the texts of a window have room and gives back one line for each that does not.
 * textFitProblems makes a Checker, which tests the title and then walks the window's visible
 * children. visiblePart says how much of a widget its ancestors leave, and the check for the
 * widget's type sets the size its text needs against that room, less what frame or style takes. No
 * check lays the window out, so it must have its final size before the call. titleBarFloor stands
 * apart and estimates a width from a title alone.
 */
#include "testing/TextFits.h"

#include "common/FlexGrid.h"
#include "platform/FormFit.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qel::test {

namespace {

QString windowName(const QWidget* window) {
    const QString name = window->objectName().isEmpty()
                             ? QString::fromLatin1(window->metaObject()->className())
                             : window->objectName();
    return window->windowTitle().isEmpty()
               ? name
               : QStringLiteral("%1 (%2)").arg(name, window->windowTitle());
}

QString widgetName(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        return name + ' ' + w->objectName();
    // A widget without a name is told by the nearest named ancestor.
    for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return name + " in " + p->objectName();
    return name;
}

// The part of w, in its own pixels, that its ancestors up to the window leave visible; an empty
// rectangle when nothing of it shows. Inside a scrolling pane the widget keeps its whole size:
// what the pane scrolls away is not cut.
QRect visiblePart(const QWidget* w, const QWidget* window) {
    QRect r = w->rect();
    QPoint offset;
    for (const QWidget* c = w; c != window && c->parentWidget() != nullptr; c = c->parentWidget()) {
        offset += c->pos();
        const QWidget* p = c->parentWidget();
        // A viewport is known by its parent being a scroll area that names it as such. The walk
        // ends there, so what lies outside the pane does not narrow the result, and a widget
        // scrolled wholly out of sight counts as not showing.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            area != nullptr && area->viewport() == p) {
            const QRect shown = r.translated(offset).intersected(p->rect());
            return shown.isEmpty() ? QRect() : w->rect();
        }
        // offset is by now the place of w in p, so moving p's rectangle back by it gives it in w's
        // pixels. A label 100 wide at x 60 in a parent 120 wide keeps 60 pixels.
        r = r.intersected(p->rect().translated(-offset));
        if (r.isEmpty())
            return {};
    }
    return r;
}

// Serves one run over one window: the findings pile up in problems_, and the window is borrowed
// and must outlive the checker.
class Checker {
public:
    explicit Checker(const QWidget* window) : window_(window) {}

    QStringList run() {
        checkTitle();
        for (const QWidget* w : window_->findChildren<QWidget*>()) {
            // isVisibleTo also holds for children of a window not shown yet, where isVisible would
            // skip them all. Dialogs parented to this window are windows of their own and need
            // their own call.
            if (!w->isVisibleTo(window_) || w->window() != window_)
                continue;
            const QRect room = visiblePart(w, window_);
            if (room.isEmpty())
                continue;
            if (auto* l = qobject_cast<const QLabel*>(w))
                checkLabel(l, room);
            else if (auto* b = qobject_cast<const QAbstractButton*>(w))
                checkButton(b, room);
            else if (auto* g = qobject_cast<const QGroupBox*>(w))
                checkGroupBox(g, room);
            else if (auto* t = qobject_cast<const QTabBar*>(w))
                checkTabs(t);
            else if (auto* h = qobject_cast<const QHeaderView*>(w))
                checkHeader(h, room);
            else if (auto* g = qobject_cast<const qel::FlexGrid*>(w))
                checkGrid(g, room);
            else if (auto* tb = qobject_cast<const QToolBar*>(w))
                checkToolBar(tb);
        }
        return problems_;
    }

private:
    void report(const QWidget* w, const QString& text, QSize needs, QSize has) {
        problems_ << QStringLiteral("%1: %2 \"%3\" needs %4x%5 px, has %6x%7")
                         .arg(windowName(window_), widgetName(w), text)
                         .arg(needs.width())
                         .arg(needs.height())
                         .arg(has.width())
                         .arg(has.height());
    }
    // One side too large is enough, and an exact fit passes: 40x15 fits 40x15 but not 39x20. A
    // room smaller than the frame gives a negative size, so its text is reported.
    void check(const QWidget* w, const QString& text, QSize needs, QSize has) {
        if (needs.width() > has.width() || needs.height() > has.height())
            report(w, text, needs, has);
    }

    void checkTitle() {
        const Qt::WindowType type = window_->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
            window_->windowFlags().testFlag(Qt::FramelessWindowHint))
            return;
        // A main window's caption carries its document's path, of any length: the window
        // manager shortens that one as any program's.
        if (qobject_cast<const QMainWindow*>(window_) != nullptr)
            return;
        QString title = window_->windowTitle();
        title.remove(QStringLiteral("[*]"));
        if (title.isEmpty())
            return;
        if (qel::titleBarWidth(window_) > window_->width())
            problems_ << QStringLiteral("%1: window title \"%2\" needs %3 px, has %4")
                             .arg(windowName(window_), title)
                             .arg(qel::titleBarWidth(window_))
                             .arg(window_->width());
    }

    void checkLabel(const QLabel* l, const QRect& room) {
        QString text = l->text();
        if (text.isEmpty() || !l->pixmap().isNull() || l->movie() != nullptr)
            return;
        const int m = l->margin();
        const QRect cr = l->contentsRect().adjusted(m, m, -m, -m);
        // What the label loses to its frame and margin, in front of the room its text has.
        const QSize chrome = l->size() - cr.size();
        // A label 100x20 with margin 2 and no frame has 96x16 inside, so 4x4 is lost; if its
        // parent shows only 60 of the 100 pixels, 56x16 is left for the text.
        const QSize has = room.size() - chrome;
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        const QFontMetrics fm(l->font());
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            // The document's default margin would be added to the need, though the label's own
            // margin is already in chrome.
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            // A negative text width would switch wrapping off, so a label with no room left is
            // laid out one pixel wide.
            if (l->wordWrap())
                doc.setTextWidth(std::max(has.width(), 1));
            // A wrapped text is measured as laid out in its room, an unwrapped one by its ideal
            // width. Fractions round up: 40.2 pixels need 41.
            const QSize needs(
                static_cast<int>(std::ceil(l->wordWrap() ? doc.size().width() : doc.idealWidth())),
                static_cast<int>(std::ceil(doc.size().height())));
            check(l, doc.toPlainText(), needs, has);
            return;
        }
        // With a buddy the label hides the & of "&Port" and underlines the next letter; without
        // one it paints the &, which then needs room too.
        const int flags = l->buddy() != nullptr ? Qt::TextShowMnemonic : 0;
        if (l->wordWrap()) {
            // The widest word sets the width and the wrapped block the height: words 30, 62 and 20
            // wide in a room of 50 need 62, which is reported whatever the height.
            int widest = 0;
            for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                widest = std::max(widest, fm.size(flags, word).width());
            const QRect used = fm.boundingRect(QRect(0, 0, std::max(has.width(), 1), 100000),
                                               flags | Qt::TextWordWrap, text);
            check(l, text, QSize(widest, used.height()), has);
            return;
        }
        check(l, text, fm.size(flags, text), has);
    }

    void checkButton(const QAbstractButton* b, const QRect& room) {
        const QString text = b->text();
        if (text.isEmpty())
            return;
        if (auto* t = qobject_cast<const QToolButton*>(b)) {
            // Text the button never paints needs no room. With the follow-style setting the button
            // leaves the choice to the style, so the style's hint is asked.
            if (t->toolButtonStyle() == Qt::ToolButtonIconOnly ||
                (t->toolButtonStyle() == Qt::ToolButtonFollowStyle &&
                 t->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, t) ==
                     Qt::ToolButtonIconOnly))
                return;
            // A tool button's size hint is its icon and text beside or under each other.
            check(b, text, t->sizeHint(), room.size());
            return;
        }
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = text;
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        // Other buttons count as push buttons. The kind matters because a check box or radio
        // button loses its indicator's width, and a style may keep a margin around an auto-default
        // button, which the feature flag below tells it.
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(b) != nullptr)
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(b) != nullptr)
            contents = QStyle::SE_RadioButtonContents;
        else if (auto* p = qobject_cast<const QPushButton*>(b); p != nullptr && p->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect cr = b->style()->subElementRect(contents, &opt, b);
        // What the button loses outside its contents comes off the visible part: 100 wide with
        // contents 80 loses 20, so a visible 70 leaves 50.
        const QSize has = room.size() - (b->size() - cr.size());
        QSize needs = b->fontMetrics().size(Qt::TextShowMnemonic, text);
        if (!b->icon().isNull() && contents == QStyle::SE_PushButtonContents)
            needs.rwidth() += b->iconSize().width() + 4;
        check(b, text, needs, has);
    }

    void checkGroupBox(const QGroupBox* g, const QRect& room) {
        if (g->title().isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // The need runs from the box's left edge to the title's end: a label starting at 8 with a
        // text of 90 needs 98.
        const QSize needs(label.left() +
                              g->fontMetrics().size(Qt::TextShowMnemonic, opt.text).width(),
                          g->fontMetrics().height());
        check(g, g->title(), needs, QSize(room.width(), g->height()));
    }

    void checkTabs(const QTabBar* bar) {
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
                continue;
            const QRect r = bar->tabRect(i);
            QSize needs = bar->fontMetrics().size(Qt::TextShowMnemonic, bar->tabText(i));
            needs.rwidth() += space;
            if (!bar->tabIcon(i).isNull())
                needs.rwidth() += bar->iconSize().width() + 4;
            // A tab pushed off the bar (behind its scroll buttons) shows nothing of its text.
            const QRect shown = r.intersected(bar->rect());
            // A tab 80 wide at x 500 on a bar 540 wide shows 40. One wholly off the bar shows 0
            // and is reported.
            check(bar, bar->tabText(i), needs, QSize(shown.width(), r.height()));
        }
    }

    void checkHeader(const QHeaderView* h, const QRect& room) {
        const QAbstractItemModel* model = h->model();
        if (model == nullptr)
            return;
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QFontMetrics fm(h->font());
        // i is the logical index, which the model, the section sizes and the positions all share,
        // so sections the user has moved keep their own titles.
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) <= 0)
                continue;
            const QString text = model->headerData(i, h->orientation()).toString();
            if (text.isEmpty())
                continue;
            const int pos = h->sectionViewportPosition(i);
            const bool across = h->orientation() == Qt::Horizontal;
            const QRect section = across ? QRect(pos, 0, h->sectionSize(i), h->height())
                                         : QRect(0, pos, h->width(), h->sectionSize(i));
            const QRect shown = section.intersected(room);
            if (shown.isEmpty())
                continue;
            // A section the view scrolls away in part is not cut; one the pane ends is.
            const QSize has = pos < 0 ? section.size() : shown.size();
            const QSize needs(fm.horizontalAdvance(text) + 2 * margin, fm.height());
            check(h, text, needs, has);
        }
    }

    void checkGrid(const qel::FlexGrid* g, const QRect& room) {
        if (g->Rows() <= 0)
            return;
        QFont bold = g->font();
        bold.setBold(true);
        const QFontMetrics normal(g->font());
        const QFontMetrics boldMetrics(bold);
        // A negative rowAt is taken as no row at that height: the search then starts at row 0 or
        // ends at the last row. Rows outside the visible part are not measured.
        const int first = std::max(0, g->rowAt(room.top()));
        const int last = g->rowAt(room.bottom()) < 0 ? g->Rows() - 1 : g->rowAt(room.bottom());
        for (int r = first; r <= last; ++r) {
            for (int c = g->plainFirstColumn() ? 0 : 1; c < g->Cols(); ++c) {
                const QString text = g->text(r, c);
                if (text.isEmpty() || g->colWidth(c) <= 0)
                    continue;
                const QRect cell(g->colPos(c), g->rowPos(r), g->colWidth(c), g->rowHeight());
                const QRect shown = cell.intersected(room);
                if (shown.isEmpty())
                    continue;
                const QFontMetrics& fm = g->cellBold(r, c) ? boldMetrics : normal;
                // The grid paints a cell's text two pixels in from its left line and one from
                // its right.
                const QSize needs(fm.horizontalAdvance(text) + 3, fm.height());
                // The width must fit the visible part but the height only the whole cell, so a
                // last row half out of the grid is not reported.
                if (needs.width() > shown.width() || needs.height() > cell.height())
                    problems_ << QStringLiteral("%1: %2 cell (%3,%4) \"%5\" needs %6x%7 px, has "
                                                "%8x%9")
                                     .arg(windowName(window_), widgetName(g))
                                     .arg(r)
                                     .arg(c)
                                     .arg(text)
                                     .arg(needs.width())
                                     .arg(needs.height())
                                     .arg(shown.width())
                                     .arg(cell.height());
            }
        }
    }

    void checkToolBar(const QToolBar* bar) {
        QStringList hidden;
        for (QAction* a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            const QWidget* w = bar->widgetForAction(a);
            // A button that did not fit is hidden by the bar while its action stays visible, which
            // tells it from a command the program hid.
            if (w != nullptr && !w->isVisibleTo(bar))
                hidden << (a->text().isEmpty() ? a->objectName() : a->text());
        }
        // The buttons' visibility follows the bar's last layout pass, which may still be due:
        // the bar's size hint, always current, tells whether every command fits.
        const bool across = bar->orientation() == Qt::Horizontal;
        const int needs = across ? bar->sizeHint().width() : bar->sizeHint().height();
        const int has = across ? bar->width() : bar->height();
        // Both signs must agree: a button hidden by a stale layout is no problem when the bar
        // needs 380 and has 400, and with nothing hidden a short bar is not reported.
        if (!hidden.isEmpty() && needs > has)
            problems_ << QStringLiteral("%1: %2 hides \"%3\" behind its extension button "
                                        "(needs %4 px, has %5)")
                             .arg(windowName(window_), widgetName(bar), hidden.join("\", \""))
                             .arg(needs)
                             .arg(has);
    }

    const QWidget* window_;
    QStringList problems_;
};

} // namespace

QStringList textFitProblems(const QWidget* window) {
    if (window == nullptr || window->property(kTooSmallOnPurpose).toBool())
        return {};
    return Checker(window).run();
}

// Works without a window, from the application's font made bold and one point larger. The four
// font heights let the extra grow with the font: a title 150 wide at a height of 20 gives 230.
int titleBarFloor(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + 1);
    const QFontMetrics m(font);
    return m.horizontalAdvance(title) + 4 * m.height();
}

} // namespace qel::test
