#pragma once
// The value editor that owners lay over one cell or row to edit one value in place: a number, a
// hexadecimal number, a text, a choice from a list, or a "..." button that asks the owner to open
// a window of its own. Init chooses which by the property type (FrameValueRules.h) and shows at
// most two of the inner controls: the text box "Text1" under the strip "Shape1", the pick-only
// list "Combo1", the editable list "Combo2", or the button "Picture1".
//
// It never shows a message: a refused input is silently replaced by the last accepted (committed)
// text. Change reports a commit (Enter, or leaving the text box for another control of its window
// with a changed text, for kinds 1, 6, 7 and 14; choosing an entry for kinds 2 and 3; a click or
// Enter on the button), never while Init runs. The window losing the keyboard commits nothing and
// leaves the text as typed. Each Init replaces the whole state, list entries included: one editor
// serves many cells. Values go in and come out as decimal texts; a list kind whose value matches
// no entry hands back the value it was given.
#include "common/COutlookBorder.h"
#include "plugin/controls/IRowEditor.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>

class QLineEdit;

namespace qel {
class ComboHook;
}

namespace kiv {

class FrameObject : public QWidget, public IRowEditor {
    Q_OBJECT
public:
    explicit FrameObject(QWidget* parent = nullptr);
    ~FrameObject() override;

    // Sets the editor up for one value. List and ListData hold entries separated by the
    // character with code 1, one list value per entry.
    void Init(const QString& Name, int16_t iType, const QString& Value, double Min, double Max,
              const QString& List = {}, const QString& ListData = {});
    // The edited value as a decimal text (or the text itself for the text kinds). Reading it
    // checks the shown text of the text kinds and of a typed editable-list text, and commits it.
    QString Value();
    // Shows hexadecimal numbers with at least `digits` digits until the next Init, in place of
    // the count the upper limit gives: an owner that checks the limit itself can take wider
    // numbers and still show them as wide as the value it edits.
    void SetHexDigits(int16_t digits);
    // Puts a text that the owner refused back into the box where it was typed, uncommitted, so
    // the user can mend it (a message box taking the focus has put the last value back).
    void ShowTyped(const QString& text);
    // For an owner that refuses a text that is no value itself, with a message of its own: the
    // text box left with such a text keeps it, uncommitted, where it would otherwise fall back to
    // the last accepted value without a word. Value() still hands back the last accepted value.
    // Holds across Init. Enter on such a text raises Refused in place of Change.
    void KeepRefusedText(bool keep) { keepRefused_ = keep; }
    // Selects the whole text of the text box and of the editable list, so that typing replaces it.
    void HighLight();
    // The shown text of the control in use; empty for the button and unknown kinds.
    QString Text() const override;
    // The height of the list box less 4 pixels: the height of the rows the editor covers.
    int FullHeight() const override;
    QString VarName() const { return name_; }
    int16_t PropertyType() const { return kind_; }
    QFont Font() const;
    // The font of the text box and both lists.
    void NewFont(const QFont& font);
    bool Border() const { return border_; }
    // A single-line border around the control.
    void New_Border(bool border);

    // True for the control, its inner controls and their open lists.
    bool holds(const QWidget* w) const;

    QWidget* placed() override { return this; }
    void setKeyDownHandler(KeyDownHandler handler) override { keyDown_ = std::move(handler); }

signals:
    void Change();
    // Enter on a text that is no value while KeepRefusedText holds: the owner says why.
    void Refused();
    // The focus moved from the control and all its inner controls to another control of the
    // window; not when the window itself loses the keyboard.
    void ExitFocus();
    // The focus came into the control or one of its inner controls from elsewhere in the window.
    void EnterFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillList(qel::ComboHook* box, const QString& list, const QString& listData, bool filter,
                  const QString& value, bool byPosition);
    bool checkText();
    // True when the shown text of the text box or the editable list would be taken as a value.
    bool typedTextTaken() const;
    bool checkCombo2();
    void commitText();
    void leaveText();
    void raiseChange();
    void UpdateToolTip();
    void layoutParts();
    void setLocked(QWidget* w, bool locked);
    void focusMoved(QWidget* old, QWidget* now);
    QString listValue(const qel::ComboHook* box, int index) const;

    QLineEdit* text1_;
    qel::ComboHook* combo1_;
    qel::ComboHook* combo2_;
    QWidget* picture1_;
    QWidget* shape1_;
    qel::COutlookBorder buttonFrame_;
    KeyDownHandler keyDown_;

    int16_t kind_ = 0;
    QString committed_;
    double min_ = 0;
    double max_ = 0;
    int16_t digits_ = 2;
    QString name_;
    QStringList listValues_;
    bool initialising_ = false;
    bool border_ = false;
    bool keepRefused_ = false;
    bool selectOnRelease_ = false;
};

} // namespace kiv
