#include "platform/EventPump.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "testing/ModalDriver.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"
#include "testing/TextFits.h"
#include "testing/UnansweredPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace qel;

namespace {

// Clicks a button of the message box once it is shown; gives up after a few seconds so a test
// never hangs.
void clickWhenShown(QMessageBox::StandardButton which) {
    auto tries = std::make_shared<int>(0);
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, which] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr) {
            box->button(which)->click();
            timer->deleteLater();
        } else if (++*tries > 250) {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

} // namespace

TEST(PromptsGui, MessageBoxShowsButtonsOfTheStyle) {
    ASSERT_FALSE(promptHandler());
    const test::RealPrompts real;
    clickWhenShown(QMessageBox::No);
    EXPECT_EQ(msgBox("Keep logging?", mb::YesNoCancel | mb::Question, "Title"), mb::No);
    clickWhenShown(QMessageBox::Retry);
    EXPECT_EQ(msgBox("Link lost", mb::RetryCancel | mb::Exclamation), mb::Retry);
}

// A window manager draws the caption bold and a point larger, with the icon and three buttons
// beside it: the box leaves it room enough to show it whole.
TEST(PromptsGui, AMessageBoxIsWideEnoughForItsCaptionInTheTitleBar) {
    const QString title = QStringLiteral("GWY Gateway Configuration");
    int width = 0;
    qel::test::driveModal(
        "",
        [&](QWidget* box) {
            width = box->width();
            box->grab().save(QStringLiteral("%1/message-box-title.png")
                                 .arg(QString::fromLocal8Bit(qgetenv("QEL_ARTIFACT_DIR"))));
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        },
        [&] { return msgBox("Done.", mb::OKOnly | mb::Information, title.toStdString()); });
    EXPECT_GE(width, qel::test::titleBarFloor(title));
}

TEST(PromptsGui, WorkerThreadPromptsDoNotBlock) {
    // A worker cannot show a dialog: it gets the default answer at once.
    const test::RealPrompts asInAProgram;
    int answer = 0;
    std::thread([&] { answer = msgBox("from a worker", mb::YesNo | mb::DefaultButton2); }).join();
    EXPECT_EQ(answer, mb::No);
}

TEST(PromptsGui, WaitCursorIsRestored) {
    {
        WaitCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { WaitCursor inner; }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(EventPump, RunsPendingEventsAndTellsWhenInside) {
    bool ran = false;
    bool sawInside = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        sawInside = insideEventPump();
    });
    EXPECT_FALSE(insideEventPump());
    for (int i = 0; i < 50 && !ran; ++i)
        pumpEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(sawInside);
    EXPECT_FALSE(insideEventPump());
    // From another thread nothing runs.
    bool ranElsewhere = false;
    QTimer::singleShot(0, [&] { ranElsewhere = true; });
    std::thread([] { pumpEvents(); }).join();
    EXPECT_FALSE(ranElsewhere);
    pumpEvents();
    EXPECT_TRUE(ranElsewhere);
}

TEST(EventPump, WorkFromAWorkerRunsOnTheGuiThread) {
    std::thread::id ranOn;
    bool posted = false;
    std::thread([&] {
        EXPECT_FALSE(onGuiThread());
        posted = postToGuiThread([&] { ranOn = std::this_thread::get_id(); });
    }).join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(onGuiThread());
    EXPECT_EQ(ranOn, std::thread::id()) << "queued, not run at once";
    for (int i = 0; i < 50 && ranOn == std::thread::id(); ++i)
        pumpEvents();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// A wait ends on what makes its condition true: a worker's wake, an event run by the wait
// itself, or (a wake that never comes) the recheck. The recheck is long where the wait must not
// depend on it, so a lost wake shows as a wait of a minute.
TEST(EventPump, WaitEndsWhenWokenOrWhenAnEventMakesItTrue) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        WaitEvents events;
        bool fromWorker; // the waiting thread is not the application's
        bool wake;       // the worker wakes the waits after setting the flag
        std::chrono::milliseconds recheck;
    };
    const Case cases[] = {
        {"events, woken", WaitEvents::Run, false, true, 60s},
        {"no events, woken", WaitEvents::Hold, false, true, 60s},
        {"worker thread, woken", WaitEvents::Run, true, true, 60s},
        {"events, wake lost", WaitEvents::Run, false, false, 20ms},
        {"no events, wake lost", WaitEvents::Hold, false, false, 20ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> flag{false};
        bool eventRan = false;
        QTimer::singleShot(0, [&] { eventRan = true; });
        auto wait = [&] { waitUntil([&] { return flag.load(); }, c.events, c.recheck); };
        const auto start = std::chrono::steady_clock::now();
        std::thread setter([&] {
            std::this_thread::sleep_for(50ms);
            flag = true;
            if (c.wake)
                wakeWaits();
        });
        if (c.fromWorker)
            std::thread(wait).join();
        else
            wait();
        setter.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
        // Only a wait with events on the application's thread runs them.
        EXPECT_EQ(eventRan, c.events == WaitEvents::Run && !c.fromWorker);
        for (int i = 0; i < 50 && !eventRan; ++i)
            pumpEvents();
    }

    // An event run by the wait makes the condition true: no wake needed, and the event sees
    // that it runs inside the pump.
    bool done = false;
    bool sawInside = false;
    QTimer::singleShot(30, [&] {
        done = true;
        sawInside = insideEventPump();
    });
    const auto start = std::chrono::steady_clock::now();
    waitUntil([&] { return done; }, WaitEvents::Run, 60s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_TRUE(sawInside);
    EXPECT_FALSE(insideEventPump());
}

// Waiting sleeps: over a third of a second with nothing happening the condition is asked a
// handful of times, not once a millisecond.
TEST(EventPump, WaitDoesNotSpin) {
    using namespace std::chrono_literals;
    for (WaitEvents events : {WaitEvents::Run, WaitEvents::Hold}) {
        int asked = 0;
        const auto end = std::chrono::steady_clock::now() + 300ms;
        waitUntil(
            [&] {
                ++asked;
                return std::chrono::steady_clock::now() >= end;
            },
            events, 50ms);
        EXPECT_GE(asked, 2);
        EXPECT_LT(asked, 60);
    }
}

TEST(Twips, ConvertWithTheScreenResolution) {
    const double dpi = logicalDpi();
    ASSERT_GT(dpi, 0);
    EXPECT_EQ(twipsToPixels(1440), static_cast<int>(std::lround(dpi)));
    EXPECT_EQ(twipsToPixels(0), 0);
    EXPECT_DOUBLE_EQ(pixelsToTwips(dpi), 1440.0);
    EXPECT_EQ(twipsToPixels(pixelsToTwips(123)), 123);
}

TEST(ModalDriver, DrivesTheModalDialogAndClosesAHungOne) {
    QDialog dialog;
    dialog.setObjectName("frmAsk");
    auto* ok = new QPushButton("OK", &dialog);
    ok->setObjectName("cmdOK");
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    const int result = test::driveModal(
        "frmAsk", [](QWidget* w) { w->findChild<QPushButton*>("cmdOK")->click(); },
        [&] { return dialog.exec(); });
    EXPECT_EQ(result, QDialog::Accepted);

    // An action that does nothing leaves the dialog open: the watchdog ends it and fails.
    EXPECT_NONFATAL_FAILURE(test::driveModal(
                                "", [](QWidget*) {},
                                [] {
                                    QDialog d;
                                    d.exec();
                                },
                                200),
                            "still open");
}

// The real file dialogs of a program started from its own folder, as a desktop starts an
// installed one: they open in the home folder until the user has chosen a file, then in that
// file's folder; a name typed without extension is saved with the one asked for.
// The real dialog opens in the home folder, and a name typed into it is not where the next one
// opens until its caller has written the file: then in that file's folder.
TEST(PromptsGui, FileDialogsOpenWhereTheLastFileUsedIs) {
    ASSERT_FALSE(promptHandler());
    test::TempDir files;
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(test::binDir().string())));
    setFileDialogFolder("");
    const QString plant = QString::fromStdString(files.path().string());
    std::string opened;
    auto openedIn = [&](QWidget* w) -> QFileDialog* {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        EXPECT_NE(dialog, nullptr);
        opened = dialog != nullptr ? dialog->directory().absolutePath().toStdString() : "";
        return dialog;
    };

    // Where the next Open dialog opens, cancelled.
    auto openedNext = [&] {
        test::driveModal(
            "",
            [&](QWidget* w) {
                if (QFileDialog* dialog = openedIn(w))
                    dialog->reject();
            },
            [] { return openFileDialog("Open", "Configurations (*.cfg)"); });
        return opened;
    };
    EXPECT_EQ(openedNext(), QDir::homePath().toStdString());

    // The name typed into the dialog, as the user types it, and Enter.
    const auto saved = test::driveModal(
        "",
        [&](QWidget* w) {
            QFileDialog* dialog = openedIn(w);
            auto* name =
                dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, plant + "/line3");
            w->grab().save(
                QString::fromStdString((test::artifactDir() / "file-dialog-save.png").string()));
            QTest::keyClick(name, Qt::Key_Return);
        },
        [] { return saveFileDialog("Save", "Configurations (*.cfg)", "Untitled.cfg", "cfg"); });
    EXPECT_EQ(opened, QDir::homePath().toStdString());
    EXPECT_EQ(saved, (plant + "/line3.cfg").toStdString());

    EXPECT_EQ(openedNext(), QDir::homePath().toStdString()) << "chosen, not yet written";
    rememberUsedFile(saved.value_or(""));
    EXPECT_EQ(openedNext(), plant.toStdString());
    setFileDialogFolder("");
    QDir::setCurrent(startedIn);
}
