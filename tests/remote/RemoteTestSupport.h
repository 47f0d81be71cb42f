// What the console tests of the real bundle share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// The bytes of the bundle's "Default" preset under another name and bank.
inline std::string PresetNamed(const std::string& inBank, const std::string& inName)
{
    std::ifstream input(std::filesystem::path(KYV_BUNDLE) / "Contents" / "preset" / "KYV V" / "Factory" / "Factory" /
                            "Default",
                        std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    const std::string head = " 7 Default 7 Factory ";
    const std::size_t at = bytes.find(head);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return bytes;
    return bytes.replace(at, head.size(),
                         " " + std::to_string(inName.size()) + " " + inName + " " + std::to_string(inBank.size()) +
                             " " + inBank + " ");
}

} // namespace remotetest
