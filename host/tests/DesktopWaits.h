#pragma once
// What the desktop tests read off the program's places while a command of it waits on the gateway:
// the busy notice, the retry question, the link's state as the toolbar shows it.
#include "DesktopProgram.h"

#include <QThread>

#include <chrono>
#include <string>
#include <vector>

namespace hosttest {

inline bool hasPlace(const std::vector<qel::test::Place>& ps, const std::string& kind,
                     const std::string& name, char flag = 0) {
    const auto p = qel::test::findPlace(ps, kind, name);
    return p && (flag == 0 || p->has(flag));
}

inline bool busyNoticeShown(const std::vector<qel::test::Place>& ps) {
    return qel::test::findPlace(ps, "label", "frmMain/BusyNotice:", true).has_value();
}

inline bool retryQuestionUp(const std::vector<qel::test::Place>& ps) {
    return hasPlace(ps, "modal", "QMessageBox");
}

inline bool online(const std::vector<qel::test::Place>& ps) {
    return hasPlace(ps, "button", "tbToolBar/Go Offline", 'e');
}

inline bool offline(const std::vector<qel::test::Place>& ps) {
    return hasPlace(ps, "button", "tbToolBar/Connect", 'e') && !online(ps) && !retryQuestionUp(ps);
}

// Connect is under way: its wait box or its question is up, or it has gone online already.
inline bool connectTaken(const std::vector<qel::test::Place>& ps) {
    return qel::test::findPlace(ps, "window", "frmMessage:", true).has_value() ||
           retryQuestionUp(ps) || online(ps);
}

inline void pause(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

// The retry question, up now, answered with the key (Return: Retry, Escape: Cancel) once it has
// the keyboard; true once it has gone.
inline bool answerRetryQuestion(const DesktopProgram& program, const QString& key) {
    const auto boxActive = [](const std::vector<qel::test::Place>& ps) {
        const auto box = qel::test::findPlace(ps, "window", "QMessageBox:", true);
        return box && box->has('a');
    };
    for (int tries = 0; tries < 5; ++tries) {
        // A key reaches the box only once the window manager has handed it the keyboard.
        if (!program.waitFor(boxActive, std::chrono::seconds(10)))
            return !retryQuestionUp(program.places());
        program.desktop().key(key);
        if (program.waitFor([](const auto& ps) { return !retryQuestionUp(ps); },
                            std::chrono::seconds(2)))
            return true;
    }
    return false;
}

} // namespace hosttest
