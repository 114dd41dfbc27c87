// The main of the benchmarks that draw through Qt: the offscreen platform, the project's
// test fonts (when the target names them) and the Qt graphics, then the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>

#include "platform/qt/QtCanvasDevice.h"

inline int RunQtBenchmarks(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef WP_BENCH_FONTCONFIG
    setenv("FONTCONFIG_FILE", WP_BENCH_FONTCONFIG, 0);
#endif
    QGuiApplication app(argc, argv);
    InstallQtGraphics();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
