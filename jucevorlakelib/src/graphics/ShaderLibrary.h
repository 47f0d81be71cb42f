// The shader programs of the OpenGL widgets, compiled on first use from the
// resource files "vertex.glsl" (the one vertex stage) and "fragment.glsl".
//
// fragment.glsl holds one section per program, started by a line
//     //! NAME
// A program that differs from another only by preprocessor switches is a
// variant line with no body of its own:
//     //! NAME : BASE DEFINE...
// it compiles BASE's source with "#define DEFINE" lines after its #version.
#pragma once

#include <juce_opengl/juce_opengl.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class ShaderLibrary
{
public:
    // The texts of the two files; nothing is compiled yet.
    ShaderLibrary(std::string inVertexSource, const std::string& inFragmentFile);
    // Reads inFolder + "vertex.glsl" and inFolder + "fragment.glsl" (a missing
    // file leaves every program unavailable).
    static std::unique_ptr<ShaderLibrary> FromFolder(const std::string& inFolder);

    // The fragment source of a program with its variant defines applied; empty
    // for an unknown name.
    std::string GetFragmentSource(const std::string& inName) const;
    // Compiles the program on first use and makes it current; null when the
    // name is unknown or does not compile. GetLastError tells why at the first
    // failure; later calls for a failed name answer null with no error.
    juce::OpenGLShaderProgram* Use(juce::OpenGLContext& inContext, const std::string& inName);
    const std::string& GetLastError() const { return mLastError; }
    // Deletes the compiled programs; their context must be current.
    void Release()
    {
        mPrograms.clear();
        mFailed.clear();
    }

private:
    struct Variant
    {
        std::string base;
        std::string defines;
    };
    std::string mVertex;
    std::map<std::string, std::string> mSections;
    std::map<std::string, Variant> mVariants;
    std::map<std::string, std::unique_ptr<juce::OpenGLShaderProgram>> mPrograms;
    std::set<std::string> mFailed;
    std::string mLastError;
};
} // namespace Vorlake::JuceVorlakeLib
