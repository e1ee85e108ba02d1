#pragma once
// For tests only (includes GoogleTest): a scripted answerer that fails the running test at once on
// a prompt it did not expect, and at its end when an expected prompt never came.
#include "platform/Prompts.h"

#include <gtest/gtest.h>

namespace qel {

class ExpectPrompts : public ScriptedAnswerer {
public:
    ExpectPrompts() {
        onFailure([](const std::string& line) { ADD_FAILURE() << "prompt: " << line; });
    }
    ~ExpectPrompts() { EXPECT_EQ(pending(), 0u) << "expected prompts that never came"; }
};

} // namespace qel
