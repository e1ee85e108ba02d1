/*
 * Edits one value at a time through one of three child widgets, a text box, a combo box or a
 * custom editor, picked by a numeric kind. Init has to come first: it fills and shows the child
 * and stores kind_ and initValue_, by which later calls find the child and fall back to the old
 * value. Signals of the children are passed on as the box's own. Keys typed into a child go
 * through eventFilter, where the host may change or cancel them, while TakeKey and TakeAscii
 * accept keys handed in from outside. GetText works out the display text without using the
 * children.
 */
#include "EditBox.h"

#include "CustomProp.h"
#include "GridText.h"
#include "MyCombo.h"
#include "MyLabel.h"
#include "MyText.h"
#include "TabulonTypes.h"
#include "common/VkKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace qel {

EditBox::EditBox(QWidget* parent)
    : QWidget(parent), myText_(new MyText(this)), myCombo_(new MyCombo(this)),
      customProp_(new CustomProp(this)) {
    setObjectName(QStringLiteral("EditBox1"));
    // The combo box sets the height; resizeEvent gives the other two children the same one.
    setFixedHeight(myCombo_->height());
    myText_->hide();
    myCombo_->hide();
    customProp_->hide();

    connect(myText_, &MyText::Change, this, &EditBox::Change);
    connect(myText_, &MyText::Click, this, &EditBox::Click);
    connect(myText_, &MyText::Escape, this, &EditBox::Escape);
    connect(myText_, &MyText::Invalid, this, &EditBox::Invalid);
    connect(myCombo_, &MyCombo::Click, this, &EditBox::Click);
    connect(myCombo_, &MyCombo::Change, this, &EditBox::Change);
    connect(myCombo_, &MyCombo::Escape, this, &EditBox::Escape);
    // A request to edit the custom value reaches the host as Change, just like an edit in the
    // other children.
    connect(customProp_, &CustomProp::EditRequest, this, &EditBox::Change);
    connect(customProp_, &CustomProp::Click, this, &EditBox::Click);
    connect(customProp_, &CustomProp::Escape, this, &EditBox::Escape);

    // Qt calls the filter installed last first, so this one sees a key before CustomProp's own
    // filter, and a key stopped here never gets there.
    for (QWidget* w : keyWidgets())
        w->installEventFilter(this);
}

EditBox::~EditBox() {
    // The children live on until the base class deletes them; until then they must not signal or
    // send events to a half-destroyed box.
    myText_->blockSignals(true);
    myCombo_->blockSignals(true);
    customProp_->blockSignals(true);
    for (QWidget* w : keyWidgets())
        w->removeEventFilter(this);
}

QList<QWidget*> EditBox::keyWidgets() const {
    QList<QWidget*> widgets{myText_->textBox()};
    widgets += myCombo_->keyWidgets();
    widgets += customProp_->keyWidgets();
    return widgets;
}

// Decides which child serves a kind for all methods but Init, which switches on the same numbers
// itself. A new kind has to be added in both places.
EditBox::Child EditBox::childFor(short kind) {
    switch (kind) {
    case 1:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return Child::Text;
    case 2:
    case 3:
    case 11:
    case 12:
        return Child::Combo;
    case 4:
        return Child::Custom;
    default:
        return Child::None;
    }
}

void EditBox::setUpText(short kind, double min, double max) {
    myText_->max = max;
    myText_->min = min;
    // Both flags are assigned each time: 1 and 9 are numeric, 7 and 10 hexadecimal, and 6 and 8
    // end up as neither.
    myText_->IsNumeric = kind == 1 || kind == 9;
    myText_->IsHex = kind == 7 || kind == 10;
}

// Turns a stored value into a list position. Blank text means the first item, and text that is not
// a number means no item (-1).
int EditBox::listIndexOf(const QString& value) {
    if (value.trimmed().isEmpty())
        return 0;
    const auto v = gridtext::ToDouble(value);
    if (!v)
        return -1;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(*v);
    // Positions are limited to the range of a short, as ListIndex() is read into one; the check
    // also comes before the cast to int, which could not hold a huge value.
    if (r < -32768 || r > 32767)
        return -1;
    return static_cast<int>(r);
}

void EditBox::fillList(const QString& packedList) {
    myCombo_->clear();
    const QStringList items = packedList.split(kItemSeparator);
    for (int i = 0; i < items.size(); ++i) {
        // Each item carries the code of its lower-case first letter, for example 112 for "Pump",
        // and selectFirstLetter compares with that.
        myCombo_->AddItem(items.at(i));
        // An empty item has no first letter to be chosen by.
        myCombo_->setItemData(i, items.at(i).isEmpty() ? 0 : items.at(i).at(0).toLower().unicode());
    }
}

void EditBox::Init(short kind, const QString& value, double min, double max,
                   const QString& packedList) {
    // All three are hidden first, so just the child of the new kind shows, and an unknown kind
    // shows none.
    myCombo_->hide();
    myText_->hide();
    customProp_->hide();
    myText_->IsNumeric = false;
    myText_->IsHex = false;
    // A row's editor starts from its stored value with nothing typed.
    myText_->DoValidate = false;
    kind_ = kind;
    initValue_ = value;
    switch (kind) {
    case 1:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        // Limits and format of the new kind are set before the text is handed over.
        setUpText(kind, min, max);
        // Kinds 8, 9 and 10 set the second argument; they are also the text kinds for which
        // TakeKey and TakeAscii ignore keys.
        myText_->setText(value, kind >= 8, false, MyText::OnRefused::KeepGiven);
        myText_->show();
        break;
    case 2:
    case 11:
        myCombo_->show();
        if (packedList.isEmpty()) {
            // No items: show an empty list, never the previous row's.
            myCombo_->clear();
            myCombo_->setListIndex(-1, kind == 11);
            break;
        }
        fillList(packedList);
        myCombo_->setListIndex(listIndexOf(value), kind == 11);
        break;
    case 3:
    case 12: {
        myCombo_->clear();
        myCombo_->AddItem(QStringLiteral("True"));
        // 116 and 102 are the codes of "t" and "f", the same kind of data that fillList stores.
        myCombo_->setItemData(0, 116);
        myCombo_->AddItem(QStringLiteral("False"));
        myCombo_->setItemData(1, 102);
        myCombo_->show();
        // An empty value counts as True. One that cannot be read as a boolean selects nothing, and
        // Value() then hands back the stored value unchanged.
        int idx = 0;
        if (!value.isEmpty()) {
            const auto b = gridtext::ToBool(value);
            idx = b ? (*b ? 0 : 1) : -1;
        }
        myCombo_->setListIndex(idx, kind == 12);
        break;
    }
    case 4:
        customProp_->setCaption(value);
        customProp_->show();
        break;
    default:
        break;
    }
}

// Follows the same rules as Init, so that a row reads the same with and without its editor. In a
// list of three items, "1" gives the second item, while "3" or "-1" gives an empty text.
QString EditBox::GetText(short kind, const QString& value, double min, double max,
                         const QString& packedList) {
    switch (childFor(kind)) {
    case Child::Text:
        return MyText::DisplayText(value, kind == tbHex || kind == tbStaticHex, min, max);
    case Child::Combo:
        if (kind == 2 || kind == 11) {
            if (packedList.isEmpty())
                return {};
            const QStringList items = packedList.split(kItemSeparator);
            const int idx = listIndexOf(value);
            return idx >= 0 && idx < items.size() ? items.at(idx) : QString();
        } else {
            if (value.isEmpty())
                return QStringLiteral("True");
            const auto b = gridtext::ToBool(value);
            // Text that is not a boolean is shown as it stands, where the combo box would have
            // nothing selected.
            if (!b)
                return value;
            return *b ? QStringLiteral("True") : QStringLiteral("False");
        }
    case Child::Custom:
        return value;
    case Child::None:
        break;
    }
    return {};
}

QString EditBox::Value() {
    switch (childFor(kind_)) {
    case Child::Text: {
        const QVariant v = myText_->Value();
        if (!v.isValid())
            return {};
        // Numbers go through FromDouble rather than QVariant's own conversion, so that gridtext
        // decides their format.
        if (v.typeId() == QMetaType::Double)
            return gridtext::FromDouble(v.toDouble());
        return v.toString();
    }
    case Child::Combo: {
        const short idx = myCombo_->ListIndex();
        // Nothing chosen (no items, or a stored index the list does not have): the row keeps
        // what it holds.
        if (idx < 0)
            return initValue_;
        if (kind_ == 3 || kind_ == 12)
            return idx == 1 ? QStringLiteral("False") : QStringLiteral("True");
        // A list stores the position, not the text: the third item gives "2", which listIndexOf
        // turns back into the same choice.
        return QString::number(idx);
    }
    case Child::Custom:
        return customProp_->Caption();
    case Child::None:
        break;
    }
    return {};
}

// The function is compiled for each of the three child types, so whatever it calls must exist in
// all of them. With no child for the kind it is not called.
template <class F> void EditBox::withChild(F&& f) {
    switch (childFor(kind_)) {
    case Child::Text:
        f(*myText_);
        break;
    case Child::Combo:
        f(*myCombo_);
        break;
    case Child::Custom:
        f(*customProp_);
        break;
    case Child::None:
        break;
    }
}

void EditBox::SetActive() {
    withChild([](auto& child) { child.SetActive(); });
}

void EditBox::SetInactive() {
    withChild([](auto& child) { child.SetInactive(); });
}

QString EditBox::Text() {
    switch (childFor(kind_)) {
    case Child::Text:
        return myText_->Text();
    case Child::Combo:
        return myCombo_->Text();
    case Child::Custom:
        return customProp_->Caption();
    case Child::None:
        break;
    }
    return {};
}

void EditBox::DblClickMe() {
    if (childFor(kind_) == Child::Combo)
        myCombo_->DblClickMe();
}

bool EditBox::ListOpen() const {
    // The kind is checked first because the combo box exists, with its list window, for the other
    // kinds too.
    return childFor(kind_) == Child::Combo && listWindow()->isVisible();
}

QWidget* EditBox::listWindow() const {
    // The view sits inside a popup of its own, so the window around it tells whether the list is
    // open.
    return myCombo_->combo()->view()->window();
}

// Returns false when there is nothing to open: another kind of child, a locked combo box or a
// hidden one.
bool EditBox::OpenList() {
    if (childFor(kind_) != Child::Combo || myCombo_->isLocked() || myCombo_->isHidden())
        return false;
    myCombo_->OpenList();
    return true;
}

// Searches from the top and stops at the first match, so pressing the same letter again picks the
// same item and does not move on to the next. Without a match the choice stays and ChangeMe is not
// called.
void EditBox::selectFirstLetter(short code) {
    const QChar wanted = QChar(static_cast<char16_t>(code)).toLower();
    for (int i = 0; i < myCombo_->ListCount(); ++i) {
        const int data = myCombo_->ItemData(i);
        // Data of 0 marks an empty item, which no letter may select.
        if (data != 0 && QChar(static_cast<char16_t>(data)).toLower() == wanted) {
            myCombo_->setListIndex(i, false);
            myCombo_->ChangeMe();
            return;
        }
    }
}

namespace {

// Control characters never become part of a value; Enter and Escape act, the others do nothing.
bool IsControl(short code) {
    return (code >= 0 && code < 0x20) || code == 0x7f;
}

} // namespace

// Starts an edit with a key that was pressed outside the child. The key replaces the whole text,
// as the first character of a new value.
void EditBox::TakeKey(short keycode, short shift) {
    if (keycode == vk::Shift || IsControl(keycode))
        return;
    // The four arrow codes lie side by side from Left to Down. They move within the grid or list
    // and must not be taken for characters.
    const bool arrow = keycode >= vk::Left && keycode <= vk::Down;
    if (kind_ == 1 || kind_ == 6 || kind_ == 7) {
        if (arrow)
            return;
        QString text = myText_->Text();
        const QChar c(static_cast<char16_t>(static_cast<unsigned short>(keycode)));
        // Letter key codes are those of the capitals: 65 gives "a" without Shift and "A" with it.
        // Any other mix of modifiers keeps the present text.
        if (shift == 0)
            text = c.toLower();
        else if (shift == 1)
            text = c;
        myText_->setText(text, false);
        // With the cursor at the end, the next character typed follows this one.
        myText_->setSelstart(static_cast<int>(myText_->Text().size()));
        // Init cleared this flag for an untouched value; from here on the text counts as typed.
        myText_->DoValidate = true;
        if (myText_->isVisible())
            myText_->textBox()->setFocus(Qt::OtherFocusReason);
    } else if (kind_ == 2 || kind_ == 3) {
        if (!arrow)
            selectFirstLetter(keycode);
    }
}

// Counterpart of TakeKey for a finished character: the case is already right, so no shift state is
// needed, and again the whole text is replaced.
void EditBox::TakeAscii(short keyAscii) {
    if (kind_ == 1 || kind_ == 6 || kind_ == 7) {
        if (IsControl(keyAscii))
            return;
        myText_->setText(
            QString(QChar(static_cast<char16_t>(static_cast<unsigned short>(keyAscii)))), false,
            true);
        myText_->setSelstart(static_cast<int>(myText_->Text().size()));
        myText_->DoValidate = true;
        if (myText_->isVisible())
            myText_->textBox()->setFocus(Qt::OtherFocusReason);
    } else if (kind_ == 2 || kind_ == 3) {
        selectFirstLetter(keyAscii);
    } else if (kind_ == 4) {
        // Enter on a custom value raises the same Change that the child's own edit request does.
        if (keyAscii == 13)
            emit Change();
    }
}

void EditBox::TakeShortcut(QKeySequence::StandardKey key) {
    if (childFor(kind_) == Child::Text)
        myText_->TakeShortcut(key);
}

bool EditBox::Validate() {
    // Kinds 8 to 10 also use the text box but take no typing, so they get false without a check,
    // as do the lists and custom values.
    if (kind_ == 1 || kind_ == 6 || kind_ == 7)
        return myText_->Validate();
    return false;
}

namespace {

bool TakesTyping(short kind) {
    return kind == tbNumber || kind == tbText || kind == tbHex;
}

} // namespace

bool EditBox::Typing() const {
    return TakesTyping(kind_) && myText_->Typing();
}

bool EditBox::ResumeTyping(const QString& text, int cursor) {
    // False tells the caller that the text was not put back, because the kind takes no typing or
    // the text box is hidden.
    if (!TakesTyping(kind_) || myText_->isHidden())
        return false;
    myText_->ResumeTyping(text, cursor);
    return true;
}

void EditBox::DropTyping() {
    myText_->DropTyping();
}

bool EditBox::RefusingOnEnter() const {
    return myText_->CheckingEnter();
}

void EditBox::resizeEvent(QResizeEvent*) {
    // The combo box's own height is used rather than the height of this widget, so the three
    // children always line up.
    const int h = myCombo_->height();
    myCombo_->setGeometry(0, 0, width(), h);
    myText_->setGeometry(0, 0, width(), h);
    customProp_->setGeometry(0, 0, width(), h);
}

bool EditBox::eventFilter(QObject* watched, QEvent* e) {
    // The event sent further down comes back through this filter; it has to reach the child as it
    // is, without being reported to the host a second time.
    if (resending_)
        return false;
    // A key still held when the focus leaves may be released elsewhere, so its press is forgotten
    // and a later release is not reported.
    if (e->type() == QEvent::FocusOut)
        keysDown_.clear();
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        keysDown_.insert(ke->key());
        // The original code is kept because handlers get a reference to the copy: only a change
        // from non-zero to 0 cancels the key. A key that has no code here goes on.
        const short origCode = vk::KeyCode(ke->key());
        short code = origCode;
        short shift = vk::ShiftMask(ke->modifiers());
        emit KeyDown(code, shift);
        if (origCode != 0 && code == 0)
            return true;
        const short origAscii = vk::Ascii(ke);
        // Keys without a character, such as the arrows, raise no KeyPress and go straight to the
        // child.
        if (origAscii == 0)
            return false;
        short ascii = origAscii;
        emit KeyPress(ascii);
        if (ascii == 0)
            return true;
        if (ascii != origAscii) {
            // The handler typed another character in place of this one.
            QKeyEvent other(
                QEvent::KeyPress, ke->key(), ke->modifiers(),
                QString(QChar(static_cast<char16_t>(static_cast<unsigned short>(ascii)))));
            resending_ = true;
            // sendEvent returns only after the child has handled the event, so the local event
            // object lives long enough and the flag covers just this one delivery.
            QApplication::sendEvent(watched, &other);
            resending_ = false;
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::KeyRelease) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Only a key that went down here is the user's key for the editor: the Enter that
        // closed a box comes up here once the box has gone, and must not act on the row.
        if (ke->isAutoRepeat() || !keysDown_.remove(ke->key()))
            return false;
        // As with the press, a handler that sets the code to 0 keeps the release from the child.
        const short origCode = vk::KeyCode(ke->key());
        short code = origCode;
        short shift = vk::ShiftMask(ke->modifiers());
        emit KeyUp(code, shift);
        return origCode != 0 && code == 0;
    }
    return false;
}

} // namespace qel
