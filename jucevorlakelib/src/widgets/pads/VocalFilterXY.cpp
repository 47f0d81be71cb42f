#include "widgets/pads/VocalFilterXY.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/IPresetManager.h"

#include "basictools/Exception.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
void ResetToDefaults(IViewControlled& ioView, bool inNotify)
{
    for (const ParamControllerEntry& entry : ioView.GetEntries())
        if (entry.mController)
            entry.mController->SetNormalizedValue(entry.mController->GetDefaultNormalizedValue(), inNotify);
}

void ResetChildren(const SmartComponent& inComponent, bool inNotify)
{
    for (const SmartComponent::LayoutRecord& record : inComponent.GetChildRecords())
        if (record.mChild)
        {
            if (auto* view = dynamic_cast<IViewControlled*>(record.mChild.get()))
                ResetToDefaults(*view, inNotify);
            ResetChildren(*record.mChild, inNotify);
        }
}
} // namespace

VocalFilterComponentXY::VocalFilterComponentXY(const std::string& inName, IViewControllerGenerator* inGenerator,
                                               const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds)
{
    // Y is the second id: a node with one parameter would read past the list.
    if (mParamIds.size() < 2)
        KYV_THROW("vocalfilter ", inName, ": needs two parameters (X and Y), ", mParamIds.size(), " given.");
    RegisterSlot<void()>("initcurrentxy", [this] { InitCurrentXY(); });
}

std::unique_ptr<SmartComponent> VocalFilterComponentXY::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::vector<int> ids = record.IdsWithMainFirst();
    if (!ids.empty() && ids.front() == -1)
        ids.erase(ids.begin());
    auto widget = std::make_unique<VocalFilterComponentXY>(inName, &ioBuilder, ids);
    widget->mPresetManager = ioBuilder.GetShared().mPresetManager;
    return widget;
}

void VocalFilterComponentXY::Write(float inX, float inY)
{
    SetParamNormalizedValue(mParamIds[0], inX, false);
    SetParamNormalizedValue(mParamIds[1], inY, false);
}

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& inEvent)
{
    mDragging = true;
    SmartComponent::mouseDown(inEvent);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& inEvent)
{
    mDragging = false;
    SmartComponent::mouseUp(inEvent);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!mDragging)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    float mx = inEvent.position.x;
    float my = inEvent.position.y;
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    const float dx = mx - cx;
    const float dy = my - cy;
    const float d2 = dx * dx + dy * dy;
    // The radius is the geometric mean of the half width and half height.
    const float r2 = cx * cy;
    if (d2 > r2)
    {
        const float s = 1.0f / std::sqrt(d2 / r2);
        mx = s * dx + cx;
        my = s * dy + cy;
    }
    // A pad of no size keeps its values: divided by 0 they would be NaN,
    // written to both parameters.
    if (w > 0.0f && h > 0.0f)
    {
        mValueX = mx / w;
        mValueY = my / h;
    }
    Write(mValueX, 1.0f - mValueY);
    UpdateViewFromModel(-1);
    SmartComponent::mouseDrag(inEvent);
}

void VocalFilterComponentXY::UpdateViewFromModel(int /*inParamId*/)
{
    if (!isShowing())
        return;
    mValueX = GetParameterController(mParamIds[0]).GetNormalizedValue();
    mValueY = 1.0f - GetParameterController(mParamIds[1]).GetNormalizedValue();
    repaint();
}

void VocalFilterComponentXY::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isShowing())
        UpdateViewFromModel(-1);
}

void VocalFilterComponentXY::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mReferenceHeight = getHeight();
}

void VocalFilterComponentXY::LayoutChildren()
{
    const double w = getWidth();
    const double h = getHeight();
    for (const LayoutRecord& record : GetChildRecords())
        if (record.mChild)
            record.mChild->setSize(static_cast<int>(w * record.mRelW + 0.5), static_cast<int>(h * record.mRelH + 0.5));
    UpdateViewFromModel(-1);
}

void VocalFilterComponentXY::ResetAllParamsToDefault(bool inNotify)
{
    ResetToDefaults(*this, inNotify);
    ResetChildren(*this, inNotify);
}

bool VocalFilterComponentXY::IsLoading()
{
    // A state the host restores is as much a load as a preset the browser
    // loads: either would be overwritten by the move off the centre.
    if (mPresetManager != nullptr && mPresetManager->IsLoadInProgress())
        return true;
    return GetParameterController(mParamIds[0]).IsBusy();
}

void VocalFilterComponentXY::InitCurrentXY()
{
    if (IsLoading())
        return;
    if (mValueX != 0.5f || mValueY != 0.5f)
        return;
    mValueX = 0.6f;
    mValueY = 0.6f;
    Write(0.6f, 1.0f - 0.6f);
    UpdateViewFromModel(-1);
}

void VocalFilterComponentXY::PaintContent(juce::Graphics& ioGraphics)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Sizes follow the height the widget had when it was loaded; loaded with
    // no height, they keep their own (the ratio to 0 would be infinite).
    const float c = mReferenceHeight > 0 ? h / static_cast<float>(mReferenceHeight) : 1.0f;
    const float d = 24.0f * c;
    const float e = d / 2.0f;
    // The ring and the dot are all it draws: the foreground colour of its
    // drawables is theirs, and no background, border or shape is painted.
    const juce::Colour colour = GetCurrentDrawable().GetForeground().GetColour();
    const float l = (w - d) * mValueX;
    const float o = (h - d) * mValueY;
    const float cx = static_cast<float>(getWidth() / 2);
    const float cy = static_cast<float>(getHeight() / 2);
    const float r = std::hypot(l + e - cx, o + e - cy);
    const juce::Rectangle<float> ring(cx - r, cy - r, 2.0f * r, 2.0f * r);
    ioGraphics.setColour(colour);
    ioGraphics.drawEllipse(ring, 2.0f * c);
    ioGraphics.setColour(colour.withAlpha(static_cast<juce::uint8>(51)));
    ioGraphics.fillEllipse(ring);
    ioGraphics.setColour(colour.withAlpha(static_cast<juce::uint8>(204)));
    ioGraphics.fillEllipse(l, o, d, d);
}

} // namespace Vorlake::JuceVorlakeLib
