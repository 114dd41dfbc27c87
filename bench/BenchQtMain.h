// The main of the benchmarks that draw through Qt: the Qt application of BenchGuiMain.h
// with the Qt graphics installed.
#pragma once

#include "BenchGuiMain.h"
#include "platform/qt/QtCanvasDevice.h"

inline int RunQtBenchmarks(int argc, char** argv) { return RunGuiBenchmarks(argc, argv, InstallQtGraphics); }
