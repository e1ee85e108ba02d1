#pragma once
// Message box, input box, file and print dialogs, and the wait cursor: one function each, shown
// with Qt. Tests install a scripted answerer through setPromptHandler(); without a QApplication
// the message texts go to standard error and the default answer is taken.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPrinter;

namespace qel {

// Buttons and icons of a message box (values as the classic message-box style word).
namespace mb {
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
              RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton2 = 256, DefaultButton3 = 512;
// Answers.
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
} // namespace mb

int msgBox(const std::string& text, int style = mb::OKOnly, const std::string& title = {});

// nullopt when cancelled.
std::optional<std::string> inputBox(const std::string& prompt, const std::string& title = {},
                                    const std::string& defaultText = {});

// filter in Qt form ("Configuration files (*.cfg);;All files (*)"); nullopt when cancelled.
// initialPath: the file proposed, or a folder. An absolute one whose folder exists is where the
// dialog opens; otherwise it opens in fileDialogFolder(), proposing the file name of initialPath.
// A file chosen is remembered by nobody: its caller, once it has read or written it, calls
// rememberUsedFile(), so that a load or a save that fails leaves the next dialog where the last
// one that worked was. The save dialog asks nothing about a file that exists (its callers do)
// and gives a name without extension ".defaultSuffix", as withDefaultSuffix(). The dialogs list a
// folder by its files' names and open none of them: a file whose reading never ends cannot keep
// the program waiting.
std::optional<std::string> openFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& initialPath = {});
std::optional<std::string> saveFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& initialPath = {},
                                          const std::string& defaultSuffix = {});

// A file read or written whole: its folder, when the path is absolute, is where the next file
// dialog opens whose caller names none.
void rememberUsedFile(const std::string& path);
// The folder where a file dialog opens when its caller names none: the folder of the file last
// read or written (this run, or as the program set it from its settings), else the user's home
// folder. A remembered folder that no longer exists counts as none. Never the program's folder
// unless the user used a file there.
std::string fileDialogFolder();
// The folder remembered as last used, empty when none: what the program keeps across runs.
std::string lastFileDialogFolder();
// Remembers folder as the one last used; a text that is no absolute path forgets it.
void setFileDialogFolder(const std::string& folder);

// path with "." and suffix added when its file name has no extension (a name ending in "." gets
// only the suffix); unchanged when suffix or the file name is empty or an extension is there.
std::string withDefaultSuffix(const std::string& path, const std::string& suffix);

// Shows the print dialog; false when cancelled.
bool printDialog(const std::string& title);
// The print dialog for printer, which takes the choices made in it. A scripted answer with a text
// makes the printer write a PDF file of that name.
bool printDialog(const std::string& title, QPrinter& printer);

// Hourglass pointer for the life of the object (nothing without a QApplication).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// What a prompt asks; the handler returns the answer.
struct Prompt {
    enum class Kind { Message, Input, OpenFile, SaveFile, Print };
    Kind kind;
    std::string text;   // message / prompt / dialog title
    std::string title;  // window title (message and input boxes)
    int style = 0;      // message box style word
    std::string filter; // file dialogs: the file types offered, in Qt form
    std::string start;  // file dialogs: the folder, or the file in it, the dialog opens at
};
struct PromptAnswer {
    int button = mb::OK;             // message box
    std::optional<std::string> text; // input box or file name (a print: a PDF file); nullopt =
                                     // cancelled
    bool accepted = true;            // print dialog
};
using PromptHandler = std::function<PromptAnswer(const Prompt&)>;

// Called on the user-interface thread before each message box is asked (a scripted one too): a
// please-wait box steps aside here, as it would otherwise stay on top of the message. One hook
// for the process; empty removes it.
void setBeforeMessageBox(std::function<void()> hook);

// Installs a handler for every prompt of the process (empty: back to what the process does with
// a prompt nobody answers, see setUnansweredPromptHook).
void setPromptHandler(PromptHandler handler);
// The handler installed now (empty when none).
PromptHandler promptHandler();

// Asked with each prompt while no handler is installed: an answer is taken as the prompt's,
// nullopt lets the prompt come up as without the hook (a real dialog on the user-interface
// thread; elsewhere its text on standard error and the default answer). One hook for the process,
// none at start; empty removes it. A test program sets one that fails the running test, so that
// a test that removes its own handler never meets a real dialog nobody answers.
using UnansweredPromptHook = std::function<std::optional<PromptAnswer>(const Prompt&)>;
void setUnansweredPromptHook(UnansweredPromptHook hook);

// The answer taken when nobody can be asked: the default button of a message box (from its
// style word), a cancelled input or file dialog, a cancelled print dialog.
PromptAnswer defaultAnswer(const Prompt& prompt);
// The answer Escape gives, the one that lets least happen: a message box's Cancel, else its Abort
// or No, else its only button; a cancelled input, file or print dialog.
PromptAnswer escapeAnswer(const Prompt& prompt);
// "message box", "input box", "open dialog", "save dialog" or "print dialog".
const char* promptKindName(Prompt::Kind kind);

// A test's script of expected prompts: each expect() matches the next prompt whose text contains
// the given part; a prompt that does not match, or one that comes after the script is used up,
// is recorded as a failure, and so is a scripted answer other than OK that is no button of the
// message box. Installs itself on construction and uninstalls on destruction.
class ScriptedAnswerer {
public:
    ScriptedAnswerer();
    ~ScriptedAnswerer();
    ScriptedAnswerer(const ScriptedAnswerer&) = delete;
    ScriptedAnswerer& operator=(const ScriptedAnswerer&) = delete;

    ScriptedAnswerer& expect(Prompt::Kind kind, std::string textPart, PromptAnswer answer);
    ScriptedAnswerer& expectMessage(std::string textPart, int button = mb::OK);
    // As expectMessage, and the box must have exactly this style word (buttons, icon, default).
    ScriptedAnswerer& expectMessageStyled(std::string textPart, int style, int button);
    // As expect, and the file dialog must open at exactly start (Prompt::start).
    ScriptedAnswerer& expectAt(Prompt::Kind kind, std::string textPart, std::string start,
                               PromptAnswer answer);

    // Prompts that did not match or were not expected, as readable lines; empty when all is well.
    const std::vector<std::string>& failures() const;
    // Expected prompts that never came.
    size_t pending() const;
    // Every prompt seen, in order.
    const std::vector<Prompt>& seen() const;
    // Called at once with each failure line (a test framework's failure hook), besides recording
    // it.
    void onFailure(std::function<void(const std::string&)> report);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace qel
