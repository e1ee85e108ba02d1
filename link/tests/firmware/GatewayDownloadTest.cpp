// Gateway firmware download and download-all against the simulated gateway's boot loader.
#include "BootLoaderMode.h"
#include "FirmwareFixture.h"
#include "Prompts.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>

using fwtest::FirmwareLine;
using gwycom::FirmwareRequest;
using qel::sim::BootLoaderMode;

namespace {

// What the gateway must end up with for a firmware file.
struct Expected {
    // Indexed by absolute address, like the simulated flash, so both can be compared at the same
    // offsets.
    std::vector<uint8_t> image;
    // start is the address of block 1 and top fixes the number of blocks. crcTop is the last
    // address the program CRC covers, itself included.
    uint32_t start = 0, top = 0, crcTop = 0;
    std::set<uint32_t> blocks; // addresses of the blocks that must be sent
    uint16_t crc = 0;
};

// Works out the expected result from the file text with the library's own S-record reader, then
// applies the block rules here, independently of the code that sends the blocks.
Expected expectedFor(const std::string& text, uint32_t start) {
    gwycom::S19 s;
    s.loadText(text);
    EXPECT_TRUE(s.read());
    Expected e;
    e.image = s.image();
    e.start = start;
    e.top = s.top();
    e.crcTop = s.crcTop();
    // Rounds up to whole blocks. With start 0x10400 and top 0x10B1E, (0x71E - 1) / 256 + 1 = 8;
    // the - 1 keeps a length that is an exact multiple of 256 from adding a block.
    const uint32_t frames = (e.top - start - 1) / 256 + 1;
    for (uint32_t b = 1; b <= frames; ++b) {
        // Block numbers count from 1, so block 7 of a program at 0x10400 lies at 0x10400 + 6 * 256
        // = 0x10A00.
        const uint32_t a = start + 256 * (b - 1);
        const bool erased = std::all_of(e.image.begin() + a, e.image.begin() + a + 256,
                                        [](uint8_t v) { return v == 0xFF; });
        // A block of nothing but 0xFF is left out, except the last but one, which goes out
        // whatever it holds. With a single block, frames - 1 is 0 and matches no block number.
        if (!erased || b == frames - 1)
            e.blocks.insert(a);
    }
    // The CRC leaves out the first byte: it runs from start + 1 to crcTop inclusive, which is
    // crcTop - start bytes. From 0x10400 to 0x10B1E that is 0x71E bytes.
    e.crc = BootLoaderMode::programCrc(e.image.data() + start + 1, e.crcTop - start);
    return e;
}

// Second program area (execution address above 0x10000), S2 records: blocks 1 and 2 hold data,
// 3 to 6 are empty and skipped, 7 (= F - 1) is empty but sent, 8 holds the top.
std::string areaTwoFirmware() {
    return fwtest::firmwareText(
        {{0x10400, fwtest::pattern(300, 1)}, {0x10B0A, fwtest::pattern(20, 2)}}, '2', '8', 0x10400);
}

// First program area, S1 records and CR LF line ends.
std::string areaOneFirmware() {
    // 700 bytes fill blocks 1 to 3. Block 4 at 0x4700 is empty and skipped, block 5 at 0x4800 is
    // empty but sent as the last but one, and block 6 at 0x4900 holds the last ten bytes.
    return fwtest::firmwareText(
        {{0x4400, fwtest::pattern(700, 3)}, {0x4900, fwtest::pattern(10, 4)}}, '1', '9', 0x4400,
        "\r\n");
}

// Checks a completed download from both sides: which blocks were written and what the flash holds,
// then the values that the end message carried.
void expectFlashHolds(const BootLoaderMode& boot, const Expected& e) {
    EXPECT_TRUE(boot.done());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boot.errors().empty()) << boot.errors().front();
    EXPECT_EQ(boot.writtenBlocks(), e.blocks);
    const auto flash = boot.flash();
    // The end of the last whole block, not the top: eight blocks from 0x10400 end at 0x10C00. The
    // comparison therefore includes the skipped blocks, which must read as erased in the flash
    // too.
    const uint32_t end = e.start + 256 * static_cast<uint32_t>((e.top - e.start - 1) / 256 + 1);
    EXPECT_TRUE(
        std::equal(flash.begin() + e.start, flash.begin() + end, e.image.begin() + e.start));
    EXPECT_EQ(boot.endCrc(), e.crc);
    // The end message names the first address under the CRC, one past the start, in step with the
    // range used in expectedFor().
    EXPECT_EQ(boot.endStart(), e.start + 1);
    EXPECT_EQ(boot.endCrcTop(), e.crcTop);
    // rfind() with position 0 can match only at the beginning, which makes this a prefix test. The
    // date after it changes from run to run and is not compared.
    EXPECT_EQ(boot.updatedText().rfind("Updated: ", 0), 0u) << boot.updatedText();
}

size_t countOf(const std::vector<BootLoaderMode::Kind>& kinds, BootLoaderMode::Kind k) {
    return static_cast<size_t>(std::count(kinds.begin(), kinds.end(), k));
}

} // namespace

TEST_F(FirmwareLine, GatewayAlreadyInItsBootLoader) {
    // The second argument puts the gateway in its boot loader from the outset, so the erase steps
    // go out as mailbox messages instead of framed commands.
    auto boot = BootLoaderMode::install(sim, true);
    const std::string text = areaTwoFirmware();
    EXPECT_EQ(run(FirmwareRequest::Gateway, file("fw.s19", text)), 0);
    expectFlashHolds(*boot, expectedFor(text, 0x10400));
    const auto kinds = boot->received();
    // Guards the range below, which takes the first four entries.
    ASSERT_GE(kinds.size(), 5u);
    EXPECT_EQ(std::vector(kinds.begin(), kinds.begin() + 4),
              (std::vector{BootLoaderMode::Erase1, BootLoaderMode::Erase2, BootLoaderMode::Erase3,
                           BootLoaderMode::Begin}));
    EXPECT_EQ(kinds.back(), BootLoaderMode::End);
    // The erase message is followed by the erase pause before the next message goes out.
    const auto frames = sim.frames();
    // Picks the third erase message: 290 bytes set a mailbox message apart from the framed
    // commands, byte 3 is the low half of the information word 0x4006 and byte 5 the low half of
    // the command word, 3.
    auto erase = std::find_if(frames.begin(), frames.end(), [](const auto& f) {
        return f.bytes.size() == 290 && f.bytes[3] == 0x06 && f.bytes[5] == 3;
    });
    ASSERT_NE(erase, frames.end());
    // The erase must not be the last frame, since the one after it is read next.
    ASSERT_NE(erase + 1, frames.end());
    // A lower bound only: the pause may take longer on a busy machine, but the next message must
    // not come early.
    EXPECT_GE((erase + 1)->at - erase->at, timing.erasePause);
}

TEST_F(FirmwareLine, GatewayPreparedByFramedCommands) {
    auto boot = BootLoaderMode::install(sim);
    const std::string text = areaOneFirmware();
    EXPECT_EQ(run(FirmwareRequest::Gateway, file("fw.s19", text)), 0);
    expectFlashHolds(*boot, expectedFor(text, 0x4400));
    // Each preparation command goes out exactly once; a repeat would show as a count of 2.
    EXPECT_EQ(framedCount(0x10), 1u);
    EXPECT_EQ(framedCount(0x11), 1u);
    EXPECT_EQ(framedCount(0x12), 1u);
    // Steps 0 to 2 are skipped on this path.
    EXPECT_EQ(boot->received().front(), BootLoaderMode::Begin);
}

TEST_F(FirmwareLine, DownloadAllSendsFirmwareThenConfiguration) {
    std::vector<uint8_t> cfg(16368);
    // 13 is odd, so the bytes run through all 256 values before they repeat, and a shifted or
    // swapped piece of the image is likely to show.
    for (size_t i = 0; i < cfg.size(); ++i)
        cfg[i] = static_cast<uint8_t>(i * 13 + 5);
    // The configuration has to be opened first, because the download-all request is given only the
    // path of the firmware.
    ASSERT_EQ(GWYCOM_OpenCfgFile(file("image.cfg", std::string(cfg.begin(), cfg.end())).c_str()),
              1);
    auto boot = BootLoaderMode::install(sim);
    const std::string text = areaTwoFirmware();
    EXPECT_EQ(run(FirmwareRequest::GatewayAndConfiguration, file("fw.s19", text)), 0);
    expectFlashHolds(*boot, expectedFor(text, 0x10400));
    // The count shows that no image command was repeated, and the comparison below that the pieces
    // arrived complete and in place.
    EXPECT_EQ(framedCount(0x21), 65u);
    EXPECT_EQ(sim.lock()->image, cfg);
}

TEST_F(FirmwareLine, DownloadAllFromTheBootLoaderStopsWhenTheFirmwareFails) {
    auto boot = BootLoaderMode::install(sim, true);
    // Only the answer to the end message is missing. The same silence ends a plain gateway request
    // with 2, but download-all reports 3 and does not go on to the configuration.
    boot->faults().silent.insert(BootLoaderMode::End);
    EXPECT_EQ(run(FirmwareRequest::GatewayAndConfiguration, file("fw.s19", areaTwoFirmware())), 3);
    EXPECT_EQ(framedCount(0x21), 0u);
}

TEST_F(FirmwareLine, DownloadAllWithAFailingImageEndsWithStatus3) {
    auto boot = BootLoaderMode::install(sim);
    // The fault hits the configuration part alone: the firmware is complete by then, and the first
    // badly acknowledged 0x21 ends the request without a second one.
    sim.addFault({.command = 0x21, .wrongAck = 7});
    EXPECT_EQ(run(FirmwareRequest::GatewayAndConfiguration, file("fw.s19", areaTwoFirmware())), 3);
    EXPECT_TRUE(boot->done());
    EXPECT_EQ(framedCount(0x21), 1u);
}

// The exchange's answers and faults, each on a fresh gateway.
struct ExchangeCase {
    const char* name;
    bool prepared; // 0x10 and 0x11 answered, 0x12 sent (else: already in the boot loader)
    // Changes the simulated gateway's faults before the request starts; each case sets just what
    // it needs.
    std::function<void(BootLoaderMode::Faults&)> faults;
    // For the failures listed below, this is 2 when the gateway was already in its boot loader and
    // 6 when framed commands prepared it.
    int16_t status;
    // Null means that no box is expected.
    const char* box = nullptr; // the "InHeader value" box text
    // Keeps apart a download that failed and one that was only not confirmed: with the end message
    // unanswered, the status is a failure although the flash is complete.
    bool flashed = false;      // the gateway took the firmware (only its answer is missing)
    friend void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }
};

class GatewayExchange : public FirmwareLine, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(GatewayExchange, EndsWithItsStatus) {
    const ExchangeCase& c = GetParam();
    auto boot = BootLoaderMode::install(sim, !c.prepared);
    c.faults(boot->faults());
    // Stands in for the user and has to exist before the request runs, because a box would come up
    // during run().
    qel::ScriptedAnswerer answers;
    if (c.box)
        answers.expect(qel::Prompt::Kind::Message, c.box, {});
    const std::string text = areaTwoFirmware();
    EXPECT_EQ(run(FirmwareRequest::Gateway, file("fw.s19", text)), c.status);
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    // Nothing left pending means that the expected box really appeared.
    EXPECT_EQ(answers.pending(), 0u);
    if (c.box) {
        EXPECT_EQ(answers.seen().at(0).title, "InHeader value");
    }
    EXPECT_TRUE(boot->errors().empty()) << boot->errors().front();
    if (c.status == 0) {
        expectFlashHolds(*boot, expectedFor(text, 0x10400));
    } else {
        // After a failure the gateway must not count as finished, unless the case says that only
        // its answer was lost.
        EXPECT_EQ(boot->done(), c.flashed);
    }
}

// Five refusals of one message are survived and the sixth ends the exchange. The box shows a
// 16-bit word as a signed decimal number: 16388 is 0x4004, the information word of the begin
// message.
INSTANTIATE_TEST_SUITE_P(
    Faults, GatewayExchange,
    ::testing::Values(
        ExchangeCase{"RefusedFiveTimesThenTaken", false,
                     [](auto& f) { f.refuse[BootLoaderMode::Block] = 5; }, 0},
        ExchangeCase{"RefusedASixthTime", false,
                     [](auto& f) { f.refuse[BootLoaderMode::Begin] = 6; }, 2, "16388"},
        ExchangeCase{"SilentAtFirstMessage", false,
                     [](auto& f) { f.silent.insert(BootLoaderMode::Erase1); }, 2},
        ExchangeCase{"SilentAtSecondMessage", false,
                     [](auto& f) { f.silent.insert(BootLoaderMode::Erase2); }, 2},
        ExchangeCase{"SilentAtBegin", false,
                     [](auto& f) { f.silent.insert(BootLoaderMode::Begin); }, 2},
        ExchangeCase{"SilentAtBlocks", false,
                     [](auto& f) { f.silent.insert(BootLoaderMode::Block); }, 2},
        ExchangeCase{"SilentAtEnd", false, [](auto& f) { f.silent.insert(BootLoaderMode::End); }, 2,
                     nullptr, true},
        ExchangeCase{"SilentAtEndWhenPrepared", true,
                     [](auto& f) { f.silent.insert(BootLoaderMode::End); }, 6, nullptr, true},
        ExchangeCase{"BadCrcAnswerAndNothingElse", false,
                     [](auto& f) { f.badCrcBlockAnswer[2] = false; }, 2},
        // The block addresses keep following the data after a dropped answer.
        ExchangeCase{"BadCrcAnswerThenGoodOne", false,
                     [](auto& f) { f.badCrcBlockAnswer[2] = true; }, 0},
        ExchangeCase{"EraseAnswered", false, [](auto& f) { f.answerErase = true; }, 0},
        // An answered erase must not shift the answers: the end message's refusal is seen.
        ExchangeCase{"EraseAnsweredAndProgramCrcWrong", false,
                     [](auto& f) {
                         f.answerErase = true;
                         // Shows only at the end message, where the program CRC is compared. The
                         // box text is 0x8004 read as a signed 16-bit number: 32772 - 65536 =
                         // -32764.
                         f.corruptFlash = true;
                     },
                     2, "-32764"},
        // Noise after an answer is never stored beyond the receive buffer; the telegrams after it
        // no longer line up and the exchange ends when the watchdog expires.
        ExchangeCase{"NoiseAfterAnAnswer", false,
                     [](auto& f) { f.trailingJunk[BootLoaderMode::Begin] = 700; }, 2},
        ExchangeCase{"LineLostDuringBlocks", false, [](auto& f) { f.closeLineAtBlock = 2; }, 2},
        ExchangeCase{"ProgramCrcWrongWhenPrepared", true, [](auto& f) { f.corruptFlash = true; }, 6,
                     "-32764"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareLine, RefusedMessageGoesOutAgain) {
    auto boot = BootLoaderMode::install(sim, true);
    boot->faults().refuse[BootLoaderMode::Begin] = 3;
    EXPECT_EQ(run(FirmwareRequest::Gateway, file("fw.s19", areaTwoFirmware())), 0);
    // Three refused copies and the one that is taken.
    EXPECT_EQ(countOf(boot->received(), BootLoaderMode::Begin), 4u);
    // Repeating the begin message must not repeat or drop blocks: 1, 2, 7 and 8 go out once each,
    // four in all.
    EXPECT_EQ(countOf(boot->received(), BootLoaderMode::Block),
              expectedFor(areaTwoFirmware(), 0x10400).blocks.size());
}

// Failures of the framed preparation commands.
struct PreparationCase {
    const char* name;
    FirmwareRequest kind;
    // Strikes one framed command, 0x10 or 0x11, and leaves the other as it is.
    qel::sim::FaultRule rule;
    int16_t status;
    friend void PrintTo(const PreparationCase& c, std::ostream* os) { *os << c.name; }
};

class GatewayPreparation : public FirmwareLine,
                           public ::testing::WithParamInterface<PreparationCase> {};

// A failure in the first two commands must stop the request before 0x12, so that no mailbox
// message and no configuration follows.
TEST_P(GatewayPreparation, EndsWithItsStatus) {
    auto boot = BootLoaderMode::install(sim);
    sim.addFault(GetParam().rule);
    EXPECT_EQ(run(GetParam().kind, file("fw.s19", areaTwoFirmware())), GetParam().status);
    EXPECT_EQ(framedCount(0x12), 0u);
    EXPECT_EQ(framedCount(0x21), 0u);
    EXPECT_TRUE(boot->received().empty());
}

// A wrong answer ends with 3 and silence at the second command with 2, the same for both kinds of
// request.
INSTANTIATE_TEST_SUITE_P(
    Faults, GatewayPreparation,
    ::testing::Values(PreparationCase{"FirstAnsweredBadly",
                                      FirmwareRequest::Gateway,
                                      {.command = 0x10, .rawAnswer = qel::sim::Bytes{0x55}},
                                      3},
                      PreparationCase{"SecondSilent",
                                      FirmwareRequest::Gateway,
                                      {.command = 0x11, .silent = true},
                                      2},
                      PreparationCase{"SecondAnsweredBadly",
                                      FirmwareRequest::Gateway,
                                      {.command = 0x11, .rawAnswer = qel::sim::Bytes{0x55}},
                                      3},
                      PreparationCase{"AllFirstAnsweredBadly",
                                      FirmwareRequest::GatewayAndConfiguration,
                                      {.command = 0x10, .rawAnswer = qel::sim::Bytes{0x55}},
                                      3},
                      PreparationCase{"AllSecondSilent",
                                      FirmwareRequest::GatewayAndConfiguration,
                                      {.command = 0x11, .silent = true},
                                      2}),
    [](const auto& info) { return std::string(info.param.name); });

// Files refused before anything goes out: each named in one error box that says why, and the
// request ends with the status that tells the client the box has said it all. Run through the
// exports as a client starts them.
TEST_F(FirmwareLine, BadFilesSendNothingAndSayWhy) {
    const std::string good = areaTwoFirmware();
    // Half of the file, then cut again to five characters after the last line end, so the last
    // line is a mere fragment of a record while the lines before it stay whole.
    std::string truncated = good.substr(0, good.size() / 2);
    truncated.resize(truncated.find_last_of('\n') + 6);
    // Line numbers count from 1: the line ends before the position, plus one. A position at the
    // very end gives the last, unfinished line.
    const auto lineOf = [](const std::string& text, size_t at) {
        return std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1);
    };
    std::string badChecksum = good;
    // The character before the first line end at or after offset 40 is the last of its record,
    // where the checksum stands. Changing one bit there spoils that line only.
    const size_t changed = badChecksum.find('\n', 40) - 1;
    badChecksum[changed] ^= 0x01;
    // Hex digits alone pass the line checks, but no line is a record.
    std::string digitsOnly = fwtest::record('1', 0x4400, {1, 2, 3});
    digitsOnly[0] = '0';
    // A folder with a firmware file's name exists but cannot be read as a file, which is a
    // different message from that of a missing path.
    const std::filesystem::path folder = dir / "folder.s19";
    std::filesystem::create_directory(folder);
    const auto unreadable = [](const std::string& path, const std::string& why) {
        return "The file \"" + path + "\" cannot be read as a firmware file: " + why + ".";
    };
    std::vector<std::pair<std::string, std::string>> cases; // path, the box's text
    // The two escapes are the UTF-8 bytes of the acute accent, U+00B4; the box text is compared
    // byte for byte.
    cases.emplace_back((dir / "missing.s19").string(), "The file can\xC2\xB4t be open!");
    for (const auto& [name, text, why] : std::vector<std::array<std::string, 3>>{
             {"bad.s19", "This is a plain text file.", "line 1 is not a valid S-record"},
             {"cut.s19", truncated,
              "line " + lineOf(truncated, truncated.size()) + " is not a valid S-record"},
             {"sum.s19", badChecksum,
              "line " + lineOf(badChecksum, changed) + " is not a valid S-record"},
             {"empty.s19", "", "it is empty"},
             {"blank.s19", "\n\r\n\n", "it is empty"},
             {"digits.s19", digitsOnly + "\n", "it holds no S-records"}}) {
        const std::string path = file(name, text);
        cases.emplace_back(path, unreadable(path, why));
    }
    // The reason comes from strerror(), as its wording depends on the system.
    cases.emplace_back(
        folder.string(),
        unreadable(folder.string(), "it cannot be read (" + std::string(strerror(EISDIR)) + ")"));
    // Valid S-records, but of no firmware for the gateway or its module.
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"low.s19", fwtest::firmwareText({{0x100, {1, 2}}}, '1', '9', 0x4400)},
             {"high.s19", fwtest::firmwareText({{0xF0000, {1, 2}}}, '3', '7', 0x10400)},
             {"nodata.s19", fwtest::record('9', 0x4400) + "\n"}})
        cases.emplace_back(file(name, text), "This is not an QEL firmware file");

    // The three exports share one signature, so the same eleven files run through each of them, 33
    // requests in all.
    const std::pair<const char*, int16_t (*)(const char*)> requests[] = {
        {"firmware", GWYCOM_FirmwareDownloadRequest},
        {"download-all", GWYCOM_DownloadAllRequest},
        {"module", GWYCOM_FirmwareDownloadToKIVRequest}};
    for (const auto& [request, start] : requests)
        for (const auto& [path, box] : cases) {
            SCOPED_TRACE(std::string(request) + ": " + path);
            // A new one for each request, so that seen() counts only this request's boxes.
            qel::ScriptedAnswerer answers;
            answers.expectMessageStyled(box, qel::mb::OKOnly | qel::mb::Critical, qel::mb::OK);
            // The start reports 0 even for a refused file; the refusal reaches the client through
            // collect().
            EXPECT_EQ(start(path.c_str()), 0);
            EXPECT_EQ(collect(), GWYCOM_FILE_REFUSED);
            EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
            // Exactly one box, and a guard for the front() calls below.
            ASSERT_EQ(answers.seen().size(), 1u);
            EXPECT_EQ(answers.seen().front().text, box);
            EXPECT_EQ(answers.seen().front().title, "Error");
        }
    // No path at all is no file the user chose: refused without a box.
    EXPECT_EQ(gwycom::startFirmwareRequest(FirmwareRequest::Gateway, nullptr, timing), 6);
    // Unlike a bad file, a null path is reported by the start call itself, with 6.
    EXPECT_EQ(gwycom::startFirmwareRequest(FirmwareRequest::Module, nullptr, timing), 6);
    // Gives a frame sent late the time to reach the simulator. The check after it covers all the
    // requests of this test at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(sim.frames().empty());
}
