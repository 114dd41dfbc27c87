// The main of the benchmarks that need a Qt application: the offscreen platform, the
// project's test fonts (when the target names them), an optional set-up once the
// application exists, then the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>

inline int RunGuiBenchmarks(int argc, char** argv, void (*setUp)() = nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef WP_BENCH_FONTCONFIG
    setenv("FONTCONFIG_FILE", WP_BENCH_FONTCONFIG, 0);
#endif
    QGuiApplication app(argc, argv);
    if (setUp) setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
