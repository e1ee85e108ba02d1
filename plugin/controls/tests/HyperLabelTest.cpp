// The hyperlink label with real pointer events; the desktop's opening is observed through URL
// handlers the test installs for every scheme it uses, so nothing is ever really opened.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <string>
#include <vector>

#include "platform/AutomationError.h"
#include "platform/Twips.h"
#include "plugin/controls/AboutBoxLauncher.h"
#include "plugin/controls/HyperLabel.h"

using namespace kiv;

namespace {

// Stands in for the desktop: Qt calls open() by its name, so it has to stay a slot, and the class
// needs the moc include at the end of the file.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }

public:
    std::vector<std::string> opened;
};

// "c" is here because a path such as C:\Windows reads as a URL with the drive letter as its
// scheme.
const char* const kSchemes[] = {"http", "https", "file", "javascript", "mailto", "ftp", "c"};

class HyperLabelTest : public ::testing::Test {
protected:
    // The window must be exposed before a test sends pointer events. Its 300 x 100 size leaves
    // free ground around (290, 90), where pointerAway() parks the pointer.
    void SetUp() override {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        container.resize(300, 100);
        link = new HyperLabel(&container, "HyperLabel1");
        link->move(10, 10);
        container.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    }
    // The handlers are global to the process and point at this fixture's recorder, so they must go
    // before it is destroyed.
    void TearDown() override {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // In the label's own coordinates, so it is passed together with the label as the event's
    // target.
    QPoint captionMiddle() const { return link->label().rect().center(); }
    void pointerAway() { QTest::mouseMove(&container, {290, 90}); }

    UrlRecorder recorder;
    QWidget container;
    HyperLabel* link = nullptr; // owned by the container
};

TEST_F(HyperLabelTest, HyperJumpOpensOnlyWebAddresses) {
    const struct {
        const char* url;
        int32_t result;
        bool opened;
    } cases[] = {
        {"", 0, false},
        {"http://www.example.com", HyperLabel::kJumpOpened, true},
        {"HTTPS://Example.com/support?lang=en", HyperLabel::kJumpOpened, true},
        {"javascript:alert(1)", 5, false},
        {"file:///etc/passwd", 5, false},
        {"/usr/bin/xterm", 5, false},
        {"C:\\Windows\\system32\\calc.exe", 5, false},
        {"mailto:support@example.com", 5, false},
        {"ftp://example.com/", 5, false},
        {"http://", 5, false},
        {"http:///etc/passwd", 5, false},
    };
    for (const auto& c : cases) {
        recorder.opened.clear();
        EXPECT_EQ(link->HyperJump(c.url), c.result) << c.url;
        EXPECT_EQ(recorder.opened.size(), c.opened ? 1u : 0u) << c.url;
    }
    // Keeps the success value apart from 0 and 5 for callers that compare the result with 32.
    EXPECT_GT(HyperLabel::kJumpOpened, 32);
}

// Both events come on every click, even when the address is empty, refused or cancelled. Only the
// opening between them depends on the case.
TEST_F(HyperLabelTest, ClickOpensTheAddressUnlessCancelledAndAlwaysRaisesClick) {
    const struct {
        const char* url;
        bool cancel;
        size_t opened;
    } cases[] = {
        {"http://www.example.com", false, 1},
        {"http://www.example.com", true, 0},
        {"", false, 0},
        {"file:///bin/sh", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.cancel ? ", cancelled" : ""));
        recorder.opened.clear();
        link->setURL(c.url);
        std::vector<std::string> order;
        const auto before = QObject::connect(link, &HyperLabel::BeforeHyperJump, [&](bool& Cancel) {
            // Cancel must arrive as false each time, so the cancelled row cannot affect the ones
            // after it.
            EXPECT_FALSE(Cancel);
            order.push_back("BeforeHyperJump");
            Cancel = c.cancel;
        });
        const auto click = QObject::connect(link, &HyperLabel::Click, [&] {
            // The recorder is filled during the jump, so its state at this moment shows whether
            // the opening came before Click.
            order.push_back(recorder.opened.empty() ? "Click" : "Click after opening");
        });
        QTest::mouseClick(&link->label(), Qt::LeftButton, {}, captionMiddle());
        // The lambdas hold references to this round's order and c; left connected, they would run
        // on dead objects at the next click.
        QObject::disconnect(before);
        QObject::disconnect(click);
        EXPECT_EQ(recorder.opened.size(), c.opened);
        const std::vector<std::string> expected = {"BeforeHyperJump",
                                                   c.opened != 0 ? "Click after opening" : "Click"};
        EXPECT_EQ(order, expected);
    }
    // The picture style clicks the same way.
    link->setURL("https://www.example.com");
    link->setStyle(1);
    recorder.opened.clear();
    QTest::mouseClick(&link->image(), Qt::LeftButton, {}, link->image().rect().center());
    EXPECT_EQ(recorder.opened.size(), 1u);
}

// With Hover off the link look is permanent, even without an address. With Hover on it needs both
// an address and the pointer over the caption.
TEST_F(HyperLabelTest, LookFollowsHoverModeAndPointer) {
    link->setForeColor(0x000000); // black
    link->setLinkColor(0xFF0000); // blue as 0x00BBGGRR
    const QColor plain(0, 0, 0), linkColour(0, 0, 255);
    const struct {
        bool hover;
        const char* url;
        bool pointerOver;
        bool linkLook;
    } cases[] = {
        {false, "http://x.example", false, true},
        {false, "", false, true},
        {true, "http://x.example", false, false},
        {true, "http://x.example", true, true},
        {true, "", true, false}, // no address: the pointer changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Hover " << c.hover << ", URL '" << c.url
                                          << "', pointer over " << c.pointerOver);
        // Each row starts with the pointer outside, so that the later move enters the caption
        // anew, even after a row that left it there.
        pointerAway();
        link->setHover(c.hover);
        link->setURL(c.url);
        if (c.pointerOver)
            QTest::mouseMove(&link->label(), captionMiddle());
        EXPECT_EQ(link->label().palette().color(QPalette::WindowText),
                  c.linkLook ? linkColour : plain);
        EXPECT_EQ(link->label().font().underline(), c.linkLook);
    }
    // Leaving the caption gives the plain look back.
    link->setHover(true);
    link->setURL("http://x.example");
    // The last row left the pointer on the caption's middle; one pixel aside makes this a real
    // move.
    QTest::mouseMove(&link->label(), captionMiddle() + QPoint(1, 0));
    EXPECT_TRUE(link->hovering()) << "the address was set while the pointer rested there";
    pointerAway();
    EXPECT_FALSE(link->hovering());
    EXPECT_FALSE(link->label().font().underline());
}

// Catches by hand, since the number, source and description of the error are checked as well as
// the throw. BackStyle is never set here, so the 1 it keeps is its initial value.
TEST_F(HyperLabelTest, IllegalStyleValuesRaise380AndKeepTheValue) {
    link->setStyle(1);
    for (const int32_t bad : {2, -1}) {
        try {
            link->setStyle(bad);
            ADD_FAILURE() << "Style " << bad << " accepted";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::rterr::InvalidProperty);
            EXPECT_EQ(e.source(), "HyperLabel.Style");
            EXPECT_EQ(e.description(), "Illegal Property Value");
        }
        EXPECT_EQ(link->Style(), 1);
        try {
            link->setBackStyle(bad);
            ADD_FAILURE() << "BackStyle " << bad << " accepted";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::rterr::InvalidProperty);
            EXPECT_EQ(e.source(), "HyperLabel.BackStyle");
        }
        EXPECT_EQ(link->BackStyle(), 1);
    }
}

TEST_F(HyperLabelTest, CaptionIsPlainTextAndSizesTheControl) {
    QSignalSpy changes(link, &HyperLabel::Change);
    QSignalSpy resizes(link, &HyperLabel::Resize);
    const std::string caption = "<b>www.example.com</b>";
    link->setCaption(caption);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_GE(resizes.size(), 1);
    // The width of the literal text, tags included. Were the caption read as rich text, the tags
    // would vanish and the label could come out narrower than this.
    const int plainWidth =
        link->label().fontMetrics().horizontalAdvance(QString::fromStdString(caption));
    EXPECT_GE(link->width(), plainWidth) << "the tags show as text";
    EXPECT_EQ(link->size(), link->label().size());
    EXPECT_EQ(link->ScaleWidth(), std::lround(qel::pixelsToTwips(link->width())));
}

// A caption or picture set while the other style is showing is stored without an event or a new
// size. The switch to style 1 then takes up the 20 x 12 picture set earlier, and that raises no
// Change either.
TEST_F(HyperLabelTest, ChangeComesOnlyForTheShownPart) {
    QSignalSpy changes(link, &HyperLabel::Change);
    QPixmap red(20, 12);
    red.fill(Qt::red);
    link->setPicture(red); // style 0: no layout, no event
    EXPECT_EQ(changes.size(), 0);

    link->setStyle(1);
    EXPECT_EQ(link->size(), QSize(20, 12));
    EXPECT_FALSE(link->label().isVisible());
    link->setCaption("other"); // style 1: no layout, no event
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(link->size(), QSize(20, 12));

    link->setPicture(QPixmap()); // none: the default picture
    EXPECT_EQ(changes.size(), 1);
    EXPECT_FALSE(link->image().pixmap().isNull());
    // Compared in device-independent pixels, the unit of widget sizes, because the default picture
    // may carry a pixel ratio other than 1.
    EXPECT_EQ(link->size(), link->image().pixmap().deviceIndependentSize().toSize());
}

TEST_F(HyperLabelTest, AboutCallsTheRegisteredAboutBox) {
    int shown = 0;
    setAboutBoxLauncher([&shown] { ++shown; });
    link->About();
    // The launcher captures a local by reference and is set outside the fixture, so it is cleared
    // before the test ends. The second About() must then do nothing, which leaves the count at 1.
    setAboutBoxLauncher({});
    link->About();
    EXPECT_EQ(shown, 1);
}

} // namespace

#include "HyperLabelTest.moc"
