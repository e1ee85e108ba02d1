#pragma once
// A flat minimise button: a short bar near its bottom edge, a thin raised edge while the pointer
// is over it and a sunken one while it is pressed. The container places and sizes it.
#include <QWidget>

namespace kiv {

class MinButton : public QWidget {
    Q_OBJECT
public:
    explicit MinButton(QWidget* parent = nullptr);

    // True while the pointer is over the button.
    bool hot() const { return hot_; }

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pointerAt(const QPoint& pos);
    void pointerGone();

    bool hot_ = false;
    bool pressed_ = false;
};

} // namespace kiv
