// The fixtures' request for a builder with lazy hidden pages, given with the
// build flags of a test's build: a bit no build flag uses, taken off before
// the flags reach the builder (which hands every bit on to the components).
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"

namespace kyvtest
{
constexpr int kLazyPages = 1 << 20;

inline void ApplyBuildRequest(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, int inRequest)
{
    ioBuilder.SetLazyHiddenPages((inRequest & kLazyPages) != 0);
    ioBuilder.SetBuildFlags(inRequest & ~kLazyPages);
}
} // namespace kyvtest
