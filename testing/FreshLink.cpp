#include "testing/FreshLink.h"

#include "platform/EventPump.h"

#include <dlfcn.h>

namespace qel::test {

namespace {

// GWYCOM_Close of the link library loaded in the process, by its soname: the test program may
// link it, or the plug-in may have bound it from its own folder (where it is the same file).
void closeLinkLibrary() {
    void* library = ::dlopen("libgwycom.so", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    if (auto* close = reinterpret_cast<void (*)()>(::dlsym(library, "GWYCOM_Close")))
        close();
    ::dlclose(library);
}

} // namespace

void FreshLink::install() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLink);
}

void FreshLink::OnTestStart(const ::testing::TestInfo&) {
    closeLinkLibrary();
}

void FreshLink::OnTestEnd(const ::testing::TestInfo&) {
    closeLinkLibrary();
    pumpEvents();
}

} // namespace qel::test
