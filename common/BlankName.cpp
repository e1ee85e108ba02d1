/*
 * Judges a name in two stages: each numbering mark becomes a blank, then the result is decoded and
 * searched for one character that would show.
 */
#include "common/BlankName.h"

#include <QString>

namespace qel {

namespace {

constexpr std::string_view kNumberingMark = "####";

} // namespace

std::string NameAsShown(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (size_t at = 0; at < name.size();) {
        // Marks are taken from the left without overlap: "a#####1" gives "a #1".
        if (name.substr(at, kNumberingMark.size()) == kNumberingMark) {
            shown += ' ';
            at += kNumberingMark.size();
        } else {
            shown += name[at++];
        }
    }
    return shown;
}

bool IsBlankText(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Whole code points are needed: a character above U+FFFF is two surrogates in a QString, and
    // neither has its category.
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (!QChar::isSpace(c) && category != QChar::Other_Control &&
            category != QChar::Other_Format) {
            return false;
        }
    }
    return true;
}

bool IsBlankName(std::string_view name) {
    return IsBlankText(NameAsShown(name));
}

} // namespace qel
