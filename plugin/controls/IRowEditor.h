#pragma once
// What the grid row editor needs of the value editor it lays over the value cell of the current
// row: the control to place, the height it wants, the value as it shows it, and its key presses
// before it handles them.
#include <QString>

#include <functional>

class QWidget;

namespace kiv {

class IRowEditor {
public:
    using KeyDownHandler = std::function<void(short& KeyCode, short& Shift)>;

    virtual ~IRowEditor() = default;
    // The control the binding moves, sizes, shows, hides and focuses; it lives as long as the
    // editor.
    virtual QWidget* placed() = 0;
    // The height the editor needs, in pixels; grid rows are one pixel taller.
    virtual int FullHeight() const = 0;
    // The value as the editor shows it.
    virtual QString Text() const = 0;
    // The one handler of the editor's key presses, called before the editor handles each key; a
    // handler that sets KeyCode to 0 keeps the key from the editor. An empty handler unsets it.
    virtual void setKeyDownHandler(KeyDownHandler handler) = 0;
};

} // namespace kiv
