#include "widgets/small/Corners.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/display/WindowResizerButton.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

void SizeConstraint::Apply(juce::Rectangle<int>& ioBounds, juce::Rectangle<int> inPrevious) const
{
    int width = std::max(minWidth, std::min(ioBounds.getWidth(), maxWidth));
    int height = std::max(minHeight, std::min(ioBounds.getHeight(), maxHeight));
    ioBounds.setSize(width, height);
    if (width < 1 || height < 1 || !(aspectRatio > 0.0))
        return;
    const double previous =
        inPrevious.getHeight() < 1
            ? 0.0
            : std::abs(static_cast<double>(inPrevious.getWidth()) / static_cast<double>(inPrevious.getHeight()));
    const double current = std::abs(static_cast<double>(width) / static_cast<double>(height));
    if (previous > current)
    {
        width = static_cast<int>(height * aspectRatio);
        if (width > maxWidth || width < minWidth)
        {
            width = std::clamp(width, minWidth, maxWidth);
            height = static_cast<int>(width / aspectRatio + 0.5);
        }
    }
    else
    {
        height = static_cast<int>(width / aspectRatio);
        if (height > maxHeight || height < minHeight)
        {
            height = std::clamp(height, minHeight, maxHeight);
            width = static_cast<int>(height * aspectRatio + 0.5);
        }
    }
    ioBounds.setSize(width, height);
}

int AvailableHeightBelow(const juce::Component& inParent)
{
    const juce::Rectangle<int> screens = juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    return screens.getBottom() - inParent.getScreenY();
}

namespace
{
// The mouse offset since the press, each rounded to the nearest integer.
juce::Point<int> DragOffset(const juce::MouseEvent& inEvent)
{
    const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
    return {juce::roundToInt(offset.x), juce::roundToInt(offset.y)};
}

void ListenTo(SmartComponent* inParent, ISmartComponentListener& ioListener, SmartComponent*& ioListened)
{
    if (ioListened != nullptr || inParent == nullptr)
        return;
    inParent->AddListener(&ioListener);
    ioListened = inParent;
}

void StopListening(ISmartComponentListener& ioListener, SmartComponent* inParent)
{
    if (inParent != nullptr)
        inParent->RemoveListener(&ioListener);
}

// Keeps the corner in the bottom-right corner of the parent.
void FollowParent(SmartComponent& ioCorner, const SmartComponent& inParent)
{
    ioCorner.setBounds(inParent.getWidth() - ioCorner.getWidth(), inParent.getHeight() - ioCorner.getHeight(),
                       ioCorner.getWidth(), ioCorner.getHeight());
}
} // namespace

// -- Scale corner --------------------------------------------------------------------------------

ScaleCornerComponent::ScaleCornerComponent(const std::string& inName, std::vector<std::string> inResizerNames,
                                           UIBuilder* inBuilder)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mResizerNames(std::move(inResizerNames)),
      mUIBuilder(inBuilder)
{
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
}

ScaleCornerComponent::~ScaleCornerComponent()
{
    StopListening(*this, mListenedParent);
}

std::unique_ptr<SmartComponent> ScaleCornerComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    std::vector<std::string> names;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("resizers", &inNode, nullptr))
    {
        const std::string text = shared.ExpandConstants(std::string(XmlValue(attribute)));
        std::size_t start = 0;
        while (start <= text.size())
        {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            if (comma > start)
                names.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
    }
    auto corner = std::make_unique<ScaleCornerComponent>(inName, std::move(names), &ioBuilder);
    corner->SetMinScale(XMLUtils::GetAttributeWithMax<float>("min-scale", &inNode, shared.GetStyleNode(inNode), 0.25f,
                                                             shared.mDoubleConstants));
    return corner;
}

void ScaleCornerComponent::UpdateAfterChildrenLoading()
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    mResizers.clear();
    if (SmartComponent* root = mUIBuilder != nullptr ? mUIBuilder->GetRootComponent() : nullptr)
        for (const std::string& name : mResizerNames)
            if (auto* resizer = dynamic_cast<IWindowResizer*>(root->FindChild(name, true)))
                mResizers.push_back(resizer);
    mReferenceWidth = static_cast<float>(parent->getWidth());
    ListenTo(parent, *this, mListenedParent);
}

void ScaleCornerComponent::OnResized(SmartComponent* inComponent)
{
    if (inComponent != nullptr && inComponent == GetSmartParent())
        FollowParent(*this, *inComponent);
}

void ScaleCornerComponent::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    mStartBounds = parent->getBounds().toFloat();
    mConstraint.aspectRatio = parent->getHeight() > 0 && parent->getWidth() > 0
                                  ? static_cast<double>(parent->getWidth()) / static_cast<double>(parent->getHeight())
                                  : 0.0;
    // The live drag only scales a picture of the editor.
    parent->SetCachedImageInUse(true, true);
    parent->repaint();
    const float scale = GetRenderScale();
    const int available = AvailableHeightBelow(*parent);
    mConstraint.minWidth = static_cast<int>(mStartBounds.getWidth() / scale * mMinScale);
    mConstraint.minHeight =
        static_cast<int>(std::min(static_cast<float>(available), mStartBounds.getHeight() / scale * mMinScale));
    mConstraint.maxHeight = static_cast<int>(std::min(static_cast<float>(available), mStartBounds.getHeight() / scale));
}

void ScaleCornerComponent::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    const juce::Point<int> d = DragOffset(inEvent);
    juce::Rectangle<int> bounds(0, 0, static_cast<int>(mStartBounds.getWidth()) + d.x,
                                static_cast<int>(mStartBounds.getHeight()) + d.y);
    mConstraint.Apply(bounds, parent->getBounds());
    parent->setBounds(parent->getX(), parent->getY(), bounds.getWidth(), bounds.getHeight());
}

int ScaleCornerComponent::ClosestResolution() const
{
    const SmartComponent* parent = GetSmartParent();
    if (parent == nullptr || mUIBuilder == nullptr)
        return -1;
    const std::vector<Resolution>& resolutions = mUIBuilder->GetShared().mResolutions;
    const float a = mReferenceWidth;
    float b = a;
    for (const IWindowResizer* resizer : mResizers)
        if (resizer->IsSwitchedOn())
            b += static_cast<float>(resizer->GetExtraWidth());
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < resolutions.size(); ++i)
    {
        const float d =
            std::abs(static_cast<float>(resolutions[i].mWidth) / a - static_cast<float>(parent->getWidth()) / b);
        if (best < 0 || d < bestDistance)
        {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

void ScaleCornerComponent::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    const int chosen = ClosestResolution();
    // A nudge of the size makes the resolution change lay the editor out again.
    const int n = chosen != 0 ? -10 : 10;
    juce::Rectangle<int> bounds(0, 0, parent->getWidth() + n, parent->getHeight() + n);
    mConstraint.Apply(bounds, parent->getBounds());
    parent->setBounds(parent->getX(), parent->getY(), bounds.getWidth(), bounds.getHeight());
    parent->SetCachedImageInUse(false, true);
    // The reload is timed on every release, also when the builder knows no
    // resolution to apply.
    CTiming timing("Reload Cache after ScaleCornerComponent change", kLogInfo, "timing");
    if (chosen >= 0)
        mUIBuilder->SetResolution(mUIBuilder->GetShared().mResolutions[static_cast<std::size_t>(chosen)].mName);
}

void ScaleCornerComponent::PaintContent(juce::Graphics& ioGraphics)
{
    const float b = GetRenderScale() * static_cast<float>(mXmlBounds.getWidth()) * 0.25f;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    for (int k = 1; k <= 3; ++k)
    {
        const float kb = static_cast<float>(k) * b;
        ioGraphics.setColour(juce::Colour(0xFF555555u));
        ioGraphics.drawLine(w - kb, h, w, h - kb);
        ioGraphics.setColour(juce::Colour(0xFFD3D3D3u));
        ioGraphics.drawLine(w - kb - 1.0f, h, w, h - kb - 1.0f);
    }
}

// -- Resize corner -------------------------------------------------------------------------------

ResizableCornerComponent::ResizableCornerComponent(const std::string& inName, const std::string& inAttachedName,
                                                   bool inUniform, bool inVertical, bool inHorizontal, int inMinWidth,
                                                   int inMinHeight, int inMaxHeight)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mAttachedComponentName(inAttachedName),
      mUniform(inUniform), mVertical(inVertical), mHorizontal(inHorizontal), mMinWidth(inMinWidth),
      mMinHeight(inMinHeight), mMaxHeight(inMaxHeight)
{
    mConstraint.minWidth = mMinWidth;
    mConstraint.minHeight = mMinHeight;
    if (mHorizontal)
        setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
    else if (mVertical)
        setMouseCursor(juce::MouseCursor::BottomEdgeResizeCursor);
}

ResizableCornerComponent::~ResizableCornerComponent()
{
    StopListening(*this, mListenedParent);
}

std::unique_ptr<SmartComponent> ResizableCornerComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const std::string mode = XMLUtils::GetStringAttribute("mode", &inNode, nullptr, "");
    const auto length = [&](const char* inAttribute, int inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, nullptr);
        return attribute != nullptr ? static_cast<int>(XMLUtils::Detail::Evaluate(attribute, shared.mDoubleConstants))
                                    : inDefault;
    };
    return std::make_unique<ResizableCornerComponent>(
        inName, XMLUtils::GetStringAttribute("attached_comp", &inNode, nullptr, ""), mode == "uniform",
        mode == "vertical", mode == "horizontal", length("resize-min-width", 0), length("resize-min-height", 0),
        length("resize-max-height", 1073741823));
}

void ResizableCornerComponent::UpdateAfterChildrenLoading()
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    mParentWidth = parent->getWidth();
    ListenTo(parent, *this, mListenedParent);
}

void ResizableCornerComponent::OnResized(SmartComponent* inComponent)
{
    if (inComponent != nullptr && inComponent == GetSmartParent())
        FollowParent(*this, *inComponent);
}

void ResizableCornerComponent::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    mStartBounds = parent->getBounds();
    if (mUniform)
        mConstraint.aspectRatio = parent->getHeight() > 0 && parent->getWidth() > 0
                                      ? static_cast<double>(parent->getWidth()) / parent->getHeight()
                                      : 0.0;
    const float scale = GetRenderScale();
    const auto available = static_cast<float>(AvailableHeightBelow(*parent));
    mConstraint.minWidth = static_cast<int>(static_cast<float>(mMinWidth) * scale);
    mConstraint.minHeight = static_cast<int>(std::min(available, static_cast<float>(mMinHeight) * scale));
    mConstraint.maxHeight = static_cast<int>(std::min(available, static_cast<float>(mMaxHeight) * scale));
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    const juce::Point<int> d = DragOffset(inEvent);
    juce::Rectangle<int> bounds = mStartBounds;
    if (!mVertical)
        bounds.setWidth(mStartBounds.getWidth() + d.x);
    if (!mHorizontal)
        bounds.setHeight(mStartBounds.getHeight() + d.y);
    mConstraint.Apply(bounds, parent->getBounds());
    parent->setBounds(mStartBounds.getX(), mStartBounds.getY(), bounds.getWidth(), bounds.getHeight());
}

void ResizableCornerComponent::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    if (GetSmartParent() == nullptr)
        return;
    CTiming timing("Reload Cache after ResizableCornerComponent change", kLogInfo, "timing");
}

void ResizableCornerComponent::PaintContent(juce::Graphics& ioGraphics)
{
    getLookAndFeel().drawCornerResizer(ioGraphics, getWidth(), getHeight(), isMouseOverOrDragging(),
                                       isMouseButtonDown());
}

void RegisterCornerWidgets()
{
    UIBuilder::RegisterWidgetCreator("scalecornercomponent", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return ScaleCornerComponent::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("resizablecornercomponent", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inTitle, bool& /*ioChildren*/) {
        return ResizableCornerComponent::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
