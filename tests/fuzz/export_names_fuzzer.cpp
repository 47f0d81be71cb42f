// libFuzzer target of the pack exports' text rules: any pack or preset name
// becomes one entry of the export folder, any text a YAML value that holds no
// raw line break or control character, and any host slugs file three slugs.
#include "SoundDesignManager/SDExportBundle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);

    const std::string safe = SafeExportComponent(text);
    if (safe.find_first_of("/\\") != std::string::npos || safe.find("..") != std::string::npos || safe == ".")
        std::abort();
    if (!safe.empty())
    {
        const std::filesystem::path folder = "/export";
        if ((folder / safe).lexically_normal().parent_path() != folder)
            std::abort();
    }

    const std::string value = YamlScalar(text);
    if (value != text)
    {
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            std::abort();
        for (const char c : value)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                std::abort();
    }
    else
        for (const char c : value)
            if (c == '\n' || c == '\r')
                std::abort();

    const std::vector<std::string> slugs = ParseHostSlugs(text);
    if (slugs.size() != 3)
        std::abort();
    for (const std::string& slug : slugs)
        if (slug.empty() || slug.find('\n') != std::string::npos)
            std::abort();
    return 0;
}
