#include "plugin/editors/mailbox/TypedByte.h"

#include "platform/Prompts.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/editors/frame/FrameValueRules.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

constexpr int kTextWarning = 1111;
constexpr int kTextNoByte = 1340;
constexpr int kTextNoByteNorReference = 1341;

} // namespace

bool IsByteText(const QString& text, const QStringList& references) {
    for (const QString& entry : references) {
        if (entry.compare(text, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return frame::CheckedText(references.isEmpty() ? frame::Hex : frame::HexList,
                              text.toStdString(), 0, 255, 2)
        .has_value();
}

bool TypedByteAccepted(FrameObject& editor, const QString& place, const QStringList& references) {
    const QString typed = editor.Text();
    if (IsByteText(typed, references)) {
        return true;
    }
    const std::string text =
        filledText(formText(references.isEmpty() ? kTextNoByte : kTextNoByteNorReference),
                   {{"XXXX", typed.toStdString()}, {"YYYY", place.toStdString()}});
    qel::msgBox(text, qel::mb::OKOnly | qel::mb::Exclamation, formText(kTextWarning));
    editor.ShowTyped(typed);
    editor.setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace kiv
