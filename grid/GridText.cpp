/*
 * Converts between numbers or Booleans and the text the editors hold: reading tries several forms
 * and reports failure as an empty optional, writing gives one locale-free form.
 */
#include "GridText.h"

#include "common/HexDouble.h"

#include <QLocale>
#include <cmath>

namespace qel::gridtext {

QString DoubleToHex(double value) {
    return QString::fromStdString(qel::DoubleToHex(value));
}

double HexToDouble(const QString& digits) {
    return qel::HexToDouble(digits.toStdString());
}

std::optional<double> ToDouble(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Group separators are refused: otherwise a stored "1.125" would read as 1125 where the
    // user's locale groups digits with a point.
    QLocale user;
    user.setNumberOptions(user.numberOptions() | QLocale::RejectGroupSeparator);
    QLocale c = QLocale::c();
    c.setNumberOptions(c.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = user.toDouble(t, &ok);
    if (!ok)
        v = c.toDouble(t, &ok);
    // QLocale also reads "inf" and "nan" as numbers; refusing them keeps callers' range checks on
    // finite values.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString FromDouble(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 0);
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is written as 0.3.
    return QString::number(value, 'g', 15);
}

std::optional<bool> ToBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    if (auto v = ToDouble(t))
        return *v != 0;
    // Neither a word nor a number, as with empty text: the caller can tell this from a real false.
    return std::nullopt;
}

} // namespace qel::gridtext
