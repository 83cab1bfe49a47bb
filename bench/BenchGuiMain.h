// The main function of a benchmark that makes widgets: a QApplication on the offscreen platform
// unless QT_QPA_PLATFORM names another.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

// Expands to a whole main, so it goes once, at file scope, into a program that has no other main.
// The platform variable is set before the QApplication exists, since its constructor picks and
// loads the platform plug-in; an empty value counts as unset. Qt takes its own arguments out of
// argc and argv first, and the benchmark library parses what is left.
#define DRAVO_BENCHMARK_GUI_MAIN()                                                                 \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QApplication app(argc, argv);                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
