#pragma once
// A drop-down box for editing inside a grid cell, drawn without any frame. It holds two inner
// boxes, an editable one ("Combo1") and a pick-only list ("Combo2"); one of them is in use and
// shown, and every member below acts on that one only, so each box keeps its own entries, text and
// selection across style switches. The inner box overhangs the control by 2 pixels left, top and
// right and is cut 2 pixels short at the bottom; its open list is exactly as wide as the control.
//
// After FreeMem no box is in use: every member but Font, SetStyle and Tag raises 91 until SetStyle
// chooses a box again. Index errors: List and ListIndex raise 381 and 380, RemoveItem and
// AddItem raise 5. An error of the owner's handler reaches the owner when its own call raised the
// event (setListIndex), and shows in a message box when the user's pick or key did.
#include "common/ComboHook.h"

#include <QFont>
#include <QWidget>

namespace kiv {

class ComboWrapper : public QWidget {
    Q_OBJECT
public:
    explicit ComboWrapper(QWidget* parent = nullptr);

    // 0 chooses the editable box, any other value the list; the other box is hidden.
    void SetStyle(short style);
    // 0 for the editable box, 2 for the list.
    short Style() const;
    // Appends, or inserts before `index` (0 to ListCount).
    void AddItem(const QString& item, int index = -1);
    QColor BackColor() const;
    void setBackColor(const QColor& color);
    short ListIndex() const;
    // -1 clears the selection; an entry raises Click.
    void setListIndex(short index);
    short ListCount() const;
    bool Locked() const;
    void setLocked(bool locked);
    void RemoveItem(short index);
    void Clear();
    QString Text() const;
    void setText(const QString& text);
    QString List(short index) const;
    void setList(short index, const QString& text);
    // Height of the box in use less the 4 pixels of frame the control hides.
    int FullHeight() const;
    QFont Font() const;
    void setFont(const QFont& font);
    void FreeMem();
    // A free text the owner keeps with the control; it belongs to neither box.
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    qel::ComboHook* combo1() const { return combo1_; }
    qel::ComboHook* combo2() const { return combo2_; }

signals:
    void Click();
    void DropDown();
    // Before the inner box sees the key; a handler that sets KeyCode to 0 keeps it from the box.
    void KeyDown(short& KeyCode, short& Shift);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    qel::ComboHook* cbo() const;
    void layoutBoxes();
    void setUpBox(qel::ComboHook* box);

    qel::ComboHook* combo1_;
    qel::ComboHook* combo2_;
    qel::ComboHook* cbo_;
    QString tag_;
};

} // namespace kiv
