#pragma once
// For the host's command tests: a plug-in object made in the test program, whose answers each
// test scripts and whose calls it reads back, and a main window that holds it without the
// start-up (no discovery, no splash second), its timers fired by hand.
#include "host/frmMain.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hosttest {

class ScriptedPlugIn final : public qel::ComObject<qel::IQELGenericXMLConfig> {
public:
    std::vector<std::string> calls;
    // NodeKey written back per action, one per call, in order; the last one stays.
    std::map<int32_t, std::deque<std::string>> keys;
    // Returned text per action.
    std::map<int32_t, std::string> answers;
    // Config (get): the document to hand out (none: no document) and the device written back.
    std::function<qel::XmlDocument(int16_t& device, const std::string& path)> get;
    // Config (set): may raise, and may write DevCancel back for a save it declined.
    std::function<void(int16_t& device, const std::string& path, const qel::XmlDocument& doc)> set;
    // Runs inside an action, before its answer (may call back into the host).
    std::function<void(int32_t index)> during;
    bool online = false;
    int validates = 0;

    std::string Name() override { return "Scripted"; }
    void Config(int16_t& Device, qel::XmlDocument&, std::string& Path, std::string&,
                qel::XmlDocument& value) override {
        calls.push_back("Set " + std::to_string(Device) + " " + Path);
        if (set)
            set(Device, Path, value);
    }
    qel::XmlDocument Config(int16_t& Device, qel::XmlDocument&, std::string& Path,
                            std::string&) override {
        calls.push_back("Get " + std::to_string(Device) + " " + Path);
        return get ? get(Device, Path) : qel::XmlDocument();
    }
    qel::XmlDocument Options(std::string&) override { return {}; }
    qel::PicturePtr Icon(int32_t&) override { return {}; }
    std::string Action(int32_t& ActionIndex, qel::XmlDocument&, qel::XmlDocument&,
                       std::string& NodeKey) override {
        calls.push_back(std::to_string(ActionIndex));
        if (during)
            during(ActionIndex);
        auto k = keys.find(ActionIndex);
        if (k != keys.end() && !k->second.empty()) {
            NodeKey = k->second.front();
            if (k->second.size() > 1)
                k->second.pop_front();
        }
        // The online state follows the connection actions, as the plug-in keeps it.
        if (ActionIndex == -39 || ActionIndex == -43)
            online = true;
        if (ActionIndex == -36)
            online = false;
        auto a = answers.find(ActionIndex);
        if (a != answers.end())
            return a->second;
        return ActionIndex == -42 ? (online ? "True" : "False") : std::string();
    }
    std::string Validate(qel::XmlDocument&, qel::XmlDocument&, std::string&) override {
        ++validates;
        return {};
    }
    qel::PicturePtr Picture() override { return {}; }

    // The calls since the last take, then forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

inline qel::XmlDocument parseXml(const std::string& text) {
    auto doc = std::make_shared<pugi::xml_document>();
    doc->load_string(text.c_str());
    return doc;
}

// A main window with a scripted plug-in, the options document given and the poll timing of the
// start (PollTime 5000, PollFirstTry 100, PollInterval 500); timers never fire on their own.
class ScriptedHost {
public:
    explicit ScriptedHost(const std::string& options = "<Options><FileType>cfg</FileType>"
                                                       "<FileTypeName>Configurations</FileTypeName>"
                                                       "</Options>")
        : plugIn(new ScriptedPlugIn), main(std::vector<std::string>{}, qel::test::binDir()) {
        main.DeviceConfig = qel::ComPtr<qel::IQELGenericXMLConfig>(plugIn);
        plugIn->Release();
        main.OptionsDoc = parseXml(options);
        main.ConfigDoc = parseXml("<Configuration Name=\"Start\"/>");
        main.PollTime = 5000;
        main.PollFirstTryTime = 100;
        main.PollIntervalTime = 500;
        main.ProgramTitle = "Scripted Generic Configurator";
        main.language().setAppID("QELConfig.exe");
        main.language().setPath((qel::test::binDir() / "lang").string());
        for (host::HostTimer* t : {&main.Timer1, &main.PollTimer})
            t->setManual(true);
        main.ShowConnectionState();
    }

    ScriptedPlugIn* plugIn;
    host::frmMain main;
};

} // namespace hosttest
