#include "gwycom.h"
#include "platform/Prompts.h"
#include "testing/FileSizeLimit.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("gwycom-cfg-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        GWYCOM_Init(nullptr, 0);
    }
    void TearDown() override {
        GWYCOM_Close();
        fs::remove_all(dir);
    }
    fs::path write(const std::string& name, size_t size, uint8_t fill = 0) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << std::string(size, static_cast<char>(fill));
        return p;
    }
    static std::vector<uint8_t> bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir;
};

TEST_F(ConfigFile, OnlyExactlySizedFilesAreRead) {
    for (size_t size : {size_t{16367}, size_t{16369}, size_t{0}}) {
        qel::ScriptedAnswerer prompts;
        prompts.expectMessage("Configuration file corrupt");
        EXPECT_EQ(GWYCOM_OpenCfgFile(write("bad.cfg", size).c_str()), 0) << size;
        EXPECT_TRUE(prompts.failures().empty());
        EXPECT_EQ(prompts.pending(), 0u) << size;
        // The configuration-valid flag stays off: reading a value shows the box.
        prompts.expectMessage("No valid configuration set, open or upload a configuration file");
        EXPECT_EQ(GWYCOM_iGetConfigValue(0), 0);
        EXPECT_EQ(prompts.pending(), 0u);
    }
    qel::ScriptedAnswerer prompts;
    prompts.expectMessage("Configuration file corrupt");
    EXPECT_EQ(GWYCOM_OpenCfgFile((dir / "missing.cfg").c_str()), 0);
    EXPECT_EQ(prompts.pending(), 0u);
}

// The quiet read leaves the telling to its caller: no box for any file, and a result that tells a
// file holding no image from one that cannot be read, with the system's reason.
TEST_F(ConfigFile, AQuietReadShowsNothingAndTellsWhy) {
    const struct {
        const char* what;
        fs::path path;
        int32_t result;
        int why;
    } cases[] = {
        {"short", write("short.cfg", 16367), 0, 0},
        {"empty", write("empty.cfg", 0), 0, 0},
        {"missing", dir / "missing.cfg", -1, ENOENT},
        {"an image", write("image.cfg", 16368, 0x11), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qel::ScriptedAnswerer prompts;
        errno = 0;
        EXPECT_EQ(GWYCOM_ReadCfgFile(c.path.c_str()), c.result);
        if (c.result < 0) {
            EXPECT_EQ(errno, c.why) << std::strerror(errno);
        }
        EXPECT_TRUE(prompts.failures().empty()) << prompts.failures().front();
        // The configuration-valid flag follows the read.
        if (c.result != 1) {
            prompts.expectMessage("No valid configuration set");
        }
        EXPECT_EQ(GWYCOM_iGetConfigValue(0), c.result == 1 ? 0x1111 : 0);
        EXPECT_EQ(prompts.pending(), 0u);
    }
}

TEST_F(ConfigFile, WordsAreBigEndianAndSigned) {
    qel::ScriptedAnswerer prompts; // no box expected
    ASSERT_EQ(GWYCOM_OpenCfgFile(write("zero.cfg", 16368).c_str()), 1);
    GWYCOM_SetConfigValue(10, 0x1234);
    GWYCOM_SetConfigValue(101, static_cast<int16_t>(0x8001)); // odd offsets are fine
    EXPECT_EQ(GWYCOM_iGetConfigValue(10), 0x1234);
    EXPECT_EQ(GWYCOM_iGetConfigValue(101), -32767);
    EXPECT_EQ(GWYCOM_iGetConfigValue(11), 0x3400);
    const fs::path out = dir / "out.cfg";
    ASSERT_EQ(GWYCOM_SaveCfgFile(out.c_str()), 1);
    const auto b = bytes(out);
    ASSERT_EQ(b.size(), 16368u);
    EXPECT_EQ(b[10], 0x12);
    EXPECT_EQ(b[11], 0x34);
    EXPECT_EQ(b[101], 0x80);
    EXPECT_EQ(b[102], 0x01);
    EXPECT_TRUE(prompts.failures().empty());
}

TEST_F(ConfigFile, OffsetsOutsideTheImageAreRefused) {
    ASSERT_EQ(GWYCOM_OpenCfgFile(write("ff.cfg", 16368, 0xFF).c_str()), 1);
    GWYCOM_SetConfigValue(16367, 0); // would write one byte past the end
    GWYCOM_SetConfigValue(-1, 0);
    EXPECT_EQ(GWYCOM_iGetConfigValue(16366), -1); // last word, untouched
    EXPECT_EQ(GWYCOM_iGetConfigValue(16367), 0);
    EXPECT_EQ(GWYCOM_iGetConfigValue(-2), 0);
    EXPECT_EQ(GWYCOM_iGetConfigValue(0), -1);
}

TEST_F(ConfigFile, SavingOverALongerFileLeavesExactlyTheImage) {
    const fs::path target = write("long.cfg", 20000, 0xAA);
    ASSERT_EQ(GWYCOM_OpenCfgFile(write("src.cfg", 16368, 0x11).c_str()), 1);
    ASSERT_EQ(GWYCOM_SaveCfgFile(target.c_str()), 1);
    EXPECT_EQ(bytes(target), std::vector<uint8_t>(16368, 0x11));
    EXPECT_EQ(GWYCOM_OpenCfgFile(target.c_str()), 1);
    // The save went through a temporary file beside it: nothing else is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST_F(ConfigFile, FailedSaveShowsTheBoxAndKeepsTheOldFile) {
    const fs::path target = write("old.cfg", 100, 0x5A);
    ASSERT_EQ(GWYCOM_OpenCfgFile(write("src.cfg", 16368, 0x11).c_str()), 1);
    {
        // The limit lets the image only half through: the write itself fails, as on a full disk.
        qel::test::FileSizeLimit limit(8192);
        qel::ScriptedAnswerer prompts;
        prompts.expectMessage("Save failed\nCannot save " + target.string() + ": " +
                              std::strerror(EFBIG));
        EXPECT_EQ(GWYCOM_SaveCfgFile(target.c_str()), 0);
        EXPECT_EQ(prompts.pending(), 0u);
    }
    EXPECT_EQ(bytes(target), std::vector<uint8_t>(100, 0x5A));
    // The box names the file and the system's reason.
    const fs::path nowhere = dir / "no" / "such" / "folder.cfg";
    qel::ScriptedAnswerer prompts;
    prompts.expectMessage("Save failed\nCannot save " + nowhere.string() + ": " +
                          std::strerror(ENOENT));
    EXPECT_EQ(GWYCOM_SaveCfgFile(nowhere.c_str()), 0);
    EXPECT_EQ(prompts.pending(), 0u);
    EXPECT_TRUE(prompts.failures().empty()) << prompts.failures().front();
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 2u); // the two files; no temporary file left behind
}

TEST_F(ConfigFile, ValueBeforeAnyImageShowsTheBox) {
    qel::ScriptedAnswerer prompts;
    prompts.expectMessage("No valid configuration set");
    EXPECT_EQ(GWYCOM_iGetConfigValue(10), 0);
    EXPECT_EQ(prompts.pending(), 0u);
}

} // namespace
