#pragma once
// For test mains only: every test starts with the link library as a process that never started it
// finds it, whatever the test before it left there: no library state (a request's final status
// that the next collection would take for a lost link, a request thread still running, the
// configuration image), no serial port held open, no debug window. The library's own shut-down,
// GWYCOM_Close, brings it there; it is called before each test and again after it (once its
// fixture is gone), and the window work the test's requests queued runs then too, so that what a
// test leaves behind (an error box from its last request) fails that test and not the next one.
// A program that has not loaded the link library (linked, or bound by the plug-in) loads nothing.
//
// The plug-in's link wrappers (kiv::gwycfgDecl: online state, port, lost-link report) belong to
// the object that holds them, which each test makes anew.
#include <gtest/gtest.h>

namespace qel::test {

class FreshLink : public ::testing::EmptyTestEventListener {
public:
    // Adds the listener to the running test program; GoogleTest owns it from then on.
    static void install();

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
};

} // namespace qel::test
