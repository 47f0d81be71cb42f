// What the console tests of the real bundle share.
#pragma once

#include <string>
#include <vector>

namespace remotetest
{

// The environment of a kyv-host run on the bundle: the GL libraries the
// module brings in keep a few objects past its unloading, so, as in the other
// tests that run kyv-host on the bundle, the leak check is left to the
// in-process tests (which keep the module mapped). Extra NAME=VALUE settings
// come first.
inline std::vector<std::string> HostEnvironment(std::vector<std::string> inExtra = {})
{
    inExtra.push_back("ASAN_OPTIONS=detect_leaks=0");
    return inExtra;
}

} // namespace remotetest
