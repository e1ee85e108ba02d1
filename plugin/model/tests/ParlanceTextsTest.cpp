// "##n" texts of the description files come from the plug-in's language control.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "language/Parlance.h"
#include "plugin/model/COptReader.h"

namespace {

TEST(ParlanceTexts, DescriptionFileTextsComeFromTheLanguageFiles) {
    kivtest::TempDir dir;
    // LCID1=0 declares the language that setLCID(0) selects below, and 1300 is the text expected
    // in Description. Application id, path and language are set before Load, because the reader
    // fetches its texts through textsOf(language).
    kivtest::writeBytes(dir / "test.lng", "AppID=KIVVRNConfig.dll\r\nCaption=Test\r\nLCIDs=1\r\n"
                                          "LCID1=0\r\n1300=Start of the data\r\n");
    qel::Parlance language;
    language.setAppID(qel::kPluginAppID);
    language.setPath(dir.path().string());
    language.setLCID(0);
    kiv::COptReader reader;
    ASSERT_TRUE(reader.Load(kivtest::fixture("proto.opt").string(), kiv::textsOf(language)));
    ASSERT_TRUE(reader.FindSection("[DataObject]"));
    ASSERT_TRUE(reader.MoveToNextSubSection());
    EXPECT_EQ(reader.Description, "Start of the data");
}

} // namespace
