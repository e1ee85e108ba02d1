#pragma once
// The "text fits" check: whether a window shows every text it is meant to show whole. It looks at
// the visible labels, buttons, group box captions, tabs, header sections, painted grid cells, the
// toolbars (a command pushed behind the extension button is not shown) and the window title, and
// measures each text with the widget's own font against the room the widget gives it. Widget tests
// run it over every window they open (GuiTestMain.cpp); the window driver of the real program
// writes what it finds beside its screenshots.
#include <QString>
#include <QStringList>

class QWidget;

namespace qel::test {

// One line per text that does not fit: window, widget, the text and the room it lacks, e.g.
//   frmMain (GWY Gateway): QLabel lblName "Enter the name" needs 120x14 px, has 100x14
// Empty when everything fits. Children count when they are visible to the window, so a window
// that is being hidden can still be checked.
QStringList textFitProblems(const QWidget* window);

// The least room a title bar takes for a caption, as a window manager draws it: the caption in the
// application font, bold and one point larger, and beside it the window icon and three buttons,
// each at least as wide as a line of that font is high. Measured here on its own, so that tests
// can hold the program's title rule against it.
int titleBarFloor(const QString& title);

// A window property: set to true on a window a test makes too small for its texts on purpose
// (to see that nothing gets a negative size), the check passes the window over.
inline constexpr const char* kTooSmallOnPurpose = "textFitsTooSmallOnPurpose";

} // namespace qel::test
