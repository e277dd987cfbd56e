// ringfall-sim: the headless driver.
#include "app/sim_driver.h"

int main(int argc, char** argv) { return app::RunSim(argc, argv); }
