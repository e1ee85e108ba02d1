/*
 * Plays a GIF by composing its frames into a back buffer and painting that buffer. LoadGif stops
 * the timer, parses and decodes the whole file and draws frame 0; StartTimer then sets it moving.
 * A tick runs through timerTick, PaintGif, RenderGif and blitBackBuffer into paintEvent, and then
 * sets the wait for the next frame. stopRender_ blocks drawing, but PaintGif clears it, so a halt
 * needs the timer stopped too. ownBlit_ and inPaint_ keep apart the paints the control asks for
 * and those that come from outside, which draw frame 0 again.
 */
#include "plugin/controls/AnimatedGifCtl.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include <algorithm>

#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/controls/AboutBoxLauncher.h"
#include "plugin/controls/OleColour.h"

namespace kiv {
namespace {

constexpr int kMaxSide = 4096;                   // larger screens and frames are not drawn
constexpr qint64 kMaxFileBytes = 64ll << 20;     // an animation file is a few kilobytes
constexpr qint64 kMaxDecodedPixels = 32ll << 20; // all frames of one load together
const char* const kGifSource = "AnimatedGifCtl";
const char* const kNoFileText = "Sorry, you must first select an Animated Gif file to Load";

// Decodes a one-image GIF file into the image's own bitmap: its top-left pixel is the image's
// top-left pixel and its transparent pixels carry the key colour. The decoder is handed a copy
// whose logical screen is the image itself, so it returns exactly the image's rectangle.
QImage decodeFrame(std::vector<uint8_t> file, const GifParse& gif, size_t k, int32_t key) {
    const GifFrameInfo& f = gif.frames[k];
    if (f.width == 0 || f.height == 0 || f.width > kMaxSide || f.height > kMaxSide) {
        return {};
    }
    // The one-image file holds everything before the first frame, then frame k's own bytes, so the
    // descriptor moves by the difference of the two starts. With frame 0 at 800, frame k at 5000
    // and its descriptor at 5008, it lies at 808 here.
    const size_t desc = gif.frames[0].startPos + (f.descriptorPos - f.startPos);
    if (file.size() < 13 || desc + 9 > file.size()) {
        return {};
    }
    // Low byte first: a width of 300 is stored as 44 and 1.
    file[6] = static_cast<uint8_t>(f.width & 0xFF);
    file[7] = static_cast<uint8_t>(f.width >> 8);
    file[8] = static_cast<uint8_t>(f.height & 0xFF);
    file[9] = static_cast<uint8_t>(f.height >> 8);
    // Left and top become 0, or the image could lie outside the screen that was just shrunk to its
    // size.
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(desc + 1),
              file.begin() + static_cast<std::ptrdiff_t>(desc + 5), uint8_t{0});

    QByteArray data(reinterpret_cast<const char*>(file.data()),
                    static_cast<qsizetype>(file.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    // RenderGif recognises transparent pixels by this colour alone, since the alpha is dropped
    // below; without a key they turn black.
    const QRgb keyRgb = key >= 0 ? bgrToRgb(static_cast<uint32_t>(key)) : qRgb(0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qAlpha(line[x]) == 0 ? keyRgb : (line[x] | 0xFF000000u);
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

AnimatedGifCtl::AnimatedGifCtl(QWidget* parent) : QWidget(parent) {
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    connect(timer1_, &QTimer::timeout, this, &AnimatedGifCtl::timerTick);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

AnimatedGifCtl::~AnimatedGifCtl() = default;

void AnimatedGifCtl::setUserDelay(int32_t lngDelay) {
    userDelay_ = std::clamp<int32_t>(lngDelay, 1, 1000);
}

void AnimatedGifCtl::setBackColor(uint32_t colour) {
    backColor_ = colour;
    update();
}

void AnimatedGifCtl::setBorderStyle(int style) {
    borderStyle_ = style;
    update();
}

void AnimatedGifCtl::setAboutBoxLauncher(std::function<void()> launcher) {
    kiv::setAboutBoxLauncher(std::move(launcher));
}

void AnimatedGifCtl::ShowAboutBox() {
    showAboutBox();
}

QColor AnimatedGifCtl::translatedBackColor() const {
    return oleColour(backColor_);
}

QImage AnimatedGifCtl::framePicture(size_t k) const {
    return k < pictures_.size() ? pictures_[k] : QImage();
}

int AnimatedGifCtl::timerInterval() const {
    return timer1_->isActive() ? timer1_->interval() : 0;
}

bool AnimatedGifCtl::timerActive() const {
    return timer1_->isActive();
}

void AnimatedGifCtl::releaseFrames() {
    pictures_.clear();
    gif_ = GifParse{};
}

void AnimatedGifCtl::StopGif() {
    stopRender_ = true;
    StopTimer();
}

void AnimatedGifCtl::StartTimer() {
    if (fileName_.empty()) {
        qel::msgBox(kNoFileText, qel::mb::OKOnly);
        return;
    }
    stopRender_ = false;
    // Only the first tick waits 250 ms; timerTick then sets the interval frame by frame.
    timer1_->start(250);
}

void AnimatedGifCtl::StopTimer() {
    stopRender_ = true;
    timer1_->stop();
    timer1_->setInterval(0);
}

void AnimatedGifCtl::PaintGif(int32_t& curframe) {
    if (fileName_.empty()) {
        qel::msgBox(kNoFileText, qel::mb::OKOnly);
        return;
    }
    stopRender_ = false;
    RenderGif(curframe);
}

void AnimatedGifCtl::LoadGif(bool /*getFname*/) {
    StopGif();
    if (!backBuffer_.isNull()) {
        backBuffer_.fill(translatedBackColor());
        blitBackBuffer();
    }
    releaseFrames();
    bytes_.clear();
    currentFrame_ = 0;
    {
        qel::WaitCursor hourglass;
        parseGif();
    }
    // parseGif empties the name when the signature is wrong, and an empty name would make PaintGif
    // show its message box.
    if (!fileName_.empty()) {
        // Clamped to 1, so a delay the owner set before loading is lost and has to be set again
        // afterwards.
        setUserDelay(0);
        int32_t first = 0;
        PaintGif(first);
    }
}

std::vector<uint8_t> AnimatedGifCtl::readSource() const {
    QString path;
    if (bIsFile) {
        path = QString::fromStdString(fileName_);
    } else {
        // Resource names match without regard to letter case.
        const QDir dir(":/custom");
        for (const QString& entry : dir.entryList(QDir::Files)) {
            if (entry.compare(QString::fromStdString(fileName_), Qt::CaseInsensitive) == 0) {
                path = dir.filePath(entry);
                break;
            }
        }
        if (path.isEmpty()) {
            throw qel::AutomationError(qel::rterr::ResourceNotFound, kGifSource,
                                       "Resource with identifier '" + fileName_ + "' not found");
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw qel::AutomationError(qel::rterr::FileNotFound, kGifSource,
                                   "File not found: " + fileName_);
    }
    // Checked before readAll, so an oversized file is refused without being loaded into memory.
    if (file.size() > kMaxFileBytes) {
        throw qel::AutomationError(qel::rterr::OutOfMemory, kGifSource,
                                   "Animation file too large: " + fileName_);
    }
    const QByteArray data = file.readAll();
    return std::vector<uint8_t>(data.begin(), data.end());
}

void AnimatedGifCtl::parseGif() {
    releaseFrames();
    bytes_.clear();
    if (fileName_.empty()) {
        return;
    }
    bytes_ = readSource();
    gif_ = ParseGif(bytes_, changeTransparent_);
    if (!gif_.signatureOk) {
        qel::msgBox("Sorry, not an Animated Gif file", qel::mb::OKOnly,
                    "Not a Valid Animated Gif File!");
        fileName_.clear();
        bytes_.clear();
        return;
    }
    // Holds the last index, not the count: 5 frames give 4, and timerTick wraps after it.
    numberOfFrames_ = gif_.frames.empty() ? 0 : static_cast<int32_t>(gif_.frames.size()) - 1;
    pictures_.reserve(gif_.frames.size());
    qint64 budget = kMaxDecodedPixels; // a hostile file must not exhaust memory
    for (size_t k = 0; k < gif_.frames.size(); ++k) {
        const qint64 pixels = qint64{gif_.frames[k].width} * gif_.frames[k].height;
        // A frame over the remaining budget gets a null picture, which keeps pictures_ and
        // gif_.frames aligned by index. Later, smaller frames may still fit. Two frames of 4096 by
        // 4096 use up the budget exactly.
        if (pixels > budget) {
            pictures_.emplace_back();
            continue;
        }
        budget -= pixels;
        pictures_.push_back(
            decodeFrame(gifFrameFile(bytes_, gif_, k), gif_, k, gifKeyColour(bytes_, gif_, k)));
    }
    // Rounds the width up to a multiple of 32: 100 becomes 128, and 128 stays 128.
    const int width = std::min<int>((gif_.screenWidth + 31) / 32 * 32, kMaxSide);
    const int height = std::min<int>(gif_.screenHeight, kMaxSide);
    backBuffer_ = QImage(width, height, QImage::Format_RGB32);
    backBuffer_.fill(translatedBackColor());
}

void AnimatedGifCtl::RenderGif(int32_t& ctr) {
    if (pictures_.empty() || pictures_[0].isNull() || stopRender_ || backBuffer_.isNull()) {
        return;
    }
    if (ctr < 0 || static_cast<size_t>(ctr) >= pictures_.size()) {
        return;
    }
    const size_t k = static_cast<size_t>(ctr);
    const GifFrameInfo& f = gif_.frames[k];
    const QImage& picture = pictures_[k];
    if (f.disposal == 2) {
        backBuffer_.fill(translatedBackColor());
    }
    if (!picture.isNull()) {
        const int32_t key = f.transparentFlag ? gifKeyColour(bytes_, gif_, k) : -1;
        const QRgb keyRgb = key >= 0 ? bgrToRgb(static_cast<uint32_t>(key)) : 0;
        // Clips to the back buffer: a frame 50 wide at left 100 in a buffer 128 wide copies 28
        // columns. A frame wholly outside gives zero or less, and no pixel is copied.
        const int w = std::min<int>({f.width, picture.width(), backBuffer_.width() - f.left});
        const int h = std::min<int>({f.height, picture.height(), backBuffer_.height() - f.top});
        for (int y = 0; y < h; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(backBuffer_.scanLine(f.top + y)) + f.left;
            for (int x = 0; x < w; ++x) {
                // Pixels of the key colour leave the back buffer as it was.
                if (key < 0 || (src[x] & 0xFFFFFFu) != (keyRgb & 0xFFFFFFu)) {
                    dst[x] = src[x];
                }
            }
        }
    }
    blitBackBuffer();
}

// Shows the back buffer at once. Inside paintEvent it asks for nothing, because that paint draws
// the buffer itself once RenderGif is done.
void AnimatedGifCtl::blitBackBuffer() {
    if (!isVisible() || inPaint_) {
        return;
    }
    // repaint() runs paintEvent before it returns, so the flag covers just that one paint. With
    // update() the paint would come after the flag was down and show frame 0 instead of the
    // current frame.
    ownBlit_ = true;
    repaint();
    ownBlit_ = false;
}

void AnimatedGifCtl::timerTick() {
    if (stopRender_) {
        return;
    }
    PaintGif(currentFrame_);
    currentFrame_ += 1;
    if (currentFrame_ > numberOfFrames_) {
        currentFrame_ = 0;
    }
    const size_t next = static_cast<size_t>(currentFrame_);
    const int32_t d = next < gif_.frames.size() ? gif_.frames[next].delay : 0;
    // The file's delay counts hundredths of a second. A delay of 10 with a user delay of 1 waits
    // 101 ms; from 500 up the file's delay is ignored and 100 ms stands in for it.
    timer1_->setInterval(d >= 500 ? userDelay_ + 100 : d * 10 + userDelay_);
}

void AnimatedGifCtl::paintEvent(QPaintEvent* /*event*/) {
    if (!ownBlit_ && !fileName_.empty()) {
        // A paint of the surface shows frame 0 again and re-enables rendering; the timer then
        // carries on from CurrentFrame.
        inPaint_ = true; // the frame drawn below must not ask for another paint
        if (displaySaved_) {
            // Cleared before the load, so a file that fails is tried once and not again at every
            // paint.
            displaySaved_ = false;
            try {
                LoadGif(false);
            } catch (const qel::AutomationError&) {
                // A saved file that cannot be read leaves the control empty.
            }
        } else {
            int32_t first = 0;
            PaintGif(first);
        }
        inPaint_ = false;
    }
    QPainter painter(this);
    painter.fillRect(rect(), translatedBackColor());
    if (!backBuffer_.isNull()) {
        painter.drawImage(0, 0, backBuffer_);
    }
    if (borderStyle_ == 1) {
        painter.setPen(palette().color(QPalette::WindowText));
        // A one-pixel pen draws the right and bottom lines just beyond the rectangle's size, so it
        // is made one smaller to keep them inside.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void AnimatedGifCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Resize();
}

} // namespace kiv
