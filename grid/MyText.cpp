#include "MyText.h"

#include "GridText.h"
#include "common/EditFocus.h"
#include "common/HexDouble.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QValidator>
#include <algorithm>

namespace qel {
namespace {

// Keeps control characters out of what the user types, pastes or drops: a tab becomes a space,
// line breaks and the others go. Text given by program passes unchanged.
class PrintableOnly : public QValidator {
public:
    PrintableOnly(const bool& programText, QObject* parent)
        : QValidator(parent), programText_(programText) {}
    State validate(QString& input, int& pos) const override {
        if (programText_)
            return Acceptable;
        QString clean;
        clean.reserve(input.size());
        int cleanPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == u'\t')
                clean += u' ';
            else if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
                clean += c;
            else if (i < pos)
                --cleanPos;
        }
        input = clean;
        pos = cleanPos;
        return Acceptable;
    }

private:
    const bool& programText_;
};

} // namespace

MyText::MyText(QWidget* parent) : QWidget(parent), text1_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("MyText1"));
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setFrame(false);
    text1_->setMaxLength(kMaxLength);
    text1_->setCursor(Qt::ArrowCursor);
    text1_->move(3, 2);
    text1_->setValidator(new PrintableOnly(programText_, text1_));
    text1_->installEventFilter(this);
}

MyText::~MyText() {
    text1_->removeEventFilter(this);
    text1_->blockSignals(true);
}

void MyText::Refresh() {
    update();
    text1_->update();
}

int MyText::selstart() const {
    return text1_->cursorPosition();
}
void MyText::setSelstart(int pos) {
    text1_->setCursorPosition(pos);
}

QString MyText::Text(bool* locked) const {
    if (locked)
        *locked = text1_->isReadOnly();
    return text1_->text();
}

void MyText::setText(const QString& text, bool locked, bool dontValidate, OnRefused onRefused) {
    // Typing started from outside keeps what the row was given; a new row's value replaces it.
    if (onRefused == OnRefused::KeepGiven)
        givenRefused_ = false;
    text1_->setReadOnly(locked);
    setShownText(text);
    if (text.isEmpty() && (IsNumeric || IsHex))
        lastText_.clear();
    const QColor textColour = locked ? sys::GrayText(this) : sys::WindowText(this);
    if (text1_->palette().color(QPalette::Text) != textColour) {
        QPalette pal = text1_->palette();
        pal.setColor(QPalette::Text, textColour);
        text1_->setPalette(pal);
    }
    if (IsHex)
        hexDigits_ = qel::HexDigitsShown(max);
    if (!dontValidate) {
        quiet_ = true;
        const bool ok = ValidateAndFormat();
        quiet_ = false;
        if (!ok && onRefused == OnRefused::KeepGiven) {
            setShownText(text);
            givenRefused_ = true;
            givenText_ = text;
        }
    }
}

void MyText::setShownText(const QString& text) {
    programText_ = true;
    text1_->setText(text);
    programText_ = false;
}

void MyText::SetActive() {
    lastText_ = text1_->text();
    text1_->setCursor(Qt::IBeamCursor);
}

void MyText::SetInactive() {
    text1_->setCursor(Qt::ArrowCursor);
}

bool MyText::Validate() {
    if (!DoValidate)
        return false;
    DoValidate = false;
    emit Change();
    // The handler has read the value, which checked and formatted the text: it is now the
    // accepted one, so a later Enter, focus loss or Escape works from it. A refill of the grid
    // the handler made gave the editor back its text as still being typed; it is not any more,
    // or the next refill would commit it a second time, into whatever node the grid shows then.
    DoValidate = false;
    lastText_ = text1_->text();
    return true;
}

bool MyText::Typing() const {
    return !text1_->isReadOnly() && (DoValidate || text1_->text() != lastText_);
}

void MyText::ResumeTyping(const QString& text, int cursor) {
    setShownText(text);
    text1_->setCursorPosition(cursor);
    DoValidate = true;
}

void MyText::DropTyping() {
    DoValidate = false;
    if (text1_->text() != lastText_)
        setShownText(lastText_);
}

bool MyText::IsEditShortcut(const QKeyEvent* e, QKeySequence::StandardKey* key) {
    for (QKeySequence::StandardKey k :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
          QKeySequence::Undo, QKeySequence::Redo}) {
        if (e->matches(k)) {
            if (key)
                *key = k;
            return true;
        }
    }
    return false;
}

void MyText::TakeShortcut(QKeySequence::StandardKey key) {
    if (key == QKeySequence::Copy) {
        QGuiApplication::clipboard()->setText(text1_->text());
        return;
    }
    // Nothing is typed yet, so there is nothing to take back.
    if (key == QKeySequence::Undo || key == QKeySequence::Redo || text1_->isReadOnly())
        return;
    if (isVisible())
        text1_->setFocus(Qt::OtherFocusReason);
    text1_->selectAll();
    if (key == QKeySequence::Cut)
        text1_->cut();
    else if (key == QKeySequence::Paste)
        text1_->paste();
    if (key != QKeySequence::SelectAll)
        DoValidate = true;
}

QVariant MyText::Value() {
    if (givenRefused_ && text1_->text() == givenText_)
        return givenText_;
    ValidateAndFormat();
    const QString t = text1_->text();
    if (IsNumeric) {
        if (auto v = gridtext::ToDouble(t))
            return *v;
        return {};
    }
    if (IsHex) {
        const qsizetype x = t.indexOf(u'x', 0, Qt::CaseInsensitive);
        const double v = gridtext::HexToDouble(x >= 0 ? t.mid(x + 1) : t);
        if (v < 0)
            return {};
        return v;
    }
    return t;
}

bool MyText::ValidateAndFormat() {
    const QString t = text1_->text();
    if (IsNumeric) {
        const auto v = gridtext::ToDouble(t);
        if (!v || *v < min || *v > max) {
            refuse();
            return false;
        }
    }
    if (IsHex) {
        const std::optional<QString> formatted = FormatHex(t, min, max, hexDigits_);
        if (!formatted) {
            refuse();
            return false;
        }
        setShownText(*formatted);
    }
    return true;
}

std::optional<QString> MyText::FormatHex(const QString& text, double min, double max,
                                         short hexDigits) {
    const qsizetype x = text.indexOf(u'x', 0, Qt::CaseInsensitive);
    QString digits;
    double n = 0;
    if (x >= 0) {
        digits = text.mid(x + 1);
        n = gridtext::HexToDouble(digits);
        // Bad digits read as -1; refuse them as not a number whatever the lower limit is.
        if (n < 0)
            return std::nullopt;
    } else {
        const auto v = gridtext::ToDouble(text);
        if (!v)
            return std::nullopt;
        n = *v;
        digits = gridtext::DoubleToHex(n);
    }
    if (n < min || n > max)
        return std::nullopt;
    return QStringLiteral("0x") + (QStringLiteral("00000000") + digits.toUpper()).right(hexDigits);
}

QString MyText::DisplayText(const QString& text, bool isHex, double min, double max) {
    // The line edit keeps no more than its maximum length of a given text.
    const QString held = text.left(kMaxLength);
    if (!isHex)
        return held;
    return FormatHex(held, min, max, qel::HexDigitsShown(max)).value_or(held);
}

void MyText::refuse() {
    if (!quiet_ && !reporting_) {
        QString invalid = text1_->text();
        QString reset = lastText_;
        reporting_ = true;
        const auto reported = qScopeGuard([this] { reporting_ = false; });
        emit Invalid(invalid, reset);
    }
    setShownText(lastText_);
}

void MyText::leaving() {
    if (reporting_ || text1_->text() == lastText_)
        return;
    if (ValidateAndFormat()) {
        lastText_ = text1_->text();
        DoValidate = false;
        emit Change();
    }
}

void MyText::resizeEvent(QResizeEvent*) {
    if (width() != lastWidth_)
        text1_->resize(width(), text1_->height());
    if (height() != lastHeight_)
        text1_->resize(text1_->width(), std::max(0, height() - 3));
    lastWidth_ = width();
    lastHeight_ = height();
}

void MyText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), sys::Window(this));
}

bool MyText::eventFilter(QObject* watched, QEvent* e) {
    if (watched != text1_)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        short code = vk::KeyCode(ke->key());
        short shift = vk::ShiftMask(ke->modifiers());
        emit KeyDown(code, shift);
        short ascii = vk::Ascii(ke);
        if (ascii != 0)
            emit KeyPress(ascii);
        if (ascii == 27 || code == vk::Escape) {
            DoValidate = false;
            setShownText(lastText_);
            emit Escape();
            return true;
        }
        if (ascii == 13 || code == vk::Return) {
            DoValidate = false;
            checkingEnter_ = true;
            const auto checked = qScopeGuard([this] { checkingEnter_ = false; });
            if (text1_->text() != lastText_ && ValidateAndFormat()) {
                lastText_ = text1_->text();
                emit Change();
            }
            return true;
        }
        if (ascii != 0)
            DoValidate = true;
        return false;
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!ke->isAutoRepeat()) {
            short code = vk::KeyCode(ke->key());
            short shift = vk::ShiftMask(ke->modifiers());
            emit KeyUp(code, shift);
        }
        return false;
    }
    case QEvent::FocusOut:
        // A keyboard only lent (another window, a message box, the window manager, a popup, the
        // menu bar) keeps the edit as typed, cursor and all: it comes back to it.
        if (isVisible() && LeavesTheEdit(text1_, *static_cast<QFocusEvent*>(e)))
            leaving();
        return false;
    case QEvent::FocusIn:
        selectOnRelease_ = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason;
        return false;
    case QEvent::MouseButtonRelease:
        // The click that brings the keyboard into the value selects all of it, so that what is
        // typed next replaces it; a drag selects what it covers, and a later click places the
        // cursor.
        if (selectOnRelease_ && !text1_->hasSelectedText())
            text1_->selectAll();
        selectOnRelease_ = false;
        emit Click();
        return false;
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        return false;
    default:
        return false;
    }
}

} // namespace qel
