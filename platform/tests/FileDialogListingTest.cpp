// The real file dialogs list a folder by the names of its files: none of them is opened, so that a
// file whose reading never ends (the kernel's log in /proc) cannot keep the program waiting.
#include "platform/Prompts.h"
#include "testing/ModalDriver.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace qel;

namespace {

// The files of a folder that anything opens while it is watched (the folder itself aside).
class OpenedFiles {
public:
    explicit OpenedFiles(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0)
            watch_ = ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    }
    ~OpenedFiles() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool watching() const { return fd_ >= 0 && watch_ >= 0; }
    // The names opened since the last call.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return out;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_ISDIR) == 0 && event->len > 0)
                    out.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    int watch_ = -1;
};

} // namespace

// An open and a save dialog on a folder of files whose names do not tell what they hold: each
// dialog lists them with an icon and a type, and no file is opened for it.
TEST(FileDialogListing, NoFileOfTheFolderIsOpenedToListIt) {
    ASSERT_FALSE(promptHandler());
    test::TempDir folder;
    const std::vector<std::string> files = {"kmsg", "gateway.cfg", "notes"};
    for (const std::string& name : files)
        std::ofstream(folder / name) << "<?xml version=\"1.0\"?>\n<Configuration/>\n";
    OpenedFiles opened(folder.path());
    ASSERT_TRUE(opened.watching());
    const std::string at = folder.path().string();
    const QString shown = QString::fromStdString(at);
    const struct {
        const char* kind;
        std::function<std::optional<std::string>()> show;
    } dialogs[] = {
        {"open", [&] { return openFileDialog("Open", "All files (*)", at); }},
        {"save", [&] { return saveFileDialog("Save", "All files (*)", at + "/plant.cfg"); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.kind);
        bool listed = false;
        test::driveModal(
            "",
            [&](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                ASSERT_NE(dialog, nullptr);
                auto* model = dialog->findChild<QFileSystemModel*>();
                ASSERT_NE(model, nullptr);
                // Listed once every file has its row with its type, which the model asks for
                // each file as it takes it in.
                listed = QTest::qWaitFor(
                    [&] {
                        const QModelIndex root = model->index(shown);
                        if (model->rowCount(root) != static_cast<int>(files.size()))
                            return false;
                        for (int row = 0; row < model->rowCount(root); ++row)
                            if (model->type(model->index(row, 0, root)).isEmpty())
                                return false;
                        return true;
                    },
                    10000);
                const QModelIndex root = model->index(shown);
                for (int row = 0; row < model->rowCount(root); ++row)
                    EXPECT_FALSE(model->fileIcon(model->index(row, 0, root)).isNull())
                        << model->fileName(model->index(row, 0, root)).toStdString();
                EXPECT_FALSE(model->fileIcon(model->index(QDir::homePath())).isNull())
                    << "the folders the dialog offers aside";
                w->grab().save(QString::fromStdString(
                    (test::artifactDir() / (std::string("file-dialog-listing-") + d.kind + ".png"))
                        .string()));
                dialog->reject();
            },
            d.show, 20000);
        EXPECT_TRUE(listed) << "the dialog lists the folder's files";
        EXPECT_THAT(opened.names(), ::testing::IsEmpty());
    }
    setFileDialogFolder("");
}
