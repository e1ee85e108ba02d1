/*
 * Shows a value in a label with a button over its right end, and turns mouse, key and button input
 * into signals for the host. Mouse signals come from the label through connections, while keys of
 * both children pass through eventFilter, which emits the key signals before the child sees them.
 * The flag mouseFocus_ links the handlers: it is set by the mouse or by an edit request, keeps a
 * focus gain from activating the control, and is cleared when the label loses focus.
 */
#include "CustomProp.h"

#include "MyLabel.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"

#include <QKeyEvent>
#include <QPushButton>

namespace qel {

CustomProp::CustomProp(QWidget* parent)
    : QWidget(parent), button_(new QPushButton(QStringLiteral("..."), this)),
      label_(new MyLabel(this)) {
    setObjectName(QStringLiteral("CustomProp1"));
    button_->setObjectName(QStringLiteral("Command1"));
    QFont bf(QStringLiteral("Sans Serif"));
    bf.setPointSizeF(8.25);
    bf.setBold(true);
    button_->setFont(bf);
    // Pressing the button must not take the focus from the label, whose LostFocus would reset the
    // colours and mouseFocus_.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->hide();
    // The label spans the full width, so the button has to lie above it to be seen and pressed.
    label_->lower();
    button_->raise();

    connect(button_, &QPushButton::pressed, this, &CustomProp::requestEdit);
    connect(label_, &MyLabel::GotFocus, this, [this](bool byMouse) {
        if (byMouse)
            mouseFocus_ = true;
        // Only focus that came by other means, such as the keyboard, shows the button and the
        // highlight.
        if (mouseFocus_)
            return;
        SetActive();
        label_->setBackColor(sys::Highlight(this));
        label_->setForeColor(sys::HighlightText(this));
    });
    connect(label_, &MyLabel::LostFocus, this, [this] {
        mouseFocus_ = false;
        label_->setBackColor(sys::Window(this));
        label_->setForeColor(sys::WindowText(this));
    });
    connect(label_, &MyLabel::MouseDown, this, [this](short b, short s, float x, float y) {
        mouseFocus_ = true;
        emit MouseDown(b, s, x, y);
    });
    connect(label_, &MyLabel::MouseMove, this, &CustomProp::MouseMove);
    connect(label_, &MyLabel::MouseUp, this, &CustomProp::MouseUp);
    connect(label_, &MyLabel::Click, this, &CustomProp::Click);
    connect(label_, &MyLabel::DblClick, this, [this] {
        emit DblClick();
        emit EditRequest();
    });
    connect(label_, &MyLabel::KeyDown, this, [this](short& code, short&) {
        if (code == vk::Escape)
            emit Escape();
    });
    label_->installEventFilter(this);
    button_->installEventFilter(this);
}

CustomProp::~CustomProp() {
    // The children are deleted by the base class after this destructor, so their late events and
    // signals must no longer reach this object.
    label_->removeEventFilter(this);
    button_->removeEventFilter(this);
    label_->blockSignals(true);
    button_->blockSignals(true);
}

QList<QWidget*> CustomProp::keyWidgets() const {
    return {label_, button_};
}

QString CustomProp::Caption() const {
    return label_->Caption();
}
void CustomProp::setCaption(const QString& caption) {
    label_->setCaption(caption);
}

void CustomProp::SetActive() {
    button_->show();
    label_->setMousePointer(Qt::IBeamCursor);
}

void CustomProp::SetInactive() {
    button_->hide();
    label_->setMousePointer(Qt::ArrowCursor);
}

void CustomProp::Refresh() {
    update();
    label_->Refresh();
    button_->update();
}

void CustomProp::requestEdit() {
    // Set before the focus goes back to the label, so that the GotFocus handler leaves button and
    // colours alone.
    mouseFocus_ = true;
    emit EditRequest();
    label_->setFocus(Qt::OtherFocusReason);
}

void CustomProp::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    // A new height resizes the square button, a new width only moves it. At 200 by 20 the button
    // is 20 by 20 at x = 180 and the label fills 200 by 20.
    if (h != lastHeight_) {
        button_->setGeometry(w - h, 0, h, h);
        label_->resize(label_->width(), h);
    }
    if (w != lastWidth_) {
        button_->move(w - h, 0);
        label_->resize(w, label_->height());
    }
    lastWidth_ = w;
    lastHeight_ = h;
}

bool CustomProp::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        short code = vk::KeyCode(ke->key());
        short shift = vk::ShiftMask(ke->modifiers());
        // The edit request goes out before KeyDown, so a KeyDown handler cannot hold it back by
        // clearing the code.
        if (code == vk::Return)
            requestEdit();
        // Handlers get references and may set the code to 0, but KeyPress still follows if the key
        // has a character.
        emit KeyDown(code, shift);
        short ascii = vk::Ascii(ke);
        if (ascii != 0)
            emit KeyPress(ascii);
        // The key is swallowed only when code and character are both 0 at the end. For an arrow,
        // which has no character, clearing the code is enough; a key that had no code to begin
        // with passes on.
        if (code == 0 && ascii == 0 && vk::KeyCode(ke->key()) != 0)
            return true;
    } else if (e->type() == QEvent::KeyRelease) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!ke->isAutoRepeat()) {
            short code = vk::KeyCode(ke->key());
            short shift = vk::ShiftMask(ke->modifiers());
            emit KeyUp(code, shift);
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qel
