#pragma once
// For the host's tests: a plug-in object that hands every call on to the real one and notes the
// actions the host sends, their answers, and how often it validates; `during` runs once inside the
// next action before it is handed on, as what the user does while the plug-in lets window events
// run; `afterwards` runs after each action with the configuration it answered, as a plug-in that
// answers otherwise.
#include "interfaces/IQELGenericXMLConfig.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

class RecordingPlugIn final : public qel::ComObject<qel::IQELGenericXMLConfig> {
public:
    explicit RecordingPlugIn(qel::ComPtr<qel::IQELGenericXMLConfig> real)
        : real_(std::move(real)) {}
    std::vector<int32_t> actions;
    std::map<int32_t, std::string> answers;
    int validations = 0;
    std::function<void(int32_t)> during;
    std::function<void(int32_t, qel::XmlDocument&)> afterwards;

    std::string Name() override { return real_->Name(); }
    void Config(int16_t& d, qel::XmlDocument& o, std::string& p, std::string& l,
                qel::XmlDocument& v) override {
        real_->Config(d, o, p, l, v);
    }
    qel::XmlDocument Config(int16_t& d, qel::XmlDocument& o, std::string& p,
                            std::string& l) override {
        return real_->Config(d, o, p, l);
    }
    qel::XmlDocument Options(std::string& l) override { return real_->Options(l); }
    qel::PicturePtr Icon(int32_t& i) override { return real_->Icon(i); }
    std::string Action(int32_t& index, qel::XmlDocument& c, qel::XmlDocument& o,
                       std::string& key) override {
        const int32_t sent = index;
        actions.push_back(sent);
        if (during) {
            // Once: what the user did meanwhile.
            const auto meanwhile = std::exchange(during, {});
            meanwhile(sent);
        }
        std::string answer = real_->Action(index, c, o, key);
        if (afterwards)
            afterwards(sent, c);
        answers[sent] = answer;
        return answer;
    }
    std::string Validate(qel::XmlDocument& o, qel::XmlDocument& c, std::string& k) override {
        ++validations;
        return real_->Validate(o, c, k);
    }
    qel::PicturePtr Picture() override { return real_->Picture(); }

private:
    qel::ComPtr<qel::IQELGenericXMLConfig> real_;
};

// Puts a recorder in front of the plug-in object `held` holds; it lives as long as `held` keeps
// it.
inline RecordingPlugIn* recordCalls(qel::ComPtr<qel::IQELGenericXMLConfig>& held) {
    auto* recorder = new RecordingPlugIn(held);
    held = qel::ComPtr<qel::IQELGenericXMLConfig>(recorder);
    recorder->Release();
    return recorder;
}

} // namespace hosttest
