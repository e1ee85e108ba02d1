#pragma once
// A horizontal strip of flat text buttons in the style of a tool bar: flat until the pointer is
// over a button, which then gets a thin raised edge (sunken while pressed). A click reports the
// button's key. The container places and sizes the bar; buttons are only added, never removed,
// and are hidden with ButtonVisible. Changes show after Refresh.
#include <QWidget>

#include <string>
#include <vector>

#include "plugin/controls/ButtonBarLayout.h"

namespace kiv {

class ButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit ButtonBar(QWidget* parent = nullptr);

    // Appends a visible button; nothing is repainted.
    void Add(const std::string& Text, const std::string& Key);
    // Shows or hides the first button whose key equals Key exactly (letter case counts); no such
    // button: nothing. Callers with a number pass its decimal text. Nothing is repainted.
    void ButtonVisible(const std::string& Key, bool NewBV);
    // Lays the buttons out again and repaints the whole bar.
    void Refresh();
    // No outer edge: the buttons then start one pixel further up and left. Shows after Refresh.
    void NoBorder(bool NewS);
    // The font of the texts is the bar's font (QWidget::font), the container's unless set.

    // Where the buttons lay at the last layout (repaint, resize or Refresh), in the order added.
    const std::vector<BarButtonPlace>& places() const { return places_; }
    // The 1-based button under the pointer; 0: none.
    int hotIndex() const { return hot_; }

signals:
    void ButtonClick(const std::string& Key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Button {
        std::string key;
        QString text;
        bool visible = true;
    };

    void relayout();
    void pointerAt(const QPoint& pos);
    void pointerGone();
    bool strictlyInside(const QPoint& pos) const;

    std::vector<Button> buttons_;
    std::vector<BarButtonPlace> places_;
    int hot_ = 0;
    bool captured_ = false;
    bool pressed_ = false;
    bool noBorder_ = false;
};

} // namespace kiv
