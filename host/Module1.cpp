#include "host/Module1.h"

#include "host/SingleInstance.h"
#include "host/frmMain.h"
#include "platform/GuardedApplication.h"
#include "platform/Paths.h"

namespace host {

int Main(int argc, char** argv) {
    qel::GuardedApplication app(argc, argv);
    // The lock records the program's name, which the application object supplies: it is made
    // first.
    const SingleInstance instance("qelconfig-Configurator");
    if (!instance.acquired())
        return 0;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    frmMain main(std::move(arguments), qel::programDir());
    main.Load();
    main.unloadSplash();
    if (main.StartAborted) {
        main.close();
        return 1;
    }
    main.show();
    return app.exec();
}

} // namespace host
