#pragma once
// The language control's relabelling as the plug-in's forms reach it: the plug-in registers the
// function (its language control's LoadResStrings), and each form passes itself to relabelForm()
// when it is made.
#include <functional>

class QWidget;

namespace kiv {

// Replaces the registered relabelling (empty: forms keep their design-time texts).
void setFormRelabel(std::function<void(QWidget*)> relabel);
// Relabels the form; a failure of the relabelling is passed over and the form keeps its texts.
void relabelForm(QWidget* form);

} // namespace kiv
