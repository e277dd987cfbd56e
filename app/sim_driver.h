// The headless driver: runs the scenes frame by frame at a fixed frame time, fed by a script, an
// autoplay bot or nothing, and reports the final state as JSON.
#pragma once

#include "app/run_setup.h"

namespace app {

/// Runs ringfall-sim with its command line; returns the process exit status.
int RunSim(int argc, char** argv);

}  // namespace app
