// The check that a node file's values fit their definitions, on any XML text, against the options
// of a shipped protocol. Whatever the text holds it answers without raising, and what it reports
// is a value the text really holds (or a missing one) under the property it names, with a range
// that is one.
#include "language/Parlance.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/document/PropertyFit.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/fuzz/FuzzCheck.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace kiv;

namespace {

struct Engine {
    Engine()
        : link([](int32_t n) { return "T" + std::to_string(n); }, GwycomTable{}),
          state(language, kinds, link) {
        language.setAppID(qel::kPluginAppID);
        language.setPath((fs::path(KIV_PRODUCT_DATA) / "lang").string());
        language.setLCID(0x409);
        state.PluginFolder = KIV_PRODUCT_DATA;
        const auto skeleton = BuildOptionsDocument(state, "", 1, 1);
        const std::string base = ProtocolFileBase(state, 1, 1, *skeleton);
        options = BuildOptionsDocument(state, base, 1, 1);
    }

    qel::Parlance language;
    FrameKindTable kinds;
    gwycfgDecl link;
    PluginState state;
    std::shared_ptr<pugi::xml_document> options;
};

Engine& engine() {
    static Engine e;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pugi::xml_document file;
    if (!file.load_buffer(data, size)) {
        return 0;
    }
    std::optional<PropertyMisfit> misfit;
    try {
        misfit = FindPropertyMisfit(file.document_element(), engine().options->document_element());
    } catch (...) {
        QEL_FUZZ_CHECK(false, "the check raised");
    }
    if (!misfit) {
        return 0;
    }
    QEL_FUZZ_CHECK(!misfit->property.empty() && !misfit->displayName.empty(), "no property named");
    if (misfit->fault == PropertyMisfit::Fault::OutOfRange) {
        QEL_FUZZ_CHECK(misfit->low <= misfit->high, misfit->property + ": no range");
    }
    // The value reported is one the text holds (or none, for a property without a value).
    bool found = misfit->value.empty();
    for (const pugi::xpath_node& a : file.select_nodes("//@*")) {
        found = found || misfit->value == a.attribute().value();
    }
    QEL_FUZZ_CHECK(found, misfit->property + ": value \"" + misfit->value + "\" not in the file");
    return 0;
}
