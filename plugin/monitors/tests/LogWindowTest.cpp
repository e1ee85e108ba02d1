// The sub-network log window on its own: the rows it shows for a log, the text file it writes
// (compared with a golden file under a fixed clock, vendor and language), and the ways that
// writing ends: a new file, an existing one kept or replaced, Cancel, and a failed write.
#include "plugin/monitors/LogRecord.h"
#include "plugin/monitors/frmLogMonitor.h"

#include "platform/CodePage.h"
#include "platform/Prompts.h"
#include "plugin/controls/FormRelabel.h"
#include "testing/FileSizeLimit.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kiv {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Packs one log record of five bytes: the time in three bytes, high byte first, then direction and
// value. 1234 is 0x04D2 and gives 00 04 D2; a time above 0xFFFFFF would lose its upper bits in the
// casts.
Bytes record(uint32_t time, uint8_t direction, uint8_t value) {
    return {uint8_t(time >> 16), uint8_t(time >> 8), uint8_t(time), direction, value};
}

// Received 'A' at 1234, a transmitted line feed at 65536, a record of direction 7, a received
// 0xDC (a letter of the 8-bit code page), and 3 bytes of a record cut off.
Bytes sampleLog() {
    Bytes log;
    for (const Bytes& r : {record(1234, 0, 0x41), record(0x010000, 255, 0x0A), record(99, 7, 0x33),
                           record(0xFFFFFF, 0, 0xDC)}) {
        log.insert(log.end(), r.begin(), r.end());
    }
    // These bring the log to 23 bytes, which is four records of five and a rest. The tests count
    // on the rest giving neither a row nor a text line.
    log.insert(log.end(), {1, 2, 3});
    return log;
}

// Binary mode keeps each CR LF as it stands in the file, which the comparisons rely on. A file
// that cannot be opened reads as an empty string, so a missing file fails a comparison with real
// text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Texts by number for the window and for BuildLogText. For a number not listed, the fixture
// answers "T" and the number, while the lookup passed to BuildLogText answers an empty string.
const std::map<int32_t, std::string> kTexts = {{1228, "Hex"},
                                               {1229, "Dec"},
                                               {1230, "Char"},
                                               {1236, "Time"},
                                               {1237, "Save"},
                                               {1238, "Text files"},
                                               {1240, "No."},
                                               {1241, "Sub-network log"},
                                               {1107, "Replace the file?"},
                                               {1108, "File exists"}};

// Gives each test a fresh window and folder under a fixed language, code page, locale and clock,
// so that the exported text is the same on every run. The window is a member and so exists before
// the constructor's body sets these. The destructor's body releases the language while the window
// is still alive, since members are destroyed after it.
class LogWindow : public ::testing::Test {
protected:
    LogWindow() {
        // The export's clock line is expected in the US short form, month first and with AM or PM.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Under 1252 the value 0xDC shows as a capital U with umlaut, and the vendor's small one
        // is written as the byte 0xFC.
        qel::setAnsiCodePage(1252);
        setFormLanguage(this, {}, [](int32_t n) {
            const auto it = kTexts.find(n);
            return it != kTexts.end() ? it->second : "T" + std::to_string(n);
        });
        window.setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(23, 5, 9)); });
    }
    ~LogWindow() override {
        releaseFormLanguage(this);
        qel::setAnsiCodePage(0);
    }
    // Fetches the model anew on each call, so no test holds on to one across a Load. The grid must
    // exist, as the pointer is not checked.
    QAbstractItemModel& rows() { return *window.findChild<QTableView*>("MSFlexGrid1")->model(); }
    QString cell(int row, int column) { return rows().index(row, column).data().toString(); }
    // Answers the save dialog with path.
    static qel::PromptAnswer file(const fs::path& path) {
        // An answer with std::nullopt in place of the path stands for a save dialog that was
        // cancelled, even though its button is still OK.
        return qel::PromptAnswer{qel::mb::OK, path.string(), true};
    }

    qel::test::TempDir dir;
    frmLogMonitor window;
};

// The row count is the larger of the buffer length and the number of whole records: 512 gives 512
// rows, while 2, 0 and -1 all give the 4 rows of the sample.
TEST_F(LogWindow, RowsFollowTheBufferLengthAndWholeRecords) {
    struct Case {
        int32_t bufferSize;
        int rows;
    };
    // The log holds 4 whole records; a shorter buffer never hides one.
    for (const Case c : {Case{512, 512}, Case{2, 4}, Case{0, 4}, Case{-1, 4}}) {
        SCOPED_TRACE(c.bufferSize);
        window.Load(sampleLog(), c.bufferSize, "V");
        ASSERT_EQ(rows().rowCount(), c.rows);
        // The number column runs to the last row, also where no record stands behind it.
        EXPECT_EQ(cell(c.rows - 1, 0), QString::number(c.rows));
    }
    window.Load(sampleLog(), 512, "V");
    // Columns 0 and 1 are number and time, 2 to 4 hold a received byte (direction 0) and 5 to 7 a
    // transmitted one (direction 255). Direction 7 fills neither group. The grid hands out the
    // line feed itself; only the text file turns it into a dot. Row 5 has its number alone,
    // because the cut-off record is dropped.
    const QStringList expected[] = {
        {"1", "1234", "0x41", "65", "A", "", "", ""},
        {"2", "65536", "", "", "", "0x0A", "10", "\n"},
        {"3", "99", "", "", "", "", "", ""},
        {"4", "16777215", "0xDC", "220", QString(QChar(0xDC)), "", "", ""},
        {"5", "", "", "", "", "", "", ""}};
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 8; ++column) {
            EXPECT_EQ(cell(row, column), expected[row][column]) << row << "," << column;
        }
    }
    auto* headings = window.findChild<QTableWidget*>("MSFlexGrid3");
    EXPECT_EQ(headings->item(0, 0)->text(), "No.");
    EXPECT_EQ(headings->item(0, 7)->text(), "Char");
    // The band has one wide column for each direction, so its column 3 stands over the heading
    // columns 5 to 7.
    auto* band = window.findChild<QTableWidget*>("MSFlexGrid2");
    EXPECT_EQ(band->item(0, 2)->text(), "RX");
    EXPECT_EQ(band->item(0, 3)->text(), "TX");
    EXPECT_EQ(band->columnWidth(2), 3 * headings->columnWidth(2)) << "RX spans three columns";

    window.show();
    window.grab().save(
        QString::fromStdString((qel::test::artifactDir() / "frmLogMonitor.png").string()));
}

// Calls BuildLogText directly, without the window. With a vendor, six lines come before the
// records: the vendor first, the RX and TX line at index 4, the headings at 5 and the first record
// at 6.
TEST_F(LogWindow, TextLinesFollowTheColumnLayout) {
    const auto lines = BuildLogText(
        sampleLog(), "Müller", "stamp",
        [](int32_t n) { return kTexts.count(n) ? kTexts.at(n) : std::string(); }, 1252);
    ASSERT_EQ(lines.size(), 4u + 6u) << "whole records only";
    EXPECT_EQ(lines[0], "M\xFCller") << "in the 8-bit code page";
    // RX starts at 28 and TX at 52. The distance of 24 is the width of the three 8-character
    // columns that each direction has.
    EXPECT_EQ(lines[4],
              std::string(28, ' ') + "RX" + std::string(22, ' ') + "TX" + std::string(22, ' '));
    // The number takes 4 characters and the time 19, so the values start at position 23. Each
    // value is set to the right of its 8 characters, and nothing is added after the last one
    // filled.
    EXPECT_EQ(lines[6],
              "   1" + std::string(15, ' ') + "1234" + "    0x41" + "      65" + "       A");
    EXPECT_EQ(lines[7], "   2" + std::string(14, ' ') + "65536" + std::string(24, ' ') +
                            "    0x0A" + "      10" + "       .")
        << "a transmitted byte stands in the TX columns; a line feed shows as a dot";
    EXPECT_EQ(lines[8], "   3" + std::string(17, ' ') + "99") << "unknown direction: time only";
    EXPECT_EQ(lines[9].substr(23), "    0xDC     220       \xDC");
    EXPECT_EQ(lines[5].find("Hex") + 3, lines[6].find("0x41") + 4)
        << "a 3-letter heading ends over its values";

    // The character column holds what the code page prints, a dot for everything else.
    struct Shown {
        uint8_t byte;
        int codePage;
        char character;
    };
    // In 1252 the byte 0x81 has no character and 0xAD is the soft hyphen, so both give a dot, as
    // the control codes and 0x7F do. The bytes 0x80 and 0xFF are printable there and pass
    // unchanged. 0xC0 is checked under 1251, to show that the page passed in decides.
    for (const Shown c :
         {Shown{0x00, 1252, '.'}, Shown{0x0D, 1252, '.'}, Shown{0x1F, 1252, '.'},
          Shown{0x20, 1252, ' '}, Shown{0x21, 1252, '!'}, Shown{0x7E, 1252, '~'},
          Shown{0x7F, 1252, '.'}, Shown{0x80, 1252, '\x80'}, Shown{0x81, 1252, '.'},
          Shown{0xAD, 1252, '.'}, Shown{0xFF, 1252, '\xFF'}, Shown{0xC0, 1251, '\xC0'}}) {
        // The record is a received one, so its line ends with the character column and the last
        // character of the last line is the one under test.
        const auto one = BuildLogText(
            record(1, 0, c.byte), "", "stamp", [](int32_t) { return std::string("x"); },
            c.codePage);
        ASSERT_EQ(one.size(), 1u + 5u) << "no vendor line";
        EXPECT_EQ(one[0], "x") << "the title first";
        EXPECT_EQ(one.back().back(), c.character) << int(c.byte) << " in " << c.codePage;
    }

    struct Pad {
        std::string text;
        size_t length;
        std::string left, right;
    };
    // Both functions also cut a text that is too long: PadLeft keeps its end and PadRight its
    // beginning, so "abcdef" at length 4 gives "cdef" and "abcd".
    for (const Pad& p : {Pad{"abc", 5, "  abc", "abc  "}, Pad{"abcdef", 4, "cdef", "abcd"},
                         Pad{"", 2, "  ", "  "}}) {
        EXPECT_EQ(PadLeft(p.text, p.length), p.left) << p.text;
        EXPECT_EQ(PadRight(p.text, p.length), p.right) << p.text;
    }
}

TEST_F(LogWindow, ANewFileEqualsTheGoldenOne) {
    window.Load(sampleLog(), 512, "Müller");
    const fs::path target = dir.path() / "log.txt";
    qel::ScriptedAnswerer answers;
    // The answers are queued before the call, because CreateTextFile asks for them while it runs.
    // "Save" is text 1237, the dialog's title.
    answers.expect(qel::Prompt::Kind::SaveFile, "Save", file(target));
    window.CreateTextFile();
    EXPECT_TRUE(answers.failures().empty());
    const std::string written = readFile(target);
    // The golden text is read before the update further down. A run with QEL_UPDATE_GOLDEN set
    // therefore still compares with the old file and reports a difference; the next run compares
    // with the new one.
    const std::string golden =
        readFile(qel::test::sourceDir() / "plugin/monitors/tests/golden/log-export.txt");
    EXPECT_EQ(written, golden);
    if (std::getenv("QEL_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(qel::test::sourceDir() / "plugin/monitors/tests/golden/log-export.txt",
                      std::ios::binary)
            << written;
    }
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    // The fixture's clock stands at 23:05:09, shown here on the 12-hour clock with eight blanks
    // after the date.
    EXPECT_NE(written.find("12/14/26        11:05:09 PM\r\n"), std::string::npos);
}

TEST_F(LogWindow, ANameWithoutExtensionGetsTxt) {
    window.Load(sampleLog(), 512, "V");
    qel::ScriptedAnswerer answers;
    answers.expect(qel::Prompt::Kind::SaveFile, "Save", file(dir.path() / "traffic"));
    window.CreateTextFile();
    answers.expect(qel::Prompt::Kind::SaveFile, "Save", file(dir.path() / "traffic.log"));
    window.CreateTextFile();
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    // The fixed clock makes this comparison possible: LogText is called after the file was written
    // and must still give the same stamp line.
    EXPECT_EQ(readFile(dir.path() / "traffic.txt"), window.LogText());
    EXPECT_EQ(readFile(dir.path() / "traffic.log"), window.LogText()) << "an extension stays";
    EXPECT_FALSE(fs::exists(dir.path() / "traffic"));
}

// The button clicked in the shown window: the dialog proposes "log.txt" in the home folder until
// the user has chosen a file, then in that file's folder; never in the program's folder.
TEST_F(LogWindow, TheSaveDialogOpensWhereAFileWasLastChosen) {
    window.Load(sampleLog(), 512, "V");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The folder is set through a free function and outlives the window, so the test resets it
    // both before the first dialog and at its end.
    qel::setFileDialogFolder("");
    fs::create_directory(dir.path() / "logs");
    const fs::path home = QDir::homePath().toStdString();
    qel::ScriptedAnswerer answers;
    // The first dialog is answered with a name in "logs". The second must then propose that
    // folder, but with "log.txt" again and not the name chosen before.
    answers.expectAt(qel::Prompt::Kind::SaveFile, "Save", (home / "log.txt").string(),
                     file(dir.path() / "logs" / "line3"));
    answers.expectAt(qel::Prompt::Kind::SaveFile, "Save",
                     (dir.path() / "logs" / "log.txt").string(),
                     qel::PromptAnswer{qel::mb::OK, std::nullopt, true});
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(window.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    }
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(answers.pending(), 0u);
    EXPECT_EQ(readFile(dir.path() / "logs" / "line3.txt"), window.LogText());
    qel::setFileDialogFolder("");
}

// A file that cannot be written where it was chosen leaves the next dialog where the last file
// was written, not where the one that failed was to go.
TEST_F(LogWindow, TheSaveDialogFollowsOnlyAFileWritten) {
    window.Load(sampleLog(), 512, "V");
    qel::setFileDialogFolder("");
    fs::create_directory(dir.path() / "logs");
    const fs::path home = QDir::homePath().toStdString();
    const fs::path logs = dir.path() / "logs";
    qel::ScriptedAnswerer answers;
    answers.expectAt(qel::Prompt::Kind::SaveFile, "Save", (home / "log.txt").string(),
                     file(logs / "line3.txt"));
    // Nobody can create a file in /proc, not even root, so the write fails without any change of
    // permissions. The third dialog must still propose the folder of the first, successful write.
    answers.expectAt(qel::Prompt::Kind::SaveFile, "Save", (logs / "log.txt").string(),
                     file("/proc/log.txt"));
    answers.expectMessage("log.txt");
    answers.expectAt(qel::Prompt::Kind::SaveFile, "Save", (logs / "log.txt").string(),
                     qel::PromptAnswer{qel::mb::OK, std::nullopt, true});
    // One call for each queued dialog: a file written, a write that fails with a message, and a
    // cancelled dialog.
    for (int i = 0; i < 3; ++i) {
        window.CreateTextFile();
    }
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(answers.pending(), 0u);
    EXPECT_EQ(readFile(logs / "line3.txt"), window.LogText());
    qel::setFileDialogFolder("");
}

TEST_F(LogWindow, AnExistingFileIsReplacedOnlyOnYes) {
    window.Load(sampleLog(), 512, "V");
    const fs::path old = dir.path() / "old.txt";
    const fs::path fresh = dir.path() / "fresh.txt";
    std::ofstream(old) << "keep";

    // No: the dialog comes again; a new name is written without a question.
    {
        // The block ends this answerer before the next one is created, so each part of the test
        // checks only its own prompts.
        qel::ScriptedAnswerer answers;
        answers.expect(qel::Prompt::Kind::SaveFile, "Save", file(old));
        answers.expectMessageStyled("Replace the file?", qel::mb::YesNoCancel | qel::mb::Question,
                                    qel::mb::No);
        answers.expect(qel::Prompt::Kind::SaveFile, "Save", file(fresh));
        window.CreateTextFile();
        EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
        EXPECT_EQ(answers.pending(), 0u);
    }
    EXPECT_EQ(readFile(old), "keep");
    EXPECT_EQ(readFile(fresh), window.LogText());

    // Cancel at the question or at the dialog: nothing written, nothing said.
    for (const bool atQuestion : {true, false}) {
        qel::ScriptedAnswerer answers;
        answers.expect(qel::Prompt::Kind::SaveFile, "Save",
                       atQuestion ? file(old) : qel::PromptAnswer{qel::mb::OK, std::nullopt, true});
        if (atQuestion) {
            answers.expectMessage("Replace the file?", qel::mb::Cancel);
        }
        window.CreateTextFile();
        EXPECT_TRUE(answers.failures().empty()) << atQuestion;
        // Counts the prompts that were shown: dialog and question, or the dialog alone. A message
        // after Cancel would raise the count.
        EXPECT_EQ(answers.seen().size(), atQuestion ? 2u : 1u);
        EXPECT_EQ(readFile(old), "keep");
    }

    // Yes replaces it.
    qel::ScriptedAnswerer answers;
    answers.expect(qel::Prompt::Kind::SaveFile, "Save", file(old));
    answers.expectMessage("Replace the file?", qel::mb::Yes);
    window.CreateTextFile();
    EXPECT_EQ(readFile(old), window.LogText());
}

TEST_F(LogWindow, AFailedWriteKeepsTheOldFileAndSaysSo) {
    // 65535 bytes make 13107 records. The direction byte 0x41 is neither 0 nor 255, so each line
    // has only number and time, about 25 bytes with its CR LF. That is over 300,000 bytes of text,
    // far beyond the limit of 4096 set below.
    window.Load(Bytes(13107 * 5, 0x41), 512, "V");
    const fs::path old = dir.path() / "old.txt";
    std::ofstream(old) << "keep";
    qel::ScriptedAnswerer answers;
    answers.expect(qel::Prompt::Kind::SaveFile, "Save", file(old));
    answers.expectMessage("Replace the file?", qel::mb::Yes);
    answers.expectMessage(old.filename().string());
    {
        // The limit is confined to this block, so that it covers the export and not the checks
        // after it.
        qel::test::FileSizeLimit limit(4096); // the disk fills up halfway
        window.CreateTextFile();
    }
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(answers.pending(), 0u) << "the failure is reported";
    // The question was answered with Yes, yet the old content must survive. The old file may
    // therefore not be emptied before the new text has been written completely.
    EXPECT_EQ(readFile(old), "keep");
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        left.push_back(entry.path());
    }
    EXPECT_EQ(left, std::vector<fs::path>{old}) << "no temporary file behind";
}

} // namespace
} // namespace kiv
