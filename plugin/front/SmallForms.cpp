#include "plugin/front/SmallForms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <exception>

#include "language/Parlance.h"
#include "platform/CodePage.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/TextUtil.h"
#include "plugin/model/gwycfgDecl.h"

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
    constexpr int32_t kTextPasswordLetters = 1364;
    constexpr int32_t kTextTitle = 1079;
    const std::string password = box->text().toStdString();
    size_t bytes = static_cast<size_t>(box->text().size());
    int codePage = 0;
    std::vector<std::string> lacking;
    try {
        codePage = state.Link().PasswordCodePage();
        lacking = qel::lackingCharacters(password, codePage);
        bytes = qel::fromUtf8(password, codePage).size();
    } catch (const std::exception&) {
        // Called from a click: an unknown code page counts the characters; sending the password
        // reports the code page.
    }
    // The box's caption without the colon it may end in.
    QString name = boxName.trimmed();
    while (name.endsWith(':')) {
        name.chop(1);
    }
    const std::string boxText = name.trimmed().toStdString();
    std::string why;
    // A letter the code page lacks would reach the gateway as "?": a password nobody could type.
    // Only those letters are named; the password itself is never shown.
    if (!lacking.empty()) {
        why = filledText(
            state.Text(kTextPasswordLetters),
            {{"XXXX", boxText}, {"CCCC", quotedList(lacking)}, {"YYYY", std::to_string(codePage)}});
    } else if (bytes > static_cast<size_t>(kept)) {
        why = filledText(
            state.Text(kTextPasswordTooLong),
            {{"XXXX", boxText}, {"YYYY", std::to_string(kept)}, {"ZZZZ", std::to_string(bytes)}});
    } else {
        return true;
    }
    qel::msgBox(why, qel::mb::OKOnly | qel::mb::Exclamation, state.Text(kTextTitle));
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return false;
}

} // namespace kiv::forms
