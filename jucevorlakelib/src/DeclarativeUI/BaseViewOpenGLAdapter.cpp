/*
 * Passes the context notice down before the first frame is drawn, unless a notice from above has
 * already set the shared flag.
 */
#include "DeclarativeUI/BaseViewOpenGLAdapter.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

void BaseViewOpenGLAdapter::RenderOpenGL(juce::Point<int> inOrigin)
{
    if (!mContextNoticeSent)
        PropagateToChildrenA();
    SmartComponent::RenderOpenGL(inOrigin);
}

void BaseViewOpenGLAdapter::PropagateToChildrenA()
{
    mContextNoticeSent = true;
    SmartComponent::PropagateToChildrenA();
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
