// libFuzzer target of the split of a sample slot's stored path (bytes from
// presets and host state): nothing throws, a path in a bank names one of the
// two type folders, and the name and bank are pieces of the path (nothing is
// read past it or made up). The first byte picks
// the bank-subfolder suffix and whether the rest is put below a samples root
// made once in the temporary folder.
#include "SampleBrowser/SamplePathParts.h"

#include <boost/filesystem.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// The samples root, made once and removed when the program ends.
struct Scratch
{
    Scratch()
        : mRoot((boost::filesystem::temp_directory_path() / ("kyv_sample_path_fuzz_" + std::to_string(::getpid())))
                    .string())
    {
        boost::system::error_code error;
        boost::filesystem::create_directories(boost::filesystem::path(mRoot) / "Factory" / "Sub" / "Basic", error);
        boost::filesystem::create_directories(boost::filesystem::path(mRoot) / "User" / "Mine", error);
    }
    ~Scratch()
    {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(mRoot, ignored);
    }
    std::string mRoot;
};

const std::string& Root()
{
    static const Scratch scratch;
    return scratch.mRoot;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize == 0)
        return 0;
    const std::string suffix = (inData[0] & 1) != 0 ? "/Sub" : "";
    std::string path(reinterpret_cast<const char*>(inData + 1), inSize - 1);
    if ((inData[0] & 2) != 0)
        path = Root() + path;
    const Vorlake::JuceVorlakeLib::SamplePathParts parts =
        Vorlake::JuceVorlakeLib::SplitSamplePath(path, Root(), suffix);
    if (parts.mInBank && parts.mTypeFolder != "Factory" + suffix && parts.mTypeFolder != "User" + suffix)
        std::abort();
    std::string generic = path;
    for (char& c : generic)
        if (c == '\\')
            c = '/';
    // A path ending in a separator names the file ".".
    const bool nameInPath = parts.mName == "." || generic.find(parts.mName) != std::string::npos;
    if (!nameInPath || generic.find(parts.mBank) == std::string::npos)
        std::abort();
    return 0;
}
