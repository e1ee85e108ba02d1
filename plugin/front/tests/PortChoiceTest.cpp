// The serial port the plug-in chooses at its set-up (action -25) from the stored one, as the
// closing action (-7) stores it again.
#include "FrontTestSupport.h"

#include "GatewaySimulator.h"
#include "platform/Settings.h"

#include <algorithm>

namespace kivfront {
namespace {

using PortChoice = LibraryFixture;

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

TEST_F(PortChoice, StoredPortIsFoundInAnyLetterCaseElseTheFirstListedOne) {
    qel::sim::GatewaySimulator first, second;
    ASSERT_TRUE(first.start()) << first.errorText();
    ASSERT_TRUE(second.start()) << second.errorText();
    std::string a = first.devicePath(), b = second.devicePath();
    if (b < a) {
        std::swap(a, b);
    }
    qel::test::ScopedEnv ports("QELCONFIG_EXTRA_PORTS", a + ":" + b);
    const std::string key = productKey("KIVVRNConfig\\1");
    struct Case {
        std::string stored;
        std::string chosen;
    };
    const Case cases[] = {{upper(b), b}, {b, b}, {"/dev/no-such-port", a}, {"", a}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(qel::Settings::set(qel::Hive::CurrentUser, key, "ComPort", c.stored));
        create();
        driver->start();
        std::string reply = "Node-1";
        driver->action(-7, reply); // nothing unsaved: the port in use is stored
        EXPECT_EQ(reply, "");
        EXPECT_EQ(qel::Settings::get(qel::Hive::CurrentUser, key, "ComPort", "?"), c.chosen);
        driver.reset();
    }
}

} // namespace
} // namespace kivfront
