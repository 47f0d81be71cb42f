// libFuzzer target of the shader files of the OpenGL widgets: any file text
// joins into the same lines without their CR line ends, a compatibility
// context gets the joined text unchanged, and a core-profile one gets its own
// #version line first and none of the compatibility words the stage renames.
#include "graphics/ShaderTranslation.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
bool IsIdentifierChar(char inChar)
{
    return std::isalnum(static_cast<unsigned char>(inChar)) != 0 || inChar == '_';
}

// Whether inWord stands in inText as a whole identifier.
bool HasWord(std::string_view inText, std::string_view inWord)
{
    for (std::size_t at = inText.find(inWord); at != std::string_view::npos; at = inText.find(inWord, at + 1))
    {
        const std::size_t end = at + inWord.size();
        if ((at == 0 || !IsIdentifierChar(inText[at - 1])) && (end == inText.size() || !IsIdentifierChar(inText[end])))
            return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view file(reinterpret_cast<const char*>(inData), inSize);
    const std::string source = JoinShaderLines(file);
    // One line end per line of the file but its last; a CR ends a line only
    // once (a line of its own ending in CR keeps that one).
    const auto newlines = [](std::string_view inText) { return std::count(inText.begin(), inText.end(), '\n'); };
    const bool endsWithNewline = !file.empty() && file.back() == '\n';
    if (source.size() > file.size() || newlines(source) != newlines(file) - (endsWithNewline ? 1 : 0) ||
        (source.find("\r\n") != std::string::npos && file.find("\r\r\n") == std::string_view::npos))
        std::abort();
    for (const ShaderStage stage : {ShaderStage::kVertex, ShaderStage::kFragment})
    {
        if (TranslateShaderSource(source, stage, {450, false}) != source)
            std::abort();
        const std::string translated = TranslateShaderSource(source, stage, {330, true});
        std::string header = "#version 330\n";
        if (stage == ShaderStage::kFragment)
            header += "out vec4 fragColor;\n";
        if (translated.rfind(header, 0) != 0)
            std::abort();
        const std::string_view body = std::string_view(translated).substr(header.size());
        static const std::vector<std::string_view> vertexWords = {"attribute", "varying"};
        static const std::vector<std::string_view> fragmentWords = {"varying", "texture2D", "gl_FragColor"};
        for (const std::string_view word : stage == ShaderStage::kVertex ? vertexWords : fragmentWords)
            if (HasWord(body, word))
                std::abort();
    }
    return 0;
}
