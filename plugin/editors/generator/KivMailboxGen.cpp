// Writes the shipped mailbox file into a data folder: KivMailboxGen <data folder>
// (the file goes to <data folder>/Mailbox/).
#include <cstdio>
#include <exception>

#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/generator/ShippedMailbox.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        kiv::CmbxHandler set;
        set.SetWriteFolder(argv[1]);
        set.Load(kiv::kShippedMailboxType, true);
        kiv::FillShippedMailbox(set);
        if (!set.Save())
            return 1;
        std::printf("mailbox file of fieldbus type %d written below %s\n", kiv::kShippedMailboxType,
                    argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
