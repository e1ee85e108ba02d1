// The sub-network log as the gateway hands it out: any bytes make the text file's six heading
// lines and one line per whole record, a trailing partial record left out, and the joined file
// ends every line in CR LF.
#include "plugin/monitors/LogRecord.h"
#include "testing/fuzz/FuzzCheck.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> log(data, data + size);
    const auto texts = [](int32_t n) { return "T" + std::to_string(n); };
    const std::vector<std::string> lines =
        kiv::BuildLogText(log, "Vendor", "2026-12-14 12:00:00", texts, 1252);
    QEL_FUZZ_CHECK(lines.size() == kiv::LogRecordCount(log) + 6, std::to_string(lines.size()));
    size_t expected = 0;
    for (const std::string& line : lines)
        expected += line.size() + 2;
    const std::string file = kiv::JoinLogText(lines);
    QEL_FUZZ_CHECK(file.size() == expected, std::to_string(file.size()));
    QEL_FUZZ_CHECK(file.size() >= 2 && file.compare(file.size() - 2, 2, "\r\n") == 0, "");
    return 0;
}
