// Named easing curves for animations: a name from GUI XML is turned into a
// type once, and the type is evaluated on every animation frame.
#pragma once

#include <string_view>

namespace Vorlake::JuceVorlakeLib::EasingCurve
{

enum Type : int
{
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    SineEaseIn,
    SineEaseOut,
    SineEaseInOut,
    CircularEaseIn,
    CircularEaseOut,
    CircularEaseInOut,
    ExponentialEaseIn,
    ExponentialEaseOut,
    ExponentialEaseInOut,
    ElasticEaseIn,
    ElasticEaseOut,
    ElasticEaseInOut,
    BackEaseIn,
    BackEaseOut,
    BackEaseInOut,
    BounceEaseIn,
    BounceEaseOut,
    BounceEaseInOut,
    kTypeCount
};

// The XML names, indexed by type.
extern const std::string_view kNames[kTypeCount];

// The type of exactly that name (case and blanks count); anything else is Linear.
Type FromName(std::string_view inName);

// The eased value of x; x is not clamped. A type outside the table returns x.
// Allocates nothing: it runs on every animation frame.
float Evaluate(float inX, int inType);

} // namespace Vorlake::JuceVorlakeLib::EasingCurve
