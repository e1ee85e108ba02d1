/*
 * Draws a caption and turns Qt's key, mouse and focus events into signals with short key codes,
 * shift masks and button bits. An inner picture paints the text from the colours, font and caption
 * kept in MyLabel, so the setters store a value and repaint that picture. The outer widget paints
 * what the picture leaves free and receives all the input.
 */
#include "MyLabel.h"

#include "common/SysColors.h"
#include "common/VkKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qel {

class MyLabelPicture : public QWidget {
public:
    explicit MyLabelPicture(MyLabel* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("Picture1"));
        // Lets the mouse through to the owner, which has the handlers; the picture covers nearly
        // all of it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), owner_->back_);
        p.setPen(owner_->fore_);
        p.setFont(owner_->font());
        const QFontMetrics fm(owner_->font());
        // drawText places the baseline, so the ascent is added to put the top of the text one
        // pixel down.
        p.drawText(QPoint(3, 1 + fm.ascent()), owner_->caption_);
    }

private:
    MyLabel* owner_;
};

namespace {
// The bits add up when several buttons are held: left and right together give 3.
short ButtonCode(Qt::MouseButtons b) {
    short s = 0;
    if (b & Qt::LeftButton)
        s |= 1;
    if (b & Qt::RightButton)
        s |= 2;
    if (b & Qt::MiddleButton)
        s |= 4;
    return s;
}
} // namespace

MyLabel::MyLabel(QWidget* parent) : QWidget(parent), picture_(new MyLabelPicture(this)) {
    setObjectName(QStringLiteral("MyLabel1"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    fore_ = sys::WindowText(this);
    back_ = sys::Window(this);
    picture_->move(0, 1);
}

QWidget* MyLabel::picture() const {
    return picture_;
}

void MyLabel::setCaption(const QString& caption) {
    caption_ = caption;
    picture_->update();
}

void MyLabel::setForeColor(const QColor& c) {
    fore_ = c;
    picture_->update();
}

void MyLabel::setBackColor(const QColor& c) {
    back_ = c;
    picture_->update();
}

void MyLabel::setMousePointer(Qt::CursorShape shape) {
    setCursor(shape);
}
Qt::CursorShape MyLabel::MousePointer() const {
    return cursor().shape();
}
void MyLabel::setToolTipText(const QString& text) {
    setToolTip(text);
}
QString MyLabel::ToolTipText() const {
    return toolTip();
}

void MyLabel::setFontBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void MyLabel::Refresh() {
    update();
    picture_->update();
}

void MyLabel::resizeEvent(QResizeEvent*) {
    if (width() != lastWidth_) {
        picture_->resize(width(), picture_->height());
        picture_->update();
    }
    // Two pixels go to the bands: a height of 20 gives a picture 18 high. Below 3 nothing would be
    // left, so the picture keeps its former height.
    if (height() != lastHeight_ && height() >= 3) {
        picture_->resize(picture_->width(), height() - 2);
        picture_->update();
    }
    lastWidth_ = width();
    lastHeight_ = height();
}

void MyLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), sys::InactiveBorder(this));
}

void MyLabel::keyPressEvent(QKeyEvent* e) {
    short code = vk::KeyCode(e->key());
    short shift = vk::ShiftMask(e->modifiers());
    emit KeyDown(code, shift);
    // Taken from the event, not from code, so a KeyDown handler that changes its arguments does
    // not hold back KeyPress.
    short ascii = vk::Ascii(e);
    if (ascii != 0)
        emit KeyPress(ascii);
    e->accept();
}

void MyLabel::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeat sends a release between repeated presses; dropping these leaves one KeyUp for
    // each real release.
    if (e->isAutoRepeat())
        return;
    short code = vk::KeyCode(e->key());
    short shift = vk::ShiftMask(e->modifiers());
    emit KeyUp(code, shift);
    e->accept();
}

void MyLabel::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    // Positions are given relative to the picture, one pixel down: a press at y 5 is reported as
    // 4.
    const QPointF p = e->position() - QPointF(0, 1);
    emit MouseDown(ButtonCode(e->button()), vk::ShiftMask(e->modifiers()), float(p.x()),
                   float(p.y()));
}

void MyLabel::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position() - QPointF(0, 1);
    // A move has no button of its own, so the buttons held during it are reported.
    emit MouseMove(ButtonCode(e->buttons()), vk::ShiftMask(e->modifiers()), float(p.x()),
                   float(p.y()));
}

void MyLabel::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF p = e->position() - QPointF(0, 1);
    emit MouseUp(ButtonCode(e->button()), vk::ShiftMask(e->modifiers()), float(p.x()),
                 float(p.y()));
    // MouseUp comes before Click, so MyCombo is already active when its Click goes out. The flag
    // is cleared before Click is raised, and a release outside the label gives MouseUp alone.
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && rect().contains(e->position().toPoint()))
        emit Click();
}

void MyLabel::mouseDoubleClickEvent(QMouseEvent*) {
    // Qt sends the second press as this event, without a MouseDown here. Clearing the flag keeps
    // its release from raising a second Click after DblClick.
    pressed_ = false;
    emit DblClick();
}

void MyLabel::focusInEvent(QFocusEvent* e) {
    emit GotFocus(e->reason() == Qt::MouseFocusReason);
}
void MyLabel::focusOutEvent(QFocusEvent*) {
    emit LostFocus();
}

} // namespace qel
