// The filter that keeps a main window from taking input while a command runs, on real widgets
// under the offscreen platform without the plug-in: a window with a menu bar, a menu whose item
// has a shortcut and which holds a submenu, a line edit, a spin box and a toolbar button, and a
// flag that says whether a command runs.
#include "host/BusyInputFilter.h"

#include "common/SplitterBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Counts the person's input that reaches the widgets it watches, past the application's filters.
class Arrivals : public QObject {
public:
    void watch(QObject* target) { target->installEventFilter(this); }
    int count() const { return count_; }
    void reset() { count_ = 0; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            ++count_;
            break;
        default:
            break;
        }
        return false;
    }

private:
    int count_ = 0;
};

class BusyInput : public ::testing::Test {
protected:
    void SetUp() override {
        window.setObjectName("Main");
        window.resize(560, 320);
        // Children of the window from here on: the window owns them.
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        edit = new QLineEdit(central);
        edit->setMouseTracking(true);
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        spin = new QSpinBox(central);
        spin->setRange(0, 100);
        layout->addWidget(edit);
        layout->addWidget(spin);
        window.setCentralWidget(central);
        file = window.menuBar()->addMenu("&File");
        act = file->addAction("Act");
        act->setShortcut(QKeySequence("Ctrl+K"));
        more = file->addMenu("More");
        deep = more->addAction("Deep");
        QToolBar* bar = window.addToolBar("Tools");
        button = bar->addAction("Press");
        QObject::connect(act, &QAction::triggered, [this] { ++triggered["Act"]; });
        QObject::connect(deep, &QAction::triggered, [this] { ++triggered["Deep"]; });
        QObject::connect(button, &QAction::triggered, [this] { ++triggered["Press"]; });
        QObject::connect(edit, &QWidget::customContextMenuRequested,
                         [this] { ++triggered["context menu"]; });
        new host::BusyInputFilter(
            &window, [this] { return busy; }, [this] { ++refused; });
        for (QObject* target : std::initializer_list<QObject*>{
                 edit, spin, bar->widgetForAction(button), window.menuBar(), file, more})
            arrivals.watch(target);
        window.show();
        activate(&window);
    }
    void TearDown() override {
        busy = false;
        closeMenus();
    }

    static void activate(QWidget* w) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // The state each input starts from: the spin box has the keyboard, no menu is open, nothing
    // typed or counted.
    void startAfresh() {
        closeMenus();
        activate(&window);
        spin->setFocus();
        edit->clear();
        spin->setValue(50);
        triggered.clear();
        refused = 0;
        arrivals.reset();
    }
    static void closeMenus() {
        while (QWidget* open = QApplication::activePopupWidget())
            open->close();
        // What the menus left for the window system goes before the window is activated again.
        QApplication::processEvents();
    }
    // Opens File with a click on its title, and More in it when sub.
    void openFile(bool sub) {
        QMenuBar* bar = window.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(file->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000));
        if (!sub)
            return;
        QTest::mouseClick(file, Qt::LeftButton, {},
                          file->actionGeometry(more->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return more->isVisible(); }, 2000));
    }
    // A point of a widget in the main window's own coordinates, as the window system sends it.
    QPoint inWindow(const QWidget* w) const { return w->mapTo(&window, w->rect().center()); }
    int count(const char* what) const {
        const auto found = triggered.find(what);
        return found == triggered.end() ? 0 : found->second;
    }

    QMainWindow window;
    QLineEdit* edit = nullptr;
    QSpinBox* spin = nullptr;
    QMenu* file = nullptr;
    QMenu* more = nullptr;
    QAction* act = nullptr;
    QAction* deep = nullptr;
    QAction* button = nullptr;
    bool busy = false;
    int refused = 0;
    std::map<std::string, int> triggered;
    Arrivals arrivals;
};

// Each kind of input, made while a command runs and while none does. Busy, nothing of it reaches
// a widget or acts, and the refusal is told once per press, per key (the modifier keys held for
// it are not keys of their own) and per turn of the wheel, never for a release or a pointer move.
// Not busy, each acts and nothing is refused.
TEST_F(BusyInput, WhileBusyNoInputReachesTheWindowAndEachPressOrKeyIsToldOnce) {
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<bool()> acted;
        // The refusals told while busy.
        int told;
    } inputs[] = {
        {"a click on the toolbar button",
         [&] {
             QTest::mouseClick(window.findChild<QToolBar*>()->widgetForAction(button),
                               Qt::LeftButton);
         },
         [&] { return count("Press") == 1; }, 1},
        {"a click on the line edit, through the window system",
         [&] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(edit)); },
         [&] { return edit->hasFocus(); }, 1},
        {"a key typed into the line edit", [&] { QTest::keyClick(edit, Qt::Key_A); },
         [&] { return edit->text() == "a"; }, 1},
        {"the menu item's shortcut Ctrl+K",
         [&] { QTest::keyClick(spin, Qt::Key_K, Qt::ControlModifier); },
         [&] { return count("Act") == 1; }, 1},
        {"Alt+F for the menu bar's File",
         [&] { QTest::keyClick(spin, Qt::Key_F, Qt::AltModifier); },
         [&] { return file->isVisible(); }, 1},
        {"a wheel turned three notches on the spin box",
         [&] {
             const QPointF at = spin->rect().center();
             for (int notch = 0; notch < 3; ++notch) {
                 QWheelEvent turn(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(spin, &turn);
             }
         },
         [&] { return spin->value() != 50; }, 1},
        {"a context menu asked for on the line edit",
         [&] {
             const QPoint at = edit->rect().center();
             QContextMenuEvent ask(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
             QApplication::sendEvent(edit, &ask);
         },
         [&] { return count("context menu") == 1; }, 1},
        {"the pointer moved over the line edit",
         [&] {
             QTest::mouseMove(edit, QPoint(2, 2));
             QTest::mouseMove(edit, edit->rect().center());
         },
         [&] { return arrivals.count() > 0; }, 0},
    };
    for (const bool commandRuns : {true, false}) {
        for (const auto& input : inputs) {
            SCOPED_TRACE(std::string(input.what) + (commandRuns ? ", busy" : ", not busy"));
            ASSERT_NO_FATAL_FAILURE(startAfresh());
            busy = commandRuns;
            input.make();
            QApplication::processEvents();
            if (commandRuns) {
                EXPECT_FALSE(input.acted());
                EXPECT_EQ(arrivals.count(), 0) << "input reached a widget";
                EXPECT_EQ(refused, input.told);
                EXPECT_TRUE(triggered.empty()) << triggered.begin()->first;
            } else {
                EXPECT_TRUE(input.acted());
                EXPECT_EQ(refused, 0);
            }
            busy = false;
        }
    }
}

// A double click on the line edit while busy, as the window system sends it: two presses, the
// second of which the application also hands on as a double click. Each press is told once; the
// double click is the second press again and is not told apart.
TEST_F(BusyInput, ADoubleClickWhileBusyIsToldOncePerPress) {
    ASSERT_NO_FATAL_FAILURE(startAfresh());
    busy = true;
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(edit));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(arrivals.count(), 0) << "input reached a widget";
    EXPECT_FALSE(edit->hasFocus());
}

// A mouse button pressed before a command began and let go while it runs, through the window
// system: the release reaches the widget that took the press, so that the toolbar button is no
// longer drawn pressed and the splitter bar is dropped where it was let go. What the release
// chooses (the button's command) comes to the command's slot, which refuses it in the program;
// the release itself is not told. A press made while busy is refused, and so is its release.
TEST_F(BusyInput, AReleaseOfAPressTakenBeforeTheCommandReachesItsWidget) {
    auto* bar = new qel::SplitterBar(false, window.centralWidget());
    bar->setGeometry(200, 10, 8, 60);
    bar->setMaxPos(500);
    bar->show();
    std::vector<int> drops;
    QObject::connect(bar, &qel::SplitterBar::moved, [&](int& pos) { drops.push_back(pos); });
    auto* pressButton =
        qobject_cast<QAbstractButton*>(window.findChild<QToolBar*>()->widgetForAction(button));
    ASSERT_NE(pressButton, nullptr);
    QWindow* handle = window.windowHandle();

    // The toolbar button: pressed idle, let go busy.
    ASSERT_NO_FATAL_FAILURE(startAfresh());
    QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(pressButton));
    ASSERT_TRUE(pressButton->isDown());
    busy = true;
    QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(pressButton));
    EXPECT_FALSE(pressButton->isDown()) << "the button stays drawn pressed";
    EXPECT_EQ(count("Press"), 1) << "the click reaches the command's slot";
    EXPECT_EQ(refused, 0);

    // The splitter bar: pressed and moved idle, let go busy 40 pixels to the right.
    busy = false;
    ASSERT_NO_FATAL_FAILURE(startAfresh());
    const QPoint from = inWindow(bar);
    const int centre = bar->x() + bar->width() / 2;
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(20, 0));
    ASSERT_TRUE(bar->dragging());
    busy = true;
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(40, 0));
    EXPECT_FALSE(bar->dragging()) << "the bar stays half dragged";
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops.front(), centre + 40) << "dropped where it was let go";
    EXPECT_EQ(refused, 0);

    // Pressed while busy: refused, and its release goes nowhere either.
    ASSERT_NO_FATAL_FAILURE(startAfresh());
    busy = true;
    QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(pressButton));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(pressButton));
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(pressButton->isDown());
    EXPECT_EQ(count("Press"), 0);
    EXPECT_EQ(arrivals.count(), 0) << "input reached a widget";
}

// A menu of the window, or a submenu of it, open when a command starts: the next press or key,
// on the menu or anywhere in the window, is refused, closes every open menu of the window and
// chooses nothing.
TEST_F(BusyInput, AnOpenMenuOfTheWindowClosesAtARefusedPressAndChoosesNothing) {
    const struct {
        const char* what;
        bool sub;
        std::function<void()> make;
    } inputs[] = {
        {"a press on the line edit, through the window system", false,
         [&] { QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, inWindow(edit)); }},
        {"a click on the menu's item", false,
         [&] { QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(act).center()); }},
        {"Return on the menu's item", false,
         [&] {
             file->setActiveAction(act);
             QTest::keyClick(file, Qt::Key_Return);
         }},
        {"a click on the submenu's item", true,
         [&] { QTest::mouseClick(more, Qt::LeftButton, {}, more->actionGeometry(deep).center()); }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        ASSERT_NO_FATAL_FAILURE(openFile(input.sub));
        refused = 0;
        busy = true;
        input.make();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(file->isVisible());
        EXPECT_FALSE(more->isVisible());
        EXPECT_EQ(refused, 1);
        EXPECT_TRUE(triggered.empty()) << triggered.begin()->first;
        busy = false;
    }
}

// While a command runs, the windows it shows take input as usual: a dialog of its own (the main
// window its parent) is typed into and clicked, and a list and a menu opened from it are chosen
// from. Nothing is refused.
TEST_F(BusyInput, WindowsShownWhileBusyTakeInput) {
    busy = true;
    QDialog dialog(&window);
    dialog.setWindowTitle("Question");
    auto* layout = new QVBoxLayout(&dialog);
    auto* answer = new QLineEdit(&dialog);
    auto* list = new QComboBox(&dialog);
    list->addItems({"First", "Second", "Third"});
    auto* ok = new QPushButton("OK", &dialog);
    layout->addWidget(answer);
    layout->addWidget(list);
    layout->addWidget(ok);
    int clicked = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicked; });
    dialog.show();
    ASSERT_NO_FATAL_FAILURE(activate(&dialog));

    QTest::mouseClick(answer, Qt::LeftButton);
    QTest::keyClicks(answer, "yes");
    EXPECT_EQ(answer->text(), "yes");

    QTest::mouseClick(list, Qt::LeftButton);
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000)) << "the list opens";
    // The person reads the list: a release right after it opened is the opening click's own.
    QTest::qWait(800);
    const QModelIndex third = list->model()->index(2, 0);
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                      list->view()->visualRect(third).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 2000));
    EXPECT_EQ(list->currentText(), "Third");

    QMenu menu(&dialog);
    int picked = 0;
    QObject::connect(menu.addAction("Pick"), &QAction::triggered, [&] { ++picked; });
    menu.popup(dialog.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions()[0]).center());
    EXPECT_EQ(picked, 1);

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(refused, 0);
    dialog.close();
}

// A window shown while busy that takes nothing, as the wait box: a key (Ctrl+S, meant for the
// main window) or a click there is told as refused, once each, as it is lost as on the main
// window. Not busy, nothing is told.
TEST_F(BusyInput, AWindowShownWhileBusyThatTakesNothingTellsWhatItLoses) {
    QWidget waitBox(&window, Qt::Dialog);
    auto* layout = new QVBoxLayout(&waitBox);
    auto* text = new QLabel("Connecting to the gateway...", &waitBox);
    layout->addWidget(text);
    waitBox.show();
    ASSERT_NO_FATAL_FAILURE(activate(&waitBox));
    for (const bool commandRuns : {true, false}) {
        SCOPED_TRACE(commandRuns ? "busy" : "not busy");
        busy = commandRuns;
        refused = 0;
        QTest::keyClick(&waitBox, Qt::Key_S, Qt::ControlModifier);
        QTest::mouseClick(text, Qt::LeftButton);
        EXPECT_EQ(refused, commandRuns ? 2 : 0);
    }
    busy = false;
}

} // namespace
