#pragma once
// A text box for editing inside a grid cell, drawn without a frame: the inner box ("Text1") sits
// 3 pixels in from the left and 2 from the top and runs past the right and bottom edges, which
// clip it. Change comes for every change of the text, also one made through setText. An error of
// the owner's handler reaches the owner when its own call raised the event, and shows in a message
// box when the user's typing did.
#include <QFont>
#include <QWidget>

class QLineEdit;

namespace kiv {

class TextWrapper : public QWidget {
    Q_OBJECT
public:
    explicit TextWrapper(QWidget* parent = nullptr);

    bool Locked() const;
    void setLocked(bool locked);
    QString Text() const;
    void setText(const QString& text);
    QFont Font() const;
    void setFont(const QFont& font);

    QLineEdit* text1() const { return text1_; }

signals:
    void Change();
    // Before the box sees the key; a handler that sets KeyCode to 0 keeps it from the box.
    void KeyDown(short& KeyCode, short& Shift);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QLineEdit* text1_;
};

} // namespace kiv
