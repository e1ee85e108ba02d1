/*
 * Checks how components are found by class name, described from their metadata, loaded, and
 * created through their registration. Every test works on copies of the built libraries in a
 * folder of its own, so it can tell its files from those mapped by other tests. The lookup test
 * has a fixed order: it first shows that searching loaded nothing, and only then loads the marker
 * component. The registration test goes through a full round of registering, creating and
 * unregistering.
 */
#include "interfaces/IGWYWizard.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/ComponentLibrary.h"
#include "platform/Settings.h"
#include "platform/TypeLibrary.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace qel;
namespace fs = std::filesystem;

namespace {

// A folder with the two interface libraries, a plain shared library and the marker component;
// the marker component again in a subfolder.
class ComponentFolder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* lib : {QEL_LIB_GENERIC_CONFIG, QEL_LIB_GUIDOR, QEL_LIB_PLAIN})
            fs::copy_file(qel::test::built(lib), dir / fs::path(lib).filename());
        // Copied under a fixed name, so the tests can name the file without knowing what the build
        // calls it.
        fs::copy_file(qel::test::built(QEL_LIB_MARKER), dir / "libMarker.so");
        fs::create_directories(dir / "Wizards" / "deep");
        // A second file that declares the wizard class, two levels down: only a recursive search
        // may report it.
        fs::copy_file(qel::test::built(QEL_LIB_GUIDOR),
                      dir / "Wizards" / "deep" / "libWizardCopy.so");
        // Has the library extension but plain text inside, so the extension alone must not make it
        // count as a component.
        std::ofstream(dir / "readme.so") << "not a library";
    }

    // Whether the process has mapped the file of that name in this test's folder. Another
    // test's copy, or the build's own library, may stay mapped as long as the process runs.
    bool isMapped(const std::string& fileName) const {
        // The system lists mapped files by their resolved path. If the temporary folder were
        // reached through a symbolic link, the unresolved path would match no line and the check
        // would pass for nothing.
        const std::string path = fs::canonical(dir.path()).string() + "/" + fileName;
        std::ifstream maps("/proc/self/maps");
        std::string line;
        // The path is the last field of a line, after the address range and other columns, so only
        // the end of the line is compared.
        while (std::getline(maps, line))
            if (line.size() >= path.size() &&
                line.compare(line.size() - path.size(), path.size(), path) == 0)
                return true;
        return false;
    }

    test::TempDir dir;
    // Must be declared after dir: members are initialised in order of declaration, and this one
    // uses the folder's path. The marker component leaves a file there when it is loaded.
    test::ScopedEnv marker{"QEL_MARKER_FILE", (dir / "marker").string()};
};

} // namespace

TEST_F(ComponentFolder, LookupReadsMetadataOnlyAndFindsTheClassWhereDeclared) {
    // The cases cover a name in other letter case, a class declared in two files with the search
    // kept flat or made recursive, and a name that no file declares, which gives an empty list and
    // no error.
    struct Case {
        const char* className;
        bool recursive;
        std::vector<std::string> files;
    } cases[] = {
        {"IQELGenericXMLConfig", false, {"libIQELGenericConfig.so"}},
        {"iqelgenericxmlconfig", false, {"libIQELGenericConfig.so"}},
        {"IGWYWizard", false, {"libGuidor.so"}},
        {"IGWYWizard", true, {"libGuidor.so", "libWizardCopy.so"}},
        {"CMarkerThing", false, {"libMarker.so"}},
        {"CQELGenericXMLConfig", true, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        for (const fs::path& p : findComponentFiles(dir.path(), c.className, c.recursive))
            found.push_back(p.filename().string());
        // A folder is not read in a guaranteed order; the expected lists are in alphabetical
        // order.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.files) << c.className;
    }
    // Creating a class from a file that does not declare it loads nothing.
    EXPECT_FALSE(createFromFile<>(dir / "libMarker.so", "IQELGenericXMLConfig"));
    EXPECT_FALSE(createFromFile<>(dir / fs::path(QEL_LIB_PLAIN).filename(), "CMarkerThing"));

    // Two traces are checked: the marker file shows that the component was loaded, and the process
    // map also covers the libraries that leave no marker.
    EXPECT_FALSE(fs::exists(dir / "marker")) << "a file was loaded to read its type library";
    EXPECT_FALSE(isMapped("libMarker.so"));
    EXPECT_FALSE(isMapped(fs::path(QEL_LIB_PLAIN).filename().string()));
    EXPECT_FALSE(isMapped("libIQELGenericConfig.so"));

    // The trace works: loading the marker component does leave it.
    auto object = createFromFile<>(dir / "libMarker.so", "CMarkerThing");
    ASSERT_TRUE(object);
    EXPECT_TRUE(fs::exists(dir / "marker"));
}

// Compares the metadata inside the built files with the constants in the contract headers, so a
// change to an identifier or version on one side only is noticed here.
TEST_F(ComponentFolder, TypeLibraryRecordsTheIdentities) {
    auto tl = readTypeLibrary(dir / "libIQELGenericConfig.so");
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->name, "IQELGenericConfig");
    EXPECT_EQ(tl->version, "1.1");
    EXPECT_EQ(tl->id, LIBID_IQELGenericConfig);
    ASSERT_TRUE(tl->findClass("IQELGenericXMLConfig"));
    EXPECT_EQ(tl->findClass("IQELGenericXMLConfig")->id, CLSID_IQELGenericXMLConfig);
    EXPECT_EQ(tl->findClass("IQELGenericXMLConfig")->defaultInterface, "_IQELGenericXMLConfig");
    ASSERT_TRUE(tl->findInterface("_IQELGenericXMLConfig"));
    EXPECT_EQ(tl->findInterface("_IQELGenericXMLConfig")->id, IQELGenericXMLConfig::IID);

    auto wiz = readTypeLibrary(dir / "libGuidor.so");
    ASSERT_TRUE(wiz);
    EXPECT_EQ(wiz->version, "2.1");
    EXPECT_EQ(wiz->id, LIBID_Guidor);
    EXPECT_EQ(wiz->findClass("IGWYWizard")->id, CLSID_IGWYWizard);
    EXPECT_EQ(wiz->findInterface("_IGWYWizard")->id, IGWYWizard::IID);

    // Text with a library's extension, a missing file, a library without metadata and a folder all
    // give an empty result and raise nothing.
    for (const char* none : {"readme.so", "missing.so"})
        EXPECT_FALSE(readTypeLibrary(dir / none)) << none;
    EXPECT_FALSE(readTypeLibrary(dir / fs::path(QEL_LIB_PLAIN).filename()));
    EXPECT_FALSE(readTypeLibrary(dir.path()));
}

TEST_F(ComponentFolder, LoadErrorsAreRaised) {
    // Turns the outcome of a load into a number: that of the error raised, or 0 if the load
    // succeeds. An exception of another type passes through and fails the test.
    auto numberOf = [](const fs::path& p) {
        try {
            ComponentLibrary::load(p);
        } catch (const AutomationError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(numberOf(dir / "missing.so"), 53);
    EXPECT_EQ(numberOf(dir / "readme.so"), 48);
    EXPECT_EQ(numberOf(dir / fs::path(QEL_LIB_PLAIN).filename()), 453);
}

TEST_F(ComponentFolder, RegisteredClassesAreCreatedByName) {
    test::IsolatedUserDirs isolated;
    auto lib = ComponentLibrary::load(dir / "libIQELGenericConfig.so");
    // The registration functions are called straight from the library's exports, as an outside
    // installer would call them.
    QLibrary q(QString::fromStdString((dir / "libIQELGenericConfig.so").string()));
    auto reg = reinterpret_cast<DllRegisterServerFn>(q.resolve("DllRegisterServer"));
    auto unreg = reinterpret_cast<DllRegisterServerFn>(q.resolve("DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);

    ASSERT_EQ(reg(), hresult::Ok);
    const std::string progId = "IQELGenericConfig.IQELGenericXMLConfig";
    // The search text is only a part of the registered name, which is the library name, a dot and
    // the class name.
    EXPECT_EQ(registeredProgIds("QELGenericXML"), std::vector<std::string>{progId});
    EXPECT_EQ(Settings::get(Hive::ClassesRoot,
                            "CLSID\\" + CLSID_IQELGenericXMLConfig.toString() + "\\InprocServer32",
                            ""),
              fs::canonical(dir / "libIQELGenericConfig.so").string());
    auto object = createByProgId<IQELGenericXMLConfig>(progId);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Name(), "");
    // A registered class without the requested interface gives an empty pointer, just as an
    // unknown name does on the next line.
    EXPECT_FALSE(createByProgId<IGWYWizard>(progId)) << "the object lacks that interface";
    EXPECT_FALSE(createByProgId<>("Nothing.Registered"));

    ASSERT_EQ(unreg(), hresult::Ok);
    EXPECT_TRUE(registeredProgIds("QELGenericXML").empty());
    EXPECT_FALSE(createByProgId<>(progId));
}
