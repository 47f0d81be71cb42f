/*
 * Rewrites compatibility GLSL into core-profile GLSL by plain text replacement, without parsing
 * it. RenderContext first normalises a file's line ends with JoinShaderLines, then passes the text
 * through TranslateShaderSource for each stage. There the old #version line is taken out, the
 * stage's words are renamed and a new header is put in front.
 */
#include "graphics/ShaderTranslation.h"

#include <algorithm>
#include <cctype>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
bool IsIdentifierChar(char inChar)
{
    // The cast is needed because isalnum is undefined for negative char values, which non-ASCII
    // bytes can give.
    return std::isalnum(static_cast<unsigned char>(inChar)) != 0 || inChar == '_';
}

// Renames every whole identifier inFrom of inText to inTo.
std::string RenameIdentifier(const std::string& inText, const std::string& inFrom, const std::string& inTo)
{
    // Everything before "at" has already been copied or replaced. A rejected match leaves "at"
    // alone, so its text is copied by a later append. Renaming "varying" to "in" turns "varying
    // vec2 varying2;" into "in vec2 varying2;", as the "2" makes the second match part of a longer
    // word.
    std::string result;
    result.reserve(inText.size());
    std::size_t at = 0;
    for (std::size_t found = inText.find(inFrom); found != std::string::npos; found = inText.find(inFrom, found + 1))
    {
        const bool startsWord = found == 0 || !IsIdentifierChar(inText[found - 1]);
        const std::size_t end = found + inFrom.size();
        const bool endsWord = end == inText.size() || !IsIdentifierChar(inText[end]);
        if (!startsWord || !endsWord || found < at)
            continue;
        result.append(inText, at, found - at);
        result += inTo;
        at = end;
    }
    result.append(inText, at, std::string::npos);
    return result;
}

// The source without its #version line, which only blank and comment lines may precede.
std::string WithoutVersionLine(const std::string& inSource)
{
    std::size_t lineStart = 0;
    while (lineStart < inSource.size())
    {
        std::size_t lineEnd = inSource.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = inSource.size();
        const std::size_t first = inSource.find_first_not_of(" \t\r", lineStart);
        // "\n" is not among the skipped characters, so a blank line stops the search exactly at
        // lineEnd.
        if (first == std::string::npos || first >= lineEnd || inSource.compare(first, 2, "//") == 0)
        {
            lineStart = lineEnd + 1;
            continue;
        }
        if (inSource.compare(first, 8, "#version") != 0)
            return inSource;
        // Lines ahead of the directive are kept. The min covers a #version line that ends the text
        // without "\n": lineEnd + 1 would then be past the size and substr would throw.
        return inSource.substr(0, lineStart) + inSource.substr(std::min(lineEnd + 1, inSource.size()));
    }
    return inSource;
}
} // namespace

std::string JoinShaderLines(std::string_view inFileText)
{
    std::string text;
    text.reserve(inFileText.size());
    std::size_t lineStart = 0;
    while (lineStart < inFileText.size())
    {
        std::size_t lineEnd = inFileText.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = inFileText.size();
        std::string_view line = inFileText.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The separator goes before each line but the first, which is why the last line end
        // disappears: "a\r\nb\r\n" becomes "a\nb".
        if (lineStart != 0)
            text += '\n';
        text += line;
        lineStart = lineEnd + 1;
    }
    return text;
}

std::string TranslateShaderSource(const std::string& inSource, ShaderStage inStage, const ShadingLanguage& inLanguage)
{
    if (!inLanguage.core)
        return inSource;
    // The old directive has to go, since GLSL accepts #version only ahead of all other code and
    // the new header takes that place.
    std::string body = WithoutVersionLine(inSource);
    std::string header = "#version " + std::to_string(inLanguage.version) + "\n";
    if (inStage == ShaderStage::kVertex)
    {
        body = RenameIdentifier(body, "attribute", "in");
        body = RenameIdentifier(body, "varying", "out");
    }
    else
    {
        header += "out vec4 fragColor;\n";
        body = RenameIdentifier(body, "varying", "in");
        // Matching whole words leaves longer names such as "texture2DLod" as they are.
        body = RenameIdentifier(body, "texture2D", "texture");
        body = RenameIdentifier(body, "gl_FragColor", "fragColor");
    }
    return header + body;
}
} // namespace Vorlake::JuceVorlakeLib
