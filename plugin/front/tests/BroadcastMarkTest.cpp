// What makes a transaction of the Broadcaster a broadcast, whatever the protocol's frame marks
// broadcasts with: the slave address (the shipped Modbus files), a value the frame fixes (the
// function code), or a property a command binds in its place. A transaction the tree's commands
// put into the Broadcaster is saved without a warning and comes back there, and the grid refuses
// exactly the values that would take it out.
#include "FrontTestSupport.h"

#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"

#include <functional>

namespace kivfront {
// Named: the test program compiles its sources in batches.
namespace broadcastmark {

namespace fs = std::filesystem;

constexpr const char* kBroadcast = "//*[@Type='Broadcaster']/*[@Type='Transaction']";
constexpr const char* kFirstQuery =
    "(//*[@Type='Node'])[1]/*[@Type='Transactions']/*[@Type='Transaction'][2]";
constexpr int32_t kAddBroadcaster = 30;
constexpr int32_t kCut = -16;
constexpr int32_t kPaste = -14;
constexpr int32_t kWriteMultipleRegisters = 10016; // New Command, the first command numbered 16
constexpr int32_t kWakeAll = 0x41;

// A value typed into a row of the transaction's grid, and the text that refuses it (0: taken).
struct Typed {
    const char* property;
    int value;
    int refusedBy;
};

class BroadcastMarks;

struct Marking {
    const char* name;
    // The protocol's command list as the product ships it for this case.
    std::function<void(kiv::CModbusCommands&)> product;
    // Brings a transaction into the Broadcaster with the tree's commands.
    std::function<void(BroadcastMarks&)> put;
    std::vector<Typed> typed;
};

class BroadcastMarks : public InProcessFixture, public ::testing::WithParamInterface<size_t> {
public:
    // The warnings before the saving name what they list.
    BroadcastMarks() {
        writeLanguage(folder.path(), {{1280, "Not read back:%nXXXX"},
                                      {1285, "Off:%nXXXX"},
                                      {1286, "XXXX sends to YYYY, node ZZZZ"},
                                      {1287, "XXXX sends to YYYY, broadcast ZZZZ"}});
        driver->start();
    }

    // The product's command lists changed, then a new Modbus configuration with a Broadcaster.
    void start(const std::function<void(kiv::CModbusCommands&)>& product) {
        for (const char* interfaceName : {"RS232", "RS422", "RS485"}) {
            const fs::path dir = folder.path() / interfaceName;
            kiv::COptReader opt;
            ASSERT_TRUE(opt.Load((dir / "Modbus.opt").string()));
            kiv::CModbusCommands c;
            c.setProductBase(folder.path());
            c.EditStandard = true;
            c.Load(opt, (dir / "Modbus.cmd").string(), std::string(interfaceName) + "\\", "Modbus");
            product(c);
            c.Save();
        }
        std::string startOptions; // opens the link library, which reads and writes the files
        driver->action(-11, startOptions);
        useProtocol(1, 1);
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(driver->config);
        driver->rekey();
        validate();
        state().ConfigName = "line"; // no name window at the first saving
        act(kAddBroadcaster, kSubNetwork);
    }
    pugi::xml_node options() const { return driver->options->document_element(); }
    pugi::xml_node at(const std::string& xpath) const {
        return driver->config->select_node(xpath.c_str()).node();
    }
    // As the grid's editing of a row of the element ends: the value written, the change told;
    // the description of the error it raised (empty when none).
    std::string type(const std::string& xpath, const char* property, int value) {
        kiv::SetPropertyValue(at(xpath), property, value);
        std::string key = driver->keyAt(xpath);
        std::string refused;
        try {
            driver->action(-12, key);
        } catch (const qel::AutomationError& e) {
            refused = e.description();
        }
        driver->rekey();
        validate();
        return refused;
    }
    // Saves with a warning answered OK; the texts of the prompts shown.
    std::vector<std::string> save(const fs::path& file) {
        qel::ScriptedAnswerer answers;
        answers.expectMessageStyled("Not read back:", qel::mb::OKCancel | qel::mb::Exclamation,
                                    qel::mb::OK);
        int16_t device = qel::DevDisk;
        std::string path = file.string(), language;
        (*driver)->Config(device, driver->options, path, language, driver->config);
        EXPECT_TRUE(answers.failures().empty());
        std::vector<std::string> shown;
        for (const auto& p : answers.seen())
            shown.push_back(p.text);
        return shown;
    }

    qel::test::TempDir files;
};

// A command whose query binds the frame's broadcast position to the retries, "Wake all"; its
// response is the frame's.
void addWakeAll(kiv::CModbusCommands& c) {
    const auto made = [&c](const kiv::CModbusTransaction& frame, bool query) {
        auto t = std::make_shared<kiv::CModbusTransaction>();
        for (int16_t j = 1; j <= frame.Count(); ++j) {
            const bool id = j == c.CommandIDRef() + 1;
            const bool mark = query && j == c.BroadcastReference + 1;
            t->Add(frame.Name(j), frame.ID(j), id || frame.IsStatic(j),
                   mark ? "[Retries]" : frame.Link(j), id ? kWakeAll : frame.Value(j),
                   frame.Master(j), frame.EditMode(j));
        }
        return t;
    };
    c.AddCustomCommand("Wake all", kWakeAll, -1, made(*c.Query(0), true),
                       made(*c.Response(0), false), 1);
}

const std::vector<Marking>& markings() {
    static const std::vector<Marking> all = {
        {"TheSlaveAddressMarksIt",
         [](kiv::CModbusCommands&) {},
         [](BroadcastMarks& t) { t.act(kWriteMultipleRegisters, kBroadcaster); },
         {{"[SlaveAddress]", 3, 1440}, {"[Retries]", 5, 0}}},
        // Broadcasts go by a function code of their own: the slave address is free.
        {"TheFunctionCodeMarksIt",
         [](kiv::CModbusCommands& c) {
             c.BroadcastReference = 1;
             c.BroadcastValue = 16;
         },
         [](BroadcastMarks& t) { t.act(kWriteMultipleRegisters, kBroadcaster); },
         {{"[SlaveAddress]", 3, 0}}},
        // A node's query cut and pasted into the Broadcaster carries the node's retries.
        {"ACommandBindsItToTheRetries",
         &addWakeAll,
         [](BroadcastMarks& t) {
             t.act(10000 + kWakeAll, kNode);
             t.act(kCut, kFirstQuery);
             t.act(kPaste, kBroadcaster);
         },
         {{"[Retries]", 5, 1540}, {"[SlaveAddress]", 3, 0}}},
    };
    return all;
}

TEST_P(BroadcastMarks, ATransactionPutIntoTheBroadcasterIsABroadcastAndStaysOne) {
    const Marking& m = markings()[GetParam()];
    start(m.product);
    ASSERT_FALSE(HasFatalFailure());
    m.put(*this);
    ASSERT_FALSE(HasFatalFailure());
    validate();
    ASSERT_TRUE(at(kBroadcast)) << xmlText(*driver->config);
    const std::string name = at(kBroadcast).attribute("Name").value();

    for (const Typed& typed : m.typed) {
        SCOPED_TRACE(std::string(typed.property) + " " + std::to_string(typed.value));
        const double before = kiv::PropertyValue(at(kBroadcast), typed.property, options());
        const std::string refused = type(kBroadcast, typed.property, typed.value);
        if (typed.refusedBy != 0) {
            EXPECT_EQ(refused, T(typed.refusedBy));
            EXPECT_EQ(kiv::PropertyValue(at(kBroadcast), typed.property, options()), before);
        } else {
            EXPECT_EQ(refused, "");
            EXPECT_EQ(kiv::PropertyValue(at(kBroadcast), typed.property, options()), typed.value);
        }
    }

    const fs::path file = files / "broadcast.cfg";
    EXPECT_EQ(save(file), std::vector<std::string>{}) << "saved without a warning";
    const qel::XmlDocument opened = open(file);
    ASSERT_TRUE(opened);
    const pugi::xml_node back = opened->select_node(kBroadcast).node();
    ASSERT_TRUE(back) << "read back:\n" << xmlText(*opened);
    EXPECT_EQ(back.attribute("Name").value(), name);
}

INSTANTIATE_TEST_SUITE_P(Marks, BroadcastMarks, ::testing::Range<size_t>(0, markings().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(markings()[info.param].name);
                         });

} // namespace broadcastmark
} // namespace kivfront
