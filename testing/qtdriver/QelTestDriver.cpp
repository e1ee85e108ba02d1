// A Qt generic plug-in for tests of the real program, loaded through
// QT_QPA_GENERIC_PLUGINS=qeltestdriver (with QT_PLUGIN_PATH naming the folder above "generic"). It
// watches the program's windows from outside its code:
//   QEL_DRIVER_LOG     file to append "<ms since the epoch> <event> <objectName>" lines to:
//                      "shown" when a window first shows, "closing" when it closes the main
//                      window, "quit" when the application ends, "notice" each time the main
//                      window's busy notice comes up (a click or key was refused, or a command
//                      has run for more than a moment)
//   QEL_DRIVER_SHOTS   folder for a PNG of each window when it first shows ("<name>.png", a
//                      window without a name by its class; the main window again before it is
//                      closed, "<name>-final.png"), with what it shows in "<name>.txt" and
//                      "<name>-final.txt": "title <caption>", one "tree <widget> <text>" line per
//                      tree item (indented two spaces a level), "rows <widget> <n>" for each widget
//                      with a rowCount property, "grid <widget> <row>: <cell> | <cell>..." for each
//                      FlexGrid row and "text <widget> <text>" for each label and text box that
//                      shows a text (its lines joined by " / "); "textfits.txt" there gets one line
//                      for each text a window does not show whole (testing/TextFits.h), checked
//                      when a window shows, when it hides and before the main window closes: an
//                      empty file means every window seen showed its texts whole
//   QEL_DRIVER_ANSWER  "<objectName>:<step>,<step>...;..." answers a window when it shows (a
//                      window without a name by its class, "QMessageBox"): a step is a key name
//                      (Return, Down, Escape, or one letter) sent to the window's focus, or
//                      "click=<button objectName>"
//   QEL_DRIVER_SCRIPT  "<step>;<step>..." a user's steps on the main window once it shows, each
//                      begun when the one before is done; a step the window refuses because a
//                      command runs logs "refused <step>" and is done again once the window's
//                      busy notice has gone; a step that cannot be done within 30 s logs "failed
//                      <step>" and ends the script:
//                        menu=<menu>/<item text>     opens the menu (objectName) and clicks the
//                                                    item once it is there and enabled
//                        button=<toolbar>/<text>     clicks the toolbar button once enabled
//                        tree=<tree>/<item text>     clicks the tree item
//                        cell=<grid>/<row text>      clicks the value cell of the row whose name
//                                                    cell (column 1) holds the text, in a FlexGrid
//                                                    or the first one inside the named widget
//                        type=<text>                 types the text into the focused widget
//                        key=<name>                  Return, Escape, Tab, F2
//                        until=<widget>.<property>=<value>   waits until the property has it
//                        pause=<ms>
//                      "done" is logged when the last step is done
//   QEL_DRIVER_PLACES  file rewritten (whole, by rename) whenever what it lists changes, for tests
//                      that act through the window system: one line per thing, "<kind> <x> <y>
//                      <w> <h> <flags> <name>", in global screen coordinates, flags letters or "-"
//                      (v shown, e enabled, a active window, m minimised, x maximised, M modal,
//                      s selected, f has the keyboard):
//                        window <objectName or class>: <title>   each top-level window
//                        control <window>/<objectName>           its named buttons and boxes
//                        text <window>/<objectName> <cursor> <text>   what its named text boxes
//                                                                show, the cursor's position
//                                                                first (k: the window's keyboard
//                                                                goes there when it is active)
//                        button <toolbar>/<text>                 the main window's toolbar buttons
//                                                                (d drawn pressed)
//                        splitter <window>/<objectName>          its splitter bars (d dragged)
//                        tree <tree>/<item text>                 shown tree items
//                        item <menu>/<text>                      items of open menus and of
//                                                                menu bars (c checked)
//                        label <window>/<objectName>: <text>     its named labels with a text
//                        cell <grid>/<row name>                  the value cell of each row of
//                                                                a FlexGrid in view
//                        editor <tree>/<text>                    an open name editor in a tree
//                        modal <objectName or class>             the active modal window
//   QEL_DRIVER_CLOSE   "frmMain" closes the main window soon after it shows; "file:<path>" closes
//                      it once that file exists; "done" once the script is done
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "common/FlexGrid.h"
#include "common/SplitterBar.h"
#include "platform/Beep.h"
#include "testing/TextFits.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>

namespace {

QString env(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

class Driver : public QObject {
public:
    Driver() {
        const QStringList answers = env("QEL_DRIVER_ANSWER").split(';', Qt::SkipEmptyParts);
        for (const QString& a : answers) {
            const int colon = a.indexOf(':');
            if (colon > 0)
                answers_.insert(a.left(colon), a.mid(colon + 1).split(',', Qt::SkipEmptyParts));
        }
        close_ = env("QEL_DRIVER_CLOSE");
        script_ = env("QEL_DRIVER_SCRIPT").split(';', Qt::SkipEmptyParts);
        if (const QString dir = env("QEL_DRIVER_SHOTS"); !dir.isEmpty())
            QFile(dir + "/textfits.txt").open(QIODevice::WriteOnly | QIODevice::Truncate);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { poll(); });
        timer->start(20);
        qApp->installEventFilter(this);
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { log("quit", "-"); });
        // The program refuses input with a beep; its busy notice shows during any long command.
        qel::setBeepHandler([this] {
            ++beeps_;
            QApplication::beep();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The notice stays up only a moment when nothing runs: the log keeps that it came.
        if (event->type() == QEvent::Show && watched->objectName() == "BusyNotice")
            log("notice", "BusyNotice");
        // Seen at once, even while the program blocks its event loop right after showing.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !seen_.contains(w))
                QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
                    if (p)
                        shown(p);
                });
            if (w->isWindow())
                shownAs_.insert(w, w->metaObject());
        }
        // A window hidden by its base class's destructor has lost its own class: only a window
        // still whole is measured.
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && shownAs_.take(w) == w->metaObject())
                checkTexts(w);
        }
        return false;
    }

private:
    void log(const QString& event, const QString& name) {
        QFile f(env("QEL_DRIVER_LOG"));
        if (f.fileName().isEmpty() || !f.open(QIODevice::Append | QIODevice::Text))
            return;
        f.write(QString("%1 %2 %3\n")
                    .arg(QDateTime::currentMSecsSinceEpoch())
                    .arg(event, name.isEmpty() ? "-" : name)
                    .toUtf8());
    }

    void shot(QWidget* w, const QString& suffix) {
        const QString dir = env("QEL_DRIVER_SHOTS");
        if (!dir.isEmpty())
            w->grab().save(dir + "/" + nameOf(w) + suffix + ".png");
    }

    // What the window shows, for tests that cannot look inside the program.
    void dump(QWidget* w, const QString& suffix) {
        const QString dir = env("QEL_DRIVER_SHOTS");
        QFile f(dir + "/" + nameOf(w) + suffix + ".txt");
        if (dir.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        QTextStream out(&f);
        out << "title " << w->windowTitle() << '\n';
        for (QTreeWidget* tree : w->findChildren<QTreeWidget*>()) {
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                int depth = 0;
                for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent())
                    ++depth;
                out << "tree " << tree->objectName() << ' ' << QString(2 * depth, ' ')
                    << (*it)->text(0) << '\n';
            }
        }
        for (qel::FlexGrid* grid : w->findChildren<qel::FlexGrid*>()) {
            for (int r = 0; r < grid->Rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->Cols(); ++c)
                    cells << grid->text(r, c);
                out << "grid " << grid->objectName() << ' ' << r << ": " << cells.join(" | ")
                    << '\n';
            }
        }
        for (QWidget* child : w->findChildren<QWidget*>()) {
            const QVariant rows = child->property("rowCount");
            if (rows.isValid() && !qobject_cast<QTreeWidget*>(child))
                out << "rows " << child->objectName() << ' ' << rows.toInt() << '\n';
        }
        // What a message or error window says, so that a test can tell why it showed.
        for (QWidget* child : w->findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(child))
                text = label->text();
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(child))
                text = plain->toPlainText();
            else if (auto* rich = qobject_cast<QTextEdit*>(child))
                text = rich->toPlainText();
            if (!text.isEmpty())
                out << "text " << child->objectName() << ' '
                    << text.split('\n').join(QStringLiteral(" / ")) << '\n';
        }
    }

    void checkTexts(const QWidget* w) {
        const QString dir = env("QEL_DRIVER_SHOTS");
        QFile f(dir + "/textfits.txt");
        if (dir.isEmpty())
            return;
        QStringList fresh;
        for (const QString& p : qel::test::textFitProblems(w))
            if (!reported_.contains(p)) {
                reported_.insert(p);
                fresh << p;
            }
        if (!fresh.isEmpty() && f.open(QIODevice::Append | QIODevice::Text))
            f.write((fresh.join('\n') + '\n').toUtf8());
    }

    void shown(QWidget* w) {
        if (seen_.contains(w) || !w->isVisible())
            return;
        seen_.insert(w);
        log("shown", w->objectName());
        shot(w, "");
        dump(w, "");
        checkTexts(w);
        if (auto it = answers_.find(nameOf(w)); it != answers_.end())
            QTimer::singleShot(100, this, [this, p = QPointer<QWidget>(w), steps = *it] {
                if (p)
                    answer(p, steps);
            });
        if (w->objectName() == "frmMain") {
            main_ = w;
            if (!script_.isEmpty())
                QTimer::singleShot(300, this, [this] { nextStep(); });
            if (close_ == "frmMain")
                QTimer::singleShot(300, this, [this] { closeMain(); });
        }
    }

    void answer(QWidget* w, const QStringList& steps) {
        for (const QString& s : steps) {
            if (s.startsWith("click=")) {
                if (auto* b = w->findChild<QAbstractButton*>(s.mid(6)))
                    b->click();
                continue;
            }
            // A single letter is that letter's key (a message box's button mnemonic).
            const int key = s.size() == 1 && s[0].isLetter()
                                ? Qt::Key_A + (s[0].toUpper().unicode() - 'A')
                            : s == "Return" ? Qt::Key_Return
                            : s == "Down"   ? Qt::Key_Down
                            : s == "Up"     ? Qt::Key_Up
                                            : Qt::Key_Escape;
            QWidget* target = w->focusWidget() != nullptr ? w->focusWidget() : w;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
        }
    }

    static void click(QWidget* target, QPoint at) {
        // A press from the window system gives focus to the first widget under the mouse that
        // takes it from a click; a sent event does not, so the driver does it first.
        for (QWidget* w = target; w != nullptr && !w->isWindow(); w = w->parentWidget())
            if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    static void key(int k, const QString& text = {}) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr)
            return;
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    static QAction* actionWithText(const QList<QAction*>& actions, const QString& text) {
        for (QAction* a : actions)
            if (a->isVisible() && a->isEnabled() && a->text().remove('&') == text)
                return a;
        return nullptr;
    }

    // One try at a step; false while it cannot be done yet.
    bool tryStep(const QString& step) {
        const int eq = step.indexOf('=');
        const QString verb = step.left(eq);
        const QString arg = step.mid(eq + 1);
        const QString owner = arg.section('/', 0, 0);
        const QString what = arg.section('/', 1);
        if (verb == "menu") {
            auto* menu = main_->findChild<QMenu*>(owner);
            if (menu == nullptr)
                return false;
            if (!menu->isVisible())
                menu->popup(main_->mapToGlobal(QPoint(20, 20)));
            QAction* a = actionWithText(menu->actions(), what);
            if (a == nullptr)
                return false;
            click(menu, menu->actionGeometry(a).center());
            return true;
        }
        if (verb == "button") {
            auto* bar = main_->findChild<QToolBar*>(owner);
            QAction* a = bar == nullptr ? nullptr : actionWithText(bar->actions(), what);
            QWidget* b = a == nullptr ? nullptr : bar->widgetForAction(a);
            if (b == nullptr || !b->isVisible())
                return false;
            click(b, b->rect().center());
            return true;
        }
        if (verb == "tree") {
            auto* tree = main_->findChild<QTreeWidget*>(owner);
            if (tree == nullptr)
                return false;
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
                if ((*it)->text(0) == what) {
                    tree->scrollToItem(*it);
                    click(tree->viewport(), tree->visualItemRect(*it).center());
                    return true;
                }
            return false;
        }
        if (verb == "cell") {
            QWidget* holder = main_->findChild<QWidget*>(owner);
            auto* grid = qobject_cast<qel::FlexGrid*>(holder);
            if (grid == nullptr && holder != nullptr)
                grid = holder->findChild<qel::FlexGrid*>();
            for (int r = 0; grid != nullptr && r < grid->Rows(); ++r)
                if (grid->text(r, 1) == what && grid->Cols() > 2) {
                    click(grid, QPoint(grid->colPos(2) + grid->colWidth(2) / 2,
                                       grid->rowPos(r) + grid->rowHeight() / 2));
                    return true;
                }
            return false;
        }
        if (verb == "type") {
            for (const QChar c : arg)
                key(c.unicode(), QString(c));
            return true;
        }
        if (verb == "key") {
            key(arg == "Return" ? Qt::Key_Return
                : arg == "Tab"  ? Qt::Key_Tab
                : arg == "F2"   ? Qt::Key_F2
                                : Qt::Key_Escape);
            return true;
        }
        if (verb == "until") {
            const QString name = arg.section('.', 0, 0);
            const QString property = arg.section('.', 1).section('=', 0, 0);
            const QString value = arg.section('=', 1);
            QWidget* w = main_->findChild<QWidget*>(name);
            return w != nullptr && w->property(property.toUtf8().constData()).toString() == value;
        }
        if (verb == "pause") {
            if (!pauseTimer_.isValid())
                pauseTimer_.start();
            if (pauseTimer_.elapsed() < arg.toInt())
                return false;
            pauseTimer_.invalidate();
            return true;
        }
        return false;
    }

    void nextStep() {
        if (!main_ || script_.isEmpty())
            return;
        if (!stepTimer_.isValid())
            stepTimer_.start();
        const QString step = script_.first();
        // A window busy with a command says so, and refuses input with a beep: as a person would,
        // the driver waits until the notice has gone and does again what was refused.
        const int beepsBefore = beeps_;
        const bool done = !busyNoticeShows() && tryStep(step);
        if (done && beeps_ != beepsBefore && busyNoticeShows()) {
            log("refused", QString(step).replace(' ', '_'));
        } else if (done) {
            log("step", QString(step).replace(' ', '_'));
            script_.removeFirst();
            stepTimer_.invalidate();
            if (script_.isEmpty()) {
                log("done", "-");
                if (close_ == "done")
                    QTimer::singleShot(300, this, [this] { closeMain(); });
                return;
            }
        } else if (stepTimer_.elapsed() > 30000) {
            log("failed", QString(step).replace(' ', '_'));
            script_.clear();
            if (close_ == "done")
                QTimer::singleShot(300, this, [this] { closeMain(); });
            return;
        }
        QTimer::singleShot(100, this, [this] { nextStep(); });
    }

    void closeMain() {
        if (!main_)
            return;
        shot(main_, "-final");
        dump(main_, "-final");
        checkTexts(main_);
        log("closing", main_->objectName());
        tryClose();
    }

    void tryClose() {
        if (!main_)
            return;
        main_->close();
        // A window busy with a command refuses to close and says so: the close is tried again
        // once the command has ended, as a person tries again.
        if (main_ && main_->isVisible() && busyNoticeShows())
            QTimer::singleShot(300, this, [this] { tryClose(); });
    }

    bool busyNoticeShows() const {
        const auto* busy = main_ ? main_->findChild<QLabel*>("BusyNotice") : nullptr;
        return busy != nullptr && busy->isVisible();
    }

    // A window without a name (a message box) goes by its class.
    static QString nameOf(const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    }
    static QString placeLine(const QString& kind, QRect r, const QString& flags,
                             const QString& name) {
        return QString("%1 %2 %3 %4 %5 %6 %7\n")
            .arg(kind)
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(flags.isEmpty() ? QString("-") : flags, name);
    }
    static QRect globalRect(const QWidget* w, QRect local) {
        return QRect(w->mapToGlobal(local.topLeft()), local.size());
    }

    QString places() const {
        QString out;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() && !w->isMinimized())
                continue;
            QString flags;
            flags += w->isVisible() ? "v" : "";
            flags += w->isEnabled() ? "e" : "";
            flags += w->isActiveWindow() ? "a" : "";
            flags += w->isMinimized() ? "m" : "";
            flags += w->isMaximized() ? "x" : "";
            flags += w->isModal() ? "M" : "";
            out += placeLine("window", w->frameGeometry(), flags,
                             nameOf(w) + ": " + w->windowTitle().replace('\n', ' '));
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                for (QAction* a : menu->actions())
                    if (a->isVisible() && !a->isSeparator())
                        out += placeLine("item", globalRect(menu, menu->actionGeometry(a)),
                                         QString(a->isEnabled() ? "e" : "") +
                                             (a->isChecked() ? "c" : ""),
                                         nameOf(menu) + "/" + a->text().remove('&'));
                continue;
            }
            for (QWidget* c : w->findChildren<QWidget*>()) {
                if (c->objectName().isEmpty() || !c->isVisible() ||
                    !(qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c)))
                    continue;
                QString f = c->isEnabled() ? "e" : "";
                f += c->hasFocus() ? "f" : "";
                out += placeLine("control", globalRect(c, c->rect()), f,
                                 nameOf(w) + "/" + c->objectName());
                if (auto* edit = qobject_cast<QLineEdit*>(c))
                    out += placeLine("text", globalRect(c, c->rect()),
                                     f + (w->focusWidget() == c ? "k" : ""),
                                     nameOf(w) + "/" + c->objectName() + " " +
                                         QString::number(edit->cursorPosition()) + " " +
                                         edit->text().replace('\n', ' '));
            }
            for (QLabel* label : w->findChildren<QLabel*>())
                if (!label->objectName().isEmpty() && label->isVisible() &&
                    !label->text().isEmpty())
                    out += placeLine("label", globalRect(label, label->rect()), "",
                                     nameOf(w) + "/" + label->objectName() + ": " +
                                         label->text().replace('\n', ' '));
            for (auto* grid : w->findChildren<qel::FlexGrid*>()) {
                if (!grid->isVisible() || grid->Cols() <= 2)
                    continue;
                for (int r = 0; r < grid->Rows(); ++r) {
                    const QRect cell(grid->colPos(2), grid->rowPos(r), grid->colWidth(2),
                                     grid->rowHeight());
                    if (!grid->text(r, 1).isEmpty() && grid->rect().intersects(cell))
                        out += placeLine("cell", globalRect(grid, cell), "",
                                         grid->objectName() + "/" + grid->text(r, 1));
                }
            }
            for (QMenuBar* bar : w->findChildren<QMenuBar*>())
                for (QAction* a : bar->actions())
                    if (a->isVisible() && !a->isSeparator())
                        out += placeLine("item", globalRect(bar, bar->actionGeometry(a)),
                                         a->isEnabled() ? "e" : "",
                                         nameOf(bar) + "/" + a->text().remove('&'));
            for (QToolBar* bar : w->findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (QWidget* b = bar->widgetForAction(a); b != nullptr && b->isVisible()) {
                        const auto* tool = qobject_cast<QAbstractButton*>(b);
                        out += placeLine("button", globalRect(b, b->rect()),
                                         QString(a->isEnabled() ? "e" : "") +
                                             (tool != nullptr && tool->isDown() ? "d" : ""),
                                         bar->objectName() + "/" + a->text().remove('&'));
                    }
            for (auto* bar : w->findChildren<qel::SplitterBar*>())
                if (bar->isVisible())
                    out +=
                        placeLine("splitter", globalRect(bar, bar->rect()),
                                  bar->dragging() ? "d" : "", nameOf(w) + "/" + bar->objectName());
            for (QTreeWidget* tree : w->findChildren<QTreeWidget*>()) {
                if (!tree->isVisible())
                    continue;
                for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                    const QRect r = tree->visualItemRect(*it);
                    if (r.isValid() && tree->viewport()->rect().intersects(r))
                        out += placeLine("tree", globalRect(tree->viewport(), r),
                                         (*it)->isSelected() ? "s" : "",
                                         tree->objectName() + "/" + (*it)->text(0));
                }
                for (auto* e : tree->viewport()->findChildren<QLineEdit*>())
                    if (e->isVisible())
                        out +=
                            placeLine("editor", globalRect(e, e->rect()), e->hasFocus() ? "f" : "",
                                      tree->objectName() + "/" + e->text());
            }
        }
        if (QWidget* m = QApplication::activeModalWidget())
            out += placeLine("modal", m->frameGeometry(), "", nameOf(m));
        return out;
    }

    void writePlaces() {
        const QString file = env("QEL_DRIVER_PLACES");
        if (file.isEmpty())
            return;
        const QString now = places();
        if (now == places_)
            return;
        QSaveFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
            f.write(now.toUtf8());
            if (f.commit())
                places_ = now;
        }
    }

    void poll() {
        if (++polls_ % 5 == 0)
            writePlaces();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !seen_.contains(w))
                shown(w);
        if (close_.startsWith("file:") && main_ && QFile::exists(close_.mid(5))) {
            close_.clear();
            // Outside this timer's tick: a question that closing asks keeps the places coming.
            QTimer::singleShot(0, this, [this] { closeMain(); });
        }
    }

    QHash<QString, QStringList> answers_;
    QString places_;
    int polls_ = 0;
    int beeps_ = 0;
    QSet<QWidget*> seen_;
    QHash<const QWidget*, const QMetaObject*> shownAs_;
    QSet<QString> reported_;
    QPointer<QWidget> main_;
    QString close_;
    QStringList script_;
    QElapsedTimer stepTimer_;
    QElapsedTimer pauseTimer_;
};

} // namespace

class QelTestDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "QelTestDriver.json")
public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare("qeltestdriver", Qt::CaseInsensitive) != 0)
            return nullptr;
        return new Driver;
    }
};

#include "QelTestDriver.moc"
