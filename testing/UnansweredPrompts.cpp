#include "testing/UnansweredPrompts.h"

#include "platform/Prompts.h"

#include <gtest/gtest.h>

#include <atomic>

namespace qel::test {

namespace {
// Prompts come from request threads too: the count is read from any thread.
std::atomic<int> realPrompts{0};
} // namespace

void failUnansweredPrompts() {
    setUnansweredPromptHook([](const Prompt& p) -> std::optional<PromptAnswer> {
        if (realPrompts.load() > 0)
            return std::nullopt;
        ADD_FAILURE() << "unanswered " << promptKindName(p.kind) << " \"" << p.title << "\": \""
                      << p.text << "\" (answered as Escape would)";
        return escapeAnswer(p);
    });
}

RealPrompts::RealPrompts() {
    ++realPrompts;
}

RealPrompts::~RealPrompts() {
    --realPrompts;
}

} // namespace qel::test
