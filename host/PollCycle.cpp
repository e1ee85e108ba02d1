// The poll cycle: Timer1 starts a poll (-18) every PollTime, PollTimer fetches its result (-19)
// PollFirstTryTime later and again every PollIntervalTime while the plug-in answers "Busy". A
// changed answer is shown in the connection panel and told back to the plug-in; while a node is
// named in place, only the panel follows it until the naming has ended.
#include "host/frmMain.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

namespace host {

using qel::XmlDocument;

namespace {

bool containsNoCase(const std::string& text, const char* word) {
    return QString::fromStdString(text).contains(QLatin1String(word), Qt::CaseInsensitive);
}

bool containsExact(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The result fetch shows no error: a failing statement is skipped.
template <class F> void ignoringErrors(F&& work) {
    try {
        work();
    } catch (...) {
    }
}

} // namespace

void frmMain::StartPollCycle() {
    try {
        std::string key;
        ExecuteAction(-18, ConfigDoc, OptionsDoc, key);
    } catch (...) {
        if (!ErrorResume(currentError(), OptionsDoc, ConfigDoc))
            return;
    }
    PollTimer.setEnabled(true);
    PollTimer.setInterval(PollFirstTryTime);
}

void frmMain::Timer1_Timer() {
    StartPollCycle();
}

void frmMain::PollTimer_Timer() {
    const std::string previous = LastPollReply;
    std::string reply;
    try {
        ExecuteAction(-19, ConfigDoc, OptionsDoc, reply);
    } catch (...) {
        reply.clear();
    }
    // The link is still watched while a node is named in place, but what the answer does to the
    // tree and the grid waits until the naming has ended.
    const bool held = namingInPlace();
    if (containsExact(reply, "Rebuild")) {
        if (held)
            heldPollRebuild_ = true;
        else
            ignoringErrors([&] { RunNodeAction(0); });
    }
    if (containsExact(reply, "Busy")) {
        PollTimer.setInterval(PollIntervalTime);
        return;
    }
    PollTimer.setInterval(0);
    if (!held) {
        applyPollReply(previous, reply);
        return;
    }
    if (reply.empty())
        return;
    heldPollReply_ = reply;
    if (!containsNoCase(reply, "Busy")) {
        Online = containsNoCase(reply, "Success");
        ignoringErrors([&] { ShowConnectionState(); });
    }
}

void frmMain::applyPollReply(const std::string& previous, const std::string& reply) {
    if (reply == previous || reply.empty())
        return;
    if (containsNoCase(reply, "Busy")) {
        LastPollReply = reply;
        return;
    }
    auto validateSelected = [&] {
        std::string key = selectedKey();
        plugIn().Validate(OptionsDoc, ConfigDoc, key);
    };
    if (containsNoCase(reply, "Success")) {
        Online = true;
        ignoringErrors([&] { ShowConnectionState(); });
        ignoringErrors(validateSelected);
        ignoringErrors([&] { RunNodeAction(-39); });
    } else {
        Online = false;
        ignoringErrors([&] { ShowConnectionState(); });
        ignoringErrors(validateSelected);
        ignoringErrors([&] { RunNodeAction(-36); });
        if (containsExact(previous, "Success")) {
            std::string answer;
            ignoringErrors([&] {
                int32_t index = -44;
                XmlDocument none, noneToo;
                std::string key;
                answer = plugIn().Action(index, none, noneToo, key);
            });
            if (answer == "True")
                ignoringErrors([&] { RunNodeAction(-43); });
        }
    }
    LastPollReply = reply;
}

void frmMain::applyHeldPollReply() {
    // A window that has closed meanwhile tells the plug-in nothing more.
    if (namingInPlace() || !isVisible())
        return;
    const std::string previous = LastPollReply;
    if (heldPollRebuild_) {
        heldPollRebuild_ = false;
        ignoringErrors([&] { RunNodeAction(0); });
    }
    if (!heldPollReply_)
        return;
    const std::string reply = *heldPollReply_;
    heldPollReply_.reset();
    applyPollReply(previous, reply);
}

void frmMain::StopPolling() {
    Timer1.setEnabled(false);
    Timer1.setInterval(0);
    PollTimer.setEnabled(false);
    PollTimer.setInterval(0);
}

void frmMain::StartPolling() {
    StartPollCycle();
    Timer1.setEnabled(true);
    Timer1.setInterval(PollTime);
}

void frmMain::StopPoll_Click() {
    QAction* button = toolButton("StopPoll");
    if (!PollStopped) {
        StopPolling();
        button->setProperty("picture", "Start");
        button->setText("Start");
        tbToolBar->repaint();
        button->setToolTip("StartPoll");
        PollStopped = true;
    } else {
        StartPolling();
        button->setProperty("picture", "Stop");
        button->setText("Stop");
        tbToolBar->repaint();
        button->setToolTip("StopPoll");
        PollStopped = false;
    }
}

void frmMain::Poll_Click() {
    StartPollCycle();
}

} // namespace host
