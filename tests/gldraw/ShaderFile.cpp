/*
 * Splits the fragment file into named sections once, at construction, then compiles a program when
 * it is first asked for and keeps it for later calls. Use needs the context active on the calling
 * thread, since it compiles and binds there.
 */
#include "ShaderFile.h"

#include <fstream>
#include <sstream>

namespace gltest
{
namespace
{
std::string ReadFile(const std::string& inPath)
{
    std::ifstream file(inPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

ShaderPrograms::ShaderPrograms(juce::OpenGLContext& inContext, const std::string& inFolder)
    : mContext(inContext), mVertex(ReadFile(inFolder + "/vertex.glsl"))
{
    std::istringstream lines(ReadFile(inFolder + "/fragment.glsl"));
    std::string line;
    std::string* current = nullptr;
    while (std::getline(lines, line))
    {
        // After "//! Blur" the lines go to section "Blur". Lines before the first such header are
        // dropped, and a repeated name adds to its earlier section.
        if (line.rfind("//! ", 0) == 0)
            current = &mFragments[line.substr(4)];
        else if (current != nullptr)
            *current += line + "\n";
    }
}

juce::OpenGLShaderProgram* ShaderPrograms::Use(const std::string& inName)
{
    auto& program = mPrograms[inName];
    if (program == nullptr)
    {
        const auto fragment = mFragments.find(inName);
        if (fragment == mFragments.end())
            return nullptr;
        program = std::make_unique<juce::OpenGLShaderProgram>(mContext);
        if (!program->addVertexShader(mVertex) || !program->addFragmentShader(fragment->second) || !program->link())
        {
            mLastError = program->getLastError().toStdString();
            // With the slot empty again, the next call compiles anew instead of binding a program
            // that failed.
            program.reset();
            return nullptr;
        }
    }
    program->use();
    return program.get();
}
} // namespace gltest
