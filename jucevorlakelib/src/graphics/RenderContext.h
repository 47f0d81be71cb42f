// What a widget drawing with OpenGL needs from the editor: the display scale
// and the OpenGL context that is current on the rendering thread.
#pragma once

#include <juce_opengl/juce_opengl.h>

#include <functional>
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

    // Makes the named shader program current; the loader is installed by the
    // editor, which owns the compiled programs. False when there is none.
    bool LoadShaderProgram(const std::string& inName)
    {
        mCurrentProgram = mShaderLoader ? mShaderLoader(inName) : nullptr;
        return mCurrentProgram != nullptr;
    }
    juce::OpenGLShaderProgram* GetCurrentProgram() const { return mCurrentProgram; }
    void SetShaderLoader(std::function<juce::OpenGLShaderProgram*(const std::string&)> inLoader)
    {
        mShaderLoader = std::move(inLoader);
    }

private:
    float mScaleFactor = 1.0f;
    juce::OpenGLContext* mContext = nullptr;
    juce::OpenGLShaderProgram* mCurrentProgram = nullptr;
    std::function<juce::OpenGLShaderProgram*(const std::string&)> mShaderLoader;
};
} // namespace Vorlake::JuceVorlakeLib
