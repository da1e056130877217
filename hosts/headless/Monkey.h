#pragma once
// Random play of many games with invariant checks after every frame.
#include "hosts/headless/Driver.h"
#include "hosts/headless/TraceWriter.h"
namespace headless {
int runMonkey(const Options& options, TraceWriter& trace);
}
