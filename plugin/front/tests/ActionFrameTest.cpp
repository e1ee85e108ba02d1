// The frame of every action: the caption, indexes without a row, the queries that answer at
// once, and the error rule (the last error wins, each call records its own errors, the protocol
// and interface selection are put back).
#include "FrontTestSupport.h"

#include "platform/Prompts.h"
#include "testing/PromptExpectations.h"

namespace kivfront {
namespace {

using Frame = LibraryFixture;

// Whatever the action leaves in key is dropped here, so callers compare only the returned text;
// tests that care about the key call action themselves.
std::string caption(qel::test::PluginDriver& driver, int32_t index = 0) {
    std::string key = "Node-1";
    return driver.action(index, key);
}

// An empty text 1266 gives the built-in layout of name, protocol and " - ". Otherwise the text is
// the template: %rpn becomes "GWY", %ipn is replaced at both places it occurs, and %ccn yields
// nothing here, so "%rpn - %ccn" ends as "GWY - ". Placeholders are case-sensitive, which is why
// "%RPN plain" comes back as it stands.
TEST_F(Frame, CaptionFollowsTheTemplateText) {
    struct Case {
        const char* templateText;
        const char* expected;
    };
    const Case cases[] = {
        {"", "GWY Modbus RTU master - "},
        {"%rpn - %ccn", "GWY - "},
        {"[%ipn|%ipn]", "[Modbus RTU master|Modbus RTU master]"},
        {"%RPN plain", "%RPN plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateText);
        // The text has to be in place before the driver is created and started, so each case
        // writes it first and then builds a new driver.
        writeLanguage(folder.path(), {{1266, c.templateText}});
        create();
        driver->start();
        EXPECT_EQ(caption(*driver), c.expected);
        driver.reset();
    }
}

TEST_F(Frame, WithoutOptionsTheProtocolNameIsEmpty) {
    writeLanguage(folder.path(), {{1266, ""}});
    create();
    driver->start();
    // Dropped only after start. The empty protocol name leaves its two surrounding spaces side by
    // side in "GWY  - ".
    driver->options.reset();
    EXPECT_EQ(caption(*driver), "GWY  - ");
}

TEST_F(Frame, IndexesWithoutARow) {
    create();
    driver->start();
    const std::string expected = caption(*driver);
    // Negative indexes without a row fall back quietly to the caption of index 0, while the
    // positive ones below raise an abort error that carries the index, such as "Action Index 60
    // not recognized".
    for (int32_t index : {-3, -4, -13, -99}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(caption(*driver, index), expected);
    }
    for (int32_t index : {3, 60, 9999}) {
        SCOPED_TRACE(index);
        try {
            caption(*driver, index);
            ADD_FAILURE() << "no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::kErrAbort);
            EXPECT_EQ(e.source(), "Action");
            EXPECT_EQ(e.description(), "Action Index " + std::to_string(index) + " not recognized");
        }
    }
}

TEST_F(Frame, QueriesAnswerAtOnceWithoutDocuments) {
    create();
    driver->start();
    // With both documents gone, an answer that needed either of them could not come out right.
    driver->config.reset();
    driver->options.reset();
    struct Case {
        int32_t index;
        const char* answer;
    };
    const Case cases[] = {{-48, "KIVVRNConfig\\1"},
                          {-47, "GWY Config Tool"},
                          {-46, T(1270).c_str()},
                          {-45, T(1079).c_str()},
                          {-38, "1.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::string key = "kept";
        EXPECT_EQ(driver->action(c.index, key), c.answer);
        EXPECT_EQ(key, "kept");
    }
    std::string key = "kept";
    const std::string online = driver->action(-42, key);
    // The answer is not fixed by the test setup, so only its two possible spellings are checked.
    EXPECT_TRUE(online == "True" || online == "False") << online;
    EXPECT_EQ(key, "kept");
}

// A configuration whose answer frame uses the handshake bytes, so that pastes and loads show the
// handshake warning.
class ErrorRule : public InProcessFixture {
protected:
    // The data item Low starts at address 0 with length 2, which puts it on the handshake bytes.
    ErrorRule() {
        useProtocol(1, 1);
        driver->useConfiguration(
            "<Config Name=\"Config\"><Device Type=\"Fieldbus\" Name=\"Fieldbus\"/>"
            "<Device Type=\"GWY\" Name=\"GWY\"><Property Name=\"[Protocol]\" Value=\"1\"/></Device>"
            "<Device Type=\"Sub-network\" Name=\"Sub-network\"><Node Type=\"Node\" Name=\"N\">"
            "<Transaction Type=\"Transaction\" Name=\"Answer\"><Property Name=\"[InstanceType]\" "
            "Value=\"2\"/><Data Type=\"Data\" Name=\"Low\"><Property Name=\"[Address]\" "
            "Value=\"0\"/><Property Name=\"[Length]\" Value=\"2\"/></Data></Transaction>"
            "</Node></Device></Config>");
    }
    // Raised description of an action, empty when it raised nothing.
    std::string errorOf(int32_t index, const std::string& xpath) {
        // The key is looked up on every call, so the xpath must match the configuration loaded at
        // that moment.
        std::string key = driver->keyAt(xpath);
        try {
            driver->action(index, key);
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.source(), "Action");
            return e.description();
        }
        return {};
    }
};

TEST_F(ErrorRule, TheLastOfTwoErrorsWinsAndTheSelectionIsPutBack) {
    // The protocol value does not convert (first error), the answer frame hits the handshake
    // bytes (second error).
    driver->config->select_node("//Property[@Name='[Protocol]']")
        .node()
        .attribute("Value")
        .set_value("1e12");
    // Known values set before the action, so that the checks after it show whether the selection
    // came back.
    state().ProtocolIndex = 1;
    state().InterfaceIndex = 1;
    EXPECT_EQ(errorOf(-12, "//*[@Type='GWY']"), T(1173));
    EXPECT_EQ(state().ProtocolIndex, 1);
    EXPECT_EQ(state().InterfaceIndex, 1);
}

TEST_F(ErrorRule, ActionInAPromptsAnswerNeitherTakesNorDropsTheOuterError) {
    struct Case {
        const char* what;
        bool copyFirst;   // a clipboard makes the outer paste succeed
        int32_t nested;   // the action the prompt's answer runs
        bool outerRaises; // the outer paste's own error
    };
    const Case cases[] = {
        {"outer error, nested error", false, 3, true},
        {"outer error, nested success", false, 0, true},
        {"no outer error, nested error", true, 3, false},
    };
    // Records the error text of a paste with nothing copied, for comparison in the loop. It must
    // run before any case copies something.
    const std::string emptyClipboard = [&] {
        std::string key = driver->keyAt("//*[@Type='Node']");
        try {
            qel::ExpectPrompts prompts;
            prompts.expectMessage(T(1172));
            driver->action(-14, key);
        } catch (const qel::AutomationError& e) {
            return e.description();
        }
        return std::string();
    }();
    // An empty text would make "raised" and "did not raise" look alike in the comparisons below.
    ASSERT_FALSE(emptyClipboard.empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copying case stands last, so the two cases that need the paste to fail run before
        // this test has copied anything.
        if (c.copyFirst) {
            std::string key = driver->keyAt("//*[@Name='Low']");
            driver->action(-15, key);
        }
        int prompts = 0;
        std::string nestedError;
        // Runs while the outer paste is still in progress, so the action called inside is truly
        // nested.
        qel::setPromptHandler([&](const qel::Prompt& p) {
            ++prompts;
            EXPECT_EQ(p.text, T(1172));
            std::string key = "Node-1";
            int32_t index = c.nested;
            qel::XmlDocument config = driver->config, options = driver->options;
            try {
                (*driver)->Action(index, config, options, key);
            } catch (const qel::AutomationError& e) {
                // Caught inside the handler, so the nested error cannot unwind through the outer
                // action; it is only noted for the check below.
                nestedError = e.description();
            }
            return qel::PromptAnswer{};
        });
        const std::string outer = errorOf(-14, "//*[@Type='Node']");
        // The handler holds references to this pass's locals and must be removed before they go
        // out of scope.
        qel::setPromptHandler({});
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(nestedError, c.nested == 3 ? "Action Index 3 not recognized" : "");
        // In the first case the nested call raises "Action Index 3 not recognized", yet the outer
        // paste must still report its own text; in the last case that same nested error must not
        // surface at all.
        EXPECT_EQ(outer, c.outerRaises ? emptyClipboard : "");
        driver->useConfiguration(xmlText(*driver->config));
    }
}

} // namespace
} // namespace kivfront
