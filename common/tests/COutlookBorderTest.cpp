/*
 * Checks a frame that is drawn around a control. The first test follows the geometry: Init ties
 * the frame to its surface and control, and Move then places the frame and fits the control inside
 * it. The second paints the frame through the surface's paint event and reads single pixels of the
 * grabbed image, so that each edge can be told by its colour.
 */
#include "common/COutlookBorder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace qel;

namespace {

// A surface that paints its frame from its paint event, as every owner does.
class Surface : public QWidget {
public:
    COutlookBorder frame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        frame.Paint(p);
    }
};

} // namespace

TEST(COutlookBorder, KeepsTheControlInsetByStyle) {
    // One-line styles keep the control 1 pixel inside the frame, two-line styles 2. The unknown
    // style -1 is treated like a one-line style.
    const struct {
        int16_t style;
        int inset;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {-1, 1}};
    for (const auto& c : cases) {
        Surface surface;
        // Declared after its parent so that it is destroyed first; the other way round the parent
        // would delete an object on the stack.
        QWidget control(&surface);
        control.setGeometry(5, 6, 30, 40);
        surface.frame.setStyle(c.style);
        // Init takes the frame's first place and size from the control, hence the 5 and 40
        // expected below.
        surface.frame.Init(&surface, &control);
        EXPECT_EQ(surface.frame.Left(), 5);
        EXPECT_EQ(surface.frame.Height(), 40);
        // With style 2 the control lands at 12, 22 and measures 96 by 46.
        surface.frame.Move(10, 20, 100, 50);
        EXPECT_EQ(control.geometry(),
                  QRect(10 + c.inset, 20 + c.inset, 100 - 2 * c.inset, 50 - 2 * c.inset))
            << "style " << c.style;
        // Negative sizes keep the old ones; negative places are taken as they are.
        surface.frame.Move(-3, -4, -1, -1);
        EXPECT_EQ(control.geometry(),
                  QRect(-3 + c.inset, -4 + c.inset, 100 - 2 * c.inset, 50 - 2 * c.inset));
        // Too small a frame leaves the control no room, never a negative size.
        surface.frame.Move(0, 0, 1, 2);
        EXPECT_EQ(control.size(), QSize(0, 0)) << "style " << c.style;
    }
}

TEST(COutlookBorder, PaintsTheEdgesOfItsStyle) {
    const QPalette pal;
    // A colour unlike the palette's edge colours, so an unpainted pixel cannot pass for an edge.
    const QColor background(Qt::magenta);
    const struct {
        int16_t style;
        QColor topLeft, bottomRight, innerTopLeft;
    } cases[] = {
        {0, pal.color(QPalette::Light), pal.color(QPalette::Dark), background},
        {1, pal.color(QPalette::Dark), pal.color(QPalette::Light), background},
        {2, pal.color(QPalette::Dark), pal.color(QPalette::Light), pal.color(QPalette::Light)},
        {3, pal.color(QPalette::Midlight), pal.color(QPalette::Shadow), pal.color(QPalette::Light)},
        {7, background, background, background},
    };
    for (const auto& c : cases) {
        Surface surface;
        surface.resize(40, 30);
        surface.setAutoFillBackground(true);
        QPalette p = surface.palette();
        p.setColor(QPalette::Window, background);
        surface.setPalette(p);
        surface.frame.setStyle(c.style);
        // Without a control the frame is still placed by Move and painted.
        surface.frame.Init(&surface, nullptr);
        surface.frame.Move(2, 3, 20, 10);
        // Grabbing renders the surface, paint event included, without showing a window.
        const QImage img = surface.grab().toImage();
        EXPECT_EQ(img.pixel(2, 3), c.topLeft.rgb()) << "style " << c.style;
        // The frame starts at 2, 3 and is 20 by 10, so its last pixel is 2 + 20 - 1 = 21 across
        // and 3 + 10 - 1 = 12 down.
        EXPECT_EQ(img.pixel(21, 12), c.bottomRight.rgb()) << "style " << c.style;
        // One pixel further in lies the second line, which only two-line styles have.
        EXPECT_EQ(img.pixel(3, 4), c.innerTopLeft.rgb()) << "style " << c.style;
        EXPECT_EQ(img.pixel(1, 2), background.rgb()) << "outside the frame";
    }
}
