/*
 * Cuts the extension off a path by first dropping its folders, so a dot in a folder name never
 * counts: "skins.v2/readme" gives an empty string.
 */
#include "DeclarativeUI/LowerCaseExtension.h"

#include <cctype>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

std::string GetLowerCaseExtension(std::string_view inPath)
{
    const std::size_t separator = inPath.find_last_of("/\\");
    const std::string_view name = separator == std::string_view::npos ? inPath : inPath.substr(separator + 1);
    if (name == "." || name == "..")
        return {};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(name.substr(dot));
    // std::tolower is defined only for unsigned char values and EOF, hence the cast before it for
    // negative chars.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
