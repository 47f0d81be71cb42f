// A copy of the shipped resources, in a bundle of the built binaries, whose
// instrument description a test edits.
#pragma once

#include "HostTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace controllertest
{

// inEdit gets the description's text. Returns the description's path.
inline std::string EditedDescription(const std::string& inName, const std::function<void(std::string&)>& inEdit)
{
    namespace fs = std::filesystem;
    // A bundle of the real binaries, as a host finds it.
    const std::string bundle = hosttest::tempDir() + "/" + inName + "/KYV V.vst3";
    const std::string binaries = bundle + "/Contents/x86_64-linux";
    fs::create_directories(binaries);
    for (const char* module : {"KYV V.so", "kyvProcessor.so"})
        fs::create_symlink(std::string(KYV_BUNDLE) + "/Contents/x86_64-linux/" + module, binaries + "/" + module);
    const std::string resources = bundle + "/Contents/Resources";
    fs::copy(KYV_BUNDLE_RESOURCES, resources, fs::copy_options::recursive);
    const std::string description = resources + "/KYV V.xml";
    std::string xml;
    {
        std::ifstream in(description);
        std::stringstream text;
        text << in.rdbuf();
        xml = text.str();
    }
    inEdit(xml);
    std::ofstream(description, std::ios::trunc) << xml;
    return description;
}

} // namespace controllertest
