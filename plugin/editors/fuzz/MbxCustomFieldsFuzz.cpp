// The custom-field table of mailbox files on its own: a table that loads saves and loads again to
// the same fields, names its fields by identifiers that lead back to them, and fields added by
// the editor never share a code.
#include "platform/AutomationError.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/model/OCFileHandler.h"
#include "testing/fuzz/FuzzCheck.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kiv;
using qel::fuzz::Input;

namespace {

fs::path scratch;

void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool load(const fs::path& p, CmbxCustomFields& fields) {
    OCFileHandler f;
    f.OpenIt(p.string());
    f.setStrict(true);
    try {
        fields.Load(f);
    } catch (const qel::AutomationError&) {
        return false;
    }
    return true;
}

void checkIdentifiers(const CmbxCustomFields& fields) {
    for (int32_t i = 1; i <= fields.Count(); ++i) {
        const int32_t code = fields.iType(i);
        // Data entries are 16-bit, so only such codes can name a field.
        if (code < INT16_MIN || code > INT16_MAX || code == 0)
            continue;
        QEL_FUZZ_CHECK(fields.IndexFromXMLIdentifier(fields.XMLIdentifier(i)) ==
                           fields.IndexFromType(code),
                       fields.XMLIdentifier(i));
        QEL_FUZZ_CHECK(fields.IndexFromType(code) >= 1 && fields.IndexFromType(code) <= i,
                       "first field with the code");
        QEL_FUZZ_CHECK(fields.Index(fields.Caption(i)) >= 1 && fields.Index(fields.Caption(i)) <= i,
                       fields.Caption(i));
    }
}

void roundTrip(const CmbxCustomFields& fields) {
    const fs::path out = scratch / "saved";
    fs::remove(out);
    {
        OCFileHandler f;
        f.OpenIt(out.string());
        fields.Save(f); // loaded numbers are 32-bit, so every one of them can be stored
        f.CloseIt();
    }
    CmbxCustomFields back;
    QEL_FUZZ_CHECK(load(out, back), "a saved table is refused");
    QEL_FUZZ_CHECK(back == fields, "saved table differs");
}

// The editor's additions: a field added in a group takes a code of that group that no field has.
void addFields(CmbxCustomFields fields, Input& in) {
    static const int32_t roots[] = {mbxgroup::Decimal, mbxgroup::Hex, mbxgroup::IPAddress,
                                    mbxgroup::Choice};
    while (in.remaining() > 0) {
        const int32_t root = roots[in.byte() % 4];
        const int32_t code = root - in.byte() % mbxgroup::Size;
        const int32_t before = fields.Count();
        const bool added = fields.Add("F" + std::to_string(before), 1 << (in.byte() % 3), code, "",
                                      "", 0, "", "", 0, 255, true);
        QEL_FUZZ_CHECK(fields.Count() == before + (added ? 1 : 0), "count after Add");
        if (!added)
            continue;
        const int32_t given = fields.iType(fields.Count());
        QEL_FUZZ_CHECK(MbxTypeRoot(given) == root, std::to_string(given));
        QEL_FUZZ_CHECK(fields.IndexFromType(given) == fields.Count(),
                       "code " + std::to_string(given) + " given twice");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = fs::temp_directory_path() / ("qel-mbxfields-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::atexit([] { fs::remove_all(scratch); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const size_t tableSize = std::min<size_t>(in.pod<uint16_t>(), in.remaining());
    const fs::path table = scratch / "table";
    writeBytes(table, in.take(tableSize));
    CmbxCustomFields fields;
    if (!load(table, fields)) {
        QEL_FUZZ_CHECK(fields.Count() == 0, "a refused table left fields");
        return 0;
    }
    checkIdentifiers(fields);
    roundTrip(fields);
    addFields(fields, in);
    return 0;
}
