/*
 * Opens the modal error box frmError, clicks its buttons by object name and checks its size,
 * captions, written XML copies and the URLs it asks to open. Apart from the parsing and file
 * helpers, the work runs through test::driveModal, which takes two functions: one acts on the open
 * window, the other opens it with ShowMe. The acting function ends with a click on Command1, and
 * files and URLs are checked once driveModal has returned. The fixture sends file URLs to a
 * catcher, so the tests see each request in the order it was made.
 */
#include "common/frmError.h"
#include "language/Parlance.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "testing/ModalDriver.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

using namespace qel;
namespace fs = std::filesystem;

// Receives what the box asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival; the test of the View buttons relies on the configuration being
    // first and the options second.
    std::vector<QUrl> urls;
public slots:
    // Qt finds this slot by the name given to setUrlHandler, so a rename here must also be made in
    // SetUp.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

// A literal that does not parse fails the test, but the document is still returned and the test
// runs on.
std::shared_ptr<pugi::xml_document> parse(const char* xml) {
    auto doc = std::make_shared<pugi::xml_document>();
    EXPECT_TRUE(doc->load_string(xml));
    return doc;
}

// A file that cannot be opened gives an empty string, so callers first assert that it exists.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t modeOf(const fs::path& p) {
    // Zeroed so that a failed stat yields mode 0, which matches none of the modes expected below.
    struct stat st {};
    ::stat(p.c_str(), &st);
    // The mask drops the file type, so a regular file readable and writable by its owner alone
    // compares as 0600.
    return st.st_mode & 0777;
}

class FrmErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The catcher must be in place before a box is shown, or a View button would hand the file
        // to the real desktop.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        for (auto* lang : {&host, &plugin})
            lang->setPath((test::binDir() / "lang").string());
        // The two objects share folder and language and differ in application ID alone, so a
        // difference in their texts comes from that ID.
        host.setAppID(kHostAppID);
        plugin.setAppID(kPluginAppID);
        host.setLCID(0x409);
        plugin.setLCID(0x409);
    }
    // Runs before the fixture's members are destroyed, so Qt is never left holding a pointer to a
    // dead catcher.
    void TearDown() override { QDesktopServices::unsetUrlHandler("file"); }

    // Declared first, so it is set up before the other members and outlives them.
    test::IsolatedUserDirs dirs;
    UrlCatcher catcher;
    Parlance host;
    Parlance plugin;
};

QPushButton* button(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(name);
    // An ASSERT cannot be used in a function that returns a value, so a missing button is recorded
    // here and the null is returned.
    EXPECT_NE(b, nullptr) << name;
    return b;
}

} // namespace

TEST_F(FrmErrorTest, OpensSmallAndTogglesDetailsInEitherTextSet) {
    // Each row pairs a text set with the language object that holds it; the expected OK caption
    // differs by its ampersand.
    const struct {
        Parlance* lang;
        ErrorBoxTexts texts;
        const char* ok;
        const char* details;
    } cases[] = {{&host, kHostErrorBoxTexts, "OK", "Details"},
                 {&plugin, kPluginErrorBoxTexts, "&OK", "Details"}};
    for (const auto& c : cases) {
        frmError box(languageControlOf(*c.lang), c.texts);
        test::driveModal(
            "frmError",
            [&](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), "Plant title");
                EXPECT_EQ(w->findChild<QPlainTextEdit*>("Text1")->toPlainText(),
                          "The gateway does not answer.");
                EXPECT_EQ(button(w, "Command1")->text(), c.ok);
                QPushButton* details = button(w, "Command2");
                EXPECT_EQ(details->text(), QString(c.details) + " >>");
                EXPECT_EQ(w->height(), twipsToPixels(frmError::kSmallHeightTwips));
                details->click();
                EXPECT_EQ(details->text(), QString("<< ") + c.details);
                EXPECT_EQ(w->height(), twipsToPixels(frmError::kLargeHeightTwips));
                // The number of the details text is part of the name, so text sets with different
                // numbers do not overwrite each other's picture.
                w->grab().save(QString::fromStdString(
                    (test::artifactDir() / ("frmError_" + std::to_string(c.texts.details) + ".png"))
                        .string()));
                details->click();
                EXPECT_EQ(w->height(), twipsToPixels(frmError::kSmallHeightTwips));
                // Without a configuration its button does nothing.
                EXPECT_FALSE(button(w, "Command3")->isEnabled());
                EXPECT_TRUE(button(w, "Command4")->isEnabled());
                button(w, "Command1")->click();
            },
            [&] {
                box.ShowMe(parse("<Options/>"), nullptr, "The gateway does not answer.",
                           "Plant title");
            });
    }
    // The checks above compare the box with the same constants and would follow a change in them;
    // these two pin the results to real pixel counts.
    EXPECT_EQ(twipsToPixels(frmError::kSmallHeightTwips), 120);
    EXPECT_EQ(twipsToPixels(frmError::kLargeHeightTwips), 258);
}

// A long diagnosis shows whole: the text box grows (the controls under it move along) up to half
// the screen; beyond that it scrolls.
TEST_F(FrmErrorTest, ALongDescriptionShowsWholeUpToHalfTheScreen) {
    const std::string diagnosis =
        "Cfg file corrupt\nSubscript out of range: transaction block at 5253 points past the end "
        "of the configuration image. The configuration read from the gateway cannot be shown; "
        "apply a configuration from a file to the gateway, then scan it again.";
    // The first text must fit without scrolling; the second has 200 line breaks, which makes 201
    // lines and is meant to pass the limit.
    struct Case {
        std::string text;
        bool scrolls;
    } cases[] = {{diagnosis, false}, {std::string(40, 'x') + std::string(200, '\n'), true}};
    for (const Case& c : cases) {
        frmError box(languageControlOf(host), kHostErrorBoxTexts);
        test::driveModal(
            "frmError",
            [&](QWidget* w) {
                auto* text = w->findChild<QPlainTextEdit*>("Text1");
                EXPECT_EQ(text->verticalScrollBar()->maximum() > 0, c.scrolls) << c.text;
                // The text may take up to half the screen, and the rest of the box needs at most
                // its usual small height on top of that.
                EXPECT_LE(w->height(), w->screen()->availableGeometry().height() / 2 +
                                           twipsToPixels(frmError::kSmallHeightTwips));
                // Fails if the text box grows but the controls under it stay where they were.
                EXPECT_GT(button(w, "Command1")->y(), text->geometry().bottom());
                QPushButton* details = button(w, "Command2");
                const int small = w->height();
                details->click();
                // Details adds the same amount whatever the height of the text: 258 - 120 = 138
                // pixels, by the sizes pinned in the first test.
                EXPECT_EQ(w->height() - small, twipsToPixels(frmError::kLargeHeightTwips) -
                                                   twipsToPixels(frmError::kSmallHeightTwips));
                EXPECT_GT(w->findChild<QLabel*>("Label2")->y(), details->geometry().bottom());
                if (!c.scrolls)
                    w->grab().save(QString::fromStdString(
                        (test::artifactDir() / "frmError_long.png").string()));
                button(w, "Command1")->click();
            },
            [&] { box.ShowMe(nullptr, nullptr, c.text, "Plant title"); });
    }
}

TEST_F(FrmErrorTest, ViewWritesAPrivateCopyWithoutPasswordsAndOpensIt) {
    // Holds a password in each of three forms: an attribute, an element with a Value, and a
    // Property whose Name says so. The Pump node shows that ordinary content survives the removal.
    auto config = parse(R"(<Configuration Name="Plant" DownloadPassword="dl123">
        <Gateway><UploadPassword Value="up456"/><Property Name="Password" Value="pw789"/>
        <Node Name="Pump" Value="7"/></Gateway></Configuration>)");
    auto options = parse("<Options><FileType>cfg</FileType></Options>");
    frmError box(languageControlOf(host), kHostErrorBoxTexts);
    test::driveModal(
        "frmError",
        [&](QWidget* w) {
            button(w, "Command2")->click();
            // Configuration before options: this order decides the order of the caught URLs
            // checked below.
            button(w, "Command3")->click();
            button(w, "Command4")->click();
            button(w, "Command1")->click();
        },
        [&] { box.ShowMe(options, config, "Failed", "Title"); });

    const fs::path cfg = frmError::documentPath("Config.xml");
    const fs::path opt = frmError::documentPath("Options.xml");
    EXPECT_EQ(cfg.parent_path(), userDataDir());
    // Asserted, because the mode and content checks below mean nothing without the files.
    ASSERT_TRUE(fs::exists(cfg));
    ASSERT_TRUE(fs::exists(opt));
    EXPECT_EQ(modeOf(cfg), 0600u);
    EXPECT_EQ(modeOf(opt), 0600u);
    EXPECT_EQ(modeOf(userDataDir()), 0700u);
    const std::string text = readFile(cfg);
    EXPECT_NE(text.find("Pump"), std::string::npos) << text;
    // Searches for the secret values themselves, so a password left under another element or
    // attribute name is found too.
    for (const char* secret : {"dl123", "up456", "pw789"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    EXPECT_NE(readFile(opt).find("<FileType>cfg</FileType>"), std::string::npos);
    // Asserted, since the next two lines index into the list.
    ASSERT_EQ(catcher.urls.size(), 2u);
    EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), cfg.string());
    EXPECT_EQ(catcher.urls[1].toLocalFile().toStdString(), opt.string());
    // Nothing is written beside the program.
    EXPECT_FALSE(fs::exists(test::binDir() / "Config.xml"));
}

#include "frmErrorTest.moc"

TEST_F(FrmErrorTest, ADocumentThatCannotBeWrittenIsReportedNotOpened) {
    // A directory standing at the path of the file makes the write fail without touching
    // permissions.
    std::filesystem::create_directories(frmError::documentPath("Config.xml"));
    ScriptedAnswerer answers;
    // Turns a failure reported by the answerer into a failure of this test.
    answers.onFailure([](const std::string& f) { ADD_FAILURE() << f; });
    answers.expectMessage("Config.xml");
    frmError box(languageControlOf(host), kHostErrorBoxTexts);
    test::driveModal(
        "frmError",
        [&](QWidget* w) {
            button(w, "Command3")->click();
            button(w, "Command1")->click();
        },
        [&] { box.ShowMe(nullptr, parse("<Configuration/>"), "Failed", "Title"); });
    // Nothing pending means that the expected message did appear; the empty URL list then shows
    // that the box went no further.
    EXPECT_EQ(answers.pending(), 0u);
    EXPECT_TRUE(catcher.urls.empty());
}
