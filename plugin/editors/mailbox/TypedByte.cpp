/*
 * Judges the text typed into a value editor and runs one shared refusal when it does not pass. The
 * two Accepted functions test the text against the frame rules and, on failure, hand refuseTyped a
 * text number and the fills for its placeholders. Its false result goes straight back to the
 * caller, which can then keep the row or window open.
 */
#include "plugin/editors/mailbox/TypedByte.h"

#include "common/HexDouble.h"
#include "platform/Prompts.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/editors/frame/FrameValueRules.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

constexpr int kTextByteWarning = 1111;
constexpr int kTextNoByte = 1340;
constexpr int kTextNoByteNorReference = 1341;
constexpr int kTextNoNumberInRange = 1420;

bool refuseTyped(FrameObject& editor, int textNumber, const std::vector<TextFill>& fills) {
    // Read before the box opens, so the text put back is the one that was refused.
    const QString typed = editor.Text();
    qel::msgBox(filledText(formText(textNumber), fills), qel::mb::OKOnly | qel::mb::Exclamation,
                formText(kTextByteWarning));
    editor.ShowTyped(typed);
    // Mended by typing over it.
    editor.HighLight();
    editor.setFocus(Qt::OtherFocusReason);
    return false;
}

// A limit as the user may type it: in decimal, and in hexadecimal as the editor shows it.
std::string limitText(double limit, double max) {
    // Needs a limit from 0 to 4294967295, the range of uint32_t; a fraction is cut off. Both ends
    // of a range take their digit count from max, so they are written alike.
    const auto whole = static_cast<uint32_t>(limit);
    return std::to_string(whole) + " (" + qel::FormatHex(frame::HexDigits(max), whole) + ")";
}

} // namespace

bool IsByteText(const QString& text, const QStringList& references) {
    // With no references the loop does nothing and the plain Hex rule alone decides.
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
    const std::string typed = editor.Text().toStdString();
    if (IsByteText(editor.Text(), references)) {
        return true;
    }
    return refuseTyped(editor, references.isEmpty() ? kTextNoByte : kTextNoByteNorReference,
                       {{"XXXX", typed}, {"YYYY", place.toStdString()}});
}

bool TypedNumberAccepted(FrameObject& editor, const QString& name, double min, double max) {
    const std::string typed = editor.Text().toStdString();
    // Tested first, so the text of a read-only value is not range-checked at all.
    if (frame::IsReadOnly(editor.PropertyType()) ||
        frame::CheckedText(editor.PropertyType(), typed, min, max, frame::HexDigits(max))) {
        return true;
    }
    return refuseTyped(editor, kTextNoNumberInRange,
                       {{"XXXX", typed},
                        {"YYYY", name.toStdString()},
                        {"LLLL", limitText(min, max)},
                        {"HHHH", limitText(max, max)}});
}

} // namespace kiv
