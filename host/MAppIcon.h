#pragma once
// The program's icon in the desktop's task list follows its main window: the window's icon
// becomes the application's, which every window without its own icon shows.
class QWidget;

namespace host {

// Nothing happens, and false is returned, unless form is a window. Returns whether the
// application now shows the form's icon.
bool SetAppIcon(QWidget* form);

} // namespace host
