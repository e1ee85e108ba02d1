// Fieldbus module firmware download against the simulated module.
#include "BootLoaderMode.h"
#include "FirmwareFixture.h"
#include "ModuleMode.h"
#include "Prompts.h"

using fwtest::FirmwareLine;
using gwycom::FirmwareRequest;
using qel::sim::ModuleMode;

namespace {

// Describes one firmware file for the download test. Values are given by position, and start and
// base share a type, so swapping them would still compile. Block 1 begins at base, while the
// checksum range is measured from start; the third-area cases have 0x6000 and 0x8400 there.
struct Layout {
    const char* name;
    char dataType, endType;
    uint32_t execution;
    uint32_t start, base;
    uint32_t lastData; // where the last few data bytes go
    friend void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
};

// Data in blocks 1 and 2, then empty blocks (skipped) up to block B - 1 (empty but sent) and
// block B, which holds the top.
std::string moduleFirmware(const Layout& l) {
    // 400 bytes fill block 1 and 144 bytes of block 2. With base 0x10400, the 9 bytes at 0x10903
    // fall in block 6, so blocks 3 and 4 are skipped and block 5 goes out empty.
    return fwtest::firmwareText(
        {{l.base, fwtest::pattern(400, 7)}, {l.lastData, fwtest::pattern(9, 8)}}, l.dataType,
        l.endType, l.execution);
}

} // namespace

class ModuleLayouts : public FirmwareLine, public ::testing::WithParamInterface<Layout> {};

TEST_P(ModuleLayouts, DownloadsHeaderAndEveryBlock) {
    const Layout& l = GetParam();
    auto module = ModuleMode::install(sim);
    const std::string text = moduleFirmware(l);
    EXPECT_EQ(run(FirmwareRequest::Module, file("kiv.s19", text)), 0);

    // The same text is parsed again here, so the expected header and block data come from the S19
    // image.
    gwycom::S19 s;
    s.loadText(text);
    ASSERT_TRUE(s.read());
    const auto& image = s.image();
    // top() is one past the last data byte: 0x10903 + 9 = 0x1090C, which is 0x50C above 0x10400
    // and gives 5 + 1 = 6 blocks. The third-area cases span 0x260C and give 39.
    const uint16_t blocks = static_cast<uint16_t>((s.top() - l.base) / 256 + 1);
    // From five blocks on, blocks 1, 2, B - 1 and B are distinct and at least one block is
    // skipped.
    ASSERT_GT(blocks, 4);
    // In the first case the pointer stands at image index 0x10401 and the second argument is
    // 0x1090C - 0x10400 = 0x50C.
    const uint16_t crc =
        qel::sim::BootLoaderMode::programCrc(image.data() + l.start + 1, s.crcTop() - l.start);
    const uint32_t crcTop = s.crcTop();
    // Multi-byte values go high byte first, so base 0x10400 becomes 00 01 04 00.
    const qel::sim::Bytes header{0,
                                 static_cast<uint8_t>(blocks),
                                 static_cast<uint8_t>(crc >> 8),
                                 static_cast<uint8_t>(crc),
                                 static_cast<uint8_t>(l.base >> 24),
                                 static_cast<uint8_t>(l.base >> 16),
                                 static_cast<uint8_t>(l.base >> 8),
                                 static_cast<uint8_t>(l.base),
                                 static_cast<uint8_t>(crcTop >> 24),
                                 static_cast<uint8_t>(crcTop >> 16),
                                 static_cast<uint8_t>(crcTop >> 8),
                                 static_cast<uint8_t>(crcTop)};
    EXPECT_EQ(module->header(), header);

    const auto received = module->blocks();
    std::vector<int> numbers;
    for (const auto& [b, bytes] : received) {
        numbers.push_back(b);
        // Block numbers start at 1, so block 6 of the first case is compared with the image from
        // 0x10900.
        const uint32_t at = l.base + 256 * (b - 1);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin() + at)) << "block " << b;
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, blocks - 1, blocks}));
    EXPECT_TRUE(module->endAccepted());
    EXPECT_TRUE(module->reset());
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(module->errors().empty()) << module->errors().front();
    // Three commands come before the data, then one 0x16/0x17 pair for each of the four blocks
    // sent, then 0x18 and 0x01. Skipped blocks leave no trace here.
    const std::vector<uint8_t> expectedOrder{0x13, 0x14, 0x15, 0x16, 0x17, 0x16, 0x17,
                                             0x16, 0x17, 0x16, 0x17, 0x18, 0x01};
    EXPECT_EQ(module->commands(), expectedOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, ModuleLayouts,
    ::testing::Values(Layout{"AboveSecondArea", '3', '7', 0x10400, 0x10400, 0x10400, 0x10903},
                      Layout{"SecondArea", '1', '9', 0x4400, 0x4400, 0x4400, 0x4903},
                      // An execution address of exactly 0x10000 selects the
                      // area whose blocks start below the program.
                      Layout{"ThirdAreaAtTheBoundary", '2', '8', 0x10000, 0x8400, 0x6000, 0x8603},
                      Layout{"ThirdAreaLow", '2', '8', 0x0100, 0x8400, 0x6000, 0x8603}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModuleFault {
    const char* name;
    // Each case sets either this, a command the simulated module refuses, or the rule that is
    // added to the simulator.
    std::optional<uint8_t> refuse;
    std::optional<qel::sim::FaultRule> rule;
    int16_t status;
    uint8_t lastCommand; // the last command on the line
    friend void PrintTo(const ModuleFault& f, std::ostream* os) { *os << f.name; }
};

class ModuleFaults : public FirmwareLine, public ::testing::WithParamInterface<ModuleFault> {};

TEST_P(ModuleFaults, EndWithTheirStatus) {
    const ModuleFault& c = GetParam();
    auto module = ModuleMode::install(sim);
    if (c.refuse)
        module->faults().refuse.insert(*c.refuse);
    if (c.rule)
        sim.addFault(*c.rule);
    const Layout l{"", '3', '7', 0x10400, 0x10400, 0x10400, 0x10903};
    EXPECT_EQ(run(FirmwareRequest::Module, file("kiv.s19", moduleFirmware(l))), c.status);
    const auto frames = sim.frames();
    ASSERT_FALSE(frames.empty());
    // The failing command must still be the last one on the line, which shows that the download
    // did not go on to the next step.
    EXPECT_EQ(frames.back().command(), c.lastCommand);
    EXPECT_FALSE(module->reset());
}

// In these cases a refusal ends with status 6, silence with 2 and a malformed answer with 3,
// whichever step is hit.
INSTANTIATE_TEST_SUITE_P(
    Faults, ModuleFaults,
    ::testing::Values(ModuleFault{"EraseRefused", 0x13, std::nullopt, 6, 0x13},
                      ModuleFault{"HeaderRefused", 0x15, std::nullopt, 6, 0x15},
                      ModuleFault{"EndRefused", 0x18, std::nullopt, 6, 0x18},
                      ModuleFault{"EraseSilent", std::nullopt,
                                  qel::sim::FaultRule{.command = 0x13, .silent = true}, 2, 0x13},
                      ModuleFault{"EraseRunSilent", std::nullopt,
                                  qel::sim::FaultRule{.command = 0x14, .silent = true}, 2, 0x14},
                      ModuleFault{"SecondHalfSilent", std::nullopt,
                                  qel::sim::FaultRule{.command = 0x17, .silent = true}, 2, 0x17},
                      ModuleFault{
                          "HeaderAnsweredBadly", std::nullopt,
                          qel::sim::FaultRule{.command = 0x15, .rawAnswer = qel::sim::Bytes{0x55}},
                          3, 0x15}),
    [](const auto& info) { return std::string(info.param.name); });
