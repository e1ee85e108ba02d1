#pragma once
// The flat caption the custom-value and list editors show: the caption is printed 3 pixels from
// the left and 1 from the top of an inner picture that leaves a one-pixel band of the control's
// own background above and below it.
#include <QWidget>

namespace qel {

class MyLabelPicture;

class MyLabel : public QWidget {
    Q_OBJECT
public:
    explicit MyLabel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    QColor ForeColor() const { return fore_; }
    void setForeColor(const QColor& c);
    QColor BackColor() const { return back_; }
    void setBackColor(const QColor& c);
    void setMousePointer(Qt::CursorShape shape);
    Qt::CursorShape MousePointer() const;
    void setToolTipText(const QString& text);
    QString ToolTipText() const;
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool bold);
    void Refresh();

    QWidget* picture() const;

signals:
    void KeyDown(short& keycode, short& shift);
    void KeyPress(short& keyAscii);
    void KeyUp(short& keycode, short& shift);
    void Click();
    void DblClick();
    void MouseDown(short button, short shift, float x, float y);
    void MouseMove(short button, short shift, float x, float y);
    void MouseUp(short button, short shift, float x, float y);
    // byMouse: the focus came with a mouse press, which the platform delivers before the press.
    void GotFocus(bool byMouse);
    void LostFocus();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class MyLabelPicture;
    MyLabelPicture* picture_;
    QString caption_;
    QColor fore_;
    QColor back_;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    bool pressed_ = false;
};

} // namespace qel
