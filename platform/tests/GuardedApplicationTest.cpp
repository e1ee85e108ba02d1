// The test programs run on the programs' own application object: these slots throw inside a real
// event dispatch.
#include "platform/GuardedApplication.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qel;

TEST(GuardedApplication, AnErrorFromASlotIsShownAndTheProgramGoesOn) {
    ASSERT_NE(dynamic_cast<GuardedApplication*>(qApp), nullptr);
    ScriptedAnswerer answers;
    answers.expectMessageStyled("Type mismatch", mb::OKOnly | mb::Critical, mb::OK);
    bool after = false;
    QObject context;
    // Two failures before the box comes up give one box: a failing timer piles none up.
    QMetaObject::invokeMethod(
        &context, [] { throw AutomationError(rterr::TypeMismatch, "Test", "Type mismatch"); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &context, [] { throw AutomationError(rterr::TypeMismatch, "Test", "Second failure"); },
        Qt::QueuedConnection);
    QTimer::singleShot(0, &context, [&after] { after = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return after && answers.pending() == 0; }, 2000));
    EXPECT_EQ(answers.seen().size(), 1u);
    EXPECT_TRUE(answers.failures().empty());

    // The next failure is shown again.
    answers.expectMessage("Third failure");
    QTimer::singleShot(0, &context, [] { throw std::runtime_error("Third failure"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.pending() == 0; }, 2000));
    EXPECT_TRUE(answers.failures().empty());
}
