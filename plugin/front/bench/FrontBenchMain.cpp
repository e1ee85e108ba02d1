// The main of the plug-in front's benchmarks: the plug-in library needs an application object,
// and every prompt it raises while measuring takes its default answer, so nothing waits on a user.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "platform/Prompts.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qel::setPromptHandler([](const qel::Prompt& p) { return qel::defaultAnswer(p); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qel::setPromptHandler({});
    return 0;
}
