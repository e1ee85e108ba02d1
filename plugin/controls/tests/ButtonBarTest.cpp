// Flat buttons: the button bar's layout and hit test as a table, then the bar and the minimise
// button driven with real pointer events.
#include "testing/TestFolders.h"
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/controls/ButtonBar.h"
#include "plugin/controls/MinButton.h"

using namespace kiv;

namespace {

// Expected position of one button. The text's y is not listed, since it depends only on the border
// and is worked out in the loop.
struct Place {
    int left, width, textX;
};

// One row of the layout table; the text in what names the row when an expectation fails.
struct LayoutCase {
    const char* what;
    std::vector<BarButtonSpec> buttons;
    bool noBorder;
    std::vector<Place> expected;
};

// Each button is as wide as its text plus 8, its text starts 4 to the right of its left edge, and
// the next visible button starts where it ends. With a border and texts of 20 and 30, the first
// runs from 2 to 30 with its text at 6, and the second starts at 30, is 38 wide and has its text
// at 34.
TEST(ButtonBarLayout, PlacesVisibleButtonsLeftToRight) {
    const LayoutCase cases[] = {
        {"border, texts 20 and 30", {{20, true}, {30, true}}, false, {{2, 28, 6}, {30, 38, 34}}},
        {"no border starts at 1", {{20, true}, {30, true}}, true, {{1, 28, 5}, {29, 38, 33}}},
        {"hidden button takes no room",
         {{20, true}, {50, false}, {30, true}},
         false,
         {{2, 28, 6}, {0, 0, 0}, {30, 38, 34}}},
        {"hidden first button", {{20, false}, {30, true}}, false, {{0, 0, 0}, {2, 38, 6}}},
        {"fractional widths round to the nearest pixel",
         {{20.4, true}, {20.6, true}},
         false,
         {{2, 28, 6}, {30, 29, 34}}},
        {"no buttons", {}, false, {}},
    };
    for (const LayoutCase& c : cases) {
        const std::vector<BarButtonPlace> places = layoutBarButtons(c.buttons, c.noBorder);
        // Hidden buttons keep an entry of zero width, so places, specifications and expectations
        // share one index. The loop relies on equal sizes, hence the assertion that stops the
        // test.
        ASSERT_EQ(places.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].left, c.expected[i].left) << c.what << ", button " << i + 1;
            EXPECT_EQ(places[i].width, c.expected[i].width) << c.what << ", button " << i + 1;
            // A hidden button has no text to place, so only its left and width are checked.
            if (c.buttons[i].visible) {
                EXPECT_EQ(places[i].textX, c.expected[i].textX) << c.what << ", button " << i + 1;
                EXPECT_EQ(places[i].textY, c.noBorder ? 1 : 2) << c.what << ", button " << i + 1;
            }
        }
    }
}

// The result is the button's number counted from 1, with 0 for no button. Both edges are outside:
// button 1 spans 2 to 30 and is hit from 3 to 29, while x 30, shared with the next button, hits
// neither. A hidden button still counts, so the last one answers 3, not 2.
TEST(ButtonBarLayout, HitTestIsStrictlyInsideAButton) {
    const std::vector<BarButtonPlace> places =
        layoutBarButtons({{20, true}, {50, false}, {30, true}}, false); // 2..30, hidden, 30..68
    const struct {
        int x;
        int expected;
    } cases[] = {{0, 0},  {1, 0},  {2, 0},  {3, 1},  {29, 1}, {30, 0},
                 {31, 3}, {67, 3}, {68, 0}, {69, 0}, {-5, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(barButtonAt(places, c.x), c.expected) << "x " << c.x;
    }
}

// A shown bar of the monitors' height with two buttons.
class ButtonBarWidget : public ::testing::Test {
protected:
    // The tests send pointer events and read places() at once, so the window must be exposed and
    // the layout refreshed before they start.
    void SetUp() override {
        bar.resize(200, 16);
        bar.Add("Select all", "SelectAll");
        bar.Add("Deselect all", "DeselectAll");
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        bar.Refresh();
    }
    // Takes the button's number from 1, as hotIndex() reports it, and converts it to the index in
    // places(). The y of 8 is half of the bar's height of 16.
    QPoint middleOf(int button) const {
        const BarButtonPlace& p = bar.places().at(button - 1);
        return {p.left + p.width / 2, 8};
    }
    ButtonBar bar;
};

TEST_F(ButtonBarWidget, ClickReportsTheKeyOfTheButtonUnderThePointer) {
    QSignalSpy clicks(&bar, &ButtonBar::ButtonClick);
    QTest::mouseMove(&bar, middleOf(2));
    EXPECT_EQ(bar.hotIndex(), 2);
    // Grabbed while the pointer is still over button 2, so the picture shows the hover state,
    // enlarged three times.
    const std::string shot = (qel::test::artifactDir() / "button-bar-hover.png").string();
    EXPECT_TRUE(bar.grab().scaled(bar.size() * 3).save(QString::fromStdString(shot)));
    // The clicks go right to left, so the expected keys follow the order of the clicks and not
    // that of the buttons.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, middleOf(2));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, middleOf(1));
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].value<std::string>(), "DeselectAll");
    EXPECT_EQ(clicks[1][0].value<std::string>(), "SelectAll");
}

TEST_F(ButtonBarWidget, ClickOnTheBorderBetweenButtonsOrBesideThemReportsNothing) {
    QSignalSpy clicks(&bar, &ButtonBar::ButtonClick);
    const BarButtonPlace first = bar.places().at(0);
    const BarButtonPlace second = bar.places().at(1);
    // The test needs the two buttons to touch: only then is second.left the edge of both, a point
    // that is strictly inside neither.
    ASSERT_EQ(first.left + first.width, second.left);
    QTest::mouseMove(&bar, {second.left, 8});
    EXPECT_EQ(bar.hotIndex(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, {second.left, 8});
    QTest::mouseClick(&bar, Qt::LeftButton, {}, {second.left + second.width + 10, 8});
    EXPECT_EQ(clicks.size(), 0);
}

TEST_F(ButtonBarWidget, PointerLeavingClearsTheHotButton) {
    QTest::mouseMove(&bar, middleOf(1));
    EXPECT_EQ(bar.hotIndex(), 1);
    QTest::mouseMove(&bar, middleOf(2));
    EXPECT_EQ(bar.hotIndex(), 2);
    // The bar loses the pointer only when it enters another window, so a second one is opened, 40
    // pixels off the bar's corner to keep the two apart.
    QWidget other;
    other.resize(50, 50);
    other.move(bar.geometry().bottomRight() + QPoint(40, 40));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::mouseMove(&other, {25, 25});
    EXPECT_EQ(bar.hotIndex(), 0);
}

TEST_F(ButtonBarWidget, HidingByKeyCountsLetterCaseAndShowsAfterRefresh) {
    // Kept from before any hiding, to show that neither the wrong key nor a hide still waiting for
    // Refresh moves the second button.
    const int secondLeft = bar.places().at(1).left;
    bar.ButtonVisible("selectall", false); // differs only in case: no match
    bar.Refresh();
    EXPECT_EQ(bar.places().at(1).left, secondLeft);

    bar.ButtonVisible("SelectAll", false);
    EXPECT_EQ(bar.places().at(1).left, secondLeft) << "nothing changes before Refresh";
    bar.Refresh();
    EXPECT_EQ(bar.places().at(0).width, 0);
    // The second button takes over the start position, 2 with a border, that the hidden one held.
    EXPECT_EQ(bar.places().at(1).left, 2);

    QSignalSpy clicks(&bar, &ButtonBar::ButtonClick);
    // The hidden button keeps its entry, so the remaining one is still number 2 and must still
    // report its own key.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, middleOf(2));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].value<std::string>(), "DeselectAll");
}

// The flag alone moves nothing: the left edge goes from 2 to 1 only with the Refresh.
TEST_F(ButtonBarWidget, NoBorderMovesTheButtonsOnePixelAfterRefresh) {
    bar.NoBorder(true);
    EXPECT_EQ(bar.places().at(0).left, 2);
    bar.Refresh();
    EXPECT_EQ(bar.places().at(0).left, 1);
    EXPECT_EQ(bar.places().at(0).textY, 1);
}

TEST_F(ButtonBarWidget, AFailingClickHandlerIsShownAndTheBarGoesOn) {
    qel::ScriptedAnswerer answers;
    answers.expectMessage("handler failed");
    std::vector<std::string> keys;
    QObject::connect(&bar, &ButtonBar::ButtonClick, [&keys](const std::string& key) {
        keys.push_back(key);
        // Throws on the first click only, after recording the key, so the second key can arrive
        // only if the bar survived the error.
        if (keys.size() == 1)
            throw qel::AutomationError(qel::rterr::InvalidCall, "test", "handler failed");
    });
    QTest::mouseClick(&bar, Qt::LeftButton, {}, middleOf(1));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, middleOf(2));
    EXPECT_EQ(keys, (std::vector<std::string>{"SelectAll", "DeselectAll"}));
    EXPECT_TRUE(answers.failures().empty());
    // Nothing pending means the expected message did come up.
    EXPECT_EQ(answers.pending(), 0u);
}

TEST(MinButtonWidget, ClickRaisesClickAndHoverFollowsThePointer) {
    MinButton button;
    button.resize(17, 17);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicks(&button, &MinButton::Click);
    QTest::mouseMove(&button, {8, 8});
    EXPECT_TRUE(button.hot());
    QTest::mouseClick(&button, Qt::LeftButton, {}, {8, 8});
    EXPECT_EQ(clicks.size(), 1);
    // A click leaves the button hot, because the pointer has not moved away.
    EXPECT_TRUE(button.hot());
    QTest::mouseMove(&button, {0, 8}); // the edge is not inside
    EXPECT_FALSE(button.hot());

    // The bar: two pixels high, from x 3 to 13, its lower row 4 pixels above the bottom.
    const QImage shot = button.grab().toImage();
    const QRgb bar = button.palette().color(QPalette::ButtonText).rgb();
    const QRgb face = button.palette().color(QPalette::Button).rgb();
    // The pixels checked lie on both sides of each edge: columns 3 and 13 belong to the bar, 2 and
    // 14 do not; rows 12 and 13 do, 11 and 14 do not. With a height of 17, the lower row is 17 - 4
    // = 13.
    EXPECT_EQ(shot.pixel(3, 12), bar);
    EXPECT_EQ(shot.pixel(13, 13), bar);
    EXPECT_EQ(shot.pixel(2, 12), face);
    EXPECT_EQ(shot.pixel(14, 13), face);
    EXPECT_EQ(shot.pixel(8, 11), face);
    EXPECT_EQ(shot.pixel(8, 14), face);
}

} // namespace
