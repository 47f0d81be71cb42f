// Compiles the programs of resources/shaders for tests and benchmarks (the
// editor has its own loader): vertex.glsl with one "//! NAME" section of
// fragment.glsl.
#pragma once

#include <juce_opengl/juce_opengl.h>

#include <map>
#include <memory>
#include <string>

namespace gltest
{
class ShaderPrograms
{
public:
    ShaderPrograms(juce::OpenGLContext& inContext, const std::string& inFolder);
    // The program made current, or null when it does not compile.
    juce::OpenGLShaderProgram* Use(const std::string& inName);
    std::string GetLastError() const { return mLastError; }

private:
    juce::OpenGLContext& mContext;
    std::string mVertex;
    std::map<std::string, std::string> mFragments;
    std::map<std::string, std::unique_ptr<juce::OpenGLShaderProgram>> mPrograms;
    std::string mLastError;
};
} // namespace gltest
