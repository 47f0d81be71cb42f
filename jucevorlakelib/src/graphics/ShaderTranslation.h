// GLSL sources are written for the compatibility language (#version 120,
// attribute/varying, texture2D, gl_FragColor). A core-profile context no longer
// accepts those words, so before compiling, a source is rewritten for the
// language of the context it is built in.
#pragma once

#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
enum class ShaderStage
{
    kVertex,
    kFragment
};

// The shading language a context compiles.
struct ShadingLanguage
{
    // GLSL version as a number: 120, 150, 330, ...
    int version = 120;
    // A core-profile context: the compatibility words are gone.
    bool core = false;
};

// A shader file's text with its lines joined by "\n", whatever line ends it
// was saved with (a "\r" before each "\n" goes; the last line end too).
std::string JoinShaderLines(std::string_view inFileText);

// The source rewritten for inLanguage. Compatibility contexts get it as it
// is. For a core profile the source's own #version line is replaced by the
// context's, and the stage's words are renamed: in a vertex stage
// "attribute" -> "in" and "varying" -> "out"; in a fragment stage
// "varying" -> "in", "texture2D" -> "texture", "gl_FragColor" -> "fragColor",
// with "out vec4 fragColor;" declared after the #version line. Only whole
// identifiers are renamed.
std::string TranslateShaderSource(const std::string& inSource, ShaderStage inStage, const ShadingLanguage& inLanguage);
} // namespace Vorlake::JuceVorlakeLib
