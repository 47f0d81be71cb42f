// GLSL sources are written for the compatibility language (#version 120,
// attribute/varying, texture2D, gl_FragColor). A core-profile context no longer
// accepts those words, so before compiling, a source is rewritten for the
// language of the context it is built in.
#pragma once

#include <string>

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

// The language of the current context (a context must be current). A context
// that reports no version is taken as the compatibility language.
ShadingLanguage CurrentShadingLanguage();

// The source rewritten for inLanguage. Compatibility contexts get it as it
// is. For a core profile the source's own #version line is replaced by the
// context's, and the stage's words are renamed: in a vertex stage
// "attribute" -> "in" and "varying" -> "out"; in a fragment stage
// "varying" -> "in", "texture2D" -> "texture", "gl_FragColor" -> "fragColor",
// with "out vec4 fragColor;" declared after the #version line. Only whole
// identifiers are renamed.
std::string TranslateShaderSource(const std::string& inSource, ShaderStage inStage, const ShadingLanguage& inLanguage);
} // namespace Vorlake::JuceVorlakeLib
