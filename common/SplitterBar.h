#pragma once
// A thin bar the user drags to divide two panes. It reports where it was dropped as the position of
// its centre line in the parent's pixels, kept between the lowest and highest position allowed.
#include <QWidget>

namespace qel {

class SplitterBar : public QWidget {
    Q_OBJECT
public:
    // horizontal: the bar lies horizontally and moves up and down; otherwise it moves left and
    // right.
    explicit SplitterBar(bool horizontal, QWidget* parent = nullptr);

    void place(int left, int top, int width, int height);
    void setMinPos(int pos) { minPos_ = pos; }
    void setMaxPos(int pos) { maxPos_ = pos; }
    int minPos() const { return minPos_; }
    int maxPos() const { return maxPos_; }
    bool isHorizontal() const { return horizontal_; }
    // Between the press on the bar and its drop.
    bool dragging() const { return dragging_; }

signals:
    // The user dropped the bar; the handler may change pos.
    void moved(int& pos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Ends a drag whose release will not come, as if the bar were dropped where it stands.
    void dropWhereItStands();
    int clampCentre(int centre) const;
    int centreFromMouse(const QMouseEvent* e) const;

    bool horizontal_;
    int minPos_ = 0;
    int maxPos_ = 0;
    int grab_ = 0;
    bool dragging_ = false;
};

} // namespace qel
