// The poll cycle: Timer1 starts a poll (-18) every PollTime, PollTimer fetches its result (-19)
// PollFirstTryTime later and again every PollIntervalTime while the plug-in answers "Busy". A
// changed answer is shown in the connection panel and told back to the plug-in; while a node is
// named in place or a grid value is typed, only the panel follows it until the typing has ended.
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/EventPump.h"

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
    if (!resumes([&] {
            std::string key;
            ExecuteAction(-18, ConfigDoc, OptionsDoc, key);
        }))
        return;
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
    // The link is still watched while a node is named in place or a value is typed in the grid,
    // but what the answer does to the tree and the grid waits until the typing has ended.
    const bool held = pollReplyWaits();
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
    if (reply.empty())
        return;
    if (!held) {
        // A newer answer takes the place of one still kept back; both are measured against the
        // last answer applied.
        if (heldPollReply_) {
            heldPollReply_.reset();
            if (reply == previous && !containsNoCase(reply, "Busy")) {
                Online = containsNoCase(reply, "Success");
                ignoringErrors([&] { ShowConnectionState(); });
            }
        }
        applyPollReply(previous, reply);
        return;
    }
    heldPollReply_ = reply;
    if (!containsNoCase(reply, "Busy")) {
        Online = containsNoCase(reply, "Success");
        ignoringErrors([&] { ShowConnectionState(); });
    }
}

bool frmMain::pollReplyWaits() const {
    return namingInPlace() || (tbTabulon != nullptr && tbTabulon->EditorHasKeyboard());
}

bool frmMain::commandRunning() const {
    return InAction || Busy || qel::insideEventPump();
}

void frmMain::forgetHeldPollReply() {
    heldPollReply_.reset();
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
    if (pollReplyWaits() || !isVisible())
        return;
    // Inside another command's wait the answer would act in the middle of that command: it is
    // looked at again once the command has ended.
    if (commandRunning()) {
        if (heldPollRebuild_ || heldPollReply_)
            heldPollRetry_.start();
        return;
    }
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
    // An answer kept back belongs to the polling that ends here.
    forgetHeldPollReply();
    heldPollRebuild_ = false;
    Timer1.setEnabled(false);
    Timer1.setInterval(0);
    PollTimer.setEnabled(false);
    PollTimer.setInterval(0);
}

void frmMain::StartPolling() {
    forgetHeldPollReply();
    heldPollRebuild_ = false;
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
