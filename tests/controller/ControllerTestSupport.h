// Shared set-up of the controller tests: a private home and program-data folder
// so that preference and state files never touch the user's own.
#pragma once

#include <string>

namespace controllertest
{

// Points HOME and the program-data folder at a fresh folder of the test run
// (once per process) and returns it.
const std::string& IsolatedHome();

// Number of threads of this process.
int ThreadCount();

} // namespace controllertest
