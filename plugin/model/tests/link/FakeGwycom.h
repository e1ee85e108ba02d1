#pragma once
// A link library stand-in for the wrapper tests: records every call and answers collections
// from a script of (status, answer bytes).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "plugin/model/GwycomTable.h"

namespace kivtest {

struct FakeAnswer {
    int16_t status = 0;
    std::vector<uint8_t> data;
};

struct FakeGwycom {
    std::vector<std::string> calls; // export names, in order
    int16_t requestResult = 0;      // what every request export returns
    uint8_t openResult = 1;
    std::string openedPort;
    std::deque<FakeAnswer> answers; // CommandResponse pops one; empty: status 0, no data
    FakeAnswer current;             // kept so the answer stays valid after the call
    std::string password1, password2;
    int32_t listenLength = 0;
    uint8_t listenMode = 0;

    FakeGwycom();
    ~FakeGwycom();
    // The table pointing at this fake (one fake at a time).
    kiv::GwycomTable table() const;
    size_t count(const std::string& name) const;
    size_t requestCalls() const; // calls other than CommandResponse, port open and close
};

} // namespace kivtest
