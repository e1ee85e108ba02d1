/*
 * Puts questions to the user through Qt dialogs, or lets an installed handler answer in their
 * place. A request is packed into a Prompt and offered to askHandler first; only if that gives no
 * answer does a dialog open, and then only on the user-interface thread, while other threads get
 * the default or cancelled answer at once. File dialogs share one remembered folder, from which
 * the starting place is worked out before the handler is asked. ScriptedAnswerer is such a
 * handler: it checks prompts against a queue of expectations and puts the previous handler back
 * when it ends.
 */
#include "platform/Prompts.h"
#include "platform/EventPump.h"
#include "platform/FormFit.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <deque>
#include <iostream>
#include <mutex>

namespace qel {

namespace {

// Guards the two pointers below, not the calls made through them. They are shared pointers so that
// a handler being called stays alive while another thread replaces it.
std::mutex handlerMutex;
std::shared_ptr<PromptHandler> currentHandler;
std::shared_ptr<UnansweredPromptHook> unansweredHook;

// The low four bits of the style word choose the set of buttons; an unknown value gives OK alone.
// The order matters: defaultAnswer picks by index, and showQtMessageBox looks at the first and
// last entries. Style 292 (4 + 32 + 256) has 4 in these bits, hence Yes and No.
std::vector<int> buttonsOf(int style) {
    switch (style & 0xF) {
    case mb::OKCancel:
        return {mb::OK, mb::Cancel};
    case mb::AbortRetryIgnore:
        return {mb::Abort, mb::Retry, mb::Ignore};
    case mb::YesNoCancel:
        return {mb::Yes, mb::No, mb::Cancel};
    case mb::YesNo:
        return {mb::Yes, mb::No};
    case mb::RetryCancel:
        return {mb::Retry, mb::Cancel};
    default:
        return {mb::OK};
    }
}

// Separate from handlerMutex, and held only to copy or set the text; whether the folder exists is
// looked up without it.
std::mutex folderMutex;
std::string rememberedFolder; // absolute; empty when none

// Where a file dialog opens for the path its caller proposes (see openFileDialog).
std::string dialogStart(const std::string& initialPath) {
    // Only the folder of an absolute path has to exist, so a new file's name can be proposed.
    // Otherwise the last part of the path is kept and moved: "/gone/a.cfg" with "/home/u" as the
    // dialog folder becomes "/home/u/a.cfg". A path ending in "/" has no file name and gives the
    // folder alone.
    const QString given = QString::fromStdString(initialPath);
    const QFileInfo info(given);
    if (!given.isEmpty() && info.isAbsolute() && info.dir().exists())
        return initialPath;
    const std::string folder = fileDialogFolder();
    if (given.isEmpty() || info.fileName().isEmpty())
        return folder;
    return QDir(QString::fromStdString(folder)).filePath(info.fileName()).toStdString();
}

// Icons and type names of the files a file dialog lists, taken from their names. Qt's own provider
// asks the MIME database, which opens every file whose name does not tell its type and reads its
// beginning: in a folder such as /proc a file that never ends (kmsg) keeps the dialog, and with
// it the whole program, waiting for good. A listing opens no file.
class NameOnlyIconProvider final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override {
        QIcon themed = QAbstractFileIconProvider::icon(type);
        if (!themed.isNull())
            return themed;
        // Without an icon theme the provider has none, and the dialog drew its places and files
        // without icons: the style's own stand in.
        return QApplication::style()->standardIcon(standIn(type));
    }
    // The root is tested first because it is a folder too and would otherwise get the folder icon.
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    // MatchExtension is what keeps the file closed: the type is found from the name alone. A type
    // without a description shows its MIME name instead of a blank.
    QString type(const QFileInfo& info) const override {
        if (!info.isFile())
            return QAbstractFileIconProvider::type(info);
        const QMimeType mime = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    static QStyle::StandardPixmap standIn(IconType type) {
        switch (type) {
        case Computer:
            return QStyle::SP_ComputerIcon;
        case Desktop:
            return QStyle::SP_DesktopIcon;
        case Trashcan:
            return QStyle::SP_TrashIcon;
        case Network:
            return QStyle::SP_DriveNetIcon;
        case Drive:
            return QStyle::SP_DriveHDIcon;
        case Folder:
            return QStyle::SP_DirIcon;
        case File:
            break;
        }
        return QStyle::SP_FileIcon;
    }

    QMimeDatabase mimes_;
};

// The file dialog the user sees: always the program's own, whose listing opens no file (a
// platform's dialog would list the folder its own way). Its folder is given only once the
// provider is in: the file proposed is looked at as soon as it is selected. Empty when cancelled.
QString runFileDialog(QFileDialog::AcceptMode mode, const std::string& title,
                      const std::string& start, const std::string& filter) {
    // Declared before the dialog, so it is destroyed after it: the dialog uses the provider
    // without owning it.
    NameOnlyIconProvider icons;
    QFileDialog dialog;
    // The provider has an effect only in Qt's own dialog, so the native one is switched off.
    QFileDialog::Options options =
        QFileDialog::DontUseNativeDialog | QFileDialog::DontUseCustomDirectoryIcons;
    // The callers ask about a file that exists themselves, once the suffix is on the name.
    if (mode == QFileDialog::AcceptSave)
        options |= QFileDialog::DontConfirmOverwrite;
    dialog.setOptions(options);
    dialog.setIconProvider(&icons);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving has to accept a name not yet there.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(filter));
    const QFileInfo at(QString::fromStdString(start));
    // A folder opens with nothing proposed. For "/home/u/a.cfg" the dialog opens in "/home/u" with
    // "a.cfg" selected, whether or not that file exists.
    if (at.isDir()) {
        dialog.setDirectory(at.absoluteFilePath());
    } else {
        dialog.setDirectory(at.absolutePath());
        dialog.selectFile(at.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, which the callers take as cancelled.
    return dialog.selectedFiles().value(0);
}

// Only the user-interface thread reads or sets it.
std::function<void()>& beforeMessageBox() {
    static std::function<void()> hook;
    return hook;
}

// The handler goes before the hook: while one is installed, the hook is not asked. nullopt means
// nobody answered and the caller goes on to its dialog or fallback; a cancelled prompt is an
// answer, with its text unset.
std::optional<PromptAnswer> askHandler(const Prompt& prompt) {
    std::shared_ptr<PromptHandler> h;
    std::shared_ptr<UnansweredPromptHook> unanswered;
    {
        // Copies are taken under the lock and called after its release, so a handler may open a
        // prompt itself or install another handler without a deadlock.
        std::lock_guard lock(handlerMutex);
        h = currentHandler;
        unanswered = unansweredHook;
    }
    if (h && *h)
        return (*h)(prompt);
    if (unanswered && *unanswered)
        return (*unanswered)(prompt);
    return std::nullopt;
}

} // namespace

const char* promptKindName(Prompt::Kind kind) {
    switch (kind) {
    case Prompt::Kind::Message:
        return "message box";
    case Prompt::Kind::Input:
        return "input box";
    case Prompt::Kind::OpenFile:
        return "open dialog";
    case Prompt::Kind::SaveFile:
        return "save dialog";
    case Prompt::Kind::Print:
        return "print dialog";
    }
    return "prompt";
}

namespace {

void toStderr(const Prompt& prompt) {
    std::cerr << (prompt.title.empty() ? std::string() : prompt.title + ": ") << prompt.text
              << '\n';
}

// Used both ways: to build the box, and after it closes to find which answer the clicked button
// stands for.
QMessageBox::StandardButton qtButton(int answer) {
    switch (answer) {
    case mb::OK:
        return QMessageBox::Ok;
    case mb::Cancel:
        return QMessageBox::Cancel;
    case mb::Abort:
        return QMessageBox::Abort;
    case mb::Retry:
        return QMessageBox::Retry;
    case mb::Ignore:
        return QMessageBox::Ignore;
    case mb::Yes:
        return QMessageBox::Yes;
    case mb::No:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

// Builds the box from the style word, widens it where caption or text need it, and turns the
// clicked Qt button back into an mb answer. It has to run on the user-interface thread, which
// msgBox checks.
int showQtMessageBox(const Prompt& prompt) {
    QMessageBox box;
    box.setText(QString::fromStdString(prompt.text));
    box.setWindowTitle(prompt.title.empty() ? QApplication::applicationName()
                                            : QString::fromStdString(prompt.title));
    // The icon is one value in these bits, not a set of flags: Exclamation (48) is Critical (16)
    // plus Question (32), so testing single bits would mix them up.
    switch (prompt.style & 0x70) {
    case mb::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case mb::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case mb::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case mb::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    const std::vector<int> buttons = buttonsOf(prompt.style);
    QMessageBox::StandardButtons set;
    for (int b : buttons)
        set |= qtButton(b);
    box.setStandardButtons(set);
    // Taken from defaultAnswer, so the preselected button is the same one a thread without dialogs
    // gets as its answer.
    box.setDefaultButton(qtButton(defaultAnswer(prompt).button));
    // Escape gives Cancel where there is one, as the classic box does.
    for (int b : buttons)
        if (b == mb::Cancel)
            box.setEscapeButton(QMessageBox::Cancel);
    // The box sizes itself to its text when it shows; a spacer across its grid keeps it as wide
    // as its caption needs in the title bar.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The margins lie outside the grid's cells and already add to the box's width, so they
        // come off the spacer: a title bar needing 300 with margins of 11 on both sides leaves
        // 278. The spacer goes in a new last row with no height of its own.
        const QMargins m = grid->contentsMargins();
        grid->addItem(
            new QSpacerItem(titleBarWidth(&box) - m.left() - m.right(), 0), // owned by grid
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    // A path cannot wrap at a blank: the text's column is kept as wide as its longest word, within
    // most of the screen's width. A spacer below the text holds it, so the box still chooses
    // its own width and wrapping for the rest.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // The label is found by the object name Qt gives it. If there is none, or it is not in the
    // grid, the box simply keeps the width it has.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (grid != nullptr && label != nullptr && grid->indexOf(label) >= 0) {
        const QFontMetrics fm(label->font());
        int widest = 0;
        for (const QString& word :
             box.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widest = std::max(widest, fm.size(0, word).width());
        const QScreen* screen = box.screen();
        // A very long path may not push the box off the screen: at 1920 available pixels the
        // column is held to at most 1152. Without a screen there is no limit.
        const int room = screen != nullptr ? screen->availableGeometry().width() * 3 / 5 : widest;
        int row = 0, column = 0, rows = 0, columns = 0;
        // The spacer must lie in the label's own columns; anywhere else, such as below the icon,
        // it would widen the box without giving the text more room.
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        grid->addItem(new QSpacerItem(std::min(widest, room), 0), // owned by grid
                      grid->rowCount(), column, 1, columns);
    }
    // exec() returns the value of the standard button clicked, which is compared with the offered
    // ones. If none matches, the answer is Cancel where it is offered (it stands last in those
    // sets), else the first button.
    const int clicked = box.exec();
    for (int b : buttons)
        if (qtButton(b) == clicked)
            return b;
    return buttons.back() == mb::Cancel ? mb::Cancel : buttons.front();
}

} // namespace

// For a message box, bits 8 to 11 of the style hold the index of the default button. Style 515 (3
// + 512) gives index 2, the Cancel of Yes, No, Cancel. Style 513 (1 + 512) also gives 2, but OK,
// Cancel has only two buttons, so the first is taken.
PromptAnswer defaultAnswer(const Prompt& prompt) {
    PromptAnswer a;
    switch (prompt.kind) {
    case Prompt::Kind::Message: {
        const std::vector<int> buttons = buttonsOf(prompt.style);
        size_t index = static_cast<size_t>((prompt.style & 0xF00) / 256);
        a.button = buttons[index < buttons.size() ? index : 0];
        break;
    }
    case Prompt::Kind::Input:
    case Prompt::Kind::OpenFile:
    case Prompt::Kind::SaveFile:
        a.text = std::nullopt;
        break;
    case Prompt::Kind::Print:
        // Has to be cleared, as a new PromptAnswer starts out accepted.
        a.accepted = false;
        break;
    }
    return a;
}

// Input, file and print prompts already default to cancelled, so only a message box needs its own
// choice. The loop goes from the most cautious answer on: Abort, Retry, Ignore gives Abort, Yes,
// No gives No, and a lone OK stays OK, whatever the style's default button is.
PromptAnswer escapeAnswer(const Prompt& prompt) {
    PromptAnswer a = defaultAnswer(prompt);
    if (prompt.kind == Prompt::Kind::Message) {
        const std::vector<int> buttons = buttonsOf(prompt.style);
        a.button = buttons.front();
        for (int cautious : {mb::Cancel, mb::Abort, mb::No})
            if (std::find(buttons.begin(), buttons.end(), cautious) != buttons.end()) {
                a.button = cautious;
                break;
            }
    }
    return a;
}

// An empty function is stored as no hook at all, so removing the hook and never having set one are
// the same to askHandler.
void setUnansweredPromptHook(UnansweredPromptHook hook) {
    std::lock_guard lock(handlerMutex);
    if (hook)
        unansweredHook = std::make_shared<UnansweredPromptHook>(std::move(hook));
    else
        unansweredHook.reset();
}

void setPromptHandler(PromptHandler handler) {
    std::lock_guard lock(handlerMutex);
    if (handler)
        currentHandler = std::make_shared<PromptHandler>(std::move(handler));
    else
        currentHandler.reset();
}

// Returns a copy, which stays usable after another handler is installed; ScriptedAnswerer keeps it
// to put it back later.
PromptHandler promptHandler() {
    std::lock_guard lock(handlerMutex);
    return currentHandler ? *currentHandler : PromptHandler();
}

void setBeforeMessageBox(std::function<void()> hook) {
    beforeMessageBox() = std::move(hook);
}

// The hook runs before the handler is asked, and not at all on other threads. There, with no
// handler answering, the text goes to standard error and the caller gets the default button
// without waiting.
int msgBox(const std::string& text, int style, const std::string& title) {
    Prompt p{Prompt::Kind::Message, text, title, style, {}, {}};
    if (onGuiThread() && beforeMessageBox()) {
        beforeMessageBox()();
    }
    if (auto a = askHandler(p))
        return a->button;
    if (!onGuiThread()) {
        toStderr(p);
        return defaultAnswer(p).button;
    }
    return showQtMessageBox(p);
}

std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText) {
    Prompt p{Prompt::Kind::Input, prompt, title, 0, {}, {}};
    if (auto a = askHandler(p))
        return a->text;
    if (!onGuiThread()) {
        toStderr(p);
        return std::nullopt;
    }
    // ok tells a cancelled box from an accepted empty text: the first gives nullopt, the second an
    // empty string.
    bool ok = false;
    QString t = QInputDialog::getText(nullptr, QString::fromStdString(title),
                                      QString::fromStdString(prompt), QLineEdit::Normal,
                                      QString::fromStdString(defaultText), &ok);
    if (!ok)
        return std::nullopt;
    return t.toStdString();
}

std::string lastFileDialogFolder() {
    std::lock_guard lock(folderMutex);
    return rememberedFolder;
}

// Stores the cleaned form, so "/a/b/../c/" is kept as "/a/c". Whether the folder exists is not
// asked here but by fileDialogFolder at each use.
void setFileDialogFolder(const std::string& folder) {
    const QFileInfo info(QString::fromStdString(folder));
    std::lock_guard lock(folderMutex);
    rememberedFolder =
        !folder.empty() && info.isAbsolute() ? QDir::cleanPath(info.filePath()).toStdString() : "";
}

// A relative path leaves the remembered folder as it is, whereas setFileDialogFolder would forget
// it.
void rememberUsedFile(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    if (file.isAbsolute())
        setFileDialogFolder(file.absolutePath().toStdString());
}

// A remembered folder that is missing is passed over but not erased, so it counts again once it is
// back. The lock is taken and released inside lastFileDialogFolder.
std::string fileDialogFolder() {
    const std::string folder = lastFileDialogFolder();
    if (!folder.empty() && QFileInfo(QString::fromStdString(folder)).isDir())
        return folder;
    return QDir::homePath().toStdString();
}

// Only the file name counts, not dots in its folders: with suffix "cfg", "/x.y/a" becomes
// "/x.y/a.cfg", "a." becomes "a.cfg" and "a.txt" stays. A file name that is not empty also means
// that path has a last character to look at.
std::string withDefaultSuffix(const std::string& path, const std::string& suffix) {
    const QFileInfo file(QString::fromStdString(path));
    if (suffix.empty() || file.fileName().isEmpty() || !file.suffix().isEmpty())
        return path;
    return path + (path.back() == '.' ? "" : ".") + suffix;
}

std::optional<std::string> openFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& initialPath) {
    // The title doubles as the prompt's text, so a script can match a file dialog by its title.
    // The start is already resolved here, which is what expectAt compares with.
    Prompt p{Prompt::Kind::OpenFile, title, title, 0, filter, dialogStart(initialPath)};
    if (auto a = askHandler(p))
        return a->text;
    if (!onGuiThread())
        return std::nullopt;
    const QString f = runFileDialog(QFileDialog::AcceptOpen, title, p.start, filter);
    if (f.isEmpty())
        return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> saveFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& initialPath,
                                          const std::string& defaultSuffix) {
    Prompt p{Prompt::Kind::SaveFile, title, title, 0, filter, dialogStart(initialPath)};
    std::optional<std::string> chosen;
    // A handler that cancels has answered too: chosen stays empty and no dialog follows. On a
    // thread that may show none, the result is also nullopt.
    if (auto a = askHandler(p)) {
        chosen = a->text;
    } else if (onGuiThread()) {
        const QString f = runFileDialog(QFileDialog::AcceptSave, title, p.start, filter);
        if (!f.isEmpty())
            chosen = f.toStdString();
    }
    // Applied to scripted and real answers alike, so a test gets the same name a user would.
    if (chosen && !chosen->empty())
        chosen = withDefaultSuffix(*chosen, defaultSuffix);
    return chosen;
}

namespace {

// The scripted answer to a print dialog; none when nobody scripts prompts.
std::optional<bool> scriptedPrint(const std::string& title, QPrinter* printer) {
    Prompt p{Prompt::Kind::Print, title, title, 0, {}, {}};
    auto a = askHandler(p);
    if (!a)
        return std::nullopt;
    if (printer != nullptr && a->accepted && a->text) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(*a->text));
    }
    return a->accepted;
}

bool showPrintDialog(const std::string& title, QPrinter& printer) {
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QString::fromStdString(title));
    // No page numbers and no selection to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool printDialog(const std::string& title) {
    if (auto scripted = scriptedPrint(title, nullptr))
        return *scripted;
    if (!onGuiThread())
        return false;
    // This printer lives only for the call, so choices made in the dialog are lost; the overload
    // below keeps them in the caller's printer.
    QPrinter printer;
    return showPrintDialog(title, printer);
}

bool printDialog(const std::string& title, QPrinter& printer) {
    if (auto scripted = scriptedPrint(title, &printer))
        return *scripted;
    if (!onGuiThread())
        return false;
    return showPrintDialog(title, printer);
}

namespace {
// Counted per thread, because a WaitCursor on another thread sets no cursor and so must not take
// one away.
thread_local int waitCursorDepth = 0;
}

// Qt stacks override cursors, so nested objects each add one, and the normal pointer is back only
// after the last has gone.
WaitCursor::WaitCursor() {
    if (onGuiThread()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++waitCursorDepth;
    }
}

WaitCursor::~WaitCursor() {
    // Restore only what this thread set: an application created or destroyed meanwhile must not
    // unbalance the cursor stack.
    if (waitCursorDepth > 0 && onGuiThread()) {
        QApplication::restoreOverrideCursor();
        --waitCursorDepth;
    }
}

// ---- scripted answers for tests ----

struct ScriptedAnswerer::State {
    // What the next prompt has to look like and the answer it gets. An unset style or start is not
    // checked, and an empty textPart matches any text.
    struct Expectation {
        Prompt::Kind kind;
        std::string textPart;
        PromptAnswer answer;
        std::optional<int> style;
        std::optional<std::string> start;
    };
    // Guards the members below that change after construction, as prompts may come from any
    // thread.
    mutable std::mutex mutex;
    std::deque<Expectation> script;
    std::vector<std::string> failures;
    std::vector<Prompt> seen;
    std::function<void(const std::string&)> report;
    PromptHandler previous;

    // Compares the prompt with the front of the script. Any mismatch is recorded and gives the
    // default answer, so the program under test goes on. If the kind or text is wrong, the
    // expectation stays in front for the next prompt; if only the style or start differs, the
    // prompt was the one meant and the expectation is used up.
    PromptAnswer answer(const Prompt& p) {
        std::function<void(const std::string&)> reportNow;
        std::string failure;
        PromptAnswer result = defaultAnswer(p);
        {
            std::lock_guard lock(mutex);
            seen.push_back(p);
            if (script.empty()) {
                failure =
                    std::string("unexpected ") + promptKindName(p.kind) + ": \"" + p.text + "\"";
            } else {
                // Refers into the queue, so the entry may be popped only after its values have
                // been used.
                const Expectation& e = script.front();
                if (e.kind != p.kind || p.text.find(e.textPart) == std::string::npos) {
                    failure = std::string("expected ") + promptKindName(e.kind) + " containing \"" +
                              e.textPart + "\", got " + promptKindName(p.kind) + ": \"" + p.text +
                              "\"";
                } else if (e.style && *e.style != p.style) {
                    failure = std::string("message box \"") + p.text + "\" has style " +
                              std::to_string(p.style) + ", expected " + std::to_string(*e.style);
                    script.pop_front();
                } else if (e.start && *e.start != p.start) {
                    failure = std::string(promptKindName(p.kind)) + " \"" + p.text +
                              "\" opens at \"" + p.start + "\", expected \"" + *e.start + "\"";
                    script.pop_front();
                } else {
                    result = e.answer;
                    script.pop_front();
                    // OK stands for "acknowledge" whatever the buttons; any other answer must be
                    // one the box offers.
                    const std::vector<int> buttons = buttonsOf(p.style);
                    if (p.kind == Prompt::Kind::Message && result.button != mb::OK &&
                        std::find(buttons.begin(), buttons.end(), result.button) == buttons.end()) {
                        failure = std::string("answer ") + std::to_string(result.button) +
                                  " is no button of the message box \"" + p.text + "\"";
                        result = defaultAnswer(p);
                    }
                }
            }
            if (!failure.empty()) {
                failures.push_back(failure);
                // Copied here and called after the lock is released, so that the report may itself
                // ask for failures() or pending() without a deadlock.
                reportNow = report;
            }
        }
        if (reportNow)
            reportNow(failure);
        return result;
    }
};

// The handler holds only a weak reference: a copy of it kept elsewhere may outlive this object and
// then gives default answers instead of reaching a destroyed state.
ScriptedAnswerer::ScriptedAnswerer() : state_(std::make_shared<State>()) {
    state_->previous = promptHandler();
    std::weak_ptr<State> weak = state_;
    setPromptHandler([weak](const Prompt& p) {
        if (auto s = weak.lock())
            return s->answer(p);
        return defaultAnswer(p);
    });
}

// Puts back what was installed at construction, whatever is installed by now. Nested answerers
// therefore have to end in the reverse order of their making, as objects in nested scopes do.
ScriptedAnswerer::~ScriptedAnswerer() {
    setPromptHandler(state_->previous);
}

// Expectations are met in the order they are added; returning the object lets the calls be
// chained.
ScriptedAnswerer& ScriptedAnswerer::expect(Prompt::Kind kind, std::string textPart,
                                           PromptAnswer answer) {
    std::lock_guard lock(state_->mutex);
    state_->script.push_back(
        {kind, std::move(textPart), std::move(answer), std::nullopt, std::nullopt});
    return *this;
}

ScriptedAnswerer& ScriptedAnswerer::expectAt(Prompt::Kind kind, std::string textPart,
                                             std::string start, PromptAnswer answer) {
    // expect takes the same mutex, which cannot be locked twice by one thread, so it has to finish
    // before the lock here. The start then goes to the entry it has just put last.
    expect(kind, std::move(textPart), std::move(answer));
    std::lock_guard lock(state_->mutex);
    state_->script.back().start = std::move(start);
    return *this;
}

ScriptedAnswerer& ScriptedAnswerer::expectMessageStyled(std::string textPart, int style,
                                                        int button) {
    // Added through expectMessage before locking, for the same reason as in expectAt; the style
    // then completes the last entry.
    expectMessage(std::move(textPart), button);
    std::lock_guard lock(state_->mutex);
    state_->script.back().style = style;
    return *this;
}

ScriptedAnswerer& ScriptedAnswerer::expectMessage(std::string textPart, int button) {
    PromptAnswer a;
    a.button = button;
    return expect(Prompt::Kind::Message, std::move(textPart), a);
}

const std::vector<std::string>& ScriptedAnswerer::failures() const {
    std::lock_guard lock(state_->mutex);
    return state_->failures;
}

// Also counts an expectation still in front because the prompts that came had another kind or
// text.
size_t ScriptedAnswerer::pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->script.size();
}

const std::vector<Prompt>& ScriptedAnswerer::seen() const {
    std::lock_guard lock(state_->mutex);
    return state_->seen;
}

// Takes effect from the next failure on; earlier ones are only in failures(). An empty function
// ends the reporting.
void ScriptedAnswerer::onFailure(std::function<void(const std::string&)> report) {
    std::lock_guard lock(state_->mutex);
    state_->report = std::move(report);
}

} // namespace qel
