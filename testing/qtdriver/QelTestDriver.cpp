// A Qt generic plug-in for tests of the real program, loaded through
// QT_QPA_GENERIC_PLUGINS=qeltestdriver (with QT_PLUGIN_PATH naming the folder above "generic"). It
// watches the program's windows from outside its code:
//   QEL_DRIVER_LOG     file to append "<ms since the epoch> <event> <objectName>" lines to:
//                      "shown" when a window first shows, "closing" when it closes the main
//                      window, "quit" when the application ends
//   QEL_DRIVER_SHOTS   folder for a PNG of each window when it first shows ("<name>.png"; the
//                      main window again before it is closed, "<name>-final.png", with what it
//                      shows in "<name>-final.txt": "title <caption>", one "tree <widget> <text>"
//                      line per tree item (indented two spaces a level) and "rows <widget> <n>"
//                      for each widget with a rowCount property)
//   QEL_DRIVER_ANSWER  "<objectName>:<step>,<step>...;..." answers a window when it shows:
//                      a step is a key name (Return, Down, Escape) sent to the window's focus, or
//                      "click=<button objectName>"
//   QEL_DRIVER_CLOSE   "frmMain" closes the main window soon after it shows; "file:<path>" closes
//                      it once that file exists
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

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
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { poll(); });
        timer->start(20);
        qApp->installEventFilter(this);
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { log("quit", "-"); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Seen at once, even while the program blocks its event loop right after showing.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !seen_.contains(w))
                QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
                    if (p)
                        shown(p);
                });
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
            w->grab().save(dir + "/" + w->objectName() + suffix + ".png");
    }

    // What the window shows, for tests that cannot look inside the program.
    void dump(QWidget* w, const QString& suffix) {
        const QString dir = env("QEL_DRIVER_SHOTS");
        QFile f(dir + "/" + w->objectName() + suffix + ".txt");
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
        for (QWidget* child : w->findChildren<QWidget*>()) {
            const QVariant rows = child->property("rowCount");
            if (rows.isValid() && !qobject_cast<QTreeWidget*>(child))
                out << "rows " << child->objectName() << ' ' << rows.toInt() << '\n';
        }
    }

    void shown(QWidget* w) {
        if (seen_.contains(w) || !w->isVisible())
            return;
        seen_.insert(w);
        log("shown", w->objectName());
        shot(w, "");
        if (auto it = answers_.find(w->objectName()); it != answers_.end())
            QTimer::singleShot(100, this, [this, p = QPointer<QWidget>(w), steps = *it] {
                if (p)
                    answer(p, steps);
            });
        if (w->objectName() == "frmMain") {
            main_ = w;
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
            const int key = s == "Return" ? Qt::Key_Return
                            : s == "Down" ? Qt::Key_Down
                            : s == "Up"   ? Qt::Key_Up
                                          : Qt::Key_Escape;
            QWidget* target = w->focusWidget() != nullptr ? w->focusWidget() : w;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
        }
    }

    void closeMain() {
        if (!main_)
            return;
        shot(main_, "-final");
        dump(main_, "-final");
        log("closing", main_->objectName());
        main_->close();
    }

    void poll() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !seen_.contains(w))
                shown(w);
        if (close_.startsWith("file:") && main_ && QFile::exists(close_.mid(5))) {
            close_.clear();
            closeMain();
        }
    }

    QHash<QString, QStringList> answers_;
    QSet<QWidget*> seen_;
    QPointer<QWidget> main_;
    QString close_;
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
