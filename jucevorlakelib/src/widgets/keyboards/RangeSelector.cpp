#include "widgets/keyboards/RangeSelector.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "VorlakeImageManager.h"
#include "graphics/AColour.h"
#include "widgets/keyboards/KeyboardBases.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
std::vector<int> ListOf(int inStartId, int inStopId, int inSplitStopId, int inSplitStartId)
{
    std::vector<int> ids{inStartId, inStopId};
    if (inSplitStopId != -1)
        ids.push_back(inSplitStopId);
    if (inSplitStartId != -1)
        ids.push_back(inSplitStartId);
    return ids;
}
} // namespace

RangeSelector::RangeSelector(const std::string& inName, IViewControllerGenerator* inGenerator, int inStartId,
                             int inStopId, int inSplitStopId, int inSplitStartId,
                             const std::array<std::optional<juce::Image>, 2>& inMarkerImages)
    : SmartComponent(inName),
      IViewControlled(inGenerator, ListOf(inStartId, inStopId, inSplitStopId, inSplitStartId), this),
      mStartId(inStartId), mStopId(inStopId), mSplitStopId(inSplitStopId), mSplitStartId(inSplitStartId),
      mMarkerImages(inMarkerImages)
{
    // A zone parameter the instrument lacks is named in the build error: the
    // selector would otherwise show an empty zone and ignore every drag.
    for (int i = 0; i < 2; ++i)
        if (GetEntries()[static_cast<std::size_t>(i)].mController == nullptr)
            KYV_THROW("RangeSelector ", inName, ": zone parameter ", GetEntries()[static_cast<std::size_t>(i)].mParamId,
                      " does not exist");
    const float start = ValueOf(0);
    const float stop = ValueOf(1);
    if (stop < start)
        KYV_THROW("Value param ", mStopId, " is lower than value param ", mStartId);
    for (const float value : {start, stop})
        if (value < 0.0f || value > 1.0f)
            KYV_THROW("Param Value should be normalized ", value);
}

std::unique_ptr<SmartComponent> RangeSelector::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const auto own = [&](const char* inAttribute) -> std::optional<std::string> {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, nullptr);
        if (attribute == nullptr)
            return std::nullopt;
        return shared.ExpandBase(std::string(XmlValue(attribute)));
    };
    bool internal = false;
    if (const auto flag = own("internal"))
        internal = std::atoi(flag->c_str()) > 0;
    const auto parameter = [&](const char* inAttribute, bool inRequired) {
        const std::optional<std::string> text = own(inAttribute);
        if (!text)
        {
            if (inRequired)
                XMLUtils::ThrowRequiredAttribute(inAttribute, inName);
            // An absent split parameter matches no id (0 is a real parameter).
            return -1;
        }
        bool flag = internal;
        return ResolveParamId(inName, shared, *text, flag);
    };
    const int start = parameter("param-id-start", true);
    const int stop = parameter("param-id-stop", true);
    const int splitStop = parameter("split-param-stop", false);
    const int splitStart = parameter("split-param-start", false);
    std::array<std::optional<juce::Image>, 2> images;
    const char* imageAttributes[2] = {"selector-img-path1", "selector-img-path2"};
    for (std::size_t i = 0; i < 2; ++i)
        if (const auto path = own(imageAttributes[i]))
            images[i] = VorlakeImageManager::GetInstance()->GetCachedImage(*path);
    auto selector = std::make_unique<RangeSelector>(inName, &ioBuilder, start, stop, splitStop, splitStart, images);
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("selector-color", &inNode, nullptr))
        selector->mSelectorColour = AColour::ColourFromAttribute(colour, shared);
    return selector;
}

float RangeSelector::ValueOf(int inIndex)
{
    const auto& entries = GetEntries();
    if (inIndex < 0 || inIndex >= static_cast<int>(entries.size()) ||
        !entries[static_cast<std::size_t>(inIndex)].mController)
        return 0.0f;
    return entries[static_cast<std::size_t>(inIndex)].mController->GetNormalizedValue();
}

int RangeSelector::GetMarkerX(int inMarker)
{
    if (mKeyboardChild == nullptr)
        return 0;
    const juce::Rectangle<int> keyboard = mKeyboardChild->getBounds();
    return static_cast<int>(static_cast<float>(keyboard.getWidth() - 1) * ValueOf(inMarker) +
                            static_cast<float>(keyboard.getX()));
}

void RangeSelector::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    mKeyboardChild = FindChild(name + "_Child", false);
    if (mKeyboardChild == nullptr)
        KYV_THROW("Midi Zone should have a keyboard child name ", name, "_Child");
    mKeyboardChild->addMouseListener(this, true);
}

void RangeSelector::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mInitialWidth = std::max(1, getWidth());
    mWidthKnown = true;
    mGrabTolerance = 10.0f;
}

void RangeSelector::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // Layouts during the build come before the reference width is known.
    if (mWidthKnown)
        mGrabTolerance = static_cast<float>(getWidth()) * 10.0f / static_cast<float>(mInitialWidth);
}

void RangeSelector::SetKeyboardDrawing(bool inDraws)
{
    if (auto* drawable = dynamic_cast<IDrawableComponent*>(mKeyboardChild))
    {
        drawable->mDrawsItself = inDraws;
        mKeyboardChild->repaint();
    }
}

void RangeSelector::mouseDown(const juce::MouseEvent& inEvent)
{
    // Events of the keyboard child arrive in its own coordinates, while the
    // markers stand in the selector's: taken as they come, a keyboard placed
    // away from the selector's left edge would grab and drag the markers off
    // by its offset.
    const juce::Point<int> point = inEvent.getEventRelativeTo(this).getPosition();
    mDragging = false;
    for (int i = 0; i < 2; ++i)
        if (std::abs(static_cast<float>(point.x - GetMarkerX(i))) < mGrabTolerance && point.y <= 10)
        {
            mDraggedParameter = GetParamIdFromIdx(i);
            mDragging = true;
            SetKeyboardDrawing(false);
            break;
        }
}

void RangeSelector::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (mDragging && mKeyboardChild != nullptr)
    {
        // In the selector's coordinates, as for the press.
        const juce::Point<int> point = inEvent.getEventRelativeTo(this).getPosition();
        const juce::Rectangle<int> keyboard = mKeyboardChild->getBounds();
        const float span = static_cast<float>(std::max(1, keyboard.getWidth() - 1));
        const float v = std::clamp(static_cast<float>(point.x - keyboard.getX()) / span, 0.0f, 1.0f);
        // The markers may cross: the held one hands the drag to the other.
        if (mDraggedParameter == mStartId && v > ValueOf(1))
            mDraggedParameter = mStopId;
        else if (mDraggedParameter == mStopId && v < ValueOf(0))
            mDraggedParameter = mStartId;
        CLog::Write("gui", kLogNotice, "Drag (", getName().toStdString(), ": val = ", v, " for param ",
                    mDraggedParameter);
        SetDraggedParamValue(v);
    }
    repaint();
}

void RangeSelector::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    mDragging = false;
    SetKeyboardDrawing(true);
}

void RangeSelector::SetDraggedParamValue(float inValue)
{
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mParamId == mDraggedParameter && entry.mController)
        {
            entry.mController->BeginEdit();
            entry.mController->SetNormalizedValue(inValue, false);
            entry.mController->EndEdit();
            return;
        }
}

void RangeSelector::UpdateViewFromModel(int inParamId)
{
    if (inParamId != -1 && (inParamId == mSplitStopId || inParamId == mSplitStartId))
    {
        float value = 0.0f;
        for (const ParamControllerEntry& entry : GetEntries())
            if (entry.mParamId == inParamId && entry.mController)
                value = entry.mController->GetNormalizedValue();
        mDraggedParameter = inParamId == mSplitStopId ? mStopId : mStartId;
        SetDraggedParamValue(value);
    }
    repaint();
}

void RangeSelector::PaintDebugFrame(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintDebugFrame(ioGraphics);
    if (mKeyboardChild == nullptr)
        return;
    const int width = getWidth();
    const int height = getHeight();
    const int x0 = GetMarkerX(0);
    const int x1 = GetMarkerX(1);
    ioGraphics.setColour(juce::Colour(static_cast<juce::uint8>(85), static_cast<juce::uint8>(85),
                                      static_cast<juce::uint8>(85), static_cast<juce::uint8>(128)));
    ioGraphics.fillRect(0, 0, x0, height);
    ioGraphics.fillRect(x1, 0, width - x1, height);
    for (int i = 0; i < 2; ++i)
    {
        int m = i == 0 ? x0 : x1;
        const std::optional<juce::Image>& image = mMarkerImages[static_cast<std::size_t>(i)];
        if (image.has_value())
        {
            if (!image->isValid())
                continue;
            if (i == 1)
                m -= image->getWidth();
            const int x = m < 0 ? 0 : std::min(m, width - image->getWidth());
            ioGraphics.drawImage(*image, x, 0, image->getWidth(), height, 0, 0, image->getWidth(), image->getHeight());
            continue;
        }
        ioGraphics.setColour(mSelectorColour);
        juce::Path triangle;
        triangle.addTriangle(static_cast<float>(m - 7), 0.0f, static_cast<float>(m + 7), 0.0f, static_cast<float>(m),
                             10.0f);
        ioGraphics.fillPath(triangle);
        if (height > 0)
            ioGraphics.fillRect(m, 0, 1, height);
    }
}

} // namespace Vorlake::JuceVorlakeLib
