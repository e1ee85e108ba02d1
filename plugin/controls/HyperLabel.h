#pragma once
// A label that shows a text (style 0) or a picture (style 1) and opens a web address with the
// desktop when it is clicked. In text style it can look like plain text until the pointer is over
// it, and like a link (link colour, underlined) then. Texts show as plain text, never as markup.
//
// Only http and https addresses are opened: the address comes from settings, and anything else
// (a program path, "file:", "javascript:") would run or show local things. HyperJump keeps the
// desktop shell's result convention: 0 for an empty address, a value above 32 when the desktop
// opened it, 5 when it was refused or the opening failed.
//
// Colours are held as the colour properties hold them (see OleColour.h). Enabled and Font are
// the widget's own (setEnabled, setFont); a new font lays the control out.
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;

namespace kiv {

class HyperLabel : public QWidget {
    Q_OBJECT
public:
    // Results of HyperJump.
    static constexpr int32_t kJumpEmpty = 0;
    static constexpr int32_t kJumpOpened = 42;
    static constexpr int32_t kJumpRefused = 5;

    // name: the instance name, also the first caption.
    explicit HyperLabel(QWidget* parent = nullptr, const QString& name = "HyperLabel1");
    ~HyperLabel() override;

    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t colour);
    // 0 transparent, 1 opaque; anything else raises 380 "Illegal Property Value" and keeps the
    // value.
    int32_t BackStyle() const { return backStyle_; }
    void setBackStyle(int32_t style);
    std::string Caption() const;
    // In style 0 a new caption lays the control out and raises Change.
    void setCaption(const std::string& caption);
    // Caption colour of the plain look.
    uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(uint32_t colour);
    // True: plain look until the pointer is over the caption (and an address is set); false:
    // always the link look.
    bool Hover() const { return hover_; }
    void setHover(bool on);
    uint32_t LinkColor() const { return linkColor_; }
    void setLinkColor(uint32_t colour);
    // The picture of style 1; a null picture shows the default one. In style 1 a new picture
    // lays the control out and raises Change.
    const QPixmap& Picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    // 0 text, 1 picture; anything else raises 380 "Illegal Property Value" and keeps the value.
    int32_t Style() const { return style_; }
    using QWidget::setStyle;
    void setStyle(int32_t style);
    const std::string& URL() const { return url_; }
    void setURL(const std::string& url) { url_ = url; }
    // Inner size in twips.
    int32_t ScaleHeight() const;
    int32_t ScaleWidth() const;

    // Shows the plug-in's about box (see AboutBoxLauncher.h). Callable by name too, as a
    // control's members are, so that a control made inside the plug-in library can be asked.
    Q_INVOKABLE void About();
    // Opens URL with the desktop; see the results above.
    int32_t HyperJump(const std::string& URL);
    // Redraws with the look of the present style and hover state.
    void Refresh();

    // True while the pointer is over the caption in hover mode.
    bool hovering() const { return hovering_; }
    QLabel& label() { return *Label1; }
    QLabel& image() { return *Image1; }

signals:
    // After a click was handled: the address opened, refused or the opening cancelled.
    void Click();
    // Before the address is opened; setting Cancel to true stops the opening.
    void BeforeHyperJump(bool& Cancel);
    // After the caption changed in style 0, and after Picture was set in style 1.
    void Change();
    // At the end of every layout.
    void Resize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutControl();
    void clicked();

    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QPixmap defaultPicture_;
    QPixmap picture_;
    std::string url_;
    uint32_t backColor_ = 0x8000000F;
    uint32_t foreColor_ = 0x80000012;
    uint32_t linkColor_ = 0xFF0000;
    int32_t backStyle_ = 1;
    int32_t style_ = 0;
    bool hover_ = true;
    bool hovering_ = false;
    bool busy_ = false;
    QObject* pressedOn_ = nullptr;
};

} // namespace kiv
