#pragma once
// The error recorder of one Action call. Each call has its own, so an Action started while
// another waits (a prompt's answer, the options page) neither erases nor inherits the other's
// error. A statement run through Run() that raises has its error recorded (the last one wins)
// and the protocol and interface selection put back to their values on entry; the caller then
// goes on with its next statement and raises the recorded error when the action ends.
#include <cstdint>
#include <exception>
#include <string>

namespace kiv {

class PluginState;

class ActionCall {
public:
    explicit ActionCall(PluginState& state);
    ActionCall(const ActionCall&) = delete;
    ActionCall& operator=(const ActionCall&) = delete;

    // Runs one statement; false when it raised.
    template <class F> bool Run(F&& statement) {
        try {
            statement();
            return true;
        } catch (...) {
            Record(std::current_exception());
            return false;
        }
    }
    // Records an error as a statement raising it would.
    void Record(int32_t number, std::string description);

    bool HasError() const { return !text_.empty(); }
    int32_t ErrorNumber() const { return number_; }
    const std::string& ErrorText() const { return text_; }

private:
    void Record(std::exception_ptr error);

    PluginState& state_;
    int32_t protocolIndex_;
    int32_t interfaceIndex_;
    int32_t number_ = 0;
    std::string text_;
};

} // namespace kiv
