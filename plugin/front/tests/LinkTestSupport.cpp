/*
 * Gives the link tests a gateway to talk to and plays the host's side of the conversation.
 * LinkFixture starts the simulated gateways, puts their device paths in an environment variable,
 * builds the plug-in object, starts its driver and makes the first gateway the current port. A
 * test then calls startLink and goOnline, in that order, and reads replies or received frames. A
 * Prompts object installs a handler for its lifetime, so prompts raised during an action are
 * answered by its rules.
 */
#include "LinkTestSupport.h"

#include "plugin/controls/PluginFolder.h"
#include "plugin/model/gwycfgDecl.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <thread>

namespace kivfront {

Prompts::Prompts() {
    qel::setPromptHandler([this](const qel::Prompt& p) {
        seen.push_back(p.text);
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "frmMessage" && w->isVisible()) {
                overWaitBox.push_back(p.text);
                break;
            }
        }
        for (const Rule& r : rules_) {
            // A plain substring search: a rule for text 12 also takes a prompt that contains T120.
            // Where both have rules, the one for the longer number must be added first.
            if (p.text.find(r.text) != std::string::npos) {
                if (r.act) {
                    r.act();
                }
                qel::PromptAnswer a;
                a.button = r.button;
                return a;
            }
        }
        return qel::defaultAnswer(p);
    });
}

Prompts::~Prompts() {
    // The handler captures this object, so it must not outlive it.
    qel::setPromptHandler({});
}

Prompts& Prompts::on(int n, int button, std::function<void()> act) {
    rules_.push_back({T(n), button, std::move(act)});
    return *this;
}

Gateway::Gateway() {
    EXPECT_TRUE(sim.start()) << sim.errorText();
}

std::vector<qel::sim::ReceivedFrame> Gateway::framesOf(uint8_t command) const {
    std::vector<qel::sim::ReceivedFrame> out;
    for (const auto& f : sim.frames()) {
        if (f.command() == command) {
            out.push_back(f);
        }
    }
    return out;
}

std::string replyOf(qel::test::PluginDriver& driver, int32_t index, std::string key) {
    driver.action(index, key);
    return key;
}

std::string resultOf(qel::test::PluginDriver& driver, int32_t index) {
    std::string key;
    return driver.action(index, key);
}

bool startOnline(qel::test::PluginDriver& driver) {
    driver.start();
    std::string none;
    driver.action(-11, none);
    replyOf(driver, 58);
    return resultOf(driver, -42) == "True";
}

std::string pollGateway(qel::test::PluginDriver& driver, const std::string& key) {
    replyOf(driver, -18, key);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string reply;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reply = replyOf(driver, -19, key);
    } while (reply == "Busy" && std::chrono::steady_clock::now() < until);
    return reply;
}

bool portIsFree(const std::string& path) {
    return kiv::gwycfgDecl::PortExists(path);
}

LinkFixture::LinkFixture(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        gateways.push_back(std::make_unique<Gateway>());
        list += (list.empty() ? "" : ":") + gateways.back()->path();
    }
    // Set before the object is made and started, so that its port list can include these gateways.
    // Two paths are joined as "first:second".
    extraPorts = std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", list);
    writeLanguage(folder.path());
    kiv::setPluginFolder(folder.path());
    object = qel::makeObject<kiv::CQELGenericXMLConfig>(nullptr);
    object->SetWindows(windows);
    driver = std::make_unique<qel::test::PluginDriver>(
        qel::ComPtr<qel::IQELGenericXMLConfig>(object.get()));
    driver->start();
    state().Link().setCurrentPort(gateway().path());
}

LinkFixture::~LinkFixture() {
    // The driver goes before the object it drives, and both go before the plug-in folder is unset.
    driver.reset();
    object.reset();
    kiv::setPluginFolder({});
}

void LinkFixture::startLink(const std::string& options) {
    std::string key = options;
    driver->action(-11, key);
}

void LinkFixture::goOnline() {
    replyOf(*driver, 58);
    ASSERT_EQ(resultOf(*driver, -42), "True");
    // Drops the frames of connecting, so a test sees just those its own actions cause.
    gateway().sim.clearFrames();
}

} // namespace kivfront
