#pragma once
// A thin three-dimensional frame around one control, drawn on the surface that holds it. The
// frame owns its rectangle (pixels of the surface) and keeps the control inset within it: one
// pixel for styles 0 and 1 (and negative styles), two for styles 2 and 3 (and larger ones).
// The surface's owner calls Paint from the surface's paint event; Move asks for that repaint.
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QPainter;

namespace qel {

class COutlookBorder {
public:
    // Styles: 0 raised, 1 sunken, 2 sunken with a raised inner edge, 3 raised with a raised inner
    // edge; any other value draws nothing.
    enum : int16_t { Raised = 0, Sunken = 1, SunkenRaised = 2, RaisedRaised = 3 };

    // Sets the frame rectangle and places the control inside it; a negative width or height keeps
    // the current one, left and top are taken as they are. Inner sizes never go below 0.
    void Move(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
    // Draws the edges of the frame rectangle on a painter open on the surface.
    void Paint(QPainter& painter) const;
    // Remembers the surface and the control (not owned) and takes the control's geometry as the
    // frame rectangle.
    void Init(QWidget* surface, QWidget* Control);
    // Forgets the control: later moves only change the rectangle.
    void Clear();

    int16_t Style() const { return style_; }
    void setStyle(int16_t style) { style_ = style; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Top() const { return top_; }
    int32_t Left() const { return left_; }
    // Pixels between the frame's edge and the control.
    int32_t inset() const { return style_ > 1 ? 2 : 1; }

private:
    QPointer<QWidget> surface_;
    QPointer<QWidget> control_;
    int16_t style_ = Raised;
    int32_t top_ = 0;
    int32_t left_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

} // namespace qel
