// The check that a node file's values fit their definitions, on any XML text, against the options
// of a shipped protocol. Whatever the text holds it answers without raising, and what it reports
// is a value the text really holds (or a missing one) under the property it names, with a range
// that is one.
#include "ShippedEngine.h"
#include "plugin/document/PropertyFit.h"
#include "testing/fuzz/FuzzCheck.h"

#include <memory>

using namespace kiv;

namespace {

fuzz::ShippedEngine& engine() {
    static fuzz::ShippedEngine e(GwycomTable{});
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
