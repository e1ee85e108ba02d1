/*
 * Checks the parsing of Guids and the reference-counted component base with a small class that
 * offers two interfaces. A module counter goes up for each living object and factory, and the
 * module may unload only when it is back at zero. Objects are made directly or through the factory
 * that getClassObject hands out, and are then asked for their interfaces by id.
 */
#include "platform/Component.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

class IFirst : public IUnknown {
public:
    static constexpr Guid IID = Guid::parse("{11111111-2222-3333-4444-555555555555}");
    virtual int first() = 0;
};
class ISecond : public IUnknown {
public:
    static constexpr Guid IID = Guid::parse("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    virtual int second() = 0;
};
class IMissing : public IUnknown {
public:
    static constexpr Guid IID = Guid::parse("{00000000-0000-0000-0000-000000000001}");
};

// Both interfaces derive from IUnknown separately, so an object holds two such bases. A query for
// IUnknown must still settle on one of them, as its address serves as the object's identity.
class Both final : public ComObject<IFirst, ISecond> {
public:
    static constexpr Guid CLSID = Guid::parse("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
    explicit Both(ModuleCounter* m) : ComObject(m) {}
    int first() override { return 1; }
    int second() override { return 2; }
};

} // namespace

TEST(Guid, ParsesAndFormats) {
    constexpr Guid g = Guid::parse("{26527d6b-ED8B-47D6-8BD4-BC6155B3EFD0}");
    EXPECT_EQ(g.data1, 0x26527D6Bu);
    EXPECT_EQ(g.data2, 0xED8B);
    // The last two groups of the text fill data4 byte by byte: 8BD4 gives bytes 0 and 1, and the
    // final D0 is byte 7.
    EXPECT_EQ(g.data4[0], 0x8B);
    EXPECT_EQ(g.data4[7], 0xD0);
    EXPECT_EQ(g.toString(), "{26527D6B-ED8B-47D6-8BD4-BC6155B3EFD0}");
    EXPECT_EQ(Guid::fromString("26527D6B-ED8B-47D6-8BD4-BC6155B3EFD0"), g);
    // In order: empty, one digit short, a wrong separator, a digit that is not hexadecimal, and a
    // closing brace without its opening one.
    for (const char* bad :
         {"", "{26527D6B-ED8B-47D6-8BD4-BC6155B3EFD}", "{26527D6B+ED8B-47D6-8BD4-BC6155B3EFD0}",
          "{26527D6G-ED8B-47D6-8BD4-BC6155B3EFD0}", "26527D6B-ED8B-47D6-8BD4-BC6155B3EFD0}"})
        EXPECT_EQ(Guid::fromString(bad), std::nullopt) << bad;
}

TEST(ComObject, InterfacesReferencesAndModuleCount) {
    ModuleCounter module;
    {
        auto both = makeObject<Both>(&module);
        EXPECT_EQ(module.objects(), 1);
        ComPtr<IFirst> first = both;
        ComPtr<ISecond> second = first.query<ISecond>();
        ASSERT_TRUE(second);
        EXPECT_EQ(second->second(), 2);
        EXPECT_EQ(second.query<IFirst>()->first(), 1);
        EXPECT_FALSE(first.query<IMissing>());
        // The unknown interface is one and the same whichever interface it is asked from.
        EXPECT_EQ(first.query<IUnknown>(), second.query<IUnknown>());
        both.reset();
        first.reset();
        // The object lives on through `second` alone; the pointers returned by the queries above
        // were temporaries and gave their references back.
        EXPECT_EQ(module.objects(), 1) << "one reference is left";
        EXPECT_FALSE(module.canUnload());
    }
    EXPECT_EQ(module.objects(), 0);
    EXPECT_TRUE(module.canUnload());
}

TEST(ComObject, ClassObjectExport) {
    ModuleCounter module;
    void* out = nullptr;
    EXPECT_EQ(getClassObject<Both>(module, &Both::CLSID, &IClassFactory::IID, &out), hresult::Ok);
    // attach takes over the reference already counted for the caller. Adding another would keep
    // the factory alive and the module count above zero.
    auto factory = ComPtr<IClassFactory>::attach(static_cast<IClassFactory*>(out));
    auto second =
        ComPtr<ISecond>::attach(static_cast<ISecond*>(factory->CreateInstance(ISecond::IID)));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->second(), 2);
    // The object does not offer this interface, so the caller gets null and nothing to release.
    // The count below shows that no half-made object stays behind.
    EXPECT_EQ(factory->CreateInstance(IMissing::IID), nullptr);
    EXPECT_EQ(module.objects(), 2) << "the factory and one object; the refused one is gone";
    const Guid other = IMissing::IID;
    EXPECT_EQ(getClassObject<Both>(module, &other, &IClassFactory::IID, &out),
              hresult::ClassNotAvailable);
}
