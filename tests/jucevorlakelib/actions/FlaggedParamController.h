// A builder whose parameter bindings also tell the description flags the
// plug-in reads from its parameter descriptors. The test decides them by the
// parameter's name: which names hold sample paths, are reset before a mini
// preset load, are kept out of presets, or reset to a value of their own.
#pragma once

#include "../DeclarativeUI/ForwardingParamController.h"
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "actions/MiniPresetManager.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace actiontest
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

struct DescriptionRules
{
    using NameTest = std::function<bool(const std::string&)>;
    NameTest mPathData = [](const std::string&) { return false; };
    NameTest mResetBeforeLoad = [](const std::string&) { return false; };
    NameTest mStorable = [](const std::string&) { return true; };
    // Parameters that reset to another value than their default.
    std::map<std::string, float> mResetValues;
    // The plug-in applies a preset or a state.
    std::function<bool()> mBusy = [] { return false; };
    // Sees every block handed to a data parameter: its name and the size given.
    std::function<void(const std::string&, std::size_t)> mDataWritten = [](const std::string&, std::size_t) {};
};

class FlaggedController : public uibuildertest::ForwardingParamController,
                          public IDataParameterController,
                          public Vorlake::JuceVorlakeLib::IParameterDescriptionFlags
{
public:
    FlaggedController(std::unique_ptr<IBoundParameterController> inInner, const DescriptionRules& inRules)
        : ForwardingParamController(std::move(inInner)), mRules(inRules)
    {
    }
    std::size_t GetDataSize() const override { return Data() != nullptr ? Data()->GetDataSize() : 0; }
    bool IsDataParameter() const override { return Data() != nullptr && Data()->IsDataParameter(); }
    std::vector<std::uint8_t> GetData() const override
    {
        return Data() != nullptr ? Data()->GetData() : std::vector<std::uint8_t>();
    }
    bool SetData(const void* inData, std::size_t inSize, bool inNotify) override
    {
        mRules.mDataWritten(GetName(), inSize);
        return Data() != nullptr && Data()->SetData(inData, inSize, inNotify);
    }
    bool IsPathData() const override { return mRules.mPathData(GetName()); }
    bool IsResetBeforeLoad() const override { return mRules.mResetBeforeLoad(GetName()); }
    bool IsStorable() const override { return mRules.mStorable(GetName()); }
    bool IsBusy() const override { return mRules.mBusy(); }
    std::optional<float> GetResetValue() const override
    {
        const auto it = mRules.mResetValues.find(GetName());
        return it != mRules.mResetValues.end() ? std::optional<float>(it->second) : std::nullopt;
    }

private:
    IDataParameterController* Data() const { return dynamic_cast<IDataParameterController*>(&Inner()); }
    const DescriptionRules& mRules;
};

class FlaggedBuilder : public uibuildertest::TestBuilder
{
public:
    FlaggedBuilder(SmartComponent* inRoot, ParameterModel& ioModel, int inSlot, DescriptionRules inRules)
        : TestBuilder(inRoot, ioModel, inSlot), mRules(std::move(inRules))
    {
    }
    std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent* inComponent,
                                                                    IViewControlled* inView) override
    {
        auto inner = TestBuilder::CreateViewController(inParamId, inComponent, inView);
        return inner != nullptr ? std::make_unique<FlaggedController>(std::move(inner), mRules) : nullptr;
    }

private:
    DescriptionRules mRules;
};

} // namespace actiontest
