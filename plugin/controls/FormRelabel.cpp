#include "plugin/controls/FormRelabel.h"

#include <exception>

namespace kiv {
namespace {

std::function<void(QWidget*)>& relabelSlot() {
    static std::function<void(QWidget*)> relabel;
    return relabel;
}

} // namespace

void setFormRelabel(std::function<void(QWidget*)> relabel) {
    relabelSlot() = std::move(relabel);
}

void relabelForm(QWidget* form) {
    const std::function<void(QWidget*)> relabel = relabelSlot();
    if (!relabel || form == nullptr) {
        return;
    }
    try {
        relabel(form);
    } catch (const std::exception&) {
        // A form works with its design-time texts and fonts.
    }
}

} // namespace kiv
