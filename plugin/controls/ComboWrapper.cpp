/*
 * Runs two stacked combo boxes, of which cbo_ points at the one in use. Property calls fetch it
 * through cbo(), which throws when there is none, check their arguments and then act on the Qt box
 * directly. User input takes another path: eventFilter sees the box's events first, raises KeyDown
 * and then applies the lock, while the box's own signals become Click and DropDown. Both boxes are
 * Qt children of the control, so cbo_ never owns what it points at.
 */
#include "plugin/controls/ComboWrapper.h"

#include "common/VkKeys.h"
#include "platform/AutomationError.h"
#include "plugin/controls/EventErrors.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kiv {

using qel::AutomationError;
using qel::ComboHook;
namespace rterr = qel::rterr;

namespace {

constexpr const char* kSource = "ComboWrapper";
constexpr const char* kLocked = "locked";

[[noreturn]] void fail(int32_t number, const char* what) {
    throw AutomationError(number, kSource, what);
}

// Keys a locked box still takes: they move the focus or the caret, never the value.
bool passesLock(const QKeyEvent* ke, bool editable) {
    switch (ke->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    // Without a line edit, QComboBox takes Home and End as a jump to the first or last entry,
    // which would change the value; with one they only move the caret.
    case Qt::Key_Home:
    case Qt::Key_End:
        return editable;
    default:
        return editable && ke->matches(QKeySequence::Copy);
    }
}

} // namespace

ComboWrapper::ComboWrapper(QWidget* parent)
    : QWidget(parent), combo1_(new ComboHook(this)), combo2_(new ComboHook(this)), cbo_(combo1_) {
    setObjectName(QStringLiteral("ComboWrapper"));
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(true);
    combo1_->setEditText(QStringLiteral("Combo1"));
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->setEditable(false);
    setUpBox(combo1_);
    setUpBox(combo2_);
    combo2_->hide();
    setFocusProxy(combo1_);
    // The boxes get their height first, because FullHeight in the next step reads it from the box.
    layoutBoxes();
    resize(width(), FullHeight());
}

void ComboWrapper::setUpBox(ComboHook* box) {
    // An editable box would otherwise take what the user types as a new entry.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->installEventFilter(this);
    // A pick and an opening list come from the user: an error of the owner's handler is shown.
    connect(box, &QComboBox::activated, this, [this, box](int) {
        // Both boxes stay connected for life, so this test keeps a box that is not in use, or
        // either one after FreeMem, from raising events.
        if (box == cbo_)
            raiseEvent([this] { emit Click(); });
    });
    connect(box, &ComboHook::aboutToDrop, this, [this, box] {
        if (box == cbo_)
            raiseEvent([this] { emit DropDown(); });
    });
}

ComboHook* ComboWrapper::cbo() const {
    if (!cbo_)
        fail(rterr::ObjectNotSet, "Object variable not set");
    return cbo_;
}

void ComboWrapper::SetStyle(short style) {
    // Hiding both first makes the call work from any state, also after FreeMem, when cbo_ does not
    // tell which box was shown.
    combo1_->hide();
    combo2_->hide();
    cbo_ = style != 0 ? combo2_ : combo1_;
    setFocusProxy(cbo_);
    cbo_->show();
}

short ComboWrapper::Style() const {
    // Derived from the box, not from the number SetStyle was given: SetStyle(1) chooses the list,
    // and Style then returns 2.
    return cbo()->isEditable() ? 0 : 2;
}

void ComboWrapper::AddItem(const QString& item, int index) {
    ComboHook* box = cbo();
    // The position just past the end is allowed and appends: with 3 entries, 3 is accepted and 4
    // raises the error.
    if (index < -1 || index > box->count())
        fail(rterr::InvalidCall, "Invalid procedure call or argument");
    // 0x7FFF is 32767, the largest short: one more entry would not fit the short that ListCount
    // returns.
    if (box->count() >= 0x7FFF)
        fail(rterr::OutOfMemory, "Out of memory");
    // A new entry selects nothing and leaves the typed text alone, although a box would select
    // the first entry it gets.
    const QSignalBlocker block(box);
    const int selected = box->currentIndex();
    const QString text = box->currentText();
    box->insertItem(index < 0 ? box->count() : index, item);
    // Qt moves an existing selection along with its entry, so only the unselected case needs
    // repair. The text is put back last, because setCurrentIndex(-1) empties the line edit.
    if (selected < 0) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(text);
    }
}

QColor ComboWrapper::BackColor() const {
    return cbo()->palette().color(QPalette::Base);
}

void ComboWrapper::setBackColor(const QColor& color) {
    ComboHook* box = cbo();
    QPalette p = box->palette();
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

short ComboWrapper::ListIndex() const {
    return static_cast<short>(cbo()->currentIndex());
}

void ComboWrapper::setListIndex(short index) {
    ComboHook* box = cbo();
    if (index < -1 || index >= box->count())
        fail(rterr::InvalidProperty, "Invalid property value");
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so Click is raised here, even if the index is the
    // same as before. It bypasses raiseEvent, so that a handler's error reaches the caller.
    if (index >= 0)
        emit Click();
}

short ComboWrapper::ListCount() const {
    return static_cast<short>(cbo()->count());
}

bool ComboWrapper::Locked() const {
    // A box whose lock was never set has no such property; the invalid QVariant then reads as
    // false.
    return cbo()->property(kLocked).toBool();
}

void ComboWrapper::setLocked(bool locked) {
    ComboHook* box = cbo();
    box->setProperty(kLocked, locked);
    // Clicks in the text field and its context menu go to the line edit, not through the box's
    // event filter, so the line edit needs a read-only state of its own.
    if (QLineEdit* edit = box->lineEdit())
        edit->setReadOnly(locked);
}

void ComboWrapper::RemoveItem(short index) {
    ComboHook* box = cbo();
    if (index < 0 || index >= box->count())
        fail(rterr::InvalidCall, "Invalid procedure call or argument");
    box->removeItem(index);
}

void ComboWrapper::Clear() {
    ComboHook* box = cbo();
    box->clear();
    // Typed text may belong to no entry, so it is emptied separately from the list.
    if (box->isEditable())
        box->setEditText({});
}

QString ComboWrapper::Text() const {
    return cbo()->currentText();
}

void ComboWrapper::setText(const QString& text) {
    ComboHook* box = cbo();
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    // The list shows only its entries: a text picks the entry that reads so.
    const int found = box->findText(text, Qt::MatchExactly);
    if (found < 0)
        fail(rterr::ReadOnlyProperty, "'Text' property is read-only");
    setListIndex(static_cast<short>(found));
}

QString ComboWrapper::List(short index) const {
    const ComboHook* box = cbo();
    if (index < 0 || index >= box->count())
        fail(rterr::InvalidPropertyIndex, "Invalid property array index");
    return box->itemText(index);
}

void ComboWrapper::setList(short index, const QString& text) {
    ComboHook* box = cbo();
    if (index < 0 || index >= box->count())
        fail(rterr::InvalidPropertyIndex, "Invalid property array index");
    box->setItemText(index, text);
}

int ComboWrapper::FullHeight() const {
    // Two pixels are hidden at the top and two at the bottom: a box 24 high at y -2 ends at 22,
    // while the control ends at 20.
    return cbo()->height() - 4;
}

QFont ComboWrapper::Font() const {
    return combo1_->font();
}

void ComboWrapper::setFont(const QFont& font) {
    combo1_->setFont(font);
    combo2_->setFont(font);
    // The boxes follow their font at once; the control itself on its next resize.
    layoutBoxes();
}

void ComboWrapper::FreeMem() {
    // The boxes stay alive as children; without cbo_ the event filter and the signal handlers pass
    // over them.
    cbo_ = nullptr;
}

void ComboWrapper::layoutBoxes() {
    for (ComboHook* box : {combo1_, combo2_})
        box->setGeometry(-2, -2, width() + 4, box->sizeHint().height());
}

void ComboWrapper::resizeEvent(QResizeEvent*) {
    layoutBoxes();
    // cbo_ is tested first because FullHeight throws without a box. The nested resize comes back
    // here once, finds the height right and stops.
    if (cbo_ && height() != FullHeight())
        resize(width(), FullHeight());
}

bool ComboWrapper::eventFilter(QObject* watched, QEvent* e) {
    auto* box = qobject_cast<ComboHook*>(watched);
    if (!box || box != cbo_)
        return QWidget::eventFilter(watched, e);
    // Read before the handler runs, so a KeyDown handler that changes Locked affects the next key,
    // not this one.
    const bool locked = box->property(kLocked).toBool();
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        bool swallowed = false;
        // KeyDown is raised for a locked box too. If the handler throws, swallowed stays false and
        // the key is treated as if no one had taken it.
        raiseEvent([&] {
            swallowed = qel::vk::KeyDownSwallows(
                ke, [this](short& code, short& shift) { emit KeyDown(code, shift); });
        });
        if (swallowed)
            return true;
        return locked && !passesLock(ke, box->isEditable());
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Swallowing these keeps a locked box from opening its list and the wheel from changing
        // the entry.
        return locked;
    default:
        return QWidget::eventFilter(watched, e);
    }
}

} // namespace kiv
