/*
 * Lays a flat label over a real combo box: the combo holds the items and the current index, while
 * the label shows the text and takes the keys and clicks. At rest the label covers the whole
 * combo; SetActive narrows it to uncover the drop button and records the current index as the one
 * already reported. Choices from the open list, the arrow keys and double clicks meet in
 * comboClick, which raises Change if the index differs from the recorded one, then Click. Filling
 * by program raises neither.
 */
#include "MyCombo.h"

#include "MyLabel.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

namespace qel {

MyCombo::MyCombo(QWidget* parent)
    : QWidget(parent), combo1_(new ComboHook(this)), label_(new MyLabel(this)),
      picture1_(new QWidget(this)) {
    setObjectName(QStringLiteral("MyCombo1"));
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setFocusPolicy(Qt::NoFocus);
    combo1_->setEditable(false);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setAutoFillBackground(true);
    QPalette pp = picture1_->palette();
    pp.setColor(QPalette::Window, sys::DarkShadow(this));
    picture1_->setPalette(pp);

    const int h = std::max(1, combo1_->sizeHint().height() - 4);
    setFixedHeight(h);
    // The combo is larger than this widget, which clips its frame away. With a size hint 24 high,
    // h is 20 and the combo runs from -2 to 22, losing two pixels at top and bottom.
    combo1_->setGeometry(-3, -2, width() + 5, combo1_->sizeHint().height());
    picture1_->setGeometry(0, h - 1, buttonWidth(), 1);
    label_->setGeometry(0, 0, width(), h);
    // Stacking matters: the label must hide the combo, and the thin line under the drop button
    // must stay above both.
    label_->raise();
    picture1_->raise();

    // QComboBox sends activated for a user's choice, not for setCurrentIndex, so steps made in
    // code call comboClick themselves.
    connect(combo1_, &QComboBox::activated, this, [this](int) { comboClick(); });
    connect(combo1_, &ComboHook::aboutToDrop, this, [this] {
        // Activating before the list drops records the index the user starts from, which ChangeMe
        // later compares with the choice.
        if (!isActive_)
            SetActive();
        emit DropDown();
    });
    connect(label_, &MyLabel::KeyDown, this, [this](short& code, short& shift) {
        if (IsOpenListKey(code, shift))
            OpenList();
    });
    connect(label_, &MyLabel::KeyUp, this,
            [this](short& code, short& shift) { labelKeyUp(code, shift); });
    connect(label_, &MyLabel::MouseDown, this,
            [this](short, short, float, float) { labelMouseDown_ = true; });
    connect(label_, &MyLabel::MouseUp, this, [this](short, short, float, float) { SetActive(); });
    connect(label_, &MyLabel::GotFocus, this, [this](bool byMouse) {
        // Mouse focus arrives before the press, so the flag is set here too; otherwise a click
        // would get the highlight meant for keyboard focus.
        if (byMouse)
            labelMouseDown_ = true;
        if (labelMouseDown_ || isLocked_)
            return;
        if (!isActive_)
            SetActive();
        label_->setBackColor(sys::Highlight(this));
        label_->setForeColor(sys::HighlightText(this));
    });
    connect(label_, &MyLabel::LostFocus, this, [this] { labelMouseDown_ = false; });
    connect(label_, &MyLabel::Click, this, &MyCombo::Click);
    connect(label_, &MyLabel::DblClick, this, [this] {
        DblClickMe();
        emit DblClick();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus moving between the label and the combo stays inside the editor and keeps the
        // colours; focus going elsewhere, or to no widget at all, restores them.
        if (old && isAncestorOf(old) && !(now && isAncestorOf(now)))
            applyRestColours();
    });
}

// The child widgets are destroyed by the base class, after this class's own part is gone, so
// signals they or the application send by then must no longer reach the lambdas.
MyCombo::~MyCombo() {
    disconnect(qApp, nullptr, this, nullptr);
    label_->blockSignals(true);
    combo1_->blockSignals(true);
}

QList<QWidget*> MyCombo::keyWidgets() const {
    return {label_, combo1_};
}

int MyCombo::buttonWidth() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// A negative or too large index appends. QComboBox may select the first item added to an empty
// list by itself; the label does not follow until setListIndex is called.
void MyCombo::AddItem(const QString& item, int index) {
    const QSignalBlocker block(combo1_);
    if (index < 0 || index > combo1_->count())
        combo1_->addItem(item, 0);
    else
        combo1_->insertItem(index, item, 0);
}

short MyCombo::ListCount() const {
    return static_cast<short>(combo1_->count());
}

void MyCombo::RemoveItem(int index) {
    const QSignalBlocker block(combo1_);
    combo1_->removeItem(index);
}

int MyCombo::ItemData(int index) const {
    return combo1_->itemData(index).toInt();
}
void MyCombo::setItemData(int index, int data) {
    combo1_->setItemData(index, data);
}

// Reads the label rather than the combo, so after clear() the previous caption remains until the
// next setListIndex.
QString MyCombo::Text() const {
    return label_->Caption();
}

void MyCombo::clear() {
    const QSignalBlocker block(combo1_);
    combo1_->clear();
}

short MyCombo::ListIndex(bool* locked) const {
    if (locked)
        *locked = isLocked_;
    return static_cast<short>(combo1_->currentIndex());
}

// Shows an item without raising Change or Click. An index outside the list selects nothing and
// empties the caption. activeIndex_ keeps its old value here, so SetActive has to follow for later
// changes to be measured from the new item.
void MyCombo::setListIndex(int index, bool locked) {
    isLocked_ = locked;
    {
        const QSignalBlocker block(combo1_);
        combo1_->setCurrentIndex(index >= 0 && index < combo1_->count() ? index : -1);
    }
    label_->setCaption(combo1_->currentText());
    label_->setBackColor(sys::Window(this));
    label_->setForeColor(locked ? sys::GrayText(this) : sys::WindowText(this));
}

void MyCombo::SetActive() {
    // A locked editor does not become active: the label keeps its full width over the drop button
    // and activeIndex_ is not updated.
    if (isLocked_) {
        label_->setForeColor(sys::GrayText(this));
        label_->setBackColor(sys::Window(this));
        return;
    }
    isActive_ = true;
    // Uncovers the drop button: at a width of 200 and a button width of 17 the label shrinks to
    // 183.
    label_->resize(std::max(0, width() - buttonWidth()), label_->height());
    label_->setMousePointer(Qt::IBeamCursor);
    activeIndex_ = static_cast<short>(combo1_->currentIndex());
}

void MyCombo::SetInactive() {
    isActive_ = false;
    label_->resize(width(), label_->height());
    label_->setMousePointer(Qt::ArrowCursor);
    applyRestColours();
}

void MyCombo::applyRestColours() {
    label_->setForeColor(sys::WindowText(this));
    label_->setBackColor(sys::Window(this));
    if (isLocked_)
        label_->setForeColor(sys::GrayText(this));
}

void MyCombo::ChangeMe() {
    const short idx = static_cast<short>(combo1_->currentIndex());
    // Choosing the item already reported is no change, though comboClick still raises Click for
    // it.
    if (idx == activeIndex_)
        return;
    // Settled before the event: its handler may refill the editor for another row.
    label_->setCaption(combo1_->currentText());
    activeIndex_ = idx;
    emit Change();
}

void MyCombo::selectThroughCombo(int index) {
    {
        const QSignalBlocker block(combo1_);
        combo1_->setCurrentIndex(index);
    }
    comboClick();
}

// Steps to the next item and wraps: with three items, index 1 goes to 2, and 2 or -1 goes to 0.
void MyCombo::DblClickMe() {
    if (isLocked_ || combo1_->count() == 0)
        return;
    const int idx = combo1_->currentIndex();
    selectThroughCombo(idx < 0 || idx >= combo1_->count() - 1 ? 0 : idx + 1);
}

void MyCombo::comboClick() {
    ChangeMe();
    emit Click();
    // Set again because ChangeMe returns early for an unchanged index, and because a handler of
    // Change or Click may have altered the selection.
    label_->setCaption(combo1_->currentText());
}

bool MyCombo::IsOpenListKey(short code, short shift) {
    constexpr short alt = 4;
    // The modifiers must match exactly, so Shift+F4 or Ctrl+Alt+Down does not open the list.
    return (code == vk::Down && shift == alt) || (code == vk::F4 && shift == 0);
}

void MyCombo::OpenList() {
    if (isLocked_)
        return;
    combo1_->showPopup();
}

// Items step on the key's release, and the label drops auto-repeated releases, so a held arrow key
// moves one item.
void MyCombo::labelKeyUp(short code, short shift) {
    // The release of the key that opened the list steps no item on.
    if (isLocked_ || IsOpenListKey(code, shift))
        return;
    if (code == vk::Up) {
        const int idx = combo1_->currentIndex();
        if (idx > 0)
            selectThroughCombo(idx - 1);
        else if (idx == 0 && combo1_->count() > 0)
            selectThroughCombo(combo1_->count() - 1);
        label_->setCaption(combo1_->currentText());
        label_->setFocus(Qt::OtherFocusReason);
    } else if (code == vk::Down) {
        DblClickMe();
        // Handlers run during the step may have moved the focus; taking it back lets the next
        // arrow key reach the label.
        label_->setFocus(Qt::OtherFocusReason);
    } else if (code == vk::Escape) {
        emit Escape();
    }
}

void MyCombo::Refresh() {
    update();
    combo1_->update();
    label_->Refresh();
    picture1_->update();
}

void MyCombo::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    if (w != lastWidth_) {
        picture1_->move(std::max(0, w - buttonWidth()), picture1_->y());
        combo1_->resize(w + 5, combo1_->height());
        // An active label must go on leaving room for the drop button when the width changes.
        label_->resize(isActive_ ? std::max(0, w - buttonWidth()) : w, label_->height());
    }
    if (h != lastHeight_)
        label_->resize(label_->width(), h);
    lastWidth_ = w;
    lastHeight_ = h;
}

} // namespace qel
