// Window hooks: owners see the events of their own widgets first, real key and mouse events.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>
#include <vector>

#include "platform/AutomationError.h"
#include "plugin/controls/ezSubClasser.h"

using namespace kiv;

namespace {

// Records the key presses it sees and consumes the letter it is told to.
class KeyOwner : public IWndSubClass {
public:
    // With the default 0 the owner consumes none of the letters these tests type, so it just
    // records.
    explicit KeyOwner(int consumed = 0) : consumed_(consumed) {}
    // Returning true keeps the key from the widget, false lets it through. Other event types pass
    // uncounted, so the release that follows each simulated press adds no second entry.
    bool WindowProc(QWidget* hWnd, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Recorded before the throw below, so a key the owner fails on still counts as seen.
        seen.push_back({hWnd, key});
        if (throwOn == key) {
            throw std::runtime_error("owner failed");
        }
        return key == consumed_;
    }
    struct Seen {
        QWidget* widget;
        int key;
    };
    std::vector<Seen> seen;
    int throwOn = 0;

private:
    int consumed_;
};

class HookTest : public ::testing::Test {
protected:
    void SetUp() override {
        first.setObjectName("first");
        second.setObjectName("second");
        first.show();
        second.show();
        // Both windows must be on screen before keys are sent to them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    }
    QLineEdit first;
    QLineEdit second;
};

TEST_F(HookTest, EachOwnerSeesOnlyItsOwnWidgetAndNothingAfterUnhook) {
    KeyOwner ownerA(Qt::Key_X);
    KeyOwner ownerB;
    ASSERT_TRUE(HookWindow(&first, &ownerA));
    ASSERT_TRUE(HookWindow(&second, &ownerB));

    // The owner sees both "a" and "x" but consumes the "x", so the field ends up with "a" alone.
    // Qt gives Key_X for the lower-case letter too.
    QTest::keyClicks(&first, "ax");
    QTest::keyClicks(&second, "bx");
    ASSERT_EQ(ownerA.seen.size(), 2u);
    ASSERT_EQ(ownerB.seen.size(), 2u);
    for (const auto& s : ownerA.seen)
        EXPECT_EQ(s.widget, &first);
    for (const auto& s : ownerB.seen)
        EXPECT_EQ(s.widget, &second);
    EXPECT_EQ(first.text(), "a") << "the consumed key never reached the widget";
    EXPECT_EQ(second.text(), "bx") << "keys not consumed reach the widget";

    UnhookWindow(&first);
    EXPECT_FALSE(IsHooked(&first));
    EXPECT_TRUE(IsHooked(&second));
    // With the hook gone the same "x" is typed into the field: "a" becomes "ax" and the owner's
    // count stays at 2.
    QTest::keyClicks(&first, "x");
    EXPECT_EQ(ownerA.seen.size(), 2u);
    EXPECT_EQ(first.text(), "ax");
    UnhookWindow(&first); // a second unhook changes nothing
    QTest::keyClicks(&second, "c");
    EXPECT_EQ(ownerB.seen.size(), 3u);
    // The owner is a local of the test body and dies before the fixture's widgets, so the hook is
    // taken off while both still exist.
    UnhookWindow(&second);
}

TEST_F(HookTest, SecondHookIsRefusedAndTheFirstOwnerKeepsTheWidget) {
    KeyOwner ownerA;
    KeyOwner ownerB(Qt::Key_Y);
    ASSERT_TRUE(HookWindow(&first, &ownerA));
    EXPECT_FALSE(HookWindow(&first, &ownerB));
    // The refusal does not depend on who asks: the owner already in place is turned down as well.
    EXPECT_FALSE(HookWindow(&first, &ownerA));
    QTest::keyClicks(&first, "y");
    EXPECT_EQ(ownerA.seen.size(), 1u) << "seen once, not once per refused hook";
    EXPECT_TRUE(ownerB.seen.empty());
    EXPECT_EQ(first.text(), "y");
    UnhookWindow(&first);
    EXPECT_TRUE(HookWindow(&first, &ownerB)) << "hooked again after the unhook";
    UnhookWindow(&first);
}

TEST_F(HookTest, BadArgumentsAndAFailingOwner) {
    try {
        HookWindow(&first, nullptr);
        ADD_FAILURE() << "a null owner was accepted";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::rterr::TypeMismatch);
    }
    EXPECT_FALSE(IsHooked(&first));
    KeyOwner owner;
    EXPECT_FALSE(HookWindow(nullptr, &owner));
    UnhookWindow(nullptr);

    // The exception must not leave the key click. The key counts as not consumed and goes on to
    // the field.
    owner.throwOn = Qt::Key_Z;
    ASSERT_TRUE(HookWindow(&first, &owner));
    QTest::keyClicks(&first, "z");
    EXPECT_EQ(first.text(), "z") << "the widget handles what its owner failed on";
    UnhookWindow(&first);
}

TEST(HookLifetime, AWidgetDestroyedWhileHookedTakesItsHookWithIt) {
    KeyOwner owner;
    {
        QLineEdit edit;
        ASSERT_TRUE(HookWindow(&edit, &owner));
    }
    // This field may get the address of the one just destroyed. A hook left behind under that
    // address would then show up as keys seen by the old owner.
    QLineEdit other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::keyClicks(&other, "q");
    EXPECT_TRUE(owner.seen.empty());
}

} // namespace
