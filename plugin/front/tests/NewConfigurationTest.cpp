// Through the plug-in library with documents the plug-in makes itself: a new configuration of
// each shipped protocol, an insert into it, and a protocol change that makes the next one.
#include "FrontTestSupport.h"

#include "testing/PromptExpectations.h"
#include "testing/TestErrors.h"

namespace kivfront {
namespace {

class NewConfiguration : public LibraryFixture {
protected:
    NewConfiguration() {
        create();
        driver->start();
    }
    void newDocument() {
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(driver->config);
        driver->rekey();
    }
    void setProtocol(const char* value) {
        driver->config->select_node("//*[@Type='GWY']/Property[@Name='[Protocol]']")
            .node()
            .attribute("Value")
            .set_value(value);
    }
};

TEST_F(NewConfiguration, ProtocolChangeMakesTheNextConfigurationAndEmptiesTheClipboard) {
    newDocument();
    const auto firstOptions = driver->options;
    ASSERT_TRUE(driver->config->select_node("//*[@Type='Node']"));
    // A node inserted and copied: the clipboard holds it.
    auto r = driver->nodeAction(2, driver->keyAt("//*[@Type='Sub-network']"));
    EXPECT_EQ(r.nodeKey, "RebuildLastChildLabelEdit");
    driver->nodeAction(-15, driver->keyAt("//*[@Type='Node']"));

    // Each shipped protocol in turn; the configuration has no unsaved changes for the host, which
    // does not warn: only the question whether the configuration may be replaced.
    for (const char* protocol : {"2", "3", "1"}) {
        SCOPED_TRACE(protocol);
        const pugi::xml_document* old = driver->config.get();
        setProtocol(protocol);
        qel::ExpectPrompts prompts;
        prompts.expectMessage(T(1351), qel::mb::OK);
        r = driver->nodeAction(-12, driver->keyAt("//*[@Type='GWY']"));
        EXPECT_EQ(r.nodeKey, "RebuildNewCfgBackInTree");
        EXPECT_NE(driver->config.get(), old);
        EXPECT_NE(driver->options, firstOptions);
        EXPECT_STREQ(driver->config->select_node("//*[@Type='GWY']/Property[@Name='[Protocol]']")
                         .node()
                         .attribute("Value")
                         .value(),
                     protocol);
    }
    // The clipboard went with the first change.
    std::string key = driver->keyAt("//*[@Type='Sub-network']");
    EXPECT_EQ(qel::test::errorNumberOf([&] { driver->action(-14, key); }),
              qel::rterr::ObjectNotSet);
}

} // namespace
} // namespace kivfront
