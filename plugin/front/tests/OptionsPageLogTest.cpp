// The log length applied on the options page is the length the next log start asks the simulated
// gateway for.
#include "LinkTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

namespace kivfront {
namespace {

using OptionsPageLog = LinkFixture;

TEST_F(OptionsPageLog, AppliedLengthReachesTheGatewayWithTheNextLogStart) {
    startLink();
    goOnline();
    const std::string handle = resultOf(*driver, -40);
    QWidget* page = QWidget::find(static_cast<WId>(std::stoull(handle)));
    ASSERT_NE(page, nullptr) << handle;
    page->findChild<QLineEdit*>("Text1")->setText("300");
    page->findChild<QPushButton*>("Command1")->click();
    // The host's options dialog closes; Cancel or OK makes no difference to the page's length.
    EXPECT_EQ(resultOf(*driver, -41), "");
    EXPECT_EQ(state().LogLength, 300);

    windows->modeAnswer = 1;
    gateway().sim.clearFrames();
    replyOf(*driver, 9001);
    const auto starts = gateway().framesOf(0x37);
    ASSERT_EQ(starts.size(), 1u);
    const qel::sim::Bytes d = starts[0].data();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], 1) << "log mode";
    EXPECT_EQ((d[1] << 8) | d[2], 300 * 5) << "300 entries of 5 bytes";
}

} // namespace
} // namespace kivfront
