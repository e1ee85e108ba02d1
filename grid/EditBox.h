#pragma once
// The grid's one in-place value editor: it serves a row through the child editor of the row's kind,
// formats the display text of any row, and reports the children's events as its own.
#include <QKeySequence>
#include <QSet>
#include <QWidget>

namespace qel {

class MyText;
class MyCombo;
class CustomProp;

class EditBox : public QWidget {
    Q_OBJECT
public:
    explicit EditBox(QWidget* parent = nullptr);
    ~EditBox() override;

    void Init(short kind, const QString& value, double min, double max, const QString& packedList);
    // The text a row of the kind shows for a stored value; the editor is left as it is.
    static QString GetText(short kind, const QString& value, double min, double max,
                           const QString& packedList);
    QString Value();
    void SetActive();
    void SetInactive();
    QString Text();
    void DblClickMe();
    // Opens the list of a list or boolean row that takes changes; false for any other row.
    bool OpenList();
    void TakeKey(short keycode, short shift);
    void TakeAscii(short keyAscii);
    // A line-edit shortcut pressed outside the editor; only the text editors take one.
    void TakeShortcut(QKeySequence::StandardKey key);
    bool Validate();
    // Whether a text row's editor holds typing not yet committed.
    bool Typing() const;
    // Gives a text row's editor back what was typed into it; false for a row that takes no
    // typing.
    bool ResumeTyping(const QString& text, int cursor);
    void DropTyping();
    // True only while a text editor reports the refusal of a text committed with Enter.
    bool RefusingOnEnter() const;

    short kind() const { return kind_; }
    MyText* myText() const { return myText_; }
    MyCombo* myCombo() const { return myCombo_; }
    // Whether the list of a list or Boolean row is open, and the window it opens in.
    bool ListOpen() const;
    QWidget* listWindow() const;
    CustomProp* customProp() const { return customProp_; }

    static constexpr QChar kItemSeparator = QChar(1);

signals:
    void KeyDown(short& keycode, short& shift);
    void KeyPress(short& keyAscii);
    void KeyUp(short& keycode, short& shift);
    void Click();
    void Change();
    void Escape();
    void Invalid(QString& invalidValue, QString& resetValue);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Child { None, Text, Combo, Custom };
    // The widgets inside the children that receive keys.
    QList<QWidget*> keyWidgets() const;
    static Child childFor(short kind);
    // Calls f with the child that edits the current kind; nothing for a kind without one.
    template <class F> void withChild(F&& f);
    void setUpText(short kind, double min, double max);
    void fillList(const QString& packedList);
    void selectFirstLetter(short code);
    static int listIndexOf(const QString& value);

    MyText* myText_;
    MyCombo* myCombo_;
    CustomProp* customProp_;
    short kind_ = 0;
    QString initValue_;
    bool resending_ = false;
    // Keys that went down while a part of the editor had the keyboard.
    QSet<int> keysDown_;
};

} // namespace qel
