/*
 * Wraps a line edit in a plain widget and turns its activity into the Change and KeyDown signals.
 * Typing arrives through textEdited and keys through an event filter, both inside raiseEvent,
 * while setText emits Change directly so that a handler's exception travels back to the caller.
 */
#include "plugin/controls/TextWrapper.h"

#include "common/SysColors.h"
#include "common/VkKeys.h"
#include "plugin/controls/EventErrors.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kiv {

TextWrapper::TextWrapper(QWidget* parent) : QWidget(parent), text1_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("TextWrapper"));
    // The strip left and above the inner box belongs to this widget, so it has to fill its own
    // background to match.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, qel::sys::Window(this));
    setPalette(p);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setFrame(false);
    text1_->setText(QStringLiteral("Text1"));
    text1_->installEventFilter(this);
    // Focus given to the wrapper goes to the inner box, so the owner need not reach for it.
    setFocusProxy(text1_);
    // The user's edits; a text the owner sets raises Change in setText, where an error of the
    // handler reaches the owner.
    connect(text1_, &QLineEdit::textEdited, this,
            [this] { raiseEvent([this] { emit Change(); }); });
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
    // Setting the same text again raises no Change.
    if (text == text1_->text())
        return;
    text1_->setText(text);
    // textEdited stays silent for text set by code, so this emit does not double the one connected
    // in the constructor.
    emit Change();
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
        // Unless KeyDownSwallows returns true, the key goes on to the box.
        bool swallowed = false;
        raiseEvent([&] {
            swallowed = qel::vk::KeyDownSwallows(
                ke, [this](short& code, short& shift) { emit KeyDown(code, shift); });
        });
        if (swallowed)
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kiv
