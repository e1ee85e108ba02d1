/*
 * Shows an error in a modal box that grows with its text and can unfold a lower part for viewing
 * the two XML documents handed to it. The constructor places the controls at fixed positions;
 * ShowMe then stores the documents, fits the text, folds the lower part and blocks until the box
 * closes. fitDescription and setDetailsShown share textGrowth_, the extra height in pixels, so
 * fitting must come before the window is sized. A view button writes a copy without the password
 * entries to the user's data folder and opens it.
 */
#include "common/frmError.h"

#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/Twips.h"

#include "platform/Prompts.h"
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

namespace fs = std::filesystem;

namespace {

// Measured in twips, converted by px where geometry is set. Two margins and the text width make
// the window 2 * 120 + 6615 = 6855 twips wide.
constexpr int kMarginTw = 120;
constexpr int kTextWidthTw = 6615;
constexpr int kTextHeightTw = 855;
constexpr int kButtonWidthTw = 1215;
constexpr int kButtonHeightTw = 375;
constexpr int kWideButtonWidthTw = 2535;

int px(int twips) {
    return twipsToPixels(twips);
}

// Matches the word anywhere and in any case, so "OldPassWord2" counts. The lambda takes unsigned
// char because tolower is undefined for negative values other than EOF.
bool mentionsPassword(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("password") != std::string::npos;
}

// Drops every element and attribute that names a password: the saved file is meant to be
// passed on to support.
void removePasswords(pugi::xml_node node) {
    // The next attribute is fetched first, since removing one makes its handle unusable; the loop
    // over the children does the same.
    for (pugi::xml_attribute a = node.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        if (mentionsPassword(a.name()))
            node.remove_attribute(a);
        a = next;
    }
    for (pugi::xml_node child = node.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        // The Name attribute is checked as well because property elements share a tag and carry
        // their name there. A match takes its whole subtree with it.
        if (child.type() == pugi::node_element &&
            (mentionsPassword(child.name()) || mentionsPassword(child.attribute("Name").value())))
            node.remove_child(child);
        else
            removePasswords(child);
        child = next;
    }
}

// The file is made private before anything is written into it; SaveFile keeps its mode.
void makePrivateFile(const fs::path& path) {
    // The mode given to open applies only when the file is created; fchmod sets it on one that
    // already exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

} // namespace

frmError::frmError(LanguageControl language, const ErrorBoxTexts& texts, QWidget* parent)
    : QDialog(parent), language_(std::move(language)), texts_(texts) {
    setObjectName("frmError");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setProperty("textId", texts.caption);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setGeometry(px(kMarginTw), px(kMarginTw), px(kTextWidthTw), px(kTextHeightTw));

    const int buttonTop = kMarginTw + kTextHeightTw + 105;
    Command1 = new QPushButton(this);
    Command1->setObjectName("Command1");
    Command1->setProperty("textId", texts.ok);
    Command1->setDefault(true);
    Command1->setGeometry(px(kMarginTw), px(buttonTop), px(kButtonWidthTw), px(kButtonHeightTw));
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    // Gets no textId, since setDetailsShown composes its caption.
    Command2 = new QPushButton(this);
    Command2->setObjectName("Command2");
    Command2->setGeometry(px(kMarginTw + kTextWidthTw - kButtonWidthTw), px(buttonTop),
                          px(kButtonWidthTw), px(kButtonHeightTw));
    connect(Command2, &QPushButton::clicked, this, [this] { setDetailsShown(!detailsShown_); });

    // The etched line: a dark and a light line 15 twips apart.
    const int lineTop = kSmallHeightTwips - 90;
    for (int i = 0; i < 2; ++i) {
        auto* line = new QFrame(this);
        line->setObjectName(i == 0 ? "Line1" : "Line2");
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setForegroundRole(i == 0 ? QPalette::Dark : QPalette::Light);
        line->setGeometry(0, px(lineTop + 15 * i), px(2 * kMarginTw + kTextWidthTw), 1);
    }

    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    Label2->setText("You can view the XML documents that the configuration is based upon. "
                    "Analyzing these documents will help you and the support to spot the problem "
                    "that caused this error. The documents will be opened with the default "
                    "browser. From there you can Print the documents or Save them.");
    // At -90 + 135 the label starts 45 twips below the folded height, so the window's size alone
    // hides it.
    Label2->setGeometry(px(kMarginTw), px(lineTop + 135), px(kTextWidthTw), px(1080));

    const int viewTop = kLargeHeightTwips - kMarginTw - kButtonHeightTw - 60;
    Command3 = new QPushButton("View Config Document", this);
    Command3->setObjectName("Command3");
    Command3->setGeometry(px(kMarginTw), px(viewTop), px(kWideButtonWidthTw), px(kButtonHeightTw));
    // The lambda reads config_ at the click, so it uses the document of the latest ShowMe.
    connect(Command3, &QPushButton::clicked, this, [this] { view(config_, "Config.xml"); });
    Command4 = new QPushButton("View Options Document", this);
    Command4->setObjectName("Command4");
    Command4->setGeometry(px(kMarginTw + kTextWidthTw - kWideButtonWidthTw), px(viewTop),
                          px(kWideButtonWidthTw), px(kButtonHeightTw));
    connect(Command4, &QPushButton::clicked, this, [this] { view(options_, "Options.xml"); });

    if (language_.relabel)
        language_.relabel(this);
    // Comes last: it needs Command2 and gives the window its first size.
    setDetailsShown(false);
}

void frmError::setDetailsShown(bool shown) {
    detailsShown_ = shown;
    const QString details = language_.text ? language_.text(texts_.details) : QString();
    Command2->setText(shown ? "<< " + details : details + " >>");
    setFixedSize(px(2 * kMarginTw + kTextWidthTw),
                 px(shown ? kLargeHeightTwips : kSmallHeightTwips) + textGrowth_);
}

void frmError::fitDescription(const QString& description) {
    const int frame = 2 * Text1->frameWidth();
    const int margin = 2 * static_cast<int>(std::ceil(Text1->document()->documentMargin()));
    const int room =
        Text1->width() - frame - margin - Text1->verticalScrollBar()->sizeHint().width();
    // The height of 1000000 leaves the measurement practically unbounded; wrapping anywhere breaks
    // long words such as file paths.
    const QRect used = QFontMetrics(Text1->font())
                           .boundingRect(QRect(0, 0, std::max(room, 1), 1000000),
                                         Qt::TextWordWrap | Qt::TextWrapAnywhere, description);
    // The limit never falls below the normal height, even on a small screen; std::clamp needs its
    // upper bound not below its lower one.
    int limit = px(kTextHeightTw);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        limit = std::max(limit, screen->availableGeometry().height() / 2);
    // Half a line to spare: the box scrolls by whole lines and counts the last one only when all
    // of it shows.
    const int spare = QFontMetrics(Text1->font()).lineSpacing() / 2;
    const int wanted = std::clamp(used.height() + frame + margin + spare, px(kTextHeightTw), limit);
    const int growth = wanted - px(kTextHeightTw);
    // Taken before the resize: the grown box could otherwise reach past the widgets below, and
    // they would not be moved.
    const int textBottom = Text1->geometry().bottom();
    // The widgets already stand textGrowth_ lower from the previous call, so they move by the
    // difference: going from 40 to 10 pixels is a move of -30.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->y() > textBottom)
            w->move(w->x(), w->y() + growth - textGrowth_);
    Text1->resize(Text1->width(), wanted);
    textGrowth_ = growth;
}

void frmError::ShowMe(const XmlDocument& options, const XmlDocument& config,
                      const std::string& description, const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
    QApplication::beep();
    options_ = options;
    config_ = config;
    Command3->setEnabled(config_ != nullptr);
    Command4->setEnabled(options_ != nullptr);
    Text1->setPlainText(QString::fromStdString(description));
    // Must precede setDetailsShown, which adds the new textGrowth_ to the window height.
    fitDescription(Text1->toPlainText());
    setDetailsShown(false);
    if (texts_.takeAppIcon)
        setWindowIcon(QApplication::windowIcon());
    exec();
}

fs::path frmError::documentPath(const std::string& fileName) {
    return userDataDir() / fileName;
}

fs::path frmError::viewDocument(const pugi::xml_document& document, const std::string& fileName) {
    const fs::path dir = userDataDir();
    // The documents may hold names and settings of the user's plant: only the user reads them.
    ::chmod(dir.c_str(), 0700);
    const fs::path path = documentPath(fileName);
    // Entries are removed from a copy, so the document handed in keeps its passwords.
    pugi::xml_document copy;
    copy.reset(document);
    removePasswords(copy);
    std::ostringstream text;
    copy.save(text, "  ");
    makePrivateFile(path);
    saveFile(path, text.str());
    // The file stays on disk, as the program that opens it reads it by itself; the next view under
    // the same name replaces it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    return path;
}

void frmError::view(const XmlDocument& document, const char* fileName) {
    // ShowMe disables the button of a missing document; this test also covers a click before any
    // document was stored.
    if (!document)
        return;
    // No error leaves a button's handler: the box itself reports the failed write.
    try {
        viewDocument(*document, fileName);
    } catch (const AutomationError& e) {
        msgBox(e.description(), mb::Exclamation, windowTitle().toStdString());
    } catch (const std::exception& e) {
        msgBox(e.what(), mb::Exclamation, windowTitle().toStdString());
    }
}

} // namespace qel
