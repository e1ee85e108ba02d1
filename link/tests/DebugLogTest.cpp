/*
 * Checks when the debug log keeps text and how it is trimmed. The second argument of GWYCOM_Init
 * switches logging, and a long text is cut when the next line arrives, not when it is stored
 * itself.
 */
#include "DebugForm.h"
#include "LinkTestSupport.h"

namespace {

TEST(DebugLog, SilentUnlessSwitchedOn) {
    GWYCOM_Init(nullptr, 0);
    // No port has been opened, so the request is refused with 4.
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 4);
    GWYCOM_CommandResponse(nullptr, nullptr);
    EXPECT_FALSE(gwycom::loggingOn());
    EXPECT_EQ(linktest::logText(), "");
    GWYCOM_Init(nullptr, 1);
    EXPECT_EQ(linktest::logText(), "CONFIG: Timer thread started.\n");
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 4);
    GWYCOM_CommandResponse(nullptr, nullptr);
    EXPECT_NE(linktest::logText().find("CONFIG: CommandResponse 4\n"), std::string::npos);
    GWYCOM_Close();
}

TEST(DebugLog, LongTextLosesItsFirst16KiBBeforeTheNextLine) {
    gwycom::TDebugForm form(nullptr);
    form.switchLoggingOn();
    form.log(std::string(31743, 'a') + "b"); // 31745 characters with its line end
    ASSERT_EQ(form.text().size(), 31745u);
    form.log("next");
    const std::string t = form.text();
    // 31745 - 16384 leaves 15361 characters; "next" and its line end make 15366.
    EXPECT_EQ(t.size(), 31745u - 16384u + 5u);
    EXPECT_EQ(t.substr(t.size() - 8), "ab\nnext\n");
    // At 31744 characters nothing is cut yet.
    gwycom::TDebugForm exact(nullptr);
    exact.switchLoggingOn();
    exact.log(std::string(31743, 'a'));
    exact.log("x");
    EXPECT_EQ(exact.text().size(), 31746u);
}

} // namespace
