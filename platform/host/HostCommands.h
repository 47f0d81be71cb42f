// The kyv-host command line: info, params, render and state.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kyvhost
{

// Runs one command; returns the process exit code (0 success, 1 plug-in or file
// failure, 2 usage error). Results go to out, errors to err.
int runHostCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kyvhost
