/*
 * Splits one fragment text into named sections and variant lines, then builds programs from them
 * on request, all with the same vertex source. The constructor only fills the two maps;
 * GetFragmentSource resolves a name against them, and Use compiles that result, keeps the linked
 * program and remembers names that failed. Sources go to the compiler as written, without
 * translation to the context's language.
 */
#include "graphics/ShaderLibrary.h"

#include <fstream>
#include <sstream>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
std::string ReadText(const std::string& inPath)
{
    // A file that cannot be opened inserts nothing, so the result is an empty string rather than
    // an error.
    std::ifstream file(inPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Trim(const std::string& inText)
{
    // The "\r" matters because files are read in binary and getline leaves it at the end of header
    // lines saved with "\r\n".
    const auto first = inText.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return inText.substr(first, inText.find_last_not_of(" \t\r") - first + 1);
}
} // namespace

ShaderLibrary::ShaderLibrary(std::string inVertexSource, const std::string& inFragmentFile)
    : mVertex(std::move(inVertexSource))
{
    std::istringstream lines(inFragmentFile);
    std::string line;
    std::string* current = nullptr;
    while (std::getline(lines, line))
    {
        if (line.rfind("//! ", 0) != 0)
        {
            // Text before the first header, or directly after a variant line, belongs to no
            // section and is dropped.
            if (current != nullptr)
                *current += line + "\n";
            continue;
        }
        const std::string header = line.substr(4);
        const auto colon = header.find(':');
        if (colon == std::string::npos)
        {
            // Map entries keep their address when others are added, so the pointer stays valid. A
            // repeated name appends to its earlier section.
            current = &mSections[Trim(header)];
            continue;
        }
        current = nullptr;
        std::istringstream words(header.substr(colon + 1));
        // "//! Glow : Base A B" gives base "Base" and the defines "#define A\n#define B\n".
        Variant variant;
        words >> variant.base;
        for (std::string define; words >> define;)
            variant.defines += "#define " + define + "\n";
        mVariants[Trim(header.substr(0, colon))] = variant;
    }
}

std::unique_ptr<ShaderLibrary> ShaderLibrary::FromFolder(const std::string& inFolder)
{
    return std::make_unique<ShaderLibrary>(ReadText(inFolder + "vertex.glsl"), ReadText(inFolder + "fragment.glsl"));
}

std::string ShaderLibrary::GetFragmentSource(const std::string& inName) const
{
    if (const auto section = mSections.find(inName); section != mSections.end())
        return section->second;
    const auto variant = mVariants.find(inName);
    if (variant == mVariants.end())
        return {};
    // The base is sought among sections only, so a variant of a variant yields an empty source.
    const auto base = mSections.find(variant->second.base);
    if (base == mSections.end())
        return {};
    // GLSL wants #version first: the switches go right after it.
    std::string source = base->second;
    size_t at = 0;
    // For "#version 120\nvoid main()" the newline is at 12, so the defines go in at 13.
    if (source.rfind("#version", 0) == 0)
        at = source.find('\n') == std::string::npos ? source.size() : source.find('\n') + 1;
    source.insert(at, variant->second.defines);
    return source;
}

juce::OpenGLShaderProgram* ShaderLibrary::Use(juce::OpenGLContext& inContext, const std::string& inName)
{
    mLastError.clear();
    // A program that failed is not compiled again at every frame that asks for it.
    if (mFailed.count(inName) != 0)
        return nullptr;
    auto& program = mPrograms[inName];
    if (program == nullptr)
    {
        const std::string fragment = GetFragmentSource(inName);
        if (fragment.empty())
            mLastError = "No shader program " + inName;
        else
        {
            program = std::make_unique<juce::OpenGLShaderProgram>(inContext);
            if (!program->addVertexShader(mVertex) || !program->addFragmentShader(fragment) || !program->link())
                mLastError = inName + ": " + program->getLastError().toStdString();
        }
        if (!mLastError.empty())
        {
            // Removes the entry that operator[] made above, so the map keeps linked programs only;
            // the reference to it is dead from here.
            mPrograms.erase(inName);
            mFailed.insert(inName);
            return nullptr;
        }
    }
    program->use();
    return program.get();
}
} // namespace Vorlake::JuceVorlakeLib
