#pragma once
// For the host's widget tests: the main window driven as a user drives it (menus opened and items
// clicked with the mouse, keys sent to whatever holds the focus, grid rows reached with the arrow
// keys, the error box answered), the files a test writes and reads, and the main window started
// with the real plug-in of the build.
#include "MenuChoice.h"
#include "NoModal.h"

#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/EditBox.h"
#include "grid/MyCombo.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hosttest {

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::filesystem::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

// Runs work, closing the error box that must show; returns its text.
inline std::string expectErrorBox(const std::function<void()>& work) {
    std::string shown;
    qel::test::driveModal(
        "frmError",
        [&](QWidget* w) {
            shown = w->findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString();
            w->findChild<QPushButton*>("Command1")->click();
        },
        work);
    return shown;
}

// Each key goes to whatever holds the focus then, as the keyboard sends it: the first one may
// start an edit that takes the rest. '\r' is the Enter key.
inline void typeKeys(const std::string& keys) {
    for (const char c : keys) {
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "no widget has the keyboard";
        if (c == '\r')
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::keyClick(QApplication::focusWidget(), c);
    }
}

// Each character to whatever holds the focus then, a key press and release each, after a pause of
// pauseMs in which the program's own timers run (a person's pace). A letter that has no key of
// the test's keyboard comes as a keyboard that has it sends it: the event carries the letter.
inline void typeText(const QString& text, int pauseMs = 0) {
    for (const QChar c : text) {
        if (pauseMs > 0)
            QTest::qWait(pauseMs);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard";
        if (c.unicode() < 128) {
            QTest::keyClick(focus, c.toLatin1());
        } else {
            const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, focus, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, focus, key, QString(c), Qt::NoModifier);
        }
    }
}

// Makes the grid's row of that name current with the arrow keys, from the top (Home stops at the
// first property, Up goes on to a category above it).
inline void goToRow(qel::Tabulon* grid, const QString& name) {
    grid->keyFocusBox()->setFocus();
    QTest::keyClick(grid->keyFocusBox(), Qt::Key_Home);
    for (int i = 0; i < 60 && grid->SelectedName() != name; ++i) {
        const QString before = grid->SelectedName();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        if (grid->SelectedName() == before)
            break;
    }
    for (int i = 0; i < 60 && grid->SelectedName() != name; ++i) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    QStringList rows;
    for (int n : grid->DisplayOrder())
        rows << grid->row(n).Name;
    ASSERT_EQ(grid->SelectedName().toStdString(), name.toStdString())
        << rows.join(", ").toStdString();
}

// The main window with the real plug-in library of the build (KIVVRNConfig.so beside the
// program), shown and active on a new configuration.
class RealMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        main = std::make_unique<host::frmMain>(startArguments, qel::test::binDir());
        expectNoModal([&] {
            main->Load();
            main->unloadSplash();
        });
        ASSERT_FALSE(main->StartAborted);
        ASSERT_TRUE(main->DeviceConfig);
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        main->ConfigDoc = main->DeviceConfig->Config(device, main->OptionsDoc, path, language);
        ASSERT_TRUE(main->ConfigDoc);
        main->resize(900, 600);
        main->LoadTree();
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override {
        if (!main)
            return;
        // The edits are left unsaved without the question.
        main->WarningOnUnsaved = false;
        main->PushHostSettings(false);
        expectNoModal([&] { EXPECT_TRUE(main->close()); });
    }

    // The tree node of number nth (from 0) among those whose element has this type; null when
    // there is none.
    QTreeWidgetItem* nodeOfType(const std::string& type, int nth = 0) const {
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it) {
            const pugi::xml_node e = qel::FindByAttribute("NodeKey", host::frmMain::keyOf(*it),
                                                          main->ConfigDoc->document_element());
            if (type == e.attribute("Type").value() && nth-- == 0)
                return *it;
        }
        return nullptr;
    }
    // A click on a node as the user makes it.
    void mouseClick(QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(node, nullptr);
        main->tvTreeView->scrollToItem(node);
        QTest::mouseClick(main->tvTreeView->viewport(), button, {},
                          main->tvTreeView->visualItemRect(node).center());
    }
    pugi::xml_node selectedElement() const { return main->selectedElement(); }

    void goToRow(const QString& name) { hosttest::goToRow(main->tbTabulon, name); }
    // Types text into the grid row of the selected node and ends it with Enter, back in the main
    // window first when a dialog of the plug-in had the keyboard.
    void typeIntoRow(const QString& name, const std::string& text) {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        goToRow(name);
        typeKeys(text + '\r');
    }
    // A click on the value of a grid row, as the user makes it.
    void clickRow(const QString& name) {
        qel::FlexGrid* g = main->tbTabulon->grid();
        for (int r = 0; r < g->Rows(); ++r)
            if (g->text(r, 1) == name) {
                const QPoint at(g->colPos(2) + g->colWidth(2) / 2,
                                r * g->rowHeight() + g->rowHeight() / 2);
                QTest::mouseClick(g, Qt::LeftButton, {}, at);
                return;
            }
        FAIL() << "no row " << name.toStdString();
    }
    // A click at a point of a widget, received by whatever lies on top there, as the window
    // system delivers it.
    static void clickOnTop(QWidget* w, QPoint at) {
        QWidget* top = w->window();
        const QPoint inTop = w->mapTo(top, at);
        QWidget* hit = top->childAt(inTop);
        if (hit == nullptr)
            hit = top;
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(top, inTop));
    }
    // A click on the value of a grid row where the user sees it: on the row's editor when it
    // lies there.
    void clickRowOnTop(const QString& name) {
        qel::FlexGrid* g = main->tbTabulon->grid();
        for (int r = 0; r < g->Rows(); ++r)
            if (g->text(r, 1) == name) {
                clickOnTop(g, QPoint(g->colPos(2) + g->colWidth(2) / 2,
                                     r * g->rowHeight() + g->rowHeight() / 2));
                return;
            }
        FAIL() << "no row " << name.toStdString();
    }
    // Opens the list of the current row with a click on its drop-down button; the open list.
    QAbstractItemView* openListByMouse() {
        qel::MyCombo* combo = main->tbTabulon->editBox()->myCombo();
        if (!combo->isVisible())
            return nullptr;
        clickOnTop(combo, QPoint(combo->width() - 4, combo->height() / 2));
        QAbstractItemView* list = combo->combo()->view();
        return QTest::qWaitFor([&] { return list->window()->isVisible(); }, 2000) ? list : nullptr;
    }
    // A click on the item of that text in an open list.
    static void clickListItem(QAbstractItemView* list, const QString& text) {
        const QModelIndexList found = list->model()->match(
            list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << "no item " << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(found.first()).center());
    }
    // The value the configuration holds for the Fieldbus property a grid row shows: its own, or
    // the default of its definition.
    std::string storedValue(const std::string& displayName) const {
        const pugi::xml_node definition =
            qel::FindByAttribute("Type", "Fieldbus", main->OptionsDoc->document_element())
                .find_child([&](pugi::xml_node d) {
                    return displayName == d.child("DisplayName").text().get();
                });
        const pugi::xml_node fieldbus =
            qel::FindByAttribute("Type", "Fieldbus", main->ConfigDoc->document_element());
        const pugi::xml_node value =
            qel::FindByAttribute("Name", definition.attribute("Name").value(), fieldbus);
        return value ? value.attribute("Value").value() : definition.child("Default").text().get();
    }
    // The value the selected node holds for the property of a grid row.
    std::string selectedValue(const QString& row) const {
        const pugi::xml_node element = selectedElement();
        const pugi::xml_node definition =
            qel::FindByAttribute("Type", element.attribute("Type").value(),
                                 main->OptionsDoc->document_element())
                .find_child([&](pugi::xml_node d) {
                    return row.toStdString() == d.child("DisplayName").text().get();
                });
        return qel::FindByAttribute("Name", definition.attribute("Name").value(), element)
            .attribute("Value")
            .value();
    }
    // Opens the list of a row of the selected node with a click on its button and leaves it open
    // while the user reads it across a poll and its answer; the item clicked then at a person's
    // pace is the row's value and the configuration's.
    void pickFromAListOpenAcrossAPoll(const QString& row, const QString& item,
                                      const std::string& stored) {
        clickRow(row);
        ASSERT_EQ(main->tbTabulon->SelectedName(), row);
        QAbstractItemView* list = openListByMouse();
        ASSERT_NE(list, nullptr) << "the list opens";
        ASSERT_NE(main->tbTabulon->editBox()->Text(), item);
        expectNoModal([&] {
            QTest::qWait(main->PollTime + 1500);
            ASSERT_TRUE(list->window()->isVisible()) << "the list stays open for the user";
            clickListItem(list, item);
            QTest::qWait(800);
        });
        EXPECT_FALSE(list->window()->isVisible());
        EXPECT_EQ(main->tbTabulon->editBox()->Text(), item);
        EXPECT_EQ(selectedValue(row), stored);
    }
    // Closes the main window as the user does with a change unsaved: the question to save it
    // must come, and is answered No.
    void closeDecliningToSave() {
        main->WarningOnUnsaved = true;
        main->PushHostSettings(false);
        {
            qel::ExpectPrompts prompts;
            prompts.expectMessage("The configuration has been changed.", qel::mb::No);
            EXPECT_TRUE(main->close());
        }
        main.reset();
    }

    // The program's command line, as a fixture's constructor may set it (a start switch).
    std::vector<std::string> startArguments;
    std::unique_ptr<host::frmMain> main;
};

} // namespace hosttest
