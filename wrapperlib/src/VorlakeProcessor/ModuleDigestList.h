#pragma once

// The digest list a build writes beside a bundle's resources, in md5sum's own
// form: "<32 hex digits>  <file name>" a line. Read before a module is
// loaded, from a file a damaged or edited install may have changed: any text
// gives a digest of 32 hex digits or none.

#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

// Empty when the module at inPath is not listed in its folder's digest list
// ("../Resources/modules.md5" beside the folder that holds it; no list, or a
// module the build did not make) or has the digest listed; otherwise why it
// is refused. A module whose headers are whole but whose contents are not (an
// interrupted copy, a damaged disk) crashes inside the linker: this is the
// check that finds it.
std::string CheckModuleDigest(const std::string& inPath);

// The digest listed for inFileName, in lower case (the last line that names
// it wins); empty when no well-formed line names it.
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
        if (line.size() <= kDigestLength + 2 || line.substr(kDigestLength, 2) != "  " ||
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

} // namespace Vorlake::WrapperLib
