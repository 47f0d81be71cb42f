/*
 * Shows one message beside an anchor widget, either as a bubble drawn here or inside a template
 * component. SetAnchor copies the anchor's placement values, SetTemplate picks the mode, and
 * ShowMessages fills in the text and sets the size. Each placement ends in Reposition, which needs
 * the final size and also decides mOnLeft. PaintContent reads that side together with the arrow
 * measures ShowMessages stored, so the pointer faces the anchor.
 */
#include "widgets/containers/TooltipComponent.h"

#include "basictools/RegularFile.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kAllCorners = 15;
constexpr int kSideGap = 5;

int Truncate(float inValue)
{
    // The cast cuts towards zero, so 3.9 gives 3 and -3.9 gives -3: offsets of either sign lose
    // their fraction in the same way.
    return static_cast<int>(inValue);
}
} // namespace

std::string TooltipComponent::MarkerPath(const std::string& inProgramDataFolder)
{
    return (std::filesystem::path(inProgramDataFolder) / "Vorlake" / kMarkerFile).string();
}

TooltipComponent::TooltipComponent(const std::string& inName) : OpenGLRenderedSmartComponent(inName)
{
    // Only the marker's existence counts; it is looked at once.
    mTooltipMode = IsReadableDataFile(MarkerPath(Resources::GetInstance()->GetProgramDataFolder()), "gui");
    SetRoundedCorners(kAllCorners);
    repaint();
}

TooltipComponent::~TooltipComponent()
{
    // Stopped while this object is still whole, before its base classes are destroyed.
    stopTimer();
}

void TooltipComponent::SetAnchor(SmartComponent* inAnchor)
{
    mAnchor = inAnchor;
    const float s = GetRenderScale();
    if (inAnchor != nullptr)
    {
        mPopupPosition = inAnchor->mPopupPosition;
        // The offsets are stored already multiplied by the render scale, so a change of scale
        // reaches them at the next SetAnchor. The popup position is stored as the anchor gives it;
        // Reposition scales it for the bubble.
        mOffsetXLeft = static_cast<float>(inAnchor->mTooltipOffsetXLeft) * s;
        mOffsetX = static_cast<float>(inAnchor->mTooltipOffsetX) * s;
        mOffsetY = static_cast<float>(inAnchor->mTooltipOffsetY) * s;
        mOnLeft = inAnchor->mTooltipOnLeft;
    }
    else
    {
        // The INT_MAX pair means "no popup position"; Reposition tests for exactly this value and
        // then places the box at the anchor's side.
        mPopupPosition = {INT_MAX, INT_MAX};
        mOffsetXLeft = mOffsetX = mOffsetY = 0.0f;
        mOnLeft = false;
    }
    mChooseSideAgain = true;
    Reposition();
}

void TooltipComponent::SetTemplate(SmartComponent* inTemplate)
{
    if (mCurrentTemplate.mComponent != nullptr && mCurrentTemplate.mComponent != inTemplate)
        mCurrentTemplate.mComponent->setVisible(false);
    if (inTemplate == nullptr)
    {
        mCurrentTemplate = {};
        return;
    }
    // The name is both the cache key and the prefix of the text children: a template "help" is
    // searched for "help_param_name" and "help_param_value". A name seen before brings back the
    // first component stored under it, so template names have to be unique.
    const std::string key = inTemplate->getName().toStdString();
    if (const auto found = mTemplates.find(key); found != mTemplates.end())
    {
        mCurrentTemplate = found->second;
        mCurrentTemplate.mComponent->setVisible(true);
        return;
    }
    // Shown before its texts are looked up: a panel written hidden may have
    // its children built only when it first shows.
    inTemplate->setVisible(true);
    TemplateEntry entry{inTemplate, inTemplate->FindChild(key + "_param_name", true),
                        inTemplate->FindChild(key + "_param_value", true)};
    // As a child, the template moves and is drawn with the tooltip; JUCE takes no ownership of it.
    // The -1 puts it in front of other children.
    addChildComponent(inTemplate, -1);
    mTemplates.emplace(key, entry);
    mCurrentTemplate = entry;
}

void TooltipComponent::ShowMessages(const std::vector<TooltipMessage>& inMessages)
{
    // An empty list changes nothing: the previous text, size and position stay.
    if (inMessages.empty())
        return;
    const auto highlighted =
        std::find_if(inMessages.begin(), inMessages.end(), [](const TooltipMessage& m) { return m.mHighlighted; });
    const TooltipMessage& message = highlighted != inMessages.end() ? *highlighted : inMessages.front();

    if (mCurrentTemplate.mComponent != nullptr)
    {
        // The tooltip takes the template's size before Reposition runs, because the placement is
        // computed from getWidth() and getHeight().
        setSize(mCurrentTemplate.mComponent->getWidth(), mCurrentTemplate.mComponent->getHeight());
        if (mCurrentTemplate.mNameChild != nullptr)
            mCurrentTemplate.mNameChild->SetText(message.mName);
        if (mCurrentTemplate.mValueChild != nullptr)
            mCurrentTemplate.mValueChild->SetText(message.mValueText);
        // Read again for each message, since the anchor may have moved its popup position since
        // SetAnchor.
        if (mAnchor != nullptr)
            mPopupPosition = mAnchor->mPopupPosition;
        Reposition();
        // The bubble's own text and background are cleared so they do not show behind the
        // template; the bubble branch sets them again.
        SetText({});
        SetBackgroundColour(juce::Colour(kUnsetColour));
        repaint();
        return;
    }

    SetBackgroundColour(mBackgroundColour);
    SetTextColour(message.mColour.getARGB() == kUnsetColour ? mTextColour : message.mColour);
    std::string text = message.mValueText;
    // Value "Low", unit "Hz" and number "120" give "Low [Hz:120]" in this mode.
    if (mTooltipMode && !message.mNumericText.empty())
        text += " [" + message.mUnitText + ":" + message.mNumericText + "]";
    if (text.empty())
        return;
    const float h = static_cast<float>(getHeight());
    mBubbleHeight = h;
    mArrowInset = mArrowDepth = h * 0.33333334f;
    const float textWidth = std::ceil(GetTextFont().getStringWidthFloat(juce::String::fromUTF8(text.c_str())));
    // The bubble is at least two heights wide, plus the arrow. At height 30 the arrow is 10 deep:
    // a text of 80 gives max(60, 80 + 21) + 10 = 111, a text of 20 gives 70.
    const int width = static_cast<int>(std::max(2.0f * h, textWidth + 0.7f * h) + mArrowDepth);
    setSize(width, getHeight());
    // The side is reset once per anchor, not per message. A bubble that moved to the left
    // therefore stays there while its texts change in length, instead of jumping from side to
    // side.
    if (mChooseSideAgain)
        mChooseSideAgain = mOnLeft = false;
    Reposition();
    SetRoundedCornersSize(0.15f * h);
    SetText(text);
    repaint();
}

void TooltipComponent::Reposition()
{
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    int x = 0;
    int y = 0;
    if (mPopupPosition != juce::Point<int>(INT_MAX, INT_MAX) && mAnchor != nullptr)
    {
        if (mCurrentTemplate.mComponent != nullptr)
        {
            // The position is mapped from the anchor into the parent and the box is centred on it
            // vertically. In a parent 800 wide, p.x = 700, offset 10 and w = 200 would end at 910,
            // so the left side is taken: with an anchor 50 wide and no left offset, x = 700 - 50 -
            // 200 = 450.
            const juce::Point<int> p = parent->getLocalPoint(mAnchor, mPopupPosition);
            y = p.y - h / 2;
            x = p.x + Truncate(mOffsetX) + w <= parent->getWidth()
                    ? p.x + Truncate(mOffsetX)
                    : p.x + Truncate(mOffsetXLeft) - mAnchor->getWidth() - w;
        }
        else
        {
            const float s = GetRenderScale();
            const juce::Point<int> q = parent->getLocalPoint(mAnchor, juce::Point<int>());
            // Here the popup position sets the top left corner of the bubble, with no centring.
            x = Truncate(static_cast<float>(mPopupPosition.x) * s) + q.x;
            y = Truncate(static_cast<float>(mPopupPosition.y) * s) + q.y;
        }
    }
    else
    {
        // Without an anchor both stay zero, which puts the box near the parent's top left corner.
        juce::Rectangle<int> b;
        juce::Point<int> q;
        if (mAnchor != nullptr)
        {
            b = mAnchor->getBoundsInParent();
            q = parent->getLocalPoint(mAnchor, juce::Point<int>());
        }
        y = q.y + Truncate(mOffsetY) + b.getHeight() / 2 - h / 2;
        // The anchor's position comes from q, which holds however deeply the anchor is nested; b
        // supplies just its size. In a parent 800 wide, an anchor at 700 with width 60 gives right
        // = 765; a box of 100 does not fit, so x = 700 - 5 - 100 = 595, before offsets.
        const int right = q.x + b.getWidth() + kSideGap + Truncate(mOffsetX);
        if (!mOnLeft && right + w <= parent->getWidth())
            mOnLeft = mAnchor != nullptr && mAnchor->mTooltipOnLeft;
        else
            mOnLeft = true;
        x = mOnLeft ? q.x - kSideGap + Truncate(mOffsetXLeft) - w : right;
    }
    // Level with its anchor, but inside the parent where it fits: placed
    // where the anchor alone puts it, the help of a control at the window's
    // top or bottom edge (or a popup position past a side) lies partly
    // outside the parent, which cuts it off. The user then cannot read the
    // help and is given no sign that any of it is missing.
    if (h <= parent->getHeight())
        y = std::clamp(y, 0, parent->getHeight() - h);
    if (w <= parent->getWidth())
        x = std::clamp(x, 0, parent->getWidth() - w);
    setTopLeftPosition(x, y);
}

void TooltipComponent::PaintContent(juce::Graphics& ioGraphics)
{
    if (mCurrentTemplate.mComponent != nullptr)
    {
        SmartComponent::PaintContent(ioGraphics);
        return;
    }
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float d = mArrowDepth;
    const float i = mArrowInset;
    const float h = mBubbleHeight;
    juce::Path path;
    // The tip lies at mid-height on the edge facing the anchor. With h = 30 and d = i = 10 the
    // right-hand bubble gets (0, 15), (10, 10) and (10, 20), so the base meets the box at x = 10.
    if (!mOnLeft)
        path.addTriangle(0.0f, h / 2.0f, d, i, d, h - i);
    else
        path.addTriangle(width, h / 2.0f, width - d, h - i, width - d, i);
    // The box leaves out the arrow's depth, and the text is centred in the box instead of the full
    // width.
    const juce::Rectangle<float> box(mOnLeft ? 0.0f : d, 0.0f, width - d, height);
    const float corner = GetRoundedCornersSize();
    path.addRoundedRectangle(box, corner);
    ioGraphics.setColour(GetBackground().GetColour());
    ioGraphics.fillPath(path);
    ioGraphics.setColour(GetTextDrawable().GetTextColour());
    ioGraphics.setFont(GetTextFont());
    ioGraphics.drawText(juce::String::fromUTF8(ADrawable::GetText().c_str()), box, juce::Justification::centred, true);
}

} // namespace Vorlake::JuceVorlakeLib
