#include "plugin/editors/frame/FrameObject.h"

#include "common/ComboHook.h"
#include "common/EditFocus.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"
#include "plugin/controls/EventErrors.h"
#include "plugin/editors/frame/FrameValueRules.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>

namespace kiv {

namespace fr = kiv::frame;
using qel::ComboHook;

namespace {

constexpr QChar kSeparator(1);
constexpr const char* kLocked = "locked";

// The "..." button: a plain surface that takes the focus and shows three dots.
class DotsButton : public QWidget {
public:
    explicit DotsButton(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::ButtonText));
        const QFontMetrics fm(font());
        p.drawText(2, fm.ascent(), QStringLiteral("..."));
    }
};

QString split(const QStringList& parts, int i) {
    return i < parts.size() ? parts[i] : QString();
}

std::string s(const QString& t) {
    return t.toStdString();
}

} // namespace

FrameObject::FrameObject(QWidget* parent)
    : QWidget(parent), text1_(new QLineEdit(this)), combo1_(new ComboHook(this)),
      combo2_(new ComboHook(this)), picture1_(new DotsButton(this)), shape1_(new QWidget(this)) {
    setObjectName(QStringLiteral("FrameObject1"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, qel::sys::Window(this));
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);

    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setFrame(false);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(false);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->setEditable(true);
    // Typing in the editable list shows a value; it never adds an entry.
    combo2_->setInsertPolicy(QComboBox::NoInsert);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    shape1_->setObjectName(QStringLiteral("Shape1"));
    shape1_->setAutoFillBackground(true);
    shape1_->setPalette(p);
    for (QWidget* w : {static_cast<QWidget*>(text1_), static_cast<QWidget*>(combo1_),
                       static_cast<QWidget*>(combo2_), picture1_}) {
        w->installEventFilter(this);
    }
    if (QLineEdit* edit = combo2_->lineEdit()) {
        edit->installEventFilter(this);
    }
    buttonFrame_.setStyle(qel::COutlookBorder::RaisedRaised);
    buttonFrame_.Init(this, picture1_);

    connect(combo1_, &QComboBox::activated, this, [this](int) {
        if (kind_ == fr::List || kind_ == fr::IndexList) {
            raiseChange();
        }
        UpdateToolTip();
    });
    connect(combo2_, &QComboBox::activated, this, [this](int) { UpdateToolTip(); });
    connect(qApp, &QApplication::focusChanged, this, &FrameObject::focusMoved);

    Init({}, 0, {}, 0, 0);
    resize(120, FullHeight());
}

FrameObject::~FrameObject() {
    // The inner controls die with this widget; no focus event must reach a half-destroyed editor.
    disconnect(qApp, &QApplication::focusChanged, this, &FrameObject::focusMoved);
    initialising_ = true;
}

void FrameObject::setLocked(QWidget* w, bool locked) {
    w->setProperty(kLocked, locked);
    QPalette p = w->palette();
    const QColor colour = locked ? qel::sys::GrayText(this) : qel::sys::WindowText(this);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
    if (w == text1_) {
        text1_->setReadOnly(locked);
    }
}

QString FrameObject::listValue(const ComboHook* box, int index) const {
    if (index < 0 || index >= box->count()) {
        return committed_;
    }
    const QVariant v = box->itemData(index);
    // An entry that came without a list value has nothing of its own to hand back.
    return v.isValid() ? v.toString() : committed_;
}

void FrameObject::fillList(ComboHook* box, const QString& list, const QString& listData,
                           bool filter, const QString& value, bool byPosition) {
    const QSignalBlocker block(box);
    // One editor serves every cell: the entries of a previous value never stay behind.
    box->clear();
    const QStringList texts = list.isEmpty() ? QStringList() : list.split(kSeparator);
    const QStringList values = listData.split(kSeparator);
    int selected = -1;
    const bool limited = filter && min_ > 0 && max_ > 0;
    const std::optional<double> position = fr::ReadDecimal(s(value));
    for (int i = 0; i < texts.size(); ++i) {
        const QString entryValue = split(values, i);
        if (limited) {
            const std::optional<double> n = fr::ReadDecimal(s(entryValue));
            if (n && (*n < min_ || *n > max_)) {
                continue;
            }
        }
        box->addItem(texts[i],
                     i < values.size() && !listData.isEmpty() ? QVariant(entryValue) : QVariant());
        const int at = box->count() - 1;
        const bool match = byPosition ? (position && *position + 1 == at)
                                      : fr::SameListValue(s(entryValue), s(value));
        if (match) {
            selected = at;
        }
    }
    box->setCurrentIndex(selected);
}

void FrameObject::Init(const QString& Name, int16_t iType, const QString& Value, double Min,
                       double Max, const QString& List, const QString& ListData) {
    initialising_ = true;
    // Hiding the inner box that has the focus would hand the focus on to the next control of
    // the window; the control itself holds it meanwhile and gives it to the new inner control.
    const QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused != this && holds(focused);
    if (hadFocus) {
        setFocusProxy(nullptr);
        setFocus(Qt::OtherFocusReason);
    }
    name_ = Name;
    for (QWidget* w : {picture1_, static_cast<QWidget*>(combo2_), static_cast<QWidget*>(combo1_),
                       static_cast<QWidget*>(text1_), shape1_}) {
        w->hide();
    }
    for (QWidget* w : {static_cast<QWidget*>(combo2_), static_cast<QWidget*>(combo1_),
                       static_cast<QWidget*>(text1_)}) {
        setLocked(w, false);
    }
    kind_ = iType;
    committed_ = Value;
    min_ = Min;
    max_ = Max;
    if (fr::IsHexKind(iType)) {
        digits_ = fr::HexDigits(Max);
    }
    QWidget* focusTo = nullptr;
    switch (iType) {
    case fr::Button:
        picture1_->show();
        focusTo = picture1_;
        break;
    case fr::List:
    case fr::ReadOnlyList:
    case fr::IndexList:
    case fr::ReadOnlyIndexList: {
        const bool byPosition = iType == fr::IndexList || iType == fr::ReadOnlyIndexList;
        fillList(combo1_, List, ListData, !byPosition, Value, byPosition);
        if (fr::IsReadOnly(iType)) {
            setLocked(combo1_, true);
        }
        combo1_->show();
        focusTo = combo1_;
        break;
    }
    case fr::HexList:
        fillList(combo2_, List, ListData, false, Value, false);
        if (combo2_->currentIndex() < 0) {
            combo2_->setEditText(Value);
            checkCombo2();
        }
        committed_ = combo2_->currentText();
        combo2_->show();
        focusTo = combo2_;
        break;
    case fr::Numeric:
    case fr::Text:
    case fr::Hex:
    case fr::FiveDigit:
        text1_->setText(Value);
        shape1_->show();
        checkText();
        committed_ = text1_->text();
        text1_->show();
        focusTo = text1_;
        break;
    case fr::ReadOnlyText:
    case fr::ReadOnlyNumeric:
    case fr::ReadOnlyHex:
        text1_->setText(Value);
        checkText();
        committed_ = text1_->text();
        shape1_->show();
        setLocked(text1_, true);
        text1_->show();
        focusTo = text1_;
        break;
    default:
        break;
    }
    setFocusProxy(focusTo);
    // The editor opens on a value the user mostly replaces: the first key typed replaces it.
    HighLight();
    if (hadFocus && focusTo != nullptr) {
        focusTo->setFocus(Qt::OtherFocusReason);
    }
    UpdateToolTip();
    update();
    initialising_ = false;
}

bool FrameObject::checkText() {
    if (text1_->property(kLocked).toBool()) {
        return true;
    }
    const std::optional<std::string> shown =
        fr::CheckedText(kind_, s(text1_->text()), min_, max_, digits_);
    if (!shown) {
        text1_->setText(committed_);
        return false;
    }
    const QString text = QString::fromStdString(*shown);
    if (text != text1_->text()) {
        text1_->setText(text);
    }
    return true;
}

bool FrameObject::checkCombo2() {
    const std::optional<std::string> shown =
        fr::CheckedText(fr::HexList, s(combo2_->currentText()), min_, max_, digits_);
    combo2_->setEditText(shown ? QString::fromStdString(*shown) : committed_);
    return shown.has_value();
}

QString FrameObject::Value() {
    if (fr::IsTextKind(kind_)) {
        checkText();
        committed_ = text1_->text();
        return QString::fromStdString(fr::ValueOfText(kind_, s(committed_)));
    }
    switch (kind_) {
    case fr::List:
    case fr::ReadOnlyList:
        return listValue(combo1_, combo1_->currentIndex());
    case fr::IndexList:
    case fr::ReadOnlyIndexList:
        return QString::number(combo1_->currentIndex() - 1);
    case fr::HexList: {
        const auto entry = [this] {
            const QString shown = combo2_->currentText();
            for (int i = 0; i < combo2_->count(); ++i) {
                if (combo2_->itemText(i).compare(shown, Qt::CaseInsensitive) == 0) {
                    return i;
                }
            }
            return -1;
        };
        if (const int i = entry(); i >= 0) {
            return listValue(combo2_, i);
        }
        checkCombo2();
        committed_ = combo2_->currentText();
        // A refused text falls back to the last accepted one, which may be an entry of the list:
        // its value, not the entry's text read as a number.
        if (const int i = entry(); i >= 0) {
            return listValue(combo2_, i);
        }
        return QString::fromStdString(fr::ValueOfText(kind_, s(committed_)));
    }
    default:
        return {};
    }
}

void FrameObject::SetHexDigits(int16_t digits) {
    digits_ = digits;
    if (fr::IsHexKind(kind_) && fr::IsTextKind(kind_)) {
        const bool initialising = initialising_;
        initialising_ = true;
        checkText();
        committed_ = text1_->text();
        initialising_ = initialising;
        UpdateToolTip();
    }
}

void FrameObject::ShowTyped(const QString& text) {
    if (kind_ == fr::HexList) {
        combo2_->setEditText(text);
    } else if (fr::IsTextKind(kind_) && !text1_->property(kLocked).toBool()) {
        text1_->setText(text);
    }
}

void FrameObject::HighLight() {
    text1_->selectAll();
    if (QLineEdit* edit = combo2_->lineEdit()) {
        edit->selectAll();
    }
}

bool FrameObject::typedTextTaken() const {
    if (kind_ == fr::HexList) {
        const QString shown = combo2_->currentText();
        for (int i = 0; i < combo2_->count(); ++i) {
            if (combo2_->itemText(i).compare(shown, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return fr::CheckedText(fr::HexList, s(shown), min_, max_, digits_).has_value();
    }
    return !fr::IsTextKind(kind_) || text1_->property(kLocked).toBool() ||
           fr::CheckedText(kind_, s(text1_->text()), min_, max_, digits_).has_value();
}

QString FrameObject::Text() const {
    if (fr::IsListKind(kind_)) {
        return combo1_->currentText();
    }
    if (fr::IsTextKind(kind_)) {
        return text1_->text();
    }
    return kind_ == fr::HexList ? combo2_->currentText() : QString();
}

int FrameObject::FullHeight() const {
    return combo1_->sizeHint().height() - 4;
}

QFont FrameObject::Font() const {
    return text1_->font();
}

void FrameObject::NewFont(const QFont& font) {
    text1_->setFont(font);
    combo1_->setFont(font);
    combo2_->setFont(font);
    layoutParts();
}

void FrameObject::New_Border(bool border) {
    border_ = border;
    update();
}

void FrameObject::raiseChange() {
    if (!initialising_) {
        raiseEvent([this] { emit Change(); });
    }
}

void FrameObject::commitText() {
    if (keepRefused_ && !typedTextTaken()) {
        raiseEvent([this] { emit Refused(); });
        return;
    }
    checkText();
    committed_ = text1_->text();
    if (fr::RaisesChange(kind_)) {
        raiseChange();
    }
    UpdateToolTip();
}

void FrameObject::leaveText() {
    if (keepRefused_ && !typedTextTaken()) {
        return; // the owner refuses it, where the user sees why
    }
    checkText();
    if (text1_->text() == committed_) {
        return;
    }
    committed_ = text1_->text();
    if (fr::RaisesChange(kind_)) {
        raiseChange();
        UpdateToolTip();
    }
}

void FrameObject::UpdateToolTip() {
    const QString shown = Text();
    const bool wide = QFontMetrics(picture1_->font()).horizontalAdvance(shown) > width() - 6;
    const QString tip = wide ? shown : QString();
    text1_->setToolTip(tip);
    combo1_->setToolTip(tip);
    combo2_->setToolTip(tip);
}

void FrameObject::layoutParts() {
    const int w = width();
    const int comboH = combo1_->sizeHint().height();
    combo1_->setGeometry(-2, -2, w + 4, comboH);
    combo2_->setGeometry(-2, -2, w + 4, combo2_->sizeHint().height());
    text1_->setGeometry(3, 2, w, comboH);
    shape1_->setGeometry(0, 0, w, 2);
    const int side = FullHeight();
    buttonFrame_.Move(w - side, 0, side, side);
}

void FrameObject::resizeEvent(QResizeEvent*) {
    layoutParts();
}

void FrameObject::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture1_->isVisible()) {
        buttonFrame_.Paint(p);
    }
    if (border_) {
        p.setPen(qel::sys::WindowText(this));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void FrameObject::keyPressEvent(QKeyEvent* e) {
    // A kind without an inner control keeps the focus itself; its owner still sees the keys.
    // Keys an inner control left unused come here too: those its filter has shown already.
    if (keyDown_ && focusProxy() == nullptr) {
        raiseEvent([&] { qel::vk::KeyDownSwallows(e, keyDown_); });
    }
    QWidget::keyPressEvent(e);
}

bool FrameObject::holds(const QWidget* w) const {
    // An open list is a window of its own; it still belongs to its box.
    for (const QWidget* box :
         {static_cast<const QWidget*>(combo1_), static_cast<const QWidget*>(combo2_)}) {
        const auto* list = static_cast<const qel::ComboHook*>(box)->view();
        if (w != nullptr && list != nullptr &&
            (w == list || list->window()->isAncestorOf(w) || w == list->window())) {
            return true;
        }
    }
    return w != nullptr && (w == this || isAncestorOf(w));
}

void FrameObject::focusMoved(QWidget* old, QWidget* now) {
    if (initialising_) {
        return;
    }
    // The keyboard lent and given back leaves the editor as it was: neither is a move.
    const bool was = holds(old);
    const bool is = holds(now);
    if (was && !is && qel::LeavesTheEdit(this, now)) {
        raiseEvent([this] { emit ExitFocus(); });
    } else if (!was && is && qel::IsAnotherControlOfItsWindow(this, old)) {
        raiseEvent([this] { emit EnterFocus(); });
    }
}

bool FrameObject::eventFilter(QObject* watched, QEvent* e) {
    QWidget* inner = qobject_cast<QWidget*>(watched);
    if (inner == combo2_->lineEdit()) {
        inner = combo2_;
    }
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        bool swallowed = false;
        if (keyDown_) {
            raiseEvent([&] { swallowed = qel::vk::KeyDownSwallows(ke, keyDown_); });
        }
        if (swallowed) {
            return true;
        }
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (inner == text1_) {
            if (enter) {
                commitText();
                return true;
            }
            if (ke->key() == Qt::Key_Escape) {
                text1_->setText(committed_);
                return true;
            }
        }
        if (inner == picture1_ && enter) {
            raiseChange();
            UpdateToolTip();
            return true;
        }
        if (inner && inner->property(kLocked).toBool() && inner != text1_) {
            // A locked list keeps its entry; only the focus may move on.
            return ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab;
        }
        if (inner == combo2_ && enter) {
            // The editable list keeps what was typed until the value is read.
            if (keepRefused_ && !typedTextTaken()) {
                raiseEvent([this] { emit Refused(); });
            }
            return true;
        }
        if (inner == combo2_ && ke->key() == Qt::Key_Escape && !combo2_->view()->isVisible()) {
            // As in the text box: the typing is taken back, and Escape is no text.
            combo2_->setEditText(committed_);
            if (QLineEdit* edit = combo2_->lineEdit()) {
                edit->selectAll();
            }
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (inner == picture1_) {
            picture1_->setFocus(Qt::MouseFocusReason);
            raiseChange();
            UpdateToolTip();
            return true;
        }
        [[fallthrough]];
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        if (inner && inner != text1_ && inner->property(kLocked).toBool()) {
            return true;
        }
        break;
    case QEvent::FocusIn: {
        // Come back from elsewhere in the window (a click on the current row, the owner handing
        // the keyboard over): the value is selected again, as when the editor opened on it.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (!initialising_ && (why == Qt::OtherFocusReason || why == Qt::TabFocusReason ||
                               why == Qt::BacktabFocusReason)) {
            HighLight();
        }
        // The box stays open over its row while the keys are elsewhere, where it looks like the
        // cell it covers: the click that brings the keys into it selects the value, as a click on
        // a row does, so that typing replaces it. A drag selects what it covers, and a click on
        // the box that already holds the keys places the cursor.
        // The editable list takes the focus for its text box, which then gets the click.
        selectOnRelease_ = why == Qt::MouseFocusReason && (inner == text1_ || inner == combo2_);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (auto* edit = qobject_cast<QLineEdit*>(watched);
            edit != nullptr && selectOnRelease_ && !edit->hasSelectedText()) {
            edit->selectAll();
        }
        selectOnRelease_ = false;
        break;
    case QEvent::FocusOut:
        // A keyboard only lent keeps the text as typed, unchecked and unformatted, with the
        // cursor where it was.
        if (inner == text1_ && !initialising_ && text1_->isVisible() &&
            qel::LeavesTheEdit(text1_, *static_cast<QFocusEvent*>(e))) {
            raiseEvent([this] { leaveText(); });
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kiv
