#include "plugin/controls/frmMessage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>

#include <exception>
#include <filesystem>

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/RefusedInput.h"
#include "plugin/controls/AnimatedGifCtl.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/PluginFolder.h"

namespace kiv {
namespace {

frmMessage*& theBox() {
    static frmMessage* box = nullptr;
    return box;
}

// Line breaking may split a word after "/" or "-", which tears a device path such as "/dev/ttyS0"
// over two lines of the narrow box. In a word holding a "/", a word joiner after each such sign
// keeps the path on one line.
QString keepPathsWhole(const QString& text) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString shown;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
        const QString w = m.captured();
        if (!w.contains(u'/'))
            continue;
        shown += QStringView(text).sliced(copied, m.capturedStart() - copied);
        for (qsizetype i = 0; i < w.size(); ++i) {
            shown += w[i];
            if (i + 1 < w.size() && !w[i].isLetterOrNumber())
                shown += QChar(0x2060);
        }
        copied = m.capturedEnd();
    }
    shown += QStringView(text).sliced(copied);
    return shown;
}

} // namespace

frmMessage& frmMessage::get() {
    if (theBox() == nullptr) {
        theBox() = new frmMessage(); // owned by unload(), which deletes it
        // A message during the wait comes up without the box over it; the box's next update
        // shows it again.
        qel::setBeforeMessageBox([] {
            if (theBox() != nullptr) {
                theBox()->hide();
            }
        });
    }
    return *theBox();
}

void frmMessage::unload() {
    frmMessage* box = theBox();
    theBox() = nullptr;
    qel::setBeforeMessageBox({});
    if (box != nullptr) {
        box->animation().StopGif();
        box->close();
        delete box;
    }
}

bool frmMessage::loaded() {
    return theBox() != nullptr;
}

void frmMessage::setRelabel(std::function<void(QWidget*)> relabel) {
    setFormRelabel(std::move(relabel));
}

frmMessage::frmMessage()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmMessage");
    setFixedSize(215, 46);
    AnimatedGifCtl1 = new AnimatedGifCtl(this);
    AnimatedGifCtl1->setObjectName("AnimatedGifCtl1");
    AnimatedGifCtl1->setGeometry(0, 0, 49, 49);
    Label1 = new QLabel("Checking Fieldbus type", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(56, 8, 169, 33);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    relabelForm(this); // the box carries no text numbers: only its font follows the language
    qel::keepShownUntilDone(this, [this] {
        if (onClose_)
            onClose_();
        else
            qel::tellInputRefused();
    });
}

frmMessage::~frmMessage() = default;

void frmMessage::ShowMe(const std::string& Caption, const std::string& Message,
                        const std::string& GifID) {
    setWindowTitle(QString::fromStdString(Caption));
    Label1->setText(keepPathsWhole(QString::fromStdString(Message)));
    show();
    try {
        const auto file = qel::findProductFile(pluginFolder(), "Icons\\Search.gif");
        if (file) {
            AnimatedGifCtl1->bIsFile = true;
            AnimatedGifCtl1->setStrGifFileName(file->string());
        } else {
            AnimatedGifCtl1->bIsFile = false;
            AnimatedGifCtl1->setStrGifFileName(GifID);
        }
        AnimatedGifCtl1->LoadGif(false);
    } catch (const std::exception&) {
        // No animation: caption and message still show.
    }
    try {
        AnimatedGifCtl1->StartTimer();
    } catch (const std::exception&) {
    }
    repaint();
}

void frmMessage::Update(const std::string& Message) {
    Label1->setText(keepPathsWhole(QString::fromStdString(Message)));
    show();
    Label1->repaint();
    repaint();
}

PleaseWait::PleaseWait(const std::string& caption, const std::string& message,
                       const std::string& gifId, std::function<void()> onCancel)
    : shown_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    // A process without widgets (a script, a test harness) does its work without the box.
    if (shown_) {
        frmMessage& box = frmMessage::get();
        box.setOnClose(std::move(onCancel));
        box.ShowMe(caption, message, gifId);
    }
}

PleaseWait::~PleaseWait() {
    if (shown_) {
        frmMessage::unload();
    }
}

void PleaseWait::Update(const std::string& message) {
    if (shown_) {
        frmMessage::get().Update(message);
    }
}

} // namespace kiv
