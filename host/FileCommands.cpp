// The File menu's commands, Scan and Apply, printing and the recent-file list. The host reads and
// writes no configuration itself: whole configurations move through the plug-in's Config, and
// each command is announced to the plug-in first, whose reply may ask to save first or to stop.
#include "host/frmMain.h"

#include "common/TextFill.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "platform/Prompts.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

#include <utility>

namespace host {

using qel::AutomationError;
using qel::XmlDocument;

namespace {

constexpr int kMaxRecentFiles = 4;
constexpr int32_t kTextRecentFileMissing = 1360;

bool replyHasWord(const std::string& reply, const char* word) {
    return QString::fromStdString(reply).contains(QLatin1String(word), Qt::CaseInsensitive);
}

bool fileExists(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

// A path as a menu shows it: "&" would otherwise mark an access key and vanish.
QString onScreen(const std::string& path) {
    return QString::fromStdString(path).replace('&', "&&");
}

// A stored recent path that cannot be a path: control characters (a line break, a tab) come
// from a damaged settings file.
bool usablePath(const std::string& path) {
    if (path.empty())
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// A file read or written: its folder is where the next file dialog opens, and Save As offers the
// configuration's own file again rather than a name typed in a Save As that failed. A dialog alone
// moves nothing: a choice that then fails (a folder where nothing can be written, a file the
// plug-in cannot read) leaves the next dialog where the user last worked, and where listing the
// files is known to end.
void fileDone(const std::string& path, std::string& failedSaveAsName) {
    qel::rememberUsedFile(path);
    failedSaveAsName.clear();
}

void pointerNormal() {
    while (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
}

void pointerBusy() {
    pointerNormal();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Prints text on printer in a monospaced font, as many pages as it takes. A printer that cannot
// be opened (a file that cannot be written) is an error, not a silent nothing.
void printListing(QPrinter& printer, const std::string& text) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw AutomationError(qel::rterr::PrinterError, "Print", "Printer error");
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(10);
    QTextDocument doc;
    doc.setDefaultFont(font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(wrap);
    doc.setPlainText(QString::fromStdString(text));
    doc.documentLayout()->setPaintDevice(&printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    doc.setPageSize(page.size());
    const int pages = std::max(1, doc.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage())
            throw AutomationError(qel::rterr::PrinterError, "Print", "Printer error");
        painter.save();
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -clip.top());
        doc.drawContents(&painter, clip);
        painter.restore();
    }
    if (!painter.end())
        throw AutomationError(qel::rterr::PrinterError, "Print", "Printer error");
}

} // namespace

std::string frmMain::hideDialog() const {
    return OptionsDoc ? qel::ChildText("HideDialog", OptionsDoc->document_element()) : "";
}

std::string frmMain::fileType() const {
    return OptionsDoc ? qel::ChildText("FileType", OptionsDoc->document_element()) : "";
}

std::string frmMain::fileFilter() const {
    const pugi::xml_node root = OptionsDoc ? OptionsDoc->document_element() : pugi::xml_node();
    std::string type = fileType();
    if (type.empty())
        type = "*";
    return qel::ChildText("FileTypeName", root) + " (*." + type + ")";
}

// Announces a command whose reply may ask to save first; true when the command goes on. A save
// asked for that did not happen stops the command: it would replace or close the configuration
// whose changes the user wanted kept.
bool frmMain::announce(int32_t index, std::string& reply) {
    reply.clear();
    ExecuteAction(index, ConfigDoc, OptionsDoc, reply);
    if (replyHasWord(reply, "Save") && !SaveFile())
        return false;
    return !replyHasWord(reply, "Cancel");
}

// Ends what is being typed and announces the command; true when the command goes on.
bool frmMain::validateAndAnnounce(int32_t index, std::string& reply) {
    if (!resumes([&] { endEdits(); }))
        return false;
    bool goOn = true;
    return resumes([&] { goOn = announce(index, reply); }) && goOn;
}

bool frmMain::LoadConfiguration(int32_t Device, const std::string& Path) {
    int16_t device = static_cast<int16_t>(Device);
    std::string path = Path;
    std::string language;
    // The options document is taken over only with a configuration: a file the plug-in refuses
    // leaves both documents as they were.
    XmlDocument options = OptionsDoc;
    XmlDocument doc = plugIn().Config(device, options, path, language);
    if (!doc) {
        if (device != qel::DevCancel)
            qel::msgBox(Parlance1.GetString(1078), qel::mb::Critical, MsgTitle);
        return false;
    }
    OptionsDoc = options;
    ConfigDoc = doc;
    std::string key;
    ExecuteAction(0, ConfigDoc, OptionsDoc, key);
    return true;
}

void frmMain::mnuFileNew_Click() {
    if (newConfiguration())
        runNewWizard();
}

bool frmMain::newConfiguration() {
    std::string reply;
    if (!validateAndAnnounce(-1, reply))
        return false;
    bool loaded = false;
    if (!resumes([&] {
            pointerBusy();
            loaded = LoadConfiguration(qel::DevNewDocument, "");
        }))
        return false;
    // No new configuration: the open one keeps its file.
    if (!loaded) {
        pointerNormal();
        return false;
    }
    if (!resumes([&] {
            FilePath.clear();
            LoadTree();
            SetCaption(true);
            pointerNormal();
        }))
        return false;
    return !NoWizardInNewMenu;
}

void frmMain::runNewWizard() {
    std::string reply;
    resumes([&] {
        ExecuteAction(-33, ConfigDoc, OptionsDoc, reply);
        if (replyHasWord(reply, "NoWizardInNewMenu"))
            NoWizardInNewMenu = true;
        if (replyHasWord(reply, "Cancel"))
            return;
        LoadTree();
    });
}

void frmMain::mnuFileOpen_Click() {
    std::string reply;
    if (Busy || !validateAndAnnounce(-2, reply))
        return;
    if (hideDialog() != "FileOpen") {
        std::string path;
        if (!resumes([&] {
                const auto chosen = qel::openFileDialog(
                    Parlance1.GetString(1021), fileFilter() + ";;" + Parlance1.GetString(1082));
                if (!chosen)
                    throw AutomationError(qel::kErrDialogCancelled, "Open", "Cancel");
                path = *chosen;
            }))
            return;
        if (path.empty())
            return;
        if (!fileExists(path)) {
            qel::msgBox(Parlance1.GetString(1091), qel::mb::Information, MsgTitle);
            return;
        }
        bool loaded = false;
        const bool resumed = resumes([&] {
            pointerBusy();
            Busy = true;
            repaint();
            loaded = LoadConfiguration(qel::DevDisk, path);
        });
        pointerNormal();
        Busy = false;
        if (!resumed || !loaded)
            return;
        FilePath = path;
        fileDone(path, saveAsName_);
    }
    resumes([&] {
        // The plug-in opened nothing with a path of its own when it showed no dialog.
        if (!FilePath.empty())
            AddRecentFile(FilePath);
        pointerBusy();
        LoadTree();
        pointerNormal();
        SetCaption(FilePath.empty());
    });
}

void frmMain::mnuFileMRU_Click(int Index) {
    if (Index < 0 || Index > RecentLast)
        return;
    openRecentFile(mnuFileMRU[static_cast<size_t>(Index)]->data().toString().toStdString());
}

void frmMain::openRecentFile(const std::string& Path) {
    const std::string path = Path;
    if (!fileExists(path)) {
        forgetMissingRecentFile(path);
        return;
    }
    std::string reply;
    // What is being typed belongs to the configuration open now, as for Open.
    if (!validateAndAnnounce(-2, reply))
        return;
    // Gone while the plug-in asked about saving.
    if (!fileExists(path)) {
        forgetMissingRecentFile(path);
        return;
    }
    bool loaded = false;
    if (!resumes([&] {
            pointerBusy();
            loaded = LoadConfiguration(qel::DevDisk, path);
            repaint();
            pointerNormal();
        }))
        return;
    if (!loaded)
        return;
    fileDone(path, saveAsName_);
    if (!resumes([&] {
            FilePath = path;
            LoadTree();
            SetCaption(false);
        }))
        return;
    // The list may have changed while the plug-in asked about saving.
    const int32_t now = FindRecentFile(path);
    if (now >= 0)
        MoveRecentFileToTop(path, now);
    else
        InsertRecentFile(path);
}

// Stores the configuration as the file path; true when the plug-in wrote it.
bool frmMain::saveTo(const std::string& path) {
    bool saved = false;
    resumes([&] {
        Busy = true;
        pointerBusy();
        repaint();
        int16_t device = qel::DevDisk;
        std::string target = path;
        std::string language;
        plugIn().Config(device, OptionsDoc, target, language, ConfigDoc);
        // The plug-in declined to write (a check question answered No).
        saved = device != qel::DevCancel;
    });
    repaint();
    pointerNormal();
    Busy = false;
    return saved;
}

void frmMain::mnuFileSave_Click() {
    SaveFile();
}

void frmMain::mnuFileSaveAs_Click() {
    SaveFileAs();
}

bool frmMain::SaveFile() {
    const std::string path = FilePath;
    if (Busy)
        return false;
    if (!resumes([&] { endEdits(); }))
        return false;
    if (!resumes([&] {
            std::string key;
            ExecuteAction(-3, ConfigDoc, OptionsDoc, key);
        }))
        return false;
    if (FilePath.empty())
        return SaveFileAs();
    // A save that failed changes neither the path nor the recent list, even when resumed.
    if (!saveTo(path))
        return false;
    fileDone(path, saveAsName_);
    resumes([&] { AddRecentFile(FilePath); });
    return true;
}

bool frmMain::SaveFileAs() {
    if (Busy)
        return false;
    if (!resumes([&] { endEdits(); }))
        return false;
    if (hideDialog() == "FileSaveas")
        return false;
    // Offered: after a Save As whose writing failed, the name typed then, in the folder of the
    // last file read or written; else the configuration's own file, in its folder, and for one
    // without a file text 1058. No to the question about a file that exists offers the name
    // chosen.
    std::string offered = saveAsName_.empty() ? FilePath : saveAsName_;
    std::string path;
    for (;;) {
        if (!resumes([&] {
                if (offered.empty()) {
                    const pugi::xml_node root = OptionsDoc->document_element();
                    offered = Parlance1.GetString(1058) + "." + qel::ChildText("FileType", root);
                }
                // A name typed without extension gets the configuration files' one, so that the
                // Open dialog lists the file.
                const auto chosen = qel::saveFileDialog(Parlance1.GetString(1022), fileFilter(),
                                                        offered, fileType());
                if (!chosen)
                    throw AutomationError(qel::kErrDialogCancelled, "Save", "Cancel");
                path = *chosen;
                offered = path;
            }))
            return false;
        if (path.empty())
            return false;
        if (!QFileInfo::exists(QString::fromStdString(path)))
            break;
        const int answer = qel::msgBox(Parlance1.GetString(1063),
                                       qel::mb::YesNoCancel | qel::mb::Question, MsgTitle);
        if (answer == qel::mb::Cancel)
            return false;
        if (answer == qel::mb::Yes)
            break;
    }
    // Path, caption and recent list follow only a file that was written. The name typed is offered
    // again, in the folder of the last file that was.
    if (!saveTo(path)) {
        saveAsName_ = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        return false;
    }
    fileDone(path, saveAsName_);
    resumes([&] {
        FilePath = path;
        AddRecentFile(FilePath);
        SetCaption(false);
        std::string key;
        ExecuteAction(-4, ConfigDoc, OptionsDoc, key);
    });
    pointerNormal();
    Busy = false;
    return true;
}

void frmMain::mnuFilePrint_Click() {
    if (!resumes([&] { endEdits(); }))
        return;
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    if (hideDialog() != "FilePrint") {
        if (!resumes([&] {
                if (!qel::printDialog(Parlance1.GetString(1025), *printer_))
                    throw AutomationError(qel::kErrDialogCancelled, "Print", "Cancel");
                repaint();
            }))
            return;
    }
    std::string listing;
    if (!resumes([&] {
            pointerBusy();
            repaint();
            ExecuteAction(-24, ConfigDoc, OptionsDoc, listing);
        }))
        return;
    resumes([&] { printListing(*printer_, listing); });
    pointerNormal();
}

void frmMain::mnuFileProperties_Click() {
    resumes([&] {
        std::string key;
        ExecuteAction(-26, ConfigDoc, OptionsDoc, key);
    });
}

void frmMain::mnuFileScan_Click() {
    std::string reply;
    if (Busy || !validateAndAnnounce(-5, reply))
        return;
    Busy = true;
    pointerBusy();
    StopPolling();
    setEnabled(false);
    bool loaded = false;
    const bool resumed = resumes([&] { loaded = LoadConfiguration(qel::DevModule, ""); });
    setEnabled(true);
    if (isVisible())
        activateWindow();
    repaint();
    // A scan that brought no configuration keeps the open one's file and caption.
    if (resumed && loaded) {
        resumes([&] {
            FilePath.clear();
            LoadTree();
            SetCaption(true);
        });
    }
    pointerNormal();
    Busy = false;
    StartPolling();
}

void frmMain::mnuFileApply_Click() {
    if (Busy)
        return;
    // A name still being typed belongs to what goes down; once busy, it would wait until after.
    resumes([&] { enterTypedName(); });
    Busy = true;
    pointerBusy();
    StopPolling();
    const bool announced = resumes([&] {
        tbTabulon->Validate();
        std::string key;
        ExecuteAction(-6, ConfigDoc, OptionsDoc, key);
    });
    if (announced) {
        setEnabled(false);
        resumes([&] {
            int16_t device = qel::DevModule;
            std::string path = FilePath;
            std::string language;
            plugIn().Config(device, OptionsDoc, path, language, ConfigDoc);
        });
    }
    setEnabled(true);
    if (isVisible())
        activateWindow();
    repaint();
    pointerNormal();
    Busy = false;
    StartPolling();
}

// ---- recent files ----------------------------------------------------------------------------

std::vector<std::string> frmMain::recentFiles() const {
    std::vector<std::string> paths;
    for (int32_t i = 0; i <= RecentLast; ++i)
        paths.push_back(mnuFileMRU[static_cast<size_t>(i)]->data().toString().toStdString());
    return paths;
}

void frmMain::setRecentItem(int32_t n, const QString& path) {
    QAction* item = mnuFileMRU[static_cast<size_t>(n)];
    item->setData(path);
    item->setText(onScreen(path.toStdString()));
}

void frmMain::AddRecentFile(const std::string& Path) {
    const int32_t index = FindRecentFile(Path);
    if (index == -1)
        InsertRecentFile(Path);
    else
        MoveRecentFileToTop(Path, index);
}

int32_t frmMain::FindRecentFile(const std::string& Path) const {
    const QString wanted = QString::fromStdString(Path).toUpper();
    for (int32_t i = 0; i <= RecentLast; ++i)
        if (mnuFileMRU[static_cast<size_t>(i)]->data().toString().toUpper() == wanted)
            return i;
    return -1;
}

void frmMain::InsertRecentFile(const std::string& Path) {
    if (RecentLast < kMaxRecentFiles - 1) {
        ++RecentLast;
        // An item left hidden by a removal is shown again rather than made anew.
        if (RecentLast >= static_cast<int32_t>(mnuFileMRU.size())) {
            auto* item = new QAction(this);
            item->setObjectName(QStringLiteral("mnuFileMRU%1").arg(RecentLast));
            connectRecentItem(item);
            mnuFile->insertAction(mnuFilemnuExit, item);
            mnuFileMRU.push_back(item);
        }
        mnuFileMRU[static_cast<size_t>(RecentLast)]->setVisible(true);
        mruSeparator->setVisible(true);
    }
    for (int32_t n = RecentLast; n >= 1; --n)
        setRecentItem(n, mnuFileMRU[static_cast<size_t>(n - 1)]->data().toString());
    setRecentItem(0, QString::fromStdString(Path));
}

void frmMain::RemoveRecentFile(int32_t Index) {
    if (Index < 0 || Index > RecentLast)
        return;
    for (int32_t n = Index; n < RecentLast; ++n)
        setRecentItem(n, mnuFileMRU[static_cast<size_t>(n + 1)]->data().toString());
    setRecentItem(RecentLast, QString());
    mnuFileMRU[static_cast<size_t>(RecentLast)]->setVisible(false);
    --RecentLast;
    mruSeparator->setVisible(RecentLast >= 0);
}

// A recent file that is gone: the user learns which, and it leaves the list so that it is not
// offered again.
void frmMain::forgetMissingRecentFile(const std::string& path) {
    qel::msgBox(qel::filledText(Parlance1.GetString(kTextRecentFileMissing), {{"XXXX", path}}),
                qel::mb::Information, MsgTitle);
    RemoveRecentFile(FindRecentFile(path));
}

void frmMain::MoveRecentFileToTop(const std::string& Path, int32_t Index) {
    for (int32_t n = Index; n >= 1; --n)
        setRecentItem(n, mnuFileMRU[static_cast<size_t>(n - 1)]->data().toString());
    setRecentItem(0, QString::fromStdString(Path));
}

void frmMain::LoadRecentFiles() {
    for (int n = kMaxRecentFiles - 1; n >= 0; --n) {
        const std::string path = Settings.GetSetting(false, "MRUFiles", std::to_string(n), "");
        if (usablePath(path))
            AddRecentFile(path);
    }
    // The file dialogs open where the user last chose a file, also after a restart.
    const std::string folder = Settings.GetSetting(false, "FileDialogs", "Folder", "");
    if (usablePath(folder))
        qel::setFileDialogFolder(folder);
}

void frmMain::SaveRecentFiles() {
    for (int32_t i = 0; i <= RecentLast; ++i)
        Settings.SaveSetting(false, "MRUFiles", std::to_string(i),
                             mnuFileMRU[static_cast<size_t>(i)]->data().toString().toStdString());
    // An entry taken off the list must not come back at the next start.
    for (int32_t i = RecentLast + 1; i < kMaxRecentFiles; ++i)
        Settings.DeleteSetting(false, "MRUFiles", std::to_string(i));
    const std::string folder = qel::lastFileDialogFolder();
    if (!folder.empty())
        Settings.SaveSetting(false, "FileDialogs", "Folder", folder);
}

} // namespace host
