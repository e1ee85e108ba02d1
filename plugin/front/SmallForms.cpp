#include "plugin/front/SmallForms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <exception>

#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/TextUtil.h"

namespace kiv::forms {

void place(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(qel::twipsToPixels(x), qel::twipsToPixels(y), qel::twipsToPixels(width),
                   qel::twipsToPixels(height));
}

QLabel* label(QWidget* parent, const char* name, int textId, const QString& text, int x, int y,
              int width, int height) {
    auto* l = new QLabel(text, parent); // owned by the form
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    if (textId != 0) {
        l->setProperty(qel::kTextIdProperty, textId);
    }
    place(l, x, y, width, height);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, int textId, const QString& text, int x,
                    int y, int width, int height) {
    auto* b = new QPushButton(text, parent); // owned by the form
    b->setObjectName(name);
    b->setProperty(qel::kTextIdProperty, textId);
    place(b, x, y, width, height);
    return b;
}

QLineEdit* textBox(QWidget* parent, const char* name, int maxLength, bool masked, int x, int y,
                   int width, int height) {
    auto* t = new QLineEdit(parent); // owned by the form
    t->setObjectName(name);
    t->setMaxLength(maxLength);
    if (masked) {
        t->setEchoMode(QLineEdit::Password);
        // The masked box shows "*" as the other boxes of the product do.
        t->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    place(t, x, y, width, height);
    return t;
}

void fixSize(QWidget* form, int width, int height) {
    form->setFixedSize(qel::twipsToPixels(width), qel::twipsToPixels(height));
}

void centre(QWidget* form, const QWidget* owner) {
    QRect area;
    if (owner != nullptr) {
        area = owner->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    }
}

void relabel(PluginState& state, QWidget* form) {
    try {
        state.Language().LoadResStrings(form);
    } catch (const std::exception&) {
        // The design-time texts stand.
    }
}

bool passwordFits(PluginState& state, QLineEdit* box, const QString& boxName, int kept) {
    constexpr int32_t kTextPasswordTooLong = 1355;
    constexpr int32_t kTextTitle = 1079;
    size_t bytes = static_cast<size_t>(box->text().size());
    try {
        bytes = ImageTextBytes(state, box->text().toStdString());
    } catch (const std::exception&) {
        // Called from a click: an unknown code page counts the characters.
    }
    if (bytes <= static_cast<size_t>(kept)) {
        return true;
    }
    // The box's caption without the colon it may end in; the password itself is never shown.
    QString name = boxName.trimmed();
    while (name.endsWith(':')) {
        name.chop(1);
    }
    qel::msgBox(
        filledText(state.Text(kTextPasswordTooLong), {{"XXXX", name.trimmed().toStdString()},
                                                      {"YYYY", std::to_string(kept)},
                                                      {"ZZZZ", std::to_string(bytes)}}),
        qel::mb::OKOnly | qel::mb::Exclamation, state.Text(kTextTitle));
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return false;
}

} // namespace kiv::forms
