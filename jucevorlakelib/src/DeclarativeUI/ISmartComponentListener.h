// The observer interface of widgets; actions are seen through it by the build
// context. The widget layer adds its notifications here.
#pragma once

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class ISmartComponentListener
{
public:
    virtual ~ISmartComponentListener() = default;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
