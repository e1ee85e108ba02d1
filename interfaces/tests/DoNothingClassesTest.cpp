/*
 * Tests the two do-nothing libraries from the client's side. The helper resolves the exports by
 * hand, asks for a class factory and lets it create objects, so most checks rely on the binary
 * contract alone. The tests cover the empty answers, the error codes for wrong requests, and the
 * counting that decides whether a library may be unloaded. The last test goes through
 * ComponentLibrary instead, to show that an object outlives the caller's handle.
 */
#include "interfaces/IGWYWizard.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/ComponentLibrary.h"
#include "testing/TestFolders.h"

#include <QLibrary>

#include <gtest/gtest.h>

using namespace qel;

namespace {

// The exports of a library, resolved by hand as a client without our helpers would.
struct Exports {
    explicit Exports(const char* belowBuild)
        : lib(QString::fromStdString(qel::test::built(belowBuild).string())) {
        // A failed check is only recorded here, because the fatal ASSERT macros cannot be used in
        // a constructor.
        EXPECT_TRUE(lib.load()) << lib.errorString().toStdString();
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(lib.resolve("DllGetClassObject"));
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(lib.resolve("DllCanUnloadNow"));
        EXPECT_TRUE(getClassObject && canUnloadNow);
    }
    // The factory arrives with one reference already counted for the caller. attach takes that one
    // over; counting another would keep the library from ever reporting that it can be unloaded.
    ComPtr<IClassFactory> factory(const Guid& clsid) {
        void* out = nullptr;
        EXPECT_EQ(getClassObject(&clsid, &IClassFactory::IID, &out), hresult::Ok);
        return ComPtr<IClassFactory>::attach(static_cast<IClassFactory*>(out));
    }
    template <class I> ComPtr<I> create(const Guid& clsid) {
        return ComPtr<I>::attach(static_cast<I*>(factory(clsid)->CreateInstance(I::IID)));
    }
    QLibrary lib;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

} // namespace

TEST(DoNothingClasses, GenericConfigMembersReturnEmptyValues) {
    Exports ex(QEL_LIB_GENERIC_CONFIG);
    auto obj = ex.create<IQELGenericXMLConfig>(CLSID_IQELGenericXMLConfig);
    ASSERT_TRUE(obj);
    auto options = std::make_shared<pugi::xml_document>();
    XmlDocument config = std::make_shared<pugi::xml_document>();
    // A second pointer to the same document: if a call put another document into config, the two
    // would differ afterwards.
    XmlDocument keep = config;
    // The arguments start with values other than empty or zero, so that a write by the callee
    // would show.
    int16_t device = DevDisk;
    std::string path = "/tmp/x.cfg", language, nodeKey = "key";
    int32_t action = -11, icon = 1;
    EXPECT_NO_THROW({
        EXPECT_EQ(obj->Name(), "");
        obj->Config(device, options, path, language, config);
        EXPECT_EQ(obj->Config(device, options, path, language), nullptr);
        EXPECT_EQ(obj->Options(language), nullptr);
        EXPECT_EQ(obj->Icon(icon), nullptr);
        icon = 1000;
        EXPECT_EQ(obj->Icon(icon), nullptr);
        EXPECT_EQ(obj->Action(action, config, options, nodeKey), "");
        EXPECT_EQ(obj->Validate(options, config, nodeKey), "");
        EXPECT_EQ(obj->Picture(), nullptr);
    });
    // Nothing written back into the by-reference arguments.
    EXPECT_EQ(device, DevDisk);
    // Compares the pointers, not the contents of the documents.
    EXPECT_EQ(config, keep);
    EXPECT_EQ(nodeKey, "key");
}

TEST(DoNothingClasses, WizardMembersReturnEmptyValues) {
    Exports ex(QEL_LIB_GUIDOR);
    auto wizard = ex.create<IGWYWizard>(CLSID_IGWYWizard);
    ASSERT_TRUE(wizard);
    // The wizard is called with no configurator and no documents, and must neither raise nor
    // report a finished configuration.
    ComPtr<IUnknown> configurator;
    XmlDocument config, options;
    EXPECT_NO_THROW({
        EXPECT_EQ(wizard->Protocol(), 0);
        EXPECT_EQ(wizard->PhysicalInterface(), 0);
        EXPECT_FALSE(wizard->Execute(configurator, config, options));
        EXPECT_EQ(wizard->Name(), "");
        EXPECT_EQ(wizard->Icon(), nullptr);
    });
}

TEST(DoNothingClasses, InterfaceQueriesAndUnknownClasses) {
    Exports ex(QEL_LIB_GENERIC_CONFIG);
    auto obj = ex.create<IQELGenericXMLConfig>(CLSID_IQELGenericXMLConfig);
    ASSERT_TRUE(obj);
    EXPECT_FALSE(obj.query<IGWYWizard>()) << "the object lacks the wizard interface";
    auto unknown = obj.query<IUnknown>();
    ASSERT_TRUE(unknown);
    // Going to IUnknown and back must lead to the same object, not to a new one.
    EXPECT_EQ(ComPtr<IUnknown>(unknown).query<IQELGenericXMLConfig>(), obj);

    // Starts as a non-null value, so the check below proves that the failed call itself cleared
    // it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(ex.getClassObject(&CLSID_IGWYWizard, &IClassFactory::IID, &out),
              hresult::ClassNotAvailable);
    EXPECT_EQ(out, nullptr);
    // The class is known here but the interface asked for is not one of its factory, which gives a
    // different error from an unknown class.
    EXPECT_EQ(ex.getClassObject(&CLSID_IQELGenericXMLConfig, &IGWYWizard::IID, &out),
              hresult::NoInterface);
    EXPECT_EQ(ex.getClassObject(&CLSID_IQELGenericXMLConfig, &IClassFactory::IID, nullptr),
              hresult::Pointer);
    EXPECT_EQ(ex.factory(CLSID_IQELGenericXMLConfig)->CreateInstance(IGWYWizard::IID), nullptr);
}

// Follows what keeps a library in use: one factory, then two objects and a lock as well, which
// makes four. Releasing the factory leaves three, the unlock two, and releasing a leaves one.
TEST(DoNothingClasses, CanUnloadOnlyWhenNoObjectLives) {
    struct Case {
        const char* file;
        Guid clsid;
    } cases[] = {{QEL_LIB_GENERIC_CONFIG, CLSID_IQELGenericXMLConfig},
                 {QEL_LIB_GUIDOR, CLSID_IGWYWizard}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Exports ex(c.file);
        // Earlier tests may have used the same library in this process, so this also shows that
        // they released everything.
        EXPECT_EQ(ex.canUnloadNow(), hresult::Ok);
        auto factory = ex.factory(c.clsid);
        EXPECT_EQ(ex.canUnloadNow(), hresult::SFalse) << "a factory lives";
        auto a = ComPtr<IUnknown>::attach(
            static_cast<IUnknown*>(factory->CreateInstance(IUnknown::IID)));
        auto b = ComPtr<IUnknown>::attach(
            static_cast<IUnknown*>(factory->CreateInstance(IUnknown::IID)));
        ASSERT_TRUE(a && b);
        factory->LockServer(true);
        factory.reset();
        EXPECT_EQ(ex.canUnloadNow(), hresult::SFalse) << "two objects and a lock";
        // The lock belongs to the library, not to the factory that set it, so a new factory can
        // undo it.
        ex.factory(c.clsid)->LockServer(false);
        a.reset();
        EXPECT_EQ(ex.canUnloadNow(), hresult::SFalse) << "one object lives";
        // Copying the pointer adds a reference, not an object: releasing b alone must not free the
        // library.
        auto extra = b; // a second reference to the same object
        b.reset();
        EXPECT_EQ(ex.canUnloadNow(), hresult::SFalse);
        extra.reset();
        EXPECT_EQ(ex.canUnloadNow(), hresult::Ok);
    }
}

TEST(DoNothingClasses, LibraryStaysLoadedWhileObjectsLive) {
    ComPtr<IQELGenericXMLConfig> survivor;
    {
        auto lib = ComponentLibrary::load(qel::test::built(QEL_LIB_GENERIC_CONFIG));
        survivor = lib->create<IQELGenericXMLConfig>(CLSID_IQELGenericXMLConfig);
        ASSERT_TRUE(survivor);
        EXPECT_FALSE(lib->canUnloadNow());
    }
    // The library handle is gone; the object's code must still be there.
    EXPECT_EQ(survivor->Name(), "");
    // The last release destroys the object with code from the library, so the library must still
    // be loaded at this point too.
    survivor.reset();
}
