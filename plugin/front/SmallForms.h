#pragma once
// What the front's small dialogs share: controls placed in twips with their objectName and
// language text number, centring, and relabelling from the plug-in's language control.
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kiv {

class PluginState;

namespace forms {

// Places w at (x, y) with the given size, all in twips.
void place(QWidget* w, int x, int y, int width, int height);
// A plain-text label; textId 0: no language text.
QLabel* label(QWidget* parent, const char* name, int textId, const QString& text, int x, int y,
              int width, int height);
QPushButton* button(QWidget* parent, const char* name, int textId, const QString& text, int x,
                    int y, int width = 1095, int height = 375);
// A one-line box of at most maxLength characters; masked shows "*" for each.
QLineEdit* textBox(QWidget* parent, const char* name, int maxLength, bool masked, int x, int y,
                   int width, int height = 315);
// A fixed client size in twips.
void fixSize(QWidget* form, int width, int height);
// Centres form on owner, or on the screen without one.
void centre(QWidget* form, const QWidget* owner = nullptr);
// Relabels form from its text numbers; a failing relabelling leaves the design-time texts.
void relabel(PluginState& state, QWidget* form);

// A masked box shows no characters a length limit would drop, so the password boxes take any
// length and their OK asks this: true when the box's password fits into the `kept` bytes the
// gateway keeps of it (in the image's code page). Otherwise a message names the box and the
// limit, the box gets the keyboard with its text selected, and the answer is false.
bool passwordFits(PluginState& state, QLineEdit* box, const QString& boxName, int kept);

} // namespace forms
} // namespace kiv
