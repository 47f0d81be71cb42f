// What a widget drawing with OpenGL needs from the editor: the display scale,
// the OpenGL context that is current on the rendering thread, and the shader
// programs by name.
#pragma once

#include "graphics/ShaderLibrary.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class RenderContext
{
public:
    virtual ~RenderContext() = default;

    float GetScaleFactor() const { return mScaleFactor; }
    void SetScaleFactor(float inScale) { mScaleFactor = inScale; }

    juce::OpenGLContext* GetOpenGLContext() const { return mContext; }
    void SetOpenGLContext(juce::OpenGLContext* inContext) { mContext = inContext; }

    // Makes the named program current: nothing happens when it is current
    // already; on first use it is compiled from the shader resources. False
    // when there is no OpenGL context or the program is not available.
    bool LoadShaderProgram(const std::string& inName);
    juce::OpenGLShaderProgram* GetCurrentProgram() const { return mCurrentProgram; }
    const std::string& GetCurrentProgramName() const { return mCurrentName; }
    // Replaces the programs' source (by default the "shaders/" resource folder).
    void SetShaderLibrary(std::unique_ptr<ShaderLibrary> inLibrary);
    ShaderLibrary* GetShaderLibrary() const { return mShaders.get(); }
    // Deletes the compiled programs; called with the context current, before it closes.
    void ReleaseShaderPrograms();

private:
    float mScaleFactor = 1.0f;
    juce::OpenGLContext* mContext = nullptr;
    std::unique_ptr<ShaderLibrary> mShaders;
    juce::OpenGLShaderProgram* mCurrentProgram = nullptr;
    std::string mCurrentName;
};
} // namespace Vorlake::JuceVorlakeLib
