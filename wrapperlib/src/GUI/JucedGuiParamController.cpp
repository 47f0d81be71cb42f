#include "GUI/JucedGuiParamController.h"

#include "Params/EditSource.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"

#include "basictools/Log.h"
#include "platform/vst3/stringconvert.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace Vorlake::WrapperLib
{

using namespace JuceVorlakeLib::DeclarativeUI;

namespace
{
bool OnMessageThread()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}
} // namespace

JucedGuiParamController::JucedGuiParamController(BaseController& ioController, std::uint32_t inParamId,
                                                 SmartComponent* inComponent, IViewControlled* inView)
    : GuiParamController(&ioController, inParamId, inComponent), mController(ioController), mComponent(inComponent),
      mView(inView), mAlive(std::make_shared<std::atomic<bool>>(true))
{
}

JucedGuiParamController::~JucedGuiParamController()
{
    mAlive->store(false);
}

std::string JucedGuiParamController::GetName() const
{
    return mController.GetDescriptorOfId(mParamId).mName;
}

std::string JucedGuiParamController::GetTitle() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
}

int JucedGuiParamController::GetDiscreteValueCount() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mItemList != nullptr ? static_cast<int>(descriptor.mItemList->mNames.size()) : 0;
}

int JucedGuiParamController::GetDiscreteIndex() const
{
    const int count = GetDiscreteValueCount();
    if (count <= 1)
        return 0;
    const float value = GetNormalizedValue();
    return std::clamp(static_cast<int>(std::lround(value * static_cast<float>(count - 1))), 0, count - 1);
}

std::vector<std::string> JucedGuiParamController::GetDiscreteValueNames() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mItemList != nullptr ? descriptor.mItemList->mNames : std::vector<std::string>();
}

float JucedGuiParamController::GetNormalizedValue() const
{
    return mController.GetParamValueById(mParamId);
}

float JucedGuiParamController::GetDefaultNormalizedValue() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f;
}

void JucedGuiParamController::SetNormalizedValue(float inValue, bool inNotify)
{
    const float value = std::clamp(inValue, 0.0f, 1.0f);
    // A gesture from the widget: the controller reports begin, perform and
    // end edit to the host around the change.
    mController.PerformEditOnMessageThread(kSourceGesture, mParamId, ParamValue(value));
    if (!inNotify && mView != nullptr)
        return;
    ForwardChange();
}

std::string JucedGuiParamController::GetValueText() const
{
    if (const int count = GetDiscreteValueCount(); count > 0)
        return GetDiscreteValueNames()[static_cast<std::size_t>(GetDiscreteIndex())];
    Steinberg::Vst::String128 text{};
    if (mController.getParamStringByValue(mParamId, GetNormalizedValue(), text) == Steinberg::kResultOk)
        return VST3::StringConvert::convert(text, 128);
    return {};
}

void JucedGuiParamController::OnParamChanged(const ParamValue* /*inValue*/, std::uint32_t /*inOrigin*/)
{
    if (OnMessageThread())
    {
        ForwardChange();
        return;
    }
    // Engine and host threads touch no widget: the refresh is posted, and
    // dropped when the binding went away meanwhile.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync([this, alive = mAlive] {
        if (alive->load())
            ForwardChange();
    });
}

void JucedGuiParamController::ForwardChange()
{
    if (mView != nullptr)
        mView->UpdateViewFromModel(static_cast<int>(mParamId));
}

} // namespace Vorlake::WrapperLib
