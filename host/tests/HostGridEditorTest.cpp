// The grid's editor in the main window with the real plug-in, driven by real keys and clicks: the
// move after a refused value, and a value committed while another action runs.
#include "MainWindowDriving.h"

#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/EditBox.h"
#include "grid/MyText.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using host::frmMain;

namespace {

// Hands every call on to the real plug-in and notes the actions; `during` runs inside an action
// before it is handed on, as what the user does while the plug-in lets window events run.
class ActionWatch final : public qel::ComObject<qel::IQELGenericXMLConfig> {
public:
    explicit ActionWatch(qel::ComPtr<qel::IQELGenericXMLConfig> real) : real_(std::move(real)) {}
    std::vector<int32_t> actions;
    std::function<void(int32_t)> during;

    std::string Name() override { return real_->Name(); }
    void Config(int16_t& d, qel::XmlDocument& o, std::string& p, std::string& l,
                qel::XmlDocument& v) override {
        real_->Config(d, o, p, l, v);
    }
    qel::XmlDocument Config(int16_t& d, qel::XmlDocument& o, std::string& p,
                            std::string& l) override {
        return real_->Config(d, o, p, l);
    }
    qel::XmlDocument Options(std::string& l) override { return real_->Options(l); }
    qel::PicturePtr Icon(int32_t& i) override { return real_->Icon(i); }
    std::string Action(int32_t& index, qel::XmlDocument& c, qel::XmlDocument& o,
                       std::string& key) override {
        actions.push_back(index);
        if (during) {
            // Once: what the user did meanwhile.
            const auto meanwhile = std::exchange(during, {});
            meanwhile(index);
        }
        return real_->Action(index, c, o, key);
    }
    std::string Validate(qel::XmlDocument& o, qel::XmlDocument& c, std::string& k) override {
        return real_->Validate(o, c, k);
    }
    qel::PicturePtr Picture() override { return real_->Picture(); }

private:
    qel::ComPtr<qel::IQELGenericXMLConfig> real_;
};

class GridEditor : public hosttest::RealMainWindow {
protected:
    void clickNode(const QString& text) {
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
            if ((*it)->text(0) == text) {
                mouseClick(*it);
                ASSERT_EQ(main->tvTreeView->currentItem(), *it);
                return;
            }
        FAIL() << "no node " << text.toStdString();
    }
    // The fieldbus module whose mailbox brings the "Connection timeout" row.
    void chooseModbusTcp() {
        clickNode("Fieldbus interface");
        hosttest::expectNoModal([&] {
            goToRow("Fieldbus type");
            QTest::keyClicks(QApplication::focusWidget(), "M");
        });
        ASSERT_EQ(stored("Fieldbus type"), "5");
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
    QString currentRow() const { return main->tbTabulon->SelectedName(); }
    // What the Fieldbus element holds for a grid row: its own value or its definition's default.
    std::string stored(const std::string& displayName) const {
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
    // Types into the row, ending with Enter, where the refusal's message shows as a real box.
    void typeRefused(const QString& row, const std::string& text, const char* message) {
        clickRow(row);
        ASSERT_EQ(currentRow(), row);
        qel::ExpectPrompts prompts;
        prompts.expectMessage(message);
        const qel::ModalPrompts modal;
        hosttest::typeKeys(text + '\r');
    }
};

// Fieldbus address takes 0 to 125: 200 is refused on Enter and the row shows 2 again. The next
// click, Tab or Down goes where the user sends it, and what is typed next lands there.
TEST_F(GridEditor, AfterARefusalOnEnterTheNextMoveGoesWhereTheUserSendsIt) {
    chooseModbusTcp();
    qel::FlexGrid* g = main->tbTabulon->grid();
    auto rowBelow = [g](const QString& name) {
        for (int r = 0; r + 1 < g->Rows(); ++r)
            if (g->text(r, 1) == name)
                return g->text(r + 1, 1);
        return QString();
    };
    const QString belowAddress = rowBelow("Fieldbus address");
    ASSERT_FALSE(belowAddress.isEmpty());
    const struct {
        const char* how;
        std::function<void()> move;
        QString lands;
    } moves[] = {
        {"a click on Connection timeout", [this] { clickRow("Connection timeout"); },
         "Connection timeout"},
        {"Tab away, then a click on Connection timeout",
         [this] {
             QWidget* before = QApplication::focusWidget();
             QTest::keyClick(before, Qt::Key_Tab);
             EXPECT_NE(QApplication::focusWidget(), before) << "Tab moves the keyboard on";
             clickRow("Connection timeout");
         },
         "Connection timeout"},
        {"Down", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }, belowAddress},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.how);
        typeRefused("Fieldbus address", "200",
                    "The value 200 is not valid for Fieldbus address. Enter a value from 0 to "
                    "125. The value has been reset to 2.");
        EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "2");
        hosttest::expectNoModal([&] { m.move(); });
        EXPECT_EQ(currentRow().toStdString(), m.lands.toStdString());
        EXPECT_EQ(stored("Fieldbus address"), "2");
    }
    // As the user met it: what is typed after the click belongs to the row clicked.
    typeRefused("Fieldbus address", "200", "The value 200 is not valid for Fieldbus address.");
    clickRow("Connection timeout");
    hosttest::expectNoModal([&] { hosttest::typeKeys("100\r"); });
    EXPECT_EQ(stored("Connection timeout"), "100");
    EXPECT_EQ(stored("Fieldbus address"), "2");
}

// A refusal on leaving the row still brings the user back to it.
TEST_F(GridEditor, ARefusalOnLeavingTheRowReturnsToIt) {
    chooseModbusTcp();
    clickRow("Fieldbus address");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The value 200 is not valid for Fieldbus address.");
        const qel::ModalPrompts modal;
        hosttest::typeKeys("200");
        clickRow("Connection timeout");
    }
    EXPECT_EQ(currentRow(), "Fieldbus address");
    EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "2");
    hosttest::expectNoModal([&] { hosttest::typeKeys("100\r"); });
    EXPECT_EQ(stored("Fieldbus address"), "100");
    EXPECT_EQ(stored("Connection timeout"), "60");
}

// The poll starts while a value is typed, and the user clicks another row while the plug-in
// works: the value the click commits reaches the plug-in once the poll's action has ended, and
// closing asks to save it.
TEST_F(GridEditor, AValueCommittedWhileAnActionRunsReachesThePlugInAfterIt) {
    auto* watch = new ActionWatch(main->DeviceConfig);
    main->DeviceConfig = qel::ComPtr<qel::IQELGenericXMLConfig>(watch);
    watch->Release();
    clickNode("Fieldbus interface");
    clickRow("Fieldbus address");
    hosttest::typeKeys("12");
    watch->actions.clear();
    watch->during = [&](int32_t index) {
        EXPECT_EQ(index, -18);
        clickRow("Fieldbus type");
    };
    hosttest::expectNoModal([&] {
        main->Timer1_Timer();
        static_cast<void>(
            QTest::qWaitFor([&] { return std::ranges::count(watch->actions, -12) > 0; }, 2000));
    });
    const auto poll = std::ranges::find(watch->actions, -18);
    ASSERT_NE(poll, watch->actions.end());
    EXPECT_THAT(std::vector<int32_t>(poll, watch->actions.end()), ::testing::Contains(-12))
        << "told of the value after the poll's action";
    EXPECT_EQ(stored("Fieldbus address"), "12");
    EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "12");

    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The configuration has been changed.", qel::mb::No);
        EXPECT_TRUE(main->close());
    }
    main.reset();
}

} // namespace
