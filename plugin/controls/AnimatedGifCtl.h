#pragma once
// A control that plays an animated GIF picture from a file or from one of the plug-in's
// resources. Each frame is cut out of the file into a one-image GIF in memory, decoded once at
// load, and composed by a timer into a back buffer with the frame's disposal and transparency;
// the back buffer is what the control shows. The only user is the please-wait box.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin/controls/ParseGif.h"

class QTimer;

namespace kiv {

class AnimatedGifCtl : public QWidget {
    Q_OBJECT
public:
    // The colour value of the system's button face, the default BackColor.
    static constexpr uint32_t kButtonFace = 0x8000000Fu;

    explicit AnimatedGifCtl(QWidget* parent = nullptr);
    ~AnimatedGifCtl() override;

    // True: strGifFileName is a file path; false: the name of a resource of the "CUSTOM" kind.
    bool bIsFile = false;

    int32_t UserDelay() const { return userDelay_; }
    void setUserDelay(int32_t lngDelay); // kept within 1..1000
    bool StopRender() const { return stopRender_; }
    void setStopRender(bool v) { stopRender_ = v; }
    bool ChangeTransparentColor() const { return changeTransparent_; }
    void setChangeTransparentColor(bool v) { changeTransparent_ = v; }
    // The index of the last frame (one less than the number of frames).
    int32_t NumberofFrames() const { return numberOfFrames_; }
    void setNumberofFrames(int32_t v) { numberOfFrames_ = v; }
    int32_t CurrentFrame() const { return currentFrame_; }
    void setCurrentFrame(int32_t v) { currentFrame_ = v; }
    bool DisplaySavedGifFileName() const { return displaySaved_; }
    void setDisplaySavedGifFileName(bool v) { displaySaved_ = v; }
    const std::string& strGifFileName() const { return fileName_; }
    void setStrGifFileName(const std::string& name) { fileName_ = name; }
    // An OLE colour: 0x00BBGGRR, or a system colour index with the top bit set.
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t colour);
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);

    // Draws frame ctr into the back buffer and shows it; nothing while StopRender is set.
    void RenderGif(int32_t& ctr);
    void StopGif();
    // Repaints the control surface.
    void Refresh() { repaint(); }
    // Loads strGifFileName (getFname has no effect) and shows frame 0. A file that cannot be
    // read or a missing resource raises an AutomationError.
    void LoadGif(bool getFname = false);
    void PaintGif(int32_t& curframe);
    void StartTimer();
    void StopTimer();
    // Shows the about box registered with setAboutBoxLauncher (AboutBoxLauncher.h). Callable by
    // name too, as a control's members are.
    Q_INVOKABLE void ShowAboutBox();
    // The same as kiv::setAboutBoxLauncher: one about box serves every control.
    static void setAboutBoxLauncher(std::function<void()> launcher);

    // What the timer does on each tick (public so that the timing rule can be driven directly).
    void timerTick();

    // Read-only views for the owner and for checks.
    const QImage& backBuffer() const { return backBuffer_; }
    const GifParse& frameTable() const { return gif_; }
    const std::vector<uint8_t>& fileBytes() const { return bytes_; }
    // Frame k's decoded picture (null when it could not be decoded).
    QImage framePicture(size_t k) const;
    int timerInterval() const;
    bool timerActive() const;

signals:
    void Resize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void releaseFrames();
    void parseGif();
    std::vector<uint8_t> readSource() const;
    QColor translatedBackColor() const;
    void blitBackBuffer();

    QTimer* timer1_ = nullptr;
    int32_t userDelay_ = 0;
    bool stopRender_ = true;
    bool changeTransparent_ = true;
    int32_t numberOfFrames_ = 0;
    int32_t currentFrame_ = 0;
    bool displaySaved_ = false;
    std::string fileName_;
    uint32_t backColor_ = kButtonFace;
    int borderStyle_ = 0;

    std::vector<uint8_t> bytes_;
    GifParse gif_;
    std::vector<QImage> pictures_;
    QImage backBuffer_;
    bool ownBlit_ = false; // the pending paint only shows the back buffer
    bool inPaint_ = false;
};

} // namespace kiv
