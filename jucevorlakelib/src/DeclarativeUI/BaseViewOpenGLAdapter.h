// The root component of an instrument slot's view inside the editor.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// A slot's view is built into an editor whose OpenGL context already exists,
// so the context-created notice the editor's root passed on at the context's
// start has gone by for its widgets, and an OpenGL widget would never make its
// texture. The adapter takes part in every OpenGL pass and passes the notice
// on to its widgets at its first frame (render thread, context current), then
// renders them; a later notice from the root is passed on as usual.
class BaseViewOpenGLAdapter : public SmartComponent
{
public:
    explicit BaseViewOpenGLAdapter(const std::string& inName) : SmartComponent(inName) {}

    bool UsesOpenGL() const override { return true; }
    void RenderOpenGL(juce::Point<int> inOrigin) override;
    // The context-created notice.
    void PropagateToChildrenA() override;
    bool HasPassedContextNotice() const { return mContextNoticeSent; }

private:
    // Render thread only (the notice and the passes both run there).
    bool mContextNoticeSent = false;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
