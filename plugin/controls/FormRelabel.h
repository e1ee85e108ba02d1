#pragma once
// The language control's relabelling as the plug-in's forms reach it: the plug-in registers the
// function (its language control's LoadResStrings), and each form passes itself to relabelForm()
// when it is made.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace kiv {

// Replaces the registered relabelling (empty: forms keep their design-time texts).
void setFormRelabel(std::function<void(QWidget*)> relabel);
// Relabels the form; a failure of the relabelling is passed over and the form keeps its texts.
void relabelForm(QWidget* form);

// The language of one owner (a plug-in object) for every form: its relabelling and its texts by
// number (the language control's GetString). The last owner to register wins; releasing drops
// both only while they are still that owner's, so an object that goes never leaves a dangling
// language behind.
void setFormLanguage(const void* owner, std::function<void(QWidget*)> relabel,
                     std::function<std::string(int32_t)> texts);
void releaseFormLanguage(const void* owner);
// The text of a number in the registered language; empty when none is registered or it fails.
std::string formText(int32_t number);

} // namespace kiv
