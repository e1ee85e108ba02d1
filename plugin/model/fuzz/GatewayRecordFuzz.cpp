// The gateway's status and information answers as they come off the line: any bytes give records
// whose fields are the answer's bytes at their places, missing bytes read as 0, extra bytes are
// ignored, and an answer of fewer than two bytes gives an empty record.
#include "plugin/model/gwycfgDecl.h"
#include "testing/fuzz/FuzzCheck.h"

#include <string>
#include <vector>

namespace {

// The byte at `at`, 0 past the answer's end.
int32_t byteAt(const std::vector<uint8_t>& b, size_t at) {
    return at < b.size() ? b[at] : 0;
}

int32_t wordAt(const std::vector<uint8_t>& b, size_t at) {
    return byteAt(b, at) << 8 | byteAt(b, at + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> answer(data, data + size);
    const bool read = answer.size() >= 2;
    const auto field = [&](int32_t got, int32_t want, const char* name) {
        QEL_FUZZ_CHECK(got == (read ? want : 0), std::string(name) + " " + std::to_string(got));
    };

    const kiv::StatusRecord s = kiv::StatusRecord::fromBytes(answer);
    field(s.FieldbusType, wordAt(answer, 8), "FieldbusType");
    field(s.PhysicalInterface, wordAt(answer, 10), "PhysicalInterface");
    field(s.ProtocolType, wordAt(answer, 12), "ProtocolType");
    field(s.SoftwareVersionHigh, byteAt(answer, 14), "SoftwareVersionHigh");
    field(s.SoftwareVersionLow, byteAt(answer, 15), "SoftwareVersionLow");

    const kiv::InformationRecord i = kiv::InformationRecord::fromBytes(answer);
    field(i.FieldbusIdentifier, wordAt(answer, 0), "FieldbusIdentifier");
    field(i.ProtocolType, wordAt(answer, 4), "ProtocolType");
    field(i.VendorIdentifier, wordAt(answer, 14), "VendorIdentifier");
    field(i.ProductType, wordAt(answer, 24), "ProductType");
    field(i.BootLoaderVersionLow, byteAt(answer, 21), "BootLoaderVersionLow");
    double serial = 0;
    for (size_t k = 8; k < 14; ++k)
        serial = serial * 256 + byteAt(answer, k);
    QEL_FUZZ_CHECK(i.SerialNumber == (read ? serial : 0), std::to_string(i.SerialNumber));
    return 0;
}
