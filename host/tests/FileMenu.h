#pragma once
// For the host's widget tests with the real plug-in (includes GoogleTest): File > Save As and
// File > Open chosen with the mouse, the file windows answered with the file, as the user does.
#include "ConfigurationFile.h"
#include "MenuChoice.h"

#include "host/frmMain.h"
#include "testing/PromptExpectations.h"

#include <filesystem>
#include <optional>

namespace hosttest {

// File > Save As to the file; the name window of a configuration without a name takes its
// proposal.
inline void saveFileAs(host::frmMain& main, const std::filesystem::path& file) {
    {
        qel::ExpectPrompts prompts;
        prompts.expect(qel::Prompt::Kind::SaveFile, "",
                       qel::PromptAnswer{qel::mb::OK, file.string(), true});
        const NameWindowConfirmer nameWindow;
        choose(main, main.mnuFile, main.mnuFilemnuSaveas);
    }
    ASSERT_EQ(main.FilePath, file.string());
}

// File > Open of the file. `definitions`: the answer to the question whether the changed mailbox
// definitions are written first, which must come then; without it no question may come.
inline void openFile(host::frmMain& main, const std::filesystem::path& file,
                     std::optional<int> definitions = std::nullopt) {
    {
        qel::ExpectPrompts prompts;
        if (definitions)
            prompts.expectMessageStyled("", qel::mb::YesNoCancel | qel::mb::Question, *definitions);
        prompts.expect(qel::Prompt::Kind::OpenFile, "",
                       qel::PromptAnswer{qel::mb::OK, file.string(), true});
        choose(main, main.mnuFile, main.mnuFileOpen);
    }
    ASSERT_EQ(main.FilePath, file.string());
}

} // namespace hosttest
