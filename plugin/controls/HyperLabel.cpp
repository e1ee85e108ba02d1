/*
 * Shows one of two child labels, sizes itself to it and turns the mouse events filtered from both
 * into hover looks and clicks. layoutControl fits the size and emits Resize, Refresh sets the
 * caption's colour and underline, and clicked runs BeforeHyperJump, the opening and Click in that
 * order. They share busy_: while it is set, the resize, show and font events that the control
 * causes itself start no further layout or redraw.
 */
#include "plugin/controls/HyperLabel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QUrl>

#include <cmath>

#include "platform/AutomationError.h"
#include "platform/Twips.h"
#include "plugin/controls/AboutBoxLauncher.h"
#include "plugin/controls/EventErrors.h"
#include "plugin/controls/OleColour.h"

namespace kiv {
namespace {

const char* const kIllegalValue = "Illegal Property Value";

// Only web addresses go to the desktop: anything else it would run or open as a local thing.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Toggles busy for the life of the object, so that the control's own layout and redraws do not
// run the handlers that would lay it out again.
class BusyScope {
public:
    // The former value is kept, not assumed false: a layout run from within a click must leave
    // busy_ true until the click's own scope ends.
    explicit BusyScope(bool& busy) : busy_(busy), was_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = was_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
    bool was_;
};

} // namespace

HyperLabel::HyperLabel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    Label1 = new QLabel(name, this);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText);
    Label1->move(0, 0);
    Label1->installEventFilter(this);
    Label1->setMouseTracking(true); // an address set while the pointer rests there shows on a move
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->move(0, 0);
    Image1->installEventFilter(this);
    defaultPicture_ = style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32);
    Image1->setPixmap(defaultPicture_);
    // Going through the setter brings the palette and the background fill in line with the
    // members' defaults.
    setBackColor(backColor_);
    layoutControl();
    Refresh();
}

HyperLabel::~HyperLabel() = default;

void HyperLabel::setBackColor(uint32_t colour) {
    backColor_ = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, oleColour(colour));
    setPalette(pal);
    setAutoFillBackground(backStyle_ == 1);
}

void HyperLabel::setBackStyle(int32_t style) {
    if (style != 0 && style != 1) {
        throw qel::AutomationError(qel::rterr::InvalidProperty, "HyperLabel.BackStyle",
                                   kIllegalValue);
    }
    backStyle_ = style;
    setAutoFillBackground(style == 1);
    update();
}

std::string HyperLabel::Caption() const {
    return Label1->text().toStdString();
}

void HyperLabel::setCaption(const std::string& caption) {
    const QString text = QString::fromStdString(caption);
    if (text == Label1->text()) {
        return;
    }
    Label1->setText(text);
    // In picture style the text is only stored; switching to style 0 lays it out later.
    if (style_ == 0 && !busy_) {
        layoutControl();
        emit Change();
    }
}

void HyperLabel::setForeColor(uint32_t colour) {
    foreColor_ = colour;
    Refresh();
}

void HyperLabel::setHover(bool on) {
    hover_ = on;
    Refresh();
}

void HyperLabel::setLinkColor(uint32_t colour) {
    linkColor_ = colour;
    Refresh();
}

void HyperLabel::setPicture(const QPixmap& picture) {
    // The null picture itself is kept, so Picture() returns what was set while Image1 shows the
    // default.
    picture_ = picture;
    Image1->setPixmap(picture.isNull() ? defaultPicture_ : picture);
    if (style_ == 1) {
        layoutControl();
        emit Change();
    }
}

void HyperLabel::setStyle(int32_t style) {
    if (style != 0 && style != 1) {
        throw qel::AutomationError(qel::rterr::InvalidProperty, "HyperLabel.Style", kIllegalValue);
    }
    if (style == style_) {
        return;
    }
    style_ = style;
    // Hovering belongs to the caption alone; back in text style, the next move over the caption
    // sets it again.
    hovering_ = false;
    layoutControl();
    Refresh();
}

int32_t HyperLabel::ScaleHeight() const {
    return static_cast<int32_t>(std::lround(qel::pixelsToTwips(height())));
}

int32_t HyperLabel::ScaleWidth() const {
    return static_cast<int32_t>(std::lround(qel::pixelsToTwips(width())));
}

void HyperLabel::About() {
    showAboutBox();
}

int32_t HyperLabel::HyperJump(const std::string& URL) {
    if (URL.empty()) {
        return kJumpEmpty;
    }
    // Blanks around the address are dropped. A text of blanks alone passes the empty test above
    // but is no valid address, so it gives 5, not 0.
    const QUrl address(QString::fromStdString(URL).trimmed(), QUrl::StrictMode);
    if (!isWebAddress(address)) {
        return kJumpRefused;
    }
    setCursor(Qt::WaitCursor);
    const bool opened = QDesktopServices::openUrl(address);
    setCursor(Qt::PointingHandCursor);
    return opened ? kJumpOpened : kJumpRefused;
}

void HyperLabel::Refresh() {
    const BusyScope busy(busy_);
    if (style_ == 0) {
        // With hover_ on and the pointer elsewhere, the caption has foreColor_ and no underline;
        // with hover_ off or the pointer over it, linkColor_ and an underline.
        const bool linkLook = !hover_ || hovering_;
        const QColor colour = oleColour(linkLook ? linkColor_ : foreColor_);
        // Palette and font are set only when they differ, which spares the label needless change
        // events on every Refresh.
        if (Label1->palette().color(QPalette::WindowText) != colour) {
            QPalette pal = Label1->palette();
            pal.setColor(QPalette::WindowText, colour);
            Label1->setPalette(pal);
        }
        if (Label1->font().underline() != linkLook) {
            QFont f = font();
            f.setUnderline(linkLook);
            Label1->setFont(f);
        }
        Label1->update();
    } else if (style_ == 1) {
        Image1->update();
    }
}

void HyperLabel::layoutControl() {
    {
        // resize() can call resizeEvent at once, which would start this layout again if busy_ were
        // not set.
        const BusyScope busy(busy_);
        if (style_ == 0) {
            Image1->hide();
            Label1->show();
            Label1->adjustSize();
            resize(Label1->size());
        } else {
            Label1->hide();
            Image1->show();
            Image1->adjustSize();
            resize(Image1->size());
        }
    }
    // Emitted after the scope has ended, so a handler that resizes the control gets a fresh
    // layout.
    emit Resize();
}

void HyperLabel::clicked() {
    QPointer<HyperLabel> self(this);
    bool cancel = false;
    {
        // Held during the handlers and the opening, so that a mouse release arriving meanwhile,
        // for example while a handler shows a dialog, does not start a second click.
        const BusyScope busy(busy_);
        emit BeforeHyperJump(cancel);
        if (!self) {
            return;
        }
        if (!cancel) {
            // url_ is read after the event, so an address set by the handler is the one opened.
            // The result is not used: Click follows a refusal too.
            HyperJump(url_);
        }
    }
    emit Click();
}

bool HyperLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Label1 && watched != Image1) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (watched == Label1 && !hovering_ && !busy_ && hover_ && !url_.empty()) {
            hovering_ = true;
            Refresh();
        }
        break;
    // Unlike entering, leaving is not held back by busy_, so the link look also goes when the
    // pointer leaves during a click.
    case QEvent::Leave:
        if (watched == Label1 && hover_) {
            hovering_ = false;
            Refresh();
        }
        break;
    case QEvent::MouseButtonPress:
        pressedOn_ = watched;
        break;
    case QEvent::MouseButtonRelease: {
        // A click is a press and a release on the same part.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the part that was pressed even when the pointer has moved off
        // it, so the position is tested as well.
        const bool onPart =
            static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        const bool click = pressedOn_ == watched && onPart && !busy_;
        pressedOn_ = nullptr;
        if (click) {
            // A failing handler of the events ends the click; the label stays usable.
            raiseEvent([this] { clicked(); });
            return true;
        }
        break;
    }
    default:
        break;
    }
    // The labels still handle their events themselves; only a release that completes a click is
    // kept from them.
    return false;
}

void HyperLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!busy_) {
        // A size given from outside does not last: the layout returns the control to the size of
        // its content.
        layoutControl();
    }
}

void HyperLabel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!busy_) {
        Refresh();
    }
}

void HyperLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && !busy_) {
        // The label holds a font of its own for the underline: it takes the new one here.
        QFont f = font();
        // Only the underline is carried over, since the control's own font does not hold the link
        // look.
        f.setUnderline(Label1->font().underline());
        Label1->setFont(f);
        layoutControl();
        Refresh();
    }
}

} // namespace kiv
