#pragma once
// In-place editor of custom values: the value as a caption and, while active, a square "..."
// button; the button, Enter or a double click asks the host to edit the value.
#include <QWidget>

class QPushButton;

namespace qel {

class MyLabel;

class CustomProp : public QWidget {
    Q_OBJECT
public:
    explicit CustomProp(QWidget* parent = nullptr);
    ~CustomProp() override;

    QString Caption() const;
    void setCaption(const QString& caption);
    void SetActive();
    void SetInactive();
    void Refresh();

    MyLabel* label() const { return label_; }
    QPushButton* button() const { return button_; }
    // Widgets that receive keys inside the control.
    QList<QWidget*> keyWidgets() const;

signals:
    void EditRequest();
    void KeyDown(short& keycode, short& shift);
    void KeyPress(short& keyAscii);
    void KeyUp(short& keycode, short& shift);
    void Click();
    void DblClick();
    void MouseDown(short button, short shift, float x, float y);
    void MouseMove(short button, short shift, float x, float y);
    void MouseUp(short button, short shift, float x, float y);
    void Escape();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void requestEdit();

    QPushButton* button_;
    MyLabel* label_;
    bool mouseFocus_ = false;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
};

} // namespace qel
