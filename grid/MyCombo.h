#pragma once
// In-place editor of the list and boolean kinds: a drop-down list that looks like a flat label.
// Up and Down (wrapping), a double click, the open list or a first letter change the item; every
// change to an index other than the last reported one raises Change.
#include "common/ComboHook.h"

#include <QWidget>

namespace qel {

class MyLabel;

class MyCombo : public QWidget {
    Q_OBJECT
public:
    explicit MyCombo(QWidget* parent = nullptr);
    ~MyCombo() override;

    void AddItem(const QString& item, int index = -1);
    short ListCount() const;
    void RemoveItem(int index);
    int ItemData(int index) const;
    void setItemData(int index, int data);
    QString Text() const;
    void clear();
    short ListIndex(bool* locked = nullptr) const;
    void setListIndex(int index, bool locked);
    void SetActive();
    void SetInactive();
    void ChangeMe();
    void DblClickMe();
    void Refresh();
    // Opens the list with the chosen item selected; in it Up and Down move, Enter takes the item
    // as a click on it does, and Escape closes it unchanged. A locked editor opens nothing.
    void OpenList();
    // Alt+Down and F4: the keys that open a drop-down list wherever the focus stands on it.
    static bool IsOpenListKey(short code, short shift);

    bool isActive() const { return isActive_; }
    bool isLocked() const { return isLocked_; }
    short activeIndex() const { return activeIndex_; }
    MyLabel* label() const { return label_; }
    ComboHook* combo() const { return combo1_; }
    QList<QWidget*> keyWidgets() const;

signals:
    void Click();
    void DblClick();
    void DropDown();
    void Change();
    void Escape();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void comboClick();
    void selectThroughCombo(int index);
    void labelKeyUp(short code, short shift);
    void applyRestColours();
    int buttonWidth() const;

    ComboHook* combo1_;
    MyLabel* label_;
    QWidget* picture1_;
    bool isActive_ = false;
    short activeIndex_ = 0;
    bool labelMouseDown_ = false;
    bool isLocked_ = false;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
};

} // namespace qel
