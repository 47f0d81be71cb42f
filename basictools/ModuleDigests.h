// The check a module of a bundle passes before it is loaded: the linker maps
// whatever the file's headers describe, so a copy whose headers are whole but
// whose contents are not (an interrupted copy, a damaged disk) crashes the
// process inside the loader. The build writes the digests of a bundle's
// modules beside its resources, in md5sum's own form, and every listed module
// is compared with its line before it is loaded.
#pragma once

#include <string>
#include <string_view>

namespace Vorlake
{

// The digest list's file name, in the "Resources" folder beside a bundle's
// module folder: "Contents/Resources/modules.md5" for the modules of
// "Contents/<architecture>/", "Contents/Shared/Resources/modules.md5" for the
// libraries of "Contents/Shared/x64/".
inline constexpr const char* kModuleDigestsName = "modules.md5";

// Empty when the module file may be handed to the loader; otherwise why it
// is refused. The path may also be a ".vst3" bundle folder, standing for its
// module; a bare library name (a system library) is not checked, nor a file
// the loader refuses itself (cut short, no module: Win32Layer::CheckElfFile).
// A module in a bundle's module folder (links resolved) needs its bundle's
// digest list, a list that names it and the digest listed there. Outside a
// bundle a list beside the module folder is honoured the same way when there
// is one.
std::string CheckModuleDigest(const std::string& inPath);

// The digest listed for inFileName, in lower case (the last line that names
// it wins); empty when no well-formed line names it. A line is
// "<32 hex digits>  <file name>", or "<32 hex digits> *<file name>" as md5sum
// writes a digest it took in binary mode: the same name.
inline std::string FindListedDigest(std::string_view inList, std::string_view inFileName)
{
    constexpr std::size_t kDigestLength = 32;
    const auto isHex = [](char inChar) {
        return (inChar >= '0' && inChar <= '9') || (inChar >= 'a' && inChar <= 'f') || (inChar >= 'A' && inChar <= 'F');
    };
    std::string found;
    while (!inList.empty())
    {
        const std::size_t end = inList.find('\n');
        std::string_view line = inList.substr(0, end);
        inList = end == std::string_view::npos ? std::string_view() : inList.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() <= kDigestLength + 2 ||
            (line.substr(kDigestLength, 2) != "  " && line.substr(kDigestLength, 2) != " *") ||
            line.substr(kDigestLength + 2) != inFileName)
            continue;
        bool hex = true;
        for (std::size_t i = 0; i < kDigestLength && hex; ++i)
            hex = isHex(line[i]);
        if (!hex)
            continue;
        found.assign(line.substr(0, kDigestLength));
        for (char& c : found)
            if (c >= 'A' && c <= 'F')
                c = static_cast<char>(c - 'A' + 'a');
    }
    return found;
}

} // namespace Vorlake
