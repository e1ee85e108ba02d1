#include "platform/GuardedApplication.h"
#include "testing/FreshLink.h"
#include "testing/ModalWatchdog.h"
#include "testing/TestEnvironment.h"
#include "testing/TestIsolation.h"
#include "testing/TextFits.h"
#include "testing/UnansweredPrompts.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Every window a widget test opens must show its texts whole: each window is checked once its
// first events have run after it shows, and again when it hides at the size it showed with. A text
// that does not fit fails the running test, naming window, widget and text.
class TextFitsWatch : public QObject {
public:
    TextFitsWatch() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            shown_.insert(w, Shown{w->metaObject(), w->size()});
            QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
                if (p && p->isVisible()) {
                    shown_[p].size = p->size();
                    check(p);
                }
            });
        } else if (event->type() == QEvent::Hide) {
            // A window hidden by its base class's destructor has lost its own class and what
            // it points its grids and models at: only a window still whole is measured. A bare
            // QWidget (a test's own frame) cannot tell, and is measured only when it shows. A
            // window the test resized (to its smallest, say) is the test's choice, not a fault.
            const Shown was = shown_.take(w);
            if (was.type == w->metaObject() && w->metaObject() != &QWidget::staticMetaObject &&
                was.size == w->size())
                check(w);
        }
        return false;
    }

private:
    void check(const QWidget* window) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString testName = test == nullptr ? QString() : QString::fromUtf8(test->name());
        for (const QString& problem : qel::test::textFitProblems(window)) {
            // Each cut text fails the test once, not at every show of its window.
            if (reported_.contains(testName + problem))
                continue;
            reported_.insert(testName + problem);
            ADD_FAILURE() << "text does not fit: " << problem.toStdString();
        }
    }

    struct Shown {
        const QMetaObject* type = nullptr;
        QSize size;
    };
    QHash<const QWidget*, Shown> shown_;
    QSet<QString> reported_;
};

} // namespace

// Widget tests need one application object for the whole run, on the offscreen platform with a
// desktop's screen unless a run by hand asks for another platform. The offscreen platform's font is
// the one a desktop without its own font settings gives: fontconfig's "Sans Serif" (the shipped
// DejaVu Sans) at 9 points, so the text-fits check measures what a user sees. The application is
// the programs' own, so an error that escapes a handler comes up in an error box (a prompt the
// test can see) instead of ending the run. No test waits on a window nobody answers: a prompt no
// answerer takes fails the test at once, and a modal window left up fails it after a minute.
int main(int argc, char** argv) {
    const qel::test::ProgramSandbox sandbox;
    qel::test::useDesktopScreen(sandbox.root());
    qel::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qel::test::TestIsolation::install(sandbox.root());
    qel::test::FreshLink::install();
    qel::test::failUnansweredPrompts();
    const qel::test::ModalWatchdog watchdog;
    const TextFitsWatch watch;
    return RUN_ALL_TESTS();
}
