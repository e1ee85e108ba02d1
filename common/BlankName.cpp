#include "common/BlankName.h"

#include <QString>

namespace qel {

bool IsBlankName(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (!QChar::isSpace(c) && category != QChar::Other_Control &&
            category != QChar::Other_Format) {
            return false;
        }
    }
    return true;
}

} // namespace qel
