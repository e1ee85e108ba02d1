// Saving and applying what the gateway cannot take back whole, against the simulated gateway on a
// pseudo-terminal: a configuration past the protocol's transaction limit is named in the warning
// of Save and refused by Apply, and an Apply that ends before its download leaves the names the
// next Scan gives the gateway's configuration as they were.
#include "LinkTestSupport.h"

#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"

#include <functional>

namespace kivfront {
namespace {

namespace fs = std::filesystem;

// The building steps are public: the table's rows call them.
class ApplyRefusal : public LinkFixture {
public:
    ApplyRefusal() {
        // The warning before writing shows just the parts it names.
        writeLanguage(folder.path(),
                      {{1280, "T1280 XXXX"}, {1281, "XXXX @YYYY"}, {1336, "XXXX YYYY ZZZZ"}});
        driver->start();
        startLink();
        goOnline();
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        // Named already: the name window does not come up.
        state().ConfigName = "line";
        validate();
    }

    pugi::xml_node at(const std::string& xpath) const {
        return driver->config->select_node(xpath.c_str()).node();
    }
    void validate() {
        driver->rekey();
        std::string key;
        (*driver)->Validate(driver->options, driver->config, key);
    }
    void act(int32_t index, const std::string& xpath) {
        driver->nodeAction(index, driver->keyAt(xpath));
    }
    void rename(const std::string& xpath, const char* name) {
        at(xpath).attribute("Name") = name;
        act(kRenamed, xpath);
    }
    // Two nodes of 25 folders each, at addresses 1 and 2, as a file of an older version holds
    // them: 100 transactions where the protocol reads 50.
    void buildPastTheLimit() {
        rename(kNode, "First");
        for (int i = 0; i < 25; ++i) {
            act(kAddTransactionsFolder, kNode);
        }
        pugi::xml_node second = at(kSubNetwork).append_copy(at(kNode));
        second.attribute("Name") = "Second";
        kiv::SetPropertyValue(second, "[SlaveAddress]", 2);
        validate();
        ASSERT_EQ(driver->config->select_nodes("//*[@Type='Transaction']").size(), 100u);
    }

    // Config set as the host's Save or Apply makes it (Apply announces itself with -6 first); the
    // description of the error it raised, empty when none.
    std::string write(int16_t device, const std::string& file = {}) {
        if (device == qel::DevModule) {
            std::string key;
            driver->action(kApply, key);
        }
        try {
            std::string path = file, language;
            (*driver)->Config(device, driver->options, path, language, driver->config);
        } catch (const qel::AutomationError& e) {
            return e.description();
        }
        return {};
    }
    // Scan: the gateway's configuration as the tree would show it (type, name, slave address).
    std::string scan() {
        int16_t device = qel::DevModule;
        std::string path, language;
        const qel::XmlDocument scanned = (*driver)->Config(device, driver->options, path, language);
        EXPECT_TRUE(scanned);
        if (!scanned) {
            return {};
        }
        driver->config = scanned;
        validate();
        std::string out;
        for (const pugi::xpath_node n : scanned->select_nodes("//*[@Type='Node' or "
                                                              "@Type='Transactions']")) {
            const pugi::xml_node e = n.node();
            out += std::string(kiv::TypeOf(e)) + " \"" + e.attribute("Name").value() + "\"";
            if (kiv::HasType(e, kiv::doctype::Node)) {
                out += " @" + std::to_string(static_cast<int>(kiv::PropertyValue(
                                  e, "[SlaveAddress]", driver->options->document_element())));
            }
            out += "\n";
        }
        return out;
    }
};

TEST_F(ApplyRefusal, PastTheTransactionLimitSaveNamesTheDroppedNodeAndApplyWritesNothing) {
    {
        Prompts prompts;
        ASSERT_EQ(write(qel::DevModule), "");
    }
    const std::string gatewayBefore = scan();
    buildPastTheLimit();
    {
        Prompts prompts;
        EXPECT_EQ(write(qel::DevDisk, (folder.path() / "older.cfg").string()), "");
        ASSERT_EQ(prompts.seen.size(), 1u) << "the warning before saving";
        EXPECT_NE(prompts.seen[0].find("Second @2"), std::string::npos) << prompts.seen[0];
        EXPECT_EQ(prompts.seen[0].find("First @1"), std::string::npos) << prompts.seen[0];
    }
    {
        Prompts prompts;
        EXPECT_EQ(write(qel::DevModule), "100 50 50");
        EXPECT_TRUE(prompts.seen.empty()) << "refused before any question";
    }
    EXPECT_EQ(scan(), gatewayBefore);
}

struct Refusal {
    const char* name;
    std::function<void(ApplyRefusal&)> prepare; // what more the user built
    int text;                                   // the question answered
    int button;
};

TEST_F(ApplyRefusal, AnApplyEndedBeforeItsDownloadKeepsTheNamesTheGatewayHas) {
    act(kAddTransactionsFolder, kNode);
    rename(kFolder, "Inlet");
    rename(kNode, "Pump 9");
    {
        Prompts prompts;
        ASSERT_EQ(write(qel::DevModule), "");
    }
    const std::string applied = scan();
    EXPECT_EQ(applied, "Node \"Pump 9\" @1\nTransactions \"Inlet\"\n")
        << "a download that succeeded keeps its names";

    const std::vector<Refusal> refusals = {
        {"Cancel at the read-back warning", [](ApplyRefusal& t) { t.act(kNewNode, kSubNetwork); },
         1280, qel::mb::Cancel},
        {"No to the duplicate address",
         [](ApplyRefusal& t) {
             t.act(kNewNode, kSubNetwork);
             t.act(kAddTransactionsFolder, "(//*[@Type='Node'])[2]");
         },
         1343, qel::mb::No},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        rename(kFolder, "Cancelled");
        rename(kNode, "Other");
        r.prepare(*this);
        validate();
        Prompts prompts;
        prompts.on(r.text, r.button);
        EXPECT_EQ(write(qel::DevModule), "");
        ASSERT_FALSE(prompts.seen.empty());
        EXPECT_NE(prompts.seen.back().find(T(r.text)), std::string::npos);
        EXPECT_EQ(scan(), applied);
    }
}

} // namespace
} // namespace kivfront
