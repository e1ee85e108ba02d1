#pragma once
// In-place editor of the text, number and hex kinds; also the formatter of their display texts.
#include <QKeySequence>
#include <QVariant>
#include <QWidget>
#include <optional>

class QKeyEvent;
class QLineEdit;

namespace qel {

class MyText : public QWidget {
    Q_OBJECT
public:
    // The most a text holds, as long as a line edit holds by default.
    static constexpr int kMaxLength = 32767;

    explicit MyText(QWidget* parent = nullptr);
    ~MyText() override;

    // Set up by the value editor before it gives a text.
    bool IsNumeric = false;
    bool IsHex = false;
    double min = 0;
    double max = 0;
    bool DoValidate = false;

    // What a text given by program shows when it fails the check: the last accepted text, as
    // typing does, or the given text unchanged (a stored value is never replaced by another's).
    enum class OnRefused { ShowLastText, KeepGiven };

    void Refresh();
    int selstart() const;
    void setSelstart(int pos);
    QString Text(bool* locked = nullptr) const;
    void setText(const QString& text, bool locked, bool dontValidate = false,
                 OnRefused onRefused = OnRefused::ShowLastText);
    void SetActive();
    void SetInactive();
    bool Validate();
    // Whether what the editor shows is being typed: changed from the accepted text, or typed and
    // not yet committed.
    bool Typing() const;
    // Shows again what was being typed, with the cursor where it stood, not yet committed.
    void ResumeTyping(const QString& text, int cursor);
    // Forgets what was being typed: the accepted text shows and nothing waits to be committed.
    void DropTyping();
    // A line-edit shortcut pressed while the row only shows its value: it works on the whole
    // value, as it would after selecting all of it in the editor.
    void TakeShortcut(QKeySequence::StandardKey key);
    // The shortcuts of a line edit that the editor takes from outside.
    static bool IsEditShortcut(const QKeyEvent* e, QKeySequence::StandardKey* key = nullptr);
    // A double for number and hex editors, the text otherwise; invalid when a number cannot be
    // read.
    QVariant Value();

    // A hex text as the editor formats it, or nothing when it is refused: digits after an "x", or a
    // decimal number, within the limits.
    static std::optional<QString> FormatHex(const QString& text, double min, double max,
                                            short hexDigits);
    // The text a program-given value shows, as setText with OnRefused::KeepGiven leaves it.
    static QString DisplayText(const QString& text, bool isHex, double min, double max);

    // True only while the refusal of a text committed with Enter is reported: the user stays on
    // the row, unlike a refusal on leaving it.
    bool CheckingEnter() const { return checkingEnter_; }

    QString lastText() const { return lastText_; }
    short hexDigits() const { return hexDigits_; }
    QLineEdit* textBox() const { return text1_; }

signals:
    void Change();
    void Click();
    void DblClick();
    void KeyDown(short& keycode, short& shift);
    void KeyPress(short& keyAscii);
    void KeyUp(short& keycode, short& shift);
    void Escape();
    void Invalid(QString& invalidValue, QString& resetValue);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool ValidateAndFormat();
    void refuse();
    void leaving();
    // Text set by program; only what the user types or pastes is cleaned of control characters.
    void setShownText(const QString& text);

    QLineEdit* text1_;
    QString lastText_;
    short hexDigits_ = 0;
    bool quiet_ = false;
    // A refusal is being reported: the message it shows takes the focus, and that focus loss
    // must not report the same text again.
    bool reporting_ = false;
    bool checkingEnter_ = false;
    // Set while the program gives the line edit its text.
    bool programText_ = false;
    // The text was given by program, failed its check and is shown as given; while it stands it
    // is handed back unchanged, so a row keeps a stored value the editor cannot read.
    bool givenRefused_ = false;
    QString givenText_;
    // The keyboard came with a mouse press: its release selects the whole value.
    bool selectOnRelease_ = false;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
};

} // namespace qel
