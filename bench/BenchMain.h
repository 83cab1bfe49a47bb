// The main function of a benchmark that needs a Qt application object (QProcess, timers, ...).
#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Defines a complete main around a QCoreApplication, which is constructed before the first
// benchmark runs and outlives Shutdown, so that Qt classes which need it find it throughout. Use
// it once per program, at file scope. Qt sees argc and argv first, then the benchmark library.
#define DRAVO_BENCHMARK_QT_MAIN()                                                                  \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
