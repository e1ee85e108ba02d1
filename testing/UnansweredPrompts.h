#pragma once
// For test programs: a prompt of the platform layer (message box, input box, file or print
// dialog) that no answerer of the test takes fails the running test at once, naming its kind,
// title and text, and gets the answer Escape would give (qel::escapeAnswer), so the test goes on
// to its end instead of waiting on a window nobody answers. It holds as well after a test removed
// its own answerer.
//
// A test that answers real windows itself (ModalDriver.h, ModalSteps.h, or a test of the dialogs
// themselves) holds a RealPrompts for that time: the prompts no answerer takes then come up as in
// the program, a real window on the user-interface thread (guarded by the test main's modal
// watchdog), their text on standard error and the default answer elsewhere.
namespace qel::test {

// Installs the failing answer for the whole run; the test mains call it once.
void failUnansweredPrompts();

class RealPrompts {
public:
    RealPrompts();
    ~RealPrompts();
    RealPrompts(const RealPrompts&) = delete;
    RealPrompts& operator=(const RealPrompts&) = delete;
};

} // namespace qel::test
