/*
 * Builds a row of picture handles from an XML node and keeps each in step with one parameter.
 * Handles are placed in an unscaled space as wide as the drawer was when loaded, and one scale
 * transform fits that space to the current width. Values reach the handles through
 * UpdateViewFromModel or a layout, both ending in PositionHandle; mouse input goes the other way,
 * from the pointer to a handle index to a parameter write. Handles and their base columns are
 * stored by parameter id, so an index goes through mParamIds first. UpdateAfterChildrenLoading
 * must run before there is anything to lay out.
 */
#include "widgets/TonquilWaveDrawer.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Ctrl and Shift as held now. The event's own keys count too: an event handled
// after the key went up (queued, or sent by an automation) was still made with it.
juce::ModifierKeys HeldModifiers(const juce::MouseEvent& inEvent)
{
    return juce::ModifierKeys(inEvent.mods.getRawFlags() |
                              juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags());
}
} // namespace

// mUnbound is computed from mSliderCount, so the class must keep declaring mSliderCount first:
// members are initialised in declaration order.
TonquilWaveDrawer::TonquilWaveDrawer(const std::string& inName, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inParamIds, const std::string& inImageName,
                                     int inSliderCount)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds),
      mSliderCount(std::max(inSliderCount, 0)), mUnbound(static_cast<int>(inParamIds.size()) != mSliderCount),
      mImageName(inImageName)
{
    // The given ids are replaced by the plain indices 0..N-1, which gives each handle its own key
    // in the maps. They are not parameter ids, which is why reads and writes of parameters are
    // guarded by mUnbound.
    if (mUnbound)
    {
        mParamIds.resize(static_cast<std::size_t>(mSliderCount));
        for (int i = 0; i < mSliderCount; ++i)
            mParamIds[static_cast<std::size_t>(i)] = i;
    }
}

std::unique_ptr<SmartComponent> TonquilWaveDrawer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::vector<int> ids = record.mParamIds;
    // The list ends up with at least one id, so a slider count of 0 gives an unbound drawer.
    if (ids.empty())
        ids.push_back(record.mParamId);
    const XmlAttribute* image = XMLUtils::GetAttribute("image", &inNode, nullptr);
    if (image == nullptr)
        KYV_THROW("Attribute (", "image", ") required not defined");
    const XmlAttribute* count = XMLUtils::GetAttribute("nb-sliders", &inNode, nullptr);
    if (count == nullptr)
        KYV_THROW("Attribute (", "nb-sliders", ") required not defined");
    // A count that is not a number reads as 0, and the constructor raises a negative one to 0;
    // both give a drawer without handles.
    return std::make_unique<TonquilWaveDrawer>(inName, &ioBuilder, ids, std::string(XmlValue(image)),
                                               std::atoi(std::string(XmlValue(count)).c_str()));
}

void TonquilWaveDrawer::UpdateAfterChildrenLoading()
{
    // The reference width for the base columns and the scale; a later resize must not change it.
    mInitialWidth = getWidth();
    const std::string name = getName().toStdString();
    for (int k = 1; k <= mSliderCount; ++k)
    {
        const int id = mParamIds[static_cast<std::size_t>(k - 1)];
        auto handle = std::make_unique<SmartComponent>(name + "Slider" + std::to_string(k));
        const std::string frame = mImageName + "[" + std::to_string(k) + "]";
        // Frame k of the strip (or the k-th numbered file) is the handle's
        // background image, painted by its look like any other "bg-image".
        if (!handle->LoadNamedImage("bg-image", frame))
            KYV_THROW("Can't find image ", frame, " for tonquil-wavedrawer ", name);
        // A handle without a size of its own takes the picture's.
        int imageWidth = 0;
        int imageHeight = 0;
        if (handle->GetNamedImageSize("bg-image", imageWidth, imageHeight))
            handle->setSize(handle->getWidth() > 0 ? handle->getWidth() : imageWidth,
                            handle->getHeight() > 0 ? handle->getHeight() : imageHeight);
        // Clicks fall through to the drawer, which picks the handle itself by distance, so a press
        // between two handles works too.
        handle->setInterceptsMouseClicks(false, false);
        SmartComponent* child = handle.release();
        AddSmartChild(child);
        child->setVisible(true);
        addAndMakeVisible(child);
        mHandles[id] = child;
        // With a width of 500 and 9 sliders the columns start at 0, 54, ... 436: the second is 500
        // * 0.98 * 1 / 9 = 54.4, rounded.
        mBaseX[id] = static_cast<int>(std::lround(static_cast<float>(mInitialWidth) * 0.98f *
                                                  static_cast<float>(k - 1) / static_cast<float>(mSliderCount)));
    }
    // Set before the layout below, which returns at once while this is false.
    mLoaded = true;
    // The handles are made after the parameters' first values were shown, and
    // no layout follows the loading: left to the next one they would sit piled
    // at the origin, the drawer opening with every drawbar in the same wrong
    // place until a value changed or the editor was resized (and a drawer with
    // no parameters of its own, which follows no value, would keep them there).
    LayoutChildren();
}

// A drawer loaded 400 wide and now 800 by 300 has an unscaled height of 150, which the scale of 2
// turns back into 300.
float TonquilWaveDrawer::UnscaledHeight() const
{
    const int width = getWidth();
    return width > 0 ? static_cast<float>(getHeight()) * static_cast<float>(mInitialWidth) / static_cast<float>(width)
                     : static_cast<float>(getHeight());
}

void TonquilWaveDrawer::LayoutChildren()
{
    if (!mLoaded)
        return;
    const float scale = mInitialWidth > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mInitialWidth) : 1.0f;
    for (const int id : mParamIds)
    {
        if (SmartComponent* handle = mHandles[id])
            handle->setTransform(juce::AffineTransform::scale(scale));
        PositionHandle(id);
    }
}

void TonquilWaveDrawer::UpdateViewFromModel(int inParamId)
{
    if (!mUnbound)
        PositionHandle(inParamId);
}

void TonquilWaveDrawer::PositionHandle(int inParamId)
{
    const auto handle = mHandles.find(inParamId);
    if (handle == mHandles.end() || handle->second == nullptr)
        return;
    // An unbound handle has no value to read and rests at mid height.
    float value = 0.5f;
    if (!mUnbound)
    {
        if (std::find(mParamIds.begin(), mParamIds.end(), inParamId) == mParamIds.end())
            return;
        value = GetParameterController(inParamId).GetNormalizedValue();
    }
    // The share of the way down. Value 0.25 gives e = 0.75: a base column of 400 drifts to 404,
    // and a handle 30 high in a space of 150 gets y = 120 * 0.75 = 90. The drift grows with the
    // base column, so the first handle, at 0, moves straight down.
    const float e = 1.0f - value;
    const int x = static_cast<int>((e * 0.015f + 1.0f) * static_cast<float>(mBaseX[inParamId]));
    SmartComponent& child = *handle->second;
    const int y = static_cast<int>((UnscaledHeight() - static_cast<float>(child.getHeight())) * e);
    child.setBounds(x, y, child.getWidth(), child.getHeight());
}

// The pointer's x is brought into the unscaled space, while its y is only used as a share of the
// height. Columns follow the drift of PositionHandle, so both formulas must change together.
// Loaded 500 wide with 9 sliders and now 1000 wide, a pointer at x = 880 on the bottom edge
// becomes 440; the last column is 442 there and the one before it 386, so index 8 wins. On a tie
// the lower index is kept.
int TonquilWaveDrawer::FindNearestHandle(float inX, float inY) const
{
    if (mSliderCount <= 0)
        return 0;
    const float height = static_cast<float>(std::max(getHeight(), 1));
    const float scale = mInitialWidth > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mInitialWidth) : 1.0f;
    const float ux = scale > 0.0f ? inX / scale : inX;
    int best = 0;
    float bestDistance = 0.0f;
    for (int k = 0; k < mSliderCount; ++k)
    {
        const auto base = mBaseX.find(mParamIds[static_cast<std::size_t>(k)]);
        const float baseX = base != mBaseX.end() ? static_cast<float>(base->second) : 0.0f;
        const int hx = static_cast<int>((inY / height * 0.015f + 1.0f) * baseX);
        const float distance = std::abs(ux - static_cast<float>(hx));
        if (k == 0 || distance < bestDistance)
        {
            best = k;
            bestDistance = distance;
        }
    }
    return std::clamp(best, 0, mSliderCount - 1);
}

// At a height of 200, y = 50 gives 0.75, and a drag below the bottom edge gives 0.
float TonquilWaveDrawer::PointerValue(const juce::MouseEvent& inEvent) const
{
    const float height = static_cast<float>(std::max(getHeight(), 1));
    return 1.0f - std::clamp(inEvent.position.y / height, 0.0f, 1.0f);
}

// Ctrl seen on a press or a drag captures the nearest handle, and later events return it wherever
// the pointer goes. The first press or drag without Ctrl drops the capture and picks by distance
// again.
int TonquilWaveDrawer::TargetOf(const juce::MouseEvent& inEvent)
{
    const bool ctrl = HeldModifiers(inEvent).isCtrlDown();
    if (mCapturedIndex >= 0 && mCapturedIndex < mSliderCount)
    {
        if (ctrl)
            return mCapturedIndex;
        mCapturedIndex = -1;
        return FindNearestHandle(inEvent.position.x, inEvent.position.y);
    }
    const int nearest = FindNearestHandle(inEvent.position.x, inEvent.position.y);
    if (ctrl)
        mCapturedIndex = nearest;
    return nearest;
}

void TonquilWaveDrawer::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mUnbound || mSliderCount <= 0)
        return;
    const int target = TargetOf(inEvent);
    // Opened before the first write and closed in mouseUp, so a whole drag lies within one edit.
    // Both methods test the same condition, which keeps the pair matched.
    BeginEditOfActiveParams(true);
    SetParamNormalizedValue(mParamIds[static_cast<std::size_t>(target)], PointerValue(inEvent), true);
}

void TonquilWaveDrawer::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (mUnbound || mSliderCount <= 0)
        return;
    // Picked anew for each event; a handle the pointer jumps over between two events keeps its
    // value.
    const int target = TargetOf(inEvent);
    SetParamNormalizedValue(mParamIds[static_cast<std::size_t>(target)], PointerValue(inEvent), true);
}

void TonquilWaveDrawer::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    if (mUnbound || mSliderCount <= 0)
        return;
    EndEditOfActiveParams();
}

void TonquilWaveDrawer::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (mUnbound || mSliderCount <= 0)
        return;
    if (HeldModifiers(inEvent).isShiftDown())
    {
        for (const int id : mParamIds)
            SetParamNormalizedValue(id, GetParamDefaultValue(id), true);
        return;
    }
    // Goes straight to the nearest handle, ignoring a Ctrl capture. The reset replaces the value
    // that the press itself set through mouseDown.
    const int id = mParamIds[static_cast<std::size_t>(FindNearestHandle(inEvent.position.x, inEvent.position.y))];
    SetParamNormalizedValue(id, GetParamDefaultValue(id), true);
}

SmartComponent* TonquilWaveDrawer::GetHandle(int inIndex) const
{
    if (inIndex < 0 || inIndex >= mSliderCount)
        return nullptr;
    // Looked up with find, as indexing the map would insert an entry; before loading the result is
    // null.
    const auto it = mHandles.find(mParamIds[static_cast<std::size_t>(inIndex)]);
    return it != mHandles.end() ? it->second : nullptr;
}

// The column is in the unscaled space and without drift. A result of 0 is also the first handle's
// real column, so it does not by itself mean a bad index.
int TonquilWaveDrawer::GetBaseX(int inIndex) const
{
    if (inIndex < 0 || inIndex >= mSliderCount)
        return 0;
    const auto it = mBaseX.find(mParamIds[static_cast<std::size_t>(inIndex)]);
    return it != mBaseX.end() ? it->second : 0;
}

void RegisterTonquilWaveDrawerWidget()
{
    UIBuilder::RegisterWidgetCreator("tonquil-wavedrawer", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inTitle, bool& /*ioChildren*/) {
        return TonquilWaveDrawer::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
