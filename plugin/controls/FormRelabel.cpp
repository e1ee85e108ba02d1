/*
 * Keeps the forms' language in two function-local statics, the relabel function and the owner with
 * its text lookup, which relabelForm and formText read on each call. A failing callback leaves a
 * form as it is or yields an empty text.
 */
#include "plugin/controls/FormRelabel.h"

#include <exception>

namespace kiv {
namespace {

std::function<void(QWidget*)>& relabelSlot() {
    static std::function<void(QWidget*)> relabel;
    return relabel;
}

struct Language {
    const void* owner = nullptr;
    std::function<std::string(int32_t)> texts;
};

Language& languageSlot() {
    static Language language;
    return language;
}

} // namespace

void setFormLanguage(const void* owner, std::function<void(QWidget*)> relabel,
                     std::function<std::string(int32_t)> texts) {
    relabelSlot() = std::move(relabel);
    languageSlot() = {owner, std::move(texts)};
}

void releaseFormLanguage(const void* owner) {
    // A null owner is turned away because it would match the empty slot and drop a function set
    // through setFormRelabel.
    if (owner == nullptr || languageSlot().owner != owner) {
        return;
    }
    relabelSlot() = {};
    languageSlot() = {};
}

std::string formText(int32_t number) {
    // Called through a copy, so a callback that registers or releases a language does not destroy
    // the function while it runs.
    const std::function<std::string(int32_t)> texts = languageSlot().texts;
    if (!texts) {
        return {};
    }
    try {
        return texts(number);
    } catch (const std::exception&) {
        return {};
    }
}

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
