// Configurations downloaded to and uploaded from the simulated gateway on a pseudo-terminal
// through the real link library: the image on the gateway, the passwords and locks, the questions
// and refusals before a download, the firmware choice and its log, the fieldbus type of a new
// configuration, and a gateway that does not answer. These wait on line timing.
#include "ConfigIOSupport.h"
#include "EngineDocuments.h"

#include "BootLoaderMode.h"
#include "GatewaySimulator.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "link/tests/firmware/SRecordText.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigWrite.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NameExtension.h"
#include "plugin/document/Validate.h"

namespace kivdoc {

namespace {

using qel::sim::Bytes;

constexpr size_t kPasswords = 848;
constexpr size_t kPasswordsEnd = 861;

class GatewayConfig : public ConfigIOFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.errorText();
        link.setPortSource([this] {
            return std::vector<kiv::SerialPortEntry>{{sim.devicePath(), "gateway", "sim", 3}};
        });
        link.FindPorts(false);
        link.setCurrentPort(sim.devicePath());
        link.SetOffline(false);
        ASSERT_FALSE(link.IsOffline());
        state.FieldbusType = 5; // the type the simulated gateway reports
    }
    kiv::XmlDocumentPtr get(int16_t& device, const std::string& path = "") {
        return kiv::ConfigGet(state, front, device, options, path);
    }
    void set(int16_t device, const kiv::XmlDocumentPtr& doc, std::string path = "") {
        kiv::ConfigSet(state, front, device, *options, path, *doc);
    }
    // A configuration with node transactions that the image keeps whole (scheme 3 protocol).
    kiv::XmlDocumentPtr nodeConfiguration() {
        useShipped(1, 3);
        kiv::XmlDocumentPtr config = kiv::BuildLargestConfiguration(state, *options).config;
        keepTwoNodes(*config, 1, 3);
        kiv::Validate(state, options, config, "");
        state.FieldbusType = 5;
        state.ConfigName = "line3";
        return config;
    }
    // Puts a saved configuration into the gateway's image, as a download would.
    void putInGateway(const kiv::XmlDocumentPtr& config) {
        const std::string path = (dir / "put.cfg").string();
        set(qel::DevDisk, config, path);
        const std::string bytes = readText(path);
        sim.lock()->image.assign(bytes.begin(), bytes.end());
    }
    void setStatus(int protocol, int interfaceValue, int major, int minor, int fieldbus = 5) {
        auto g = sim.lock();
        g->statusRecord[8] = 0;
        g->statusRecord[9] = static_cast<uint8_t>(fieldbus);
        g->statusRecord[10] = 0;
        g->statusRecord[11] = static_cast<uint8_t>(interfaceValue);
        g->statusRecord[12] = 0;
        g->statusRecord[13] = static_cast<uint8_t>(protocol);
        g->statusRecord[14] = static_cast<uint8_t>(major);
        g->statusRecord[15] = static_cast<uint8_t>(minor);
    }
    size_t downloadPackets() const { return sim.frameCount(0x21); }
    void expectPromptsDone() const {
        EXPECT_TRUE(prompts.failures().empty())
            << (prompts.failures().empty() ? "" : prompts.failures().front());
        EXPECT_EQ(prompts.pending(), 0u);
    }
    static void expectError(const std::function<void()>& run, const std::string& description,
                            const std::string& source = "Config") {
        try {
            run();
            ADD_FAILURE() << "no error, expected " << description;
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::kErrAbort);
            EXPECT_EQ(e.source(), source);
            EXPECT_EQ(e.description(), description);
        }
    }

    qel::sim::GatewaySimulator sim;
    TempDir dir;
    qel::ScriptedAnswerer prompts;
};

TEST_F(GatewayConfig, DownloadThenUploadGivesTheSameDocument) {
    kiv::XmlDocumentPtr config = nodeConfiguration();
    pugi::xml_node renamed = config->select_node("(//*[@Type='Transaction'])[2]").node();
    renamed.attribute("Name").set_value("Pump");
    kiv::SetUserName(renamed, kiv::namedby::User);
    kiv::Validate(state, options, config, "");
    state.ConfigName = "line3";
    state.DownloadPassword = "abc";
    state.UploadPassword = "xy";
    state.PendingKeptDocument =
        kiv::BuildNameExtensionDocument(state, *options, *config); // -6 before Apply

    prompts.expectMessageStyled("T1213", qel::mb::YesNo | qel::mb::Question, qel::mb::Yes);
    set(qel::DevModule, config);
    EXPECT_EQ(downloadPackets(), 65u);

    const std::string path = (dir / "line3.cfg").string();
    set(qel::DevDisk, config, path);
    const std::string file = readText(path);
    const Bytes image = sim.lock()->image;
    ASSERT_EQ(file.size(), image.size());
    EXPECT_EQ(Bytes(image.begin() + kPasswords, image.begin() + kPasswordsEnd),
              (Bytes{0x61, 0x62, 0x63, 0, 0, 0, 0x78, 0x79, 0, 0, 0, 0, 0}));
    EXPECT_EQ(file.substr(kPasswords, kPasswordsEnd - kPasswords), std::string(13, '\0'));
    EXPECT_EQ(file.substr(0, kPasswords), std::string(image.begin(), image.begin() + kPasswords));
    EXPECT_EQ(file.substr(kPasswordsEnd), std::string(image.begin() + kPasswordsEnd, image.end()));

    const auto optionsBefore = options;
    state.ConfigName = "other";
    int16_t device = qel::DevModule;
    kiv::XmlDocumentPtr uploaded = get(device);
    ASSERT_TRUE(uploaded);
    EXPECT_NE(options, optionsBefore);
    EXPECT_EQ(state.ConfigName, "line3");
    EXPECT_EQ(state.CurrentPath, "T1112");
    EXPECT_TRUE(state.Changed);
    kiv::Validate(state, options, uploaded, "");
    EXPECT_EQ(normalForm(*uploaded), normalForm(*config));
    EXPECT_EQ(attrAt(*uploaded, "(//*[@Type='Transaction'])[2]", "UserName"), "1");
    EXPECT_EQ(front.passwordWindows, 0);
    expectPromptsDone();
}

TEST_F(GatewayConfig, UploadPasswordIsAskedUntilTheGatewayTakesIt) {
    putInGateway(nodeConfiguration());
    sim.lock()->uploadPassword = Bytes{'x', 'y', 0, 0, 0, 0};
    state.UploadPassword = "";

    front.passwords = {std::string("wrong"), std::string("xy")};
    int16_t device = qel::DevModule;
    EXPECT_TRUE(get(device));
    EXPECT_EQ(device, qel::DevModule);
    EXPECT_EQ(front.passwordWindows, 2);
    EXPECT_EQ(state.UploadPassword, ""); // used for that upload only

    sim.clearFrames();
    state.CurrentPath = "/keep/this.cfg";
    front.passwords = {std::nullopt};
    device = qel::DevModule;
    EXPECT_FALSE(get(device));
    EXPECT_EQ(device, qel::DevCancel);
    EXPECT_EQ(sim.frameCount(0x20), 0u);
    EXPECT_EQ(state.CurrentPath, "/keep/this.cfg");
}

TEST_F(GatewayConfig, DownloadLockIsOpenedWithThePasswordOrAskedFor) {
    const auto config = nodeConfiguration();
    state.ConfigName = "line3";
    sim.lock()->downloadPassword = Bytes{'a', 'b', 'c', 0, 0, 0};

    // The configuration has no password: the user chooses to remove the gateway's first.
    prompts.expectMessage("T1294", qel::mb::No);
    front.passwords = {std::nullopt};
    set(qel::DevModule, config);
    EXPECT_EQ(downloadPackets(), 0u);

    prompts.expectMessage("T1294", qel::mb::No);
    front.passwords = {std::string("bad"), std::string("abc")};
    set(qel::DevModule, config);
    EXPECT_EQ(front.passwordWindows, 3);
    EXPECT_EQ(downloadPackets(), 65u);
    EXPECT_EQ(state.DownloadPassword, "");

    // The plug-in's own password opens it without a window.
    sim.clearFrames();
    sim.lock()->downloadPassword = Bytes{'a', 'b', 'c', 0, 0, 0};
    state.DownloadPassword = "abc";
    prompts.expectMessage("T1213", qel::mb::Yes);
    set(qel::DevModule, config);
    EXPECT_EQ(front.passwordWindows, 3);
    EXPECT_EQ(downloadPackets(), 65u);
    expectPromptsDone();
}

// Applying a configuration without the passwords the gateway has asks first: Yes keeps the
// protection with the passwords given in the name window, No removes it, Cancel downloads
// nothing. Passwords the configuration holds go to the gateway without the question.
TEST_F(GatewayConfig, ApplyWithoutTheGatewaysPasswordsAsksToKeepOrRemoveThem) {
    const auto config = nodeConfiguration();
    const Bytes up{'u', 'p', 0, 0, 0, 0};
    const Bytes dn{'d', 'n', 0, 0, 0, 0};
    const Bytes none(6, 0);
    using Name = ScriptedFront::NameAnswer;
    struct Case {
        const char* what;
        const char *upload, *download;           // the configuration's
        std::optional<int> answer;               // to the question; none: not asked
        std::optional<std::optional<Name>> name; // the name window after Yes (inner none: Cancel)
        std::optional<std::string> password;     // the download password window's entry
        bool downloaded;
        Bytes gatewayUpload, gatewayDownload; // afterwards
    };
    const Case cases[] = {
        {"Cancel", "", "", qel::mb::Cancel, {}, {}, false, up, dn},
        {"No removes them", "", "", qel::mb::No, {}, "dn", true, none, none},
        {"Yes keeps them", "", "", qel::mb::Yes, Name{"line3", "up", "dn"}, {}, true, up, dn},
        {"Yes, then Cancel in the name window",
         "",
         "",
         qel::mb::Yes,
         std::optional<Name>{},
         {},
         false,
         up,
         dn},
        {"the upload password missing", "", "dn", qel::mb::No, {}, {}, true, none, dn},
        {"both in the configuration", "up", "dn", {}, {}, {}, true, up, dn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearFrames();
        sim.lock()->uploadPassword = up;
        sim.lock()->downloadPassword = dn;
        state.UploadPassword = c.upload;
        state.DownloadPassword = c.download;
        if (*c.download) {
            prompts.expectMessage("T1213", qel::mb::Yes);
        }
        if (c.answer) {
            prompts.expectMessageStyled("T1294", qel::mb::YesNoCancel | qel::mb::Question,
                                        *c.answer);
        }
        front.names.clear();
        if (c.name) {
            front.names.push_back(*c.name);
        }
        front.passwords.clear();
        if (c.password) {
            front.passwords.push_back(*c.password);
        }
        const int windows = front.passwordWindows;
        set(qel::DevModule, config);
        EXPECT_EQ(prompts.pending(), 0u);
        EXPECT_TRUE(front.names.empty()) << "the name window did not come";
        EXPECT_EQ(front.passwordWindows - windows, c.password ? 1 : 0);
        EXPECT_EQ(downloadPackets(), c.downloaded ? 65u : 0u);
        EXPECT_EQ(sim.lock()->uploadPassword, c.gatewayUpload);
        EXPECT_EQ(sim.lock()->downloadPassword, c.gatewayDownload);
    }
    expectPromptsDone();
}

// As the technician met it: passwords applied, then a new configuration and a Scan with the
// upload password; the scanned configuration holds none, so Apply asks before it would remove
// the gateway's, and after No the next Scan needs no password.
TEST_F(GatewayConfig, ApplyAfterScanRemovesPasswordsOnlyWhenTheUserSaysSo) {
    const auto config = nodeConfiguration();
    state.UploadPassword = "up";
    state.DownloadPassword = "dn";
    prompts.expectMessage("T1213", qel::mb::Yes);
    set(qel::DevModule, config);
    ASSERT_EQ(downloadPackets(), 65u);

    int16_t device = qel::DevNewDocument;
    ASSERT_TRUE(get(device));
    state.ConfigName = "line3";
    front.passwords = {std::string("up")};
    device = qel::DevModule;
    const auto scanned = get(device);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(state.UploadPassword, "");
    EXPECT_EQ(state.DownloadPassword, "");
    state.FieldbusType = 5; // the type the simulated gateway reports

    // Cancel keeps the gateway as it is.
    sim.clearFrames();
    prompts.expectMessage("T1294", qel::mb::Cancel);
    set(qel::DevModule, scanned);
    EXPECT_EQ(downloadPackets(), 0u);
    EXPECT_EQ(sim.lock()->uploadPassword, (Bytes{'u', 'p', 0, 0, 0, 0}));

    prompts.expectMessage("T1294", qel::mb::No);
    front.passwords = {std::string("dn")};
    set(qel::DevModule, scanned);
    EXPECT_EQ(downloadPackets(), 65u);
    const int windows = front.passwordWindows;
    device = qel::DevModule;
    EXPECT_TRUE(get(device));
    EXPECT_EQ(front.passwordWindows, windows) << "the protection was removed as chosen";
    expectPromptsDone();
}

// A download password set: question 1213; No opens the name window again with the current
// values, whose Cancel ends the download.
TEST_F(GatewayConfig, DownloadPasswordQuestion) {
    const auto config = nodeConfiguration();
    state.ConfigName = "line3";
    state.DownloadPassword = "abc";
    prompts.expectMessage("T1213", qel::mb::No);
    front.names = {std::nullopt};
    set(qel::DevModule, config);
    EXPECT_EQ(front.proposedNames, std::vector<std::string>{"line3"});
    EXPECT_EQ(downloadPackets(), 0u);

    prompts.expectMessage("T1213", qel::mb::No);
    front.names = {ScriptedFront::NameAnswer{"line4", "", ""}};
    set(qel::DevModule, config);
    EXPECT_EQ(state.ConfigName, "line4");
    EXPECT_EQ(downloadPackets(), 65u);
    expectPromptsDone();
}

// The gateway's product type against the registry's "GWYType": 0 is never refused.
TEST_F(GatewayConfig, AnotherProductIsRefused) {
    const auto config = nodeConfiguration();
    state.ConfigName = "line3";
    struct Case {
        int product;
        int16_t registry;
        bool refused;
    } cases[] = {{0, 0, false}, {0, 7, false}, {7, 0, true}, {7, 3, true}, {7, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.product) + " " + std::to_string(c.registry));
        sim.clearFrames();
        sim.lock()->information[25] = static_cast<uint8_t>(c.product);
        state.GWYType = c.registry;
        if (c.refused) {
            prompts.expectMessageStyled("T1265", qel::mb::OKOnly | qel::mb::Exclamation,
                                        qel::mb::OK);
        }
        set(qel::DevModule, config);
        EXPECT_EQ(downloadPackets(), c.refused ? 0u : 65u);
        EXPECT_EQ(sim.frameCount(0x30), c.refused ? 0u : 1u);
    }
    EXPECT_EQ(prompts.seen().size(), 2u);
    EXPECT_EQ(prompts.seen().front().title, "T1111");
    expectPromptsDone();
}

TEST_F(GatewayConfig, StatusErrorAnswerAndOtherFieldbus) {
    const auto config = nodeConfiguration();
    state.ConfigName = "line3";
    sim.addFault({.command = 0x30, .remaining = 1, .errorCode = 0x02});
    expectError([&] { set(qel::DevModule, config); }, "T1074");
    EXPECT_EQ(state.LastErrorText, "T1074");
    EXPECT_EQ(downloadPackets(), 0u);

    state.FieldbusType = 3;
    prompts.expectMessageStyled("T1127", qel::mb::YesNo | qel::mb::Exclamation, qel::mb::No);
    set(qel::DevModule, config);
    EXPECT_EQ(downloadPackets(), 0u);
    prompts.expectMessage("T1127", qel::mb::Yes);
    set(qel::DevModule, config);
    EXPECT_EQ(downloadPackets(), 65u);
    expectPromptsDone();
}

// An upload that ends with another failure than a lost gateway leaves the open configuration's
// path and changed flag alone.
TEST_F(GatewayConfig, FailedUploadKeepsPathAndChangedFlag) {
    putInGateway(nodeConfiguration());
    state.CurrentPath = "/keep/this.cfg";
    state.Changed = false;
    sim.addFault({.command = 0x20, .errorCode = 0x02});
    int16_t device = qel::DevModule;
    EXPECT_FALSE(get(device));
    EXPECT_EQ(state.CurrentPath, "/keep/this.cfg");
    EXPECT_FALSE(state.Changed);
    expectPromptsDone();
}

TEST_F(GatewayConfig, SilentGateway) {
    const auto config = nodeConfiguration();
    state.ConfigName = "line3";
    sim.addFault({.command = 0x21, .silent = true});
    prompts.expectMessage("<1161>"); // the link's lost-link report
    expectError([&] { set(qel::DevModule, config); }, "T1059");

    sim.clearFaults();
    link.setLinkLossReported(false);
    link.SetOffline(false);
    sim.addFault({.command = 0x20, .silent = true});
    prompts.expectMessage("<1161>"); // the link's lost-link report
    int16_t device = qel::DevModule;
    expectError([&] { get(device); }, "T1073");
    expectPromptsDone();
}

// Online, the gateway's fieldbus type is taken when the options list it.
TEST_F(GatewayConfig, NewConfigurationTakesTheGatewaysFieldbusType) {
    struct Case {
        int reported;
        double taken;
    } cases[] = {{5, 5}, {2, 2}, {4, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        useShipped(1, 1);
        setStatus(3, 2, 2, 16, c.reported);
        int16_t device = qel::DevNewDocument;
        const auto doc = get(device);
        ASSERT_TRUE(doc);
        EXPECT_EQ(kiv::PropertyValue(kiv::DeviceElement(*doc, kiv::doctype::Fieldbus),
                                     "[FieldbusType]", *options),
                  c.taken);
        EXPECT_EQ(state.FieldbusType, c.taken);
    }
}

// --- firmware

// A firmware file announcing version major.minor (the address of its header record).
std::string firmwareFile(int major, int minor) {
    const std::string text = fwtest::firmwareText(
        {{0x10400, fwtest::pattern(300, 1)}, {0x10B0A, fwtest::pattern(20, 2)}}, '2', '8', 0x10400);
    return fwtest::record('0', static_cast<uint32_t>(major << 8 | minor), {'f', 'w'}) + "\n" +
           text.substr(text.find('\n') + 1);
}

class FirmwareChoice : public GatewayConfig {
protected:
    void SetUp() override {
        GatewayConfig::SetUp();
        state.PluginFolder = products.folder();
        useShipped(1, 1); // RS232 Modbus: the list values 1 and 1
        int16_t device = qel::DevNewDocument;
        config = get(device);
        state.ConfigName = "line3";
        state.FieldbusType = 5;
    }
    fs::path firmwarePath() const { return products.folder() / "RS232" / "Modbus.a37"; }
    fs::path logPath() const { return qel::userDataDir() / "RS232" / "Modbus.log"; }

    ProductCopy products;
    kiv::XmlDocumentPtr config;
};

TEST_F(FirmwareChoice, DecisionTable) {
    enum Outcome {
        ConfigOnly,
        Nothing,
        DownloadAll,
        VersionUnread, // the firmware file announces no version: nothing is sent, no log
    };
    struct Case {
        const char* what;
        std::optional<std::string> file;
        int protocol, major, minor; // what the gateway reports (interface 1)
        std::optional<int32_t> window;
        const char* startOptions;
        Outcome outcome;
        const char* log; // expected lines after the path line; null: no log
    } cases[] = {
        {"no file", std::nullopt, 1, 2, 3, {}, "", ConfigOnly, nullptr},
        {"equal", firmwareFile(2, 3), 1, 2, 3, {}, "", ConfigOnly, nullptr},
        {"gateway newer, OK", firmwareFile(2, 3), 1, 2, 4, 0, "", ConfigOnly, nullptr},
        {"gateway newer, Cancel", firmwareFile(2, 3), 1, 2, 4, -1, "", Nothing, nullptr},
        {"2.0 is newer than 1.100", firmwareFile(1, 100), 1, 2, 0, 0, "", ConfigOnly, nullptr},
        {"gateway older",
         firmwareFile(2, 3),
         1,
         2,
         2,
         {},
         "",
         DownloadAll,
         "Firmware File Version=2.3\nFirmware Version=2.2\n"},
        {"other protocol",
         firmwareFile(2, 3),
         3,
         2,
         16,
         {},
         "",
         DownloadAll,
         "Firmware File Version=2.3\nFirmware Version=2.16\n"},
        {"file version unread", std::string("S0"), 3, 2, 16, {}, "", VersionUnread, nullptr},
        {"dev",
         firmwareFile(2, 3),
         3,
         2,
         16,
         {},
         "gwy DEV",
         ConfigOnly,
         "Firmware File Version=2.3\nFirmware Version=2.16\n"},
    };
    // The boot loader is not there: download-all stops at its first request.
    sim.addFault({.command = 0x10, .errorCode = 0x01});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(firmwarePath());
        fs::remove(logPath());
        if (c.file) {
            writeText(firmwarePath(), *c.file);
        }
        setStatus(c.protocol, 1, c.major, c.minor);
        state.StartOptions = c.startOptions;
        front.versionUrls.clear();
        if (c.window) {
            front.versionAnswers = {*c.window};
        }
        state.VendorURL = "https://vendor.example/firmware";
        sim.clearFrames();

        if (c.outcome == DownloadAll) {
            // The failed download-all is a lost link to the wrappers: reported once, offline.
            prompts.expectMessage("<1161>");
            expectError([&] { set(qel::DevModule, config); }, "T1059");
            EXPECT_EQ(sim.frameCount(0x10), 1u);
            link.setLinkLossReported(false);
            link.SetOffline(false);
        } else if (c.outcome == VersionUnread) {
            try {
                set(qel::DevModule, config);
                ADD_FAILURE() << "no error";
            } catch (const qel::AutomationError& e) {
                // The engine aborts with the reader's type mismatch as its text.
                EXPECT_EQ(e.number(), qel::kErrAbort);
                EXPECT_EQ(e.description().rfind("Type mismatch", 0), 0u) << e.description();
            }
            EXPECT_EQ(sim.frameCount(0x10), 0u);
        } else {
            set(qel::DevModule, config);
            EXPECT_EQ(sim.frameCount(0x10), 0u);
        }
        EXPECT_EQ(downloadPackets(), c.outcome == ConfigOnly ? 65u : 0u);
        EXPECT_EQ(front.versionUrls.size(), c.window ? 1u : 0u);
        if (c.window) {
            EXPECT_EQ(front.versionUrls.front(), "https://vendor.example/firmware");
        }
        if (c.log) {
            EXPECT_EQ(readText(logPath()),
                      "Firmware File Path=" + firmwarePath().string() + "\n" + c.log);
        } else {
            EXPECT_FALSE(fs::exists(logPath()));
        }
    }
    expectPromptsDone();
}

// Firmware and configuration through the gateway's boot loader, with the real pauses.
TEST_F(FirmwareChoice, DownloadAllReachesTheBootLoader) {
    auto boot = qel::sim::BootLoaderMode::install(sim);
    writeText(firmwarePath(), firmwareFile(2, 3));
    setStatus(3, 1, 2, 16);
    set(qel::DevModule, config);
    EXPECT_TRUE(boot->done());
    EXPECT_TRUE(boot->errors().empty());
    EXPECT_EQ(downloadPackets(), 65u);
    expectPromptsDone();
}

} // namespace
} // namespace kivdoc
