// The plug-in object as the host makes it from the library file: creation, the application name,
// product data, icons and the vendor picture, ports, and unloading the library.
#include "FrontTestSupport.h"

#include "platform/ComponentLibrary.h"
#include "platform/Settings.h"
#include "testing/TestErrors.h"

#include <QImage>

#include <dlfcn.h>
#include <fstream>

namespace kivfront {
namespace {

namespace fs = std::filesystem;
using qel::Hive;

// The stream is a temporary, so the file is flushed and closed when the statement ends, before the
// plug-in reads it. Binary mode keeps the \r\n line ends of the ini text as they are.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Replaces the first occurrence. When the text is not found, the check fails with the wanted text
// in the message, so a case cannot quietly run on an unedited file.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

// The answer is what action returns. The key goes in empty, and whatever the action writes to it
// is dropped.
std::string query(qel::test::PluginDriver& driver, int32_t index) {
    std::string key;
    return driver.action(index, key);
}

using PluginObject = LibraryFixture;

// --- creation and the application name

TEST_F(PluginObject, ApplicationNameFollowsTheAssignedFieldbus) {
    struct Case {
        const char* what;
        std::string from, to;
        const char* appName;
    };
    // An empty "from" writes the shipped text unedited. The assigned value becomes the suffix of
    // the name: 1 gives \1, 5 gives \5. With the section spelled [assigned] the suffix is gone, so
    // the section name counts in its exact letter case.
    const Case cases[] = {
        {"shipped", "", "", "KIVVRNConfig\\1"},
        {"another fieldbus", "DefaultValue=1\r\nOffset=-1", "DefaultValue=5\r\nOffset=-1",
         "KIVVRNConfig\\5"},
        {"other letter case", "[Assigned]", "[assigned]", "KIVVRNConfig"},
    };
    // Read once before the loop, so that each case edits the shipped text and not what the case
    // before it wrote.
    const std::string shipped = readFile(folder / "radova.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(folder / "radova.ini",
                  c.from.empty() ? shipped : replaced(shipped, c.from, c.to));
        create();
        EXPECT_EQ(query(*driver, -48), c.appName);
        driver.reset();
    }
}

TEST_F(PluginObject, MissingProductFileFailsTheCreation) {
    fs::remove(folder / "radova.ini");
    try {
        create();
        // A fatal failure returns from the test and throws nothing by default, so the handler
        // below sees errors of create() alone.
        FAIL() << "the object was created without radova.ini";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_EQ(e.source(), "ClassInitialize");
        // The file name is joined with a backslash even though the folder path has the separators
        // of the platform.
        EXPECT_EQ(e.description(), folder.path().string() + "\\radova.ini file not found");
    }
}

TEST_F(PluginObject, ReleasedObjectLetsTheLibraryUnload) {
    create();
    EXPECT_EQ(driver->operator->()->Name(), "GWY");
    const std::string path = folder.library().string();
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, so this proves that
    // create() loaded it. The handle is also one more reference, which keeps canUnload callable
    // after the object is gone.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the library is not loaded while its object lives";
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), qel::hresult::SFalse);
    driver.reset();
    EXPECT_EQ(canUnload(), qel::hresult::Ok);
    // Gives back the reference taken above. While it was held, the library would stay loaded and
    // the last check would fail. canUnload must not be called from here on.
    dlclose(handle);
    qel::freeUnusedLibraries();
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library stays loaded after its last object was released";
}

// --- product data

TEST_F(PluginObject, ProductDataComesFromTheSettingsStoreOrItsDefaults) {
    create();
    EXPECT_EQ((*driver)->Name(), "GWY");
    EXPECT_EQ(query(*driver, -47), "GWY Config Tool");
    EXPECT_EQ(query(*driver, -38), "1.0");
    // The second object has to be created after the values are stored, because the test expects
    // them from a new object and not from this one.
    driver.reset();

    const std::string key = productKey("KIVVRNConfig\\1");
    ASSERT_TRUE(qel::Settings::set(Hive::LocalMachine, key, "ProductName", "Pump gateway"));
    ASSERT_TRUE(qel::Settings::set(Hive::LocalMachine, key, "ProgramName", "Pump tool"));
    ASSERT_TRUE(qel::Settings::set(Hive::LocalMachine, key, "ProductVersion", "2.5"));
    // Product values of the current user's hive are not product data.
    ASSERT_TRUE(qel::Settings::set(Hive::CurrentUser, key, "ProductVersion", "9.9"));
    create();
    EXPECT_EQ((*driver)->Name(), "Pump gateway");
    EXPECT_EQ(query(*driver, -47), "Pump tool");
    EXPECT_EQ(query(*driver, -38), "2.5");
}

TEST_F(PluginObject, ProductValueThatDoesNotConvertFailsTheCreation) {
    struct Case {
        const char* name;
        const char* value;
        bool fails;
    };
    // "70000" is a number but needs more than 16 bits, and "0x" is a prefix without digits. For
    // the flags, "TRUE" and "-1" convert while "maybe" and "yes" do not.
    const Case cases[] = {
        {"ProductData", "four", true}, {"ProductData", "7", false},
        {"GWYType", "0x", true},       {"GWYType", "70000", true},
        {"NoWizard", "maybe", true},   {"NoWizard", "TRUE", false},
        {"NoPassword", "-1", false},   {"MailboxesVisible", "yes", true},
    };
    const std::string key = productKey("KIVVRNConfig\\1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        ASSERT_TRUE(qel::Settings::set(Hive::LocalMachine, key, c.name, c.value));
        // Zero stands for a creation without an error, so comparing with zero covers both kinds of
        // case.
        const int32_t number = qel::test::errorNumberOf([&] { create(); });
        EXPECT_EQ(number != 0, c.fails) << number;
        driver.reset();
        // Without this a bad value would still be stored in the next case and make its creation
        // fail too.
        qel::Settings::removeValue(Hive::LocalMachine, key, c.name);
    }
}

// --- icons and the vendor picture

TEST_F(PluginObject, IconsAreBuiltInUntilANumberedFileReplacesThem) {
    fs::create_directories(folder / "icons");
    create();
    // Asks the same object anew on each call, so the checks below also show that files added after
    // the creation are noticed.
    auto icon = [&](int32_t i) { return (*driver)->Icon(i); };
    ASSERT_TRUE(icon(1));
    // Index 0 gives the same picture as index 1. The built-in icons end at 27, so 28 has none
    // until a file supplies it.
    EXPECT_EQ(*icon(0), *icon(1));
    EXPECT_TRUE(icon(27));
    EXPECT_FALSE(icon(28));
    EXPECT_NE(*icon(26), *icon(27));

    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(
        red.save(QString::fromStdString((folder / "icons" / "28-extra.ico").string()), "ICO"));
    EXPECT_TRUE(icon(28)) << "a file numbered 28 continues the built-in icons";
    // Of two files for one number the first by name wins.
    ASSERT_TRUE(blue.save(QString::fromStdString((folder / "icons" / "03b.ico").string()), "ICO"));
    // Saved after 03b.ico, so red cannot win by being the older file. The upper-case extension is
    // accepted as well.
    ASSERT_TRUE(red.save(QString::fromStdString((folder / "icons" / "03a.ICO").string()), "ICO"));
    ASSERT_TRUE(icon(3));
    EXPECT_EQ(icon(3)->pixelColor(4, 4), QColor(Qt::red));
    // Index 103 looks for files beginning with "03" as well.
    EXPECT_EQ(icon(103)->pixelColor(4, 4), QColor(Qt::red));
    // A corrupt file leaves the built-in icon.
    const QImage builtIn5 = *icon(5);
    writeFile(folder / "icons" / "05.ico", "not an icon");
    ASSERT_TRUE(icon(5));
    EXPECT_EQ(*icon(5), builtIn5);
}

TEST_F(PluginObject, VendorPictureIsTheFileBesideThePluginOrTheBuiltInOne) {
    create();
    const auto builtIn = (*driver)->Picture();
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->size(), QSize(496, 283));

    // An unreadable picture counts like a missing one: the built-in picture comes back. The same
    // object is asked throughout, so the file is looked up again on each call.
    writeFile(folder / "qel.bmp", "corrupt");
    EXPECT_EQ(*(*driver)->Picture(), *builtIn);

    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    fs::remove(folder / "qel.bmp");
    // The size of 40 by 30 differs from the built-in 496 by 283, so the size alone tells which
    // picture was returned.
    ASSERT_TRUE(green.save(QString::fromStdString((folder / "qel.bmp").string()), "BMP"));
    // "\QEL.BMP" is found whatever the letter case of the file.
    EXPECT_EQ((*driver)->Picture()->size(), QSize(40, 30));
}

} // namespace
} // namespace kivfront
