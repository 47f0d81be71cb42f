#include "graphics/ShaderTranslation.h"

#include <juce_opengl/juce_opengl.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
bool IsIdentifierChar(char inChar)
{
    return std::isalnum(static_cast<unsigned char>(inChar)) != 0 || inChar == '_';
}

// Renames every whole identifier inFrom of inText to inTo.
std::string RenameIdentifier(const std::string& inText, const std::string& inFrom, const std::string& inTo)
{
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
        if (first == std::string::npos || first >= lineEnd || inSource.compare(first, 2, "//") == 0)
        {
            lineStart = lineEnd + 1;
            continue;
        }
        if (inSource.compare(first, 8, "#version") != 0)
            return inSource;
        return inSource.substr(0, lineStart) + inSource.substr(std::min(lineEnd + 1, inSource.size()));
    }
    return inSource;
}

// The first "major.minor" number of a version string, as two integers.
std::optional<std::pair<int, int>> ReadVersion(const unsigned char* inText)
{
    if (inText == nullptr)
        return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(inText));
    const std::size_t digit = text.find_first_of("0123456789");
    if (digit == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const long major = std::strtol(text.c_str() + digit, &end, 10);
    long minor = 0;
    if (end != nullptr && *end == '.')
        minor = std::strtol(end + 1, nullptr, 10);
    if (major <= 0)
        return std::nullopt;
    return std::make_pair(static_cast<int>(major), static_cast<int>(minor));
}
} // namespace

ShadingLanguage CurrentShadingLanguage()
{
    using namespace juce::gl;
    ShadingLanguage language;
    // "4.50", "1.30 NVIDIA ...", "OpenGL ES GLSL ES 3.00" (not a desktop context).
    const auto version = ReadVersion(glGetString(GL_SHADING_LANGUAGE_VERSION));
    if (!version)
        return language;
    language.version = version->first * 100 + (version->second < 10 ? version->second * 10 : version->second);
    // The profile mask exists from OpenGL 3.2 on; an older context is a
    // compatibility one. Asking an older one would leave a GL error behind
    // for whoever checks next.
    const auto context = ReadVersion(glGetString(GL_VERSION));
    if (context && (context->first > 3 || (context->first == 3 && context->second >= 2)))
    {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        language.core = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    }
    return language;
}

std::string TranslateShaderSource(const std::string& inSource, ShaderStage inStage, const ShadingLanguage& inLanguage)
{
    if (!inLanguage.core)
        return inSource;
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
        body = RenameIdentifier(body, "texture2D", "texture");
        body = RenameIdentifier(body, "gl_FragColor", "fragColor");
    }
    return header + body;
}
} // namespace Vorlake::JuceVorlakeLib
