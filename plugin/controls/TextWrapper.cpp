#include "plugin/controls/TextWrapper.h"

#include "common/SysColors.h"
#include "common/VkKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kiv {

TextWrapper::TextWrapper(QWidget* parent) : QWidget(parent), text1_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("TextWrapper"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, qel::sys::Window(this));
    setPalette(p);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setFrame(false);
    text1_->setText(QStringLiteral("Text1"));
    text1_->installEventFilter(this);
    setFocusProxy(text1_);
    // textChanged, not textEdited: a text set by the owner counts as a change too.
    connect(text1_, &QLineEdit::textChanged, this, &TextWrapper::Change);
}

bool TextWrapper::Locked() const {
    return text1_->isReadOnly();
}

void TextWrapper::setLocked(bool locked) {
    text1_->setReadOnly(locked);
}

QString TextWrapper::Text() const {
    return text1_->text();
}

void TextWrapper::setText(const QString& text) {
    text1_->setText(text);
}

QFont TextWrapper::Font() const {
    return text1_->font();
}

void TextWrapper::setFont(const QFont& font) {
    text1_->setFont(font);
}

void TextWrapper::resizeEvent(QResizeEvent*) {
    text1_->setGeometry(3, 2, width(), height());
}

bool TextWrapper::eventFilter(QObject* watched, QEvent* e) {
    if (watched == text1_ && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (qel::vk::KeyDownSwallows(
                ke, [this](short& code, short& shift) { emit KeyDown(code, shift); }))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kiv
