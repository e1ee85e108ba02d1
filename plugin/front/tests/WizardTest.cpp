// Wizard add-ins: which libraries are offered and in what order, what is never loaded, the
// selection window, and -33 running the chosen wizard.
#include "FrontTestSupport.h"

#include <gmock/gmock.h>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "plugin/front/CAddIn.h"
#include "plugin/front/frmSelectAddIn.h"
#include "testing/ModalDriver.h"
#include "testing/TestFolders.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

namespace kivfront {
namespace {
namespace fs = std::filesystem;

fs::path fixture(const std::string& target) {
    return qel::test::buildDir() / "tests/fixtures/wizards" / ("lib" + target + ".so");
}

class Wizards : public InProcessFixture {
protected:
    Wizards() : marker(markerDir / "loaded"), markerEnv("QEL_WIZARD_MARKER", marker.string()) {
        fs::create_directories(wizards / "a");
        fs::copy_file(fixture("qelwizard_alpha"), wizards / "z.so");
        fs::copy_file(fixture("qelwizard_beta"), wizards / "a" / "b.so");
    }
    // Files in the wizard folder that are no usable wizard.
    void addBadInput() {
        fs::copy_file(fixture("qelwizard_other"), wizards / "other.so");
        fs::copy_file(fixture("qelwizard_iconfault"), wizards / "c.so");
        fs::copy_file(fixture("qelwizard_namefault"), wizards / "n.so");
        std::ofstream(wizards / "empty.so");
        std::ofstream(wizards / "text.so") << "this is no library\n";
        fs::create_directory_symlink(wizards, wizards / "a" / "loop");
    }
    kiv::WizardList list(bool useRegistry = false) {
        return kiv::ListWizardsBeside(folder.path(), kiv::kWizardServerClass, useRegistry);
    }
    // -33 with the selection window handled by act: the reply.
    std::string newByWizard(const std::function<void(QWidget*)>& act) {
        std::string key;
        qel::test::driveModal("frmSelectAddIn", act, [&] { driver->action(-33, key); });
        return key;
    }

    fs::path wizards = folder.path() / "Wizards";
    qel::test::TempDir markerDir;
    fs::path marker;
    qel::test::ScopedEnv markerEnv;
};

TEST_F(Wizards, FolderFilesComeBeforeSubfoldersAndBadFilesAreSkipped) {
    addBadInput();
    // A wizard in the per-user data folder is never run.
    fs::create_directories(qel::userDataDir() / "Wizards");
    fs::copy_file(fixture("qelwizard_alpha"), qel::userDataDir() / "Wizards" / "u.so");

    const kiv::WizardList found = list();
    EXPECT_THAT(found.Names, ::testing::ElementsAre("Alpha wizard", "Beta wizard"));
    ASSERT_EQ(found.Classes.size(), 2u);
    EXPECT_EQ(found.Classes[0], (wizards / "z.so").string());
    EXPECT_EQ(found.Classes[1], (wizards / "a" / "b.so").string());
    ASSERT_EQ(found.Icons.size(), 2u);
    EXPECT_TRUE(found.Icons[0] && found.Icons[0]->pixelColor(5, 5) == QColor(40, 140, 60));
    EXPECT_FALSE(found.Icons[1]);
    EXPECT_FALSE(fs::exists(marker)) << "a library without the wizard class was loaded";
}

TEST_F(Wizards, RegisteredClassesContainingTheNameAreCandidates) {
    const std::string clsid = "{B4D2E3F5-6C7E-4F80-91A2-B3C4D5E6F708}";
    using qel::Hive;
    using qel::Settings;
    ASSERT_TRUE(Settings::set(Hive::ClassesRoot, "QelTestWizard.CGWYWizardPlus\\CLSID", "", clsid));
    ASSERT_TRUE(Settings::set(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32", "",
                              fixture("qelwizard_alpha").string()));
    ASSERT_TRUE(Settings::set(Hive::ClassesRoot, "QelTestWizard.cgwywizard\\CLSID", "", clsid));
    const kiv::WizardList found = list(true);
    EXPECT_THAT(found.Names, ::testing::ElementsAre("Alpha wizard"));
    EXPECT_THAT(found.Classes, ::testing::ElementsAre("QelTestWizard.CGWYWizardPlus"));
}

TEST_F(Wizards, NoWizardAnswersCancelWithoutTheWindow) {
    fs::remove_all(wizards);
    std::string key;
    driver->action(-33, key);
    EXPECT_EQ(key, "Cancel");
}

// What the window shows: the wizards with their icons (built-in picture 2 where none), the blank
// item last, the texts of the language.
TEST_F(Wizards, WindowShowsEveryWizardAndTheBlankItem) {
    newByWizard([this](QWidget* w) {
        auto* view = w->findChild<QListWidget*>("ListView1");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(w->windowTitle().toStdString(), T(1208));
        ASSERT_EQ(view->count(), 3);
        EXPECT_EQ(view->item(0)->text().toStdString(), "Alpha wizard");
        EXPECT_EQ(view->item(1)->text().toStdString(), "Beta wizard");
        EXPECT_EQ(view->item(2)->text().toStdString(), T(1199));
        EXPECT_EQ(view->currentRow(), 0);
        const QImage shown =
            view->item(1)->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, kiv::frmSelectAddIn::BuiltInPicture(2)) << "wizard without icon";
        // The plug-in's icon 0 as the window's.
        int32_t first = 0;
        const qel::PicturePtr own = object->Icon(first);
        ASSERT_TRUE(own);
        EXPECT_EQ(w->windowIcon().pixmap(own->size()).toImage().convertToFormat(own->format()),
                  *own);
        EXPECT_TRUE(w->grab().save(
            QString::fromStdString((qel::test::artifactDir() / "wizard-choice.png").string())));
        w->findChild<QPushButton*>("cmdCancel")->click();
    });
}

// The reply of -33 and the wizard that ran, per way of leaving the window.
TEST_F(Wizards, ChoiceDecidesReplyAndWizard) {
    enum class Leave { OK, DoubleClick, Cancel, CloseBox };
    struct Case {
        const char* what;
        int row;
        bool tick;
        Leave leave;
        std::string reply;
        std::string wizard; // empty: none ran
    };
    const Case cases[] = {
        {"blank, OK", 2, false, Leave::OK, "Cancel", ""},
        {"blank, ticked", 2, true, Leave::OK, "NoWizardInNewMenuCancel", ""},
        {"Cancel, ticked", 0, true, Leave::Cancel, "Cancel", ""},
        {"close box, ticked", 1, true, Leave::CloseBox, "Cancel", ""},
        {"second, double click", 1, false, Leave::DoubleClick, "RebuildNewCfg", "Beta wizard"},
        {"first, ticked, OK", 0, true, Leave::OK, "NoWizardInNewMenuRebuildNewCfg", "Alpha wizard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useNewConfiguration();
        const std::string reply = newByWizard([&c](QWidget* w) {
            auto* view = w->findChild<QListWidget*>("ListView1");
            view->setCurrentRow(c.row);
            w->findChild<QCheckBox*>("Check1")->setChecked(c.tick);
            switch (c.leave) {
            case Leave::OK:
                w->findChild<QPushButton*>("cmdOK")->click();
                break;
            case Leave::DoubleClick:
                emit view->itemDoubleClicked(view->item(c.row));
                break;
            case Leave::Cancel:
                w->findChild<QPushButton*>("cmdCancel")->click();
                break;
            case Leave::CloseBox:
                w->close();
                break;
            }
        });
        EXPECT_EQ(reply, c.reply);
        const pugi::xml_node root = driver->config->document_element();
        EXPECT_EQ(root.attribute("Wizard").as_string(), c.wizard);
        if (!c.wizard.empty()) {
            EXPECT_EQ(root.attribute("Configurator").as_string(), (*driver)->Name());
        }
    }
}

// The configuration a wizard makes starts from the bytes of a start, whatever file was open
// before: the file it is saved to holds nothing of that one.
TEST_F(Wizards, AWizardsConfigurationHoldsNothingOfTheFileOpenBefore) {
    std::string startOptions;
    driver->action(-11, startOptions); // the link library, which holds the image
    const qel::test::TempDir dir;
    const auto saveAs = [&](const fs::path& file) {
        state().ConfigName = "line"; // named already: no name window
        int16_t device = qel::DevDisk;
        std::string path = file.string(), language;
        (*driver)->Config(device, driver->options, path, language, driver->config);
        return readFile(file);
    };
    const auto byWizard = [&] {
        useNewConfiguration();
        const std::string reply = newByWizard([](QWidget* w) {
            w->findChild<QListWidget*>("ListView1")->setCurrentRow(0);
            w->findChild<QPushButton*>("cmdOK")->click();
        });
        ASSERT_EQ(reply, "RebuildNewCfg");
    };
    byWizard();
    const std::string fresh = saveAs(dir.path() / "fresh.cfg");
    ASSERT_EQ(fresh.size(), 16368u);

    // Another site's file: a second node's name in its slot, and bytes of an older version of
    // the program where this one writes nothing.
    std::string site = fresh;
    const std::string tank = "aTkn"; // "Tank", its bytes pair by pair as the image keeps them
    std::copy(tank.begin(), tank.end(), site.begin() + 1044 + 20);
    for (size_t i = 900; i < 1020; ++i) {
        site[i] = static_cast<char>(0xA0 + i % 31);
    }
    const fs::path siteFile = dir.path() / "site.cfg";
    std::ofstream(siteFile, std::ios::binary) << site;
    int16_t device = qel::DevDisk;
    std::string path = siteFile.string(), language;
    driver->config = (*driver)->Config(device, driver->options, path, language);
    ASSERT_TRUE(driver->config) << "the site's file is open";

    byWizard();
    const std::string made = saveAs(dir.path() / "after.cfg");
    EXPECT_EQ(made.find(tank), std::string::npos) << "the site's node name came along";
    EXPECT_TRUE(made == fresh) << "the wizard's configuration carries the site's bytes";
}

} // namespace
} // namespace kivfront
