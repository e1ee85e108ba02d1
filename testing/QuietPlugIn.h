#pragma once
// A device plug-in object made in a test or benchmark program that answers nothing: every member
// returns an empty value and leaves its arguments as they were. A case derives from it and
// overrides only what it scripts or records.
#include "interfaces/IQELGenericXMLConfig.h"

#include <string>

namespace qel::test {

class QuietPlugIn : public ComObject<IQELGenericXMLConfig> {
public:
    using ComObject::ComObject;

    std::string Name() override { return {}; }
    void Config(int16_t&, XmlDocument&, std::string&, std::string&, XmlDocument&) override {}
    XmlDocument Config(int16_t&, XmlDocument&, std::string&, std::string&) override { return {}; }
    XmlDocument Options(std::string&) override { return {}; }
    PicturePtr Icon(int32_t&) override { return {}; }
    std::string Action(int32_t&, XmlDocument&, XmlDocument&, std::string&) override { return {}; }
    std::string Validate(XmlDocument&, XmlDocument&, std::string&) override { return {}; }
    PicturePtr Picture() override { return {}; }
};

} // namespace qel::test
