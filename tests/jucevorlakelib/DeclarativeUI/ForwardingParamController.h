// A parameter controller that hands every question to another one: the base
// of the tests' controllers that watch or change one part of a binding
// (recorded writes, description flags, the plug-in's learn rule).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace uibuildertest
{
using Vorlake::JuceVorlakeLib::DeclarativeUI::IBoundParameterController;

class ForwardingParamController : public IBoundParameterController
{
public:
    explicit ForwardingParamController(std::unique_ptr<IBoundParameterController> inInner) : mInner(std::move(inInner))
    {
    }
    std::string GetName() const override { return mInner->GetName(); }
    int GetDiscreteValueCount() const override { return mInner->GetDiscreteValueCount(); }
    int GetDiscreteIndex() const override { return mInner->GetDiscreteIndex(); }
    std::vector<std::string> GetDiscreteValueNames() const override { return mInner->GetDiscreteValueNames(); }
    std::string GetTitle() const override { return mInner->GetTitle(); }
    float GetNormalizedValue() const override { return mInner->GetNormalizedValue(); }
    float GetDefaultNormalizedValue() const override { return mInner->GetDefaultNormalizedValue(); }
    bool SetNormalizedValue(float inValue, bool inNotify) override
    {
        return mInner->SetNormalizedValue(inValue, inNotify);
    }
    std::string GetValueText() const override { return mInner->GetValueText(); }
    const Vorlake::MappingTools::ParamMapping* GetMapping() const override { return mInner->GetMapping(); }

protected:
    IBoundParameterController& Inner() const { return *mInner; }

private:
    std::unique_ptr<IBoundParameterController> mInner;
};

} // namespace uibuildertest
