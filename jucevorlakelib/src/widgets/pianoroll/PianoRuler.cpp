// The keyboard strip beside a roll: keys, octave labels, the hovered note, and
// vertical scrolling and zooming of the viewport the roll sits in.
#include "widgets/pianoroll/PianoRoll.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "widgets/sliders/SliderReading.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/StartupTables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The remainder is shifted to be non-negative before the test, because % keeps the sign in C++:
// note -2 gives class 10, a black key.
bool IsBlackKey(int inNote)
{
    const int pitchClass = ((inNote % 12) + 12) % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// Rounds down for a positive divisor, where plain division rounds towards zero: -1 by 12 gives -1
// instead of 0, so notes below 0 fall in the octave beneath.
int FloorDiv(int inValue, int inDivisor)
{
    return (inValue - (((inValue % inDivisor) + inDivisor) % inDivisor)) / inDivisor;
}
} // namespace

PianoRuler::PianoRuler(const std::string& inName) : SmartComponent(inName)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

std::unique_ptr<SmartComponent> PianoRuler::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inName)
{
    auto ruler = std::make_unique<PianoRuler>(inName);
    ruler->ReadSpecificAttributes(inNode, ioBuilder.GetShared());
    return ruler;
}

// Each member's present value is passed as the fallback, so an absent attribute leaves it
// unchanged.
void PianoRuler::ReadSpecificAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    mZoomableName = r.Text("zoomable-comp", std::string());
    mLowestNote = r.Int("minimum-midi-note", mLowestNote);
    // Keys are heights of H / count: a count below 1 would divide by zero.
    mNoteCount = std::max(1, r.Int("nb-notes", mNoteCount));
    mMaxZoom = r.Float("max-zoom", mMaxZoom);
    mBlackKeys = r.Colour("black-keys-color", mBlackKeys);
    mWhiteKeys = r.Colour("white-keys-color", mWhiteKeys);
}

// The zoomable is found by name, and it may be built after the ruler, so the lookup waits until
// the whole interface is loaded. Until then mZoomable stays unset and DragBy tests for it.
void PianoRuler::InitAfterAllGUILoaded(SShared& ioShared)
{
    mZoomable = &ioShared.GetRequiredComponentAs<ZoomableComponent>(mZoomableName, "pianoruler", "");
}

// The slot is created only when its name is asked for; other names go to the base class.
bool PianoRuler::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetHoveredNote")
        return SmartComponent::RegisterSlotImpl(inName);
    RegisterSlot<void(int)>(inName, [this](int inNote) { SetHoveredNote(inNote); });
    return true;
}

// A negative note means nothing is hovered, and no label or line is drawn for it.
void PianoRuler::SetHoveredNote(int inNote)
{
    mHoveredNote = inNote;
    repaint();
}

void PianoRuler::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    repaint();
}

// Paints the keys on the right half, then the hovered note's label, then the octave lines and
// labels, which give way to the hovered one.
void PianoRuler::PaintContent(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    // Kept as a fraction; rounding it here would add up to a visible drift over many keys.
    const float m = H / static_cast<float>(mNoteCount);
    const float half = W / 2.0f;
    const juce::Colour border = GetLookColour(kBorderColour, kNormalLook);
    const juce::Colour text = GetTextDrawable().GetTextColour();
    const juce::Font font = GetTextFont();
    const int labelHeight = static_cast<int>(std::lround(font.getHeight())) + 1;
    for (int i = 0; i < mNoteCount; ++i)
    {
        // The highest note is at the top: from note 0 with 128 notes, i = 0 is note 127.
        const int note = mLowestNote + mNoteCount - 1 - i;
        g.setColour(IsBlackKey(note) ? mBlackKeys : mWhiteKeys);
        g.fillRect(juce::Rectangle<float>(half, static_cast<float>(i) * m, W - half, m));
    }
    g.setFont(font);
    juce::Rectangle<int> hoveredLabel;
    if (mHoveredNote >= 0)
    {
        // This is the bottom edge of the key. With keys 10 pixels high, lowest note 0 and 128
        // notes, note 60 gives 680, and its key spans 670 to 680.
        const int y = static_cast<int>(static_cast<float>(mLowestNote + mNoteCount - mHoveredNote) * m + 0.5f);
        hoveredLabel = {0, y - labelHeight, static_cast<int>(half), labelHeight};
        g.setColour(text.withAlpha(static_cast<juce::uint8>(204)));
        g.drawText(std::string(MidiNoteName(mHoveredNote)), hoveredLabel, juce::Justification::centredBottom, true);
        g.setColour(border);
        g.fillRect(0, y, getWidth(), 1);
    }
    // One pass more than there are keys, because y is the lower edge of note u and the lowest
    // key's edge is at i = mNoteCount.
    for (int i = 0; i <= mNoteCount; ++i)
    {
        const int u = mLowestNote + mNoteCount - i;
        const int y = static_cast<int>(static_cast<float>(i) * m + 0.5f);
        const int pitchClass = ((u % 12) + 12) % 12;
        // Below F and below C two white keys touch with no black key between, so a line has to
        // separate them.
        if (pitchClass == 5)
        {
            g.setColour(border);
            g.fillRect(static_cast<int>(half), y, getWidth() - static_cast<int>(half), 1);
        }
        else if (pitchClass == 0)
        {
            // Note 60 gives 5 - 2, labelled C3; note 0 gives C-2.
            const std::string label = "C" + std::to_string(FloorDiv(u, 12) - 2);
            const int width = font.getStringWidth(label);
            const juce::Rectangle<int> box(0, y - labelHeight, width, labelHeight);
            // When the hovered label covers this spot, the octave label is left out and the line
            // is kept to the key half.
            if (mHoveredNote >= 0 && box.intersects(hoveredLabel))
            {
                g.setColour(border);
                g.fillRect(static_cast<int>(half), y, getWidth() - static_cast<int>(half), 1);
                continue;
            }
            g.setColour(text);
            g.drawText(label, juce::Rectangle<int>(0, y - labelHeight, static_cast<int>(half), labelHeight),
                       juce::Justification::centredBottom, true);
            g.setColour(border);
            g.fillRect(0, y, getWidth(), 1);
        }
    }
}

void PianoRuler::mouseDown(const juce::MouseEvent& inEvent)
{
    // Screen coordinates stay steady even if scrolling or zooming moves the component under the
    // mouse.
    mLastMouse = inEvent.getScreenPosition();
}

void PianoRuler::mouseDrag(const juce::MouseEvent& inEvent)
{
    DragBy(inEvent.getScreenPosition(), inEvent.getPosition());
}

// Works on the movement since the last event, not since the press. The larger axis decides:
// vertical scrolls, horizontal zooms, and a tie scrolls.
void PianoRuler::DragBy(juce::Point<int> inScreenPoint, juce::Point<int> inLocalPoint)
{
    const int dy = inScreenPoint.y - mLastMouse.y;
    const int dx = inScreenPoint.x - mLastMouse.x;
    // Stored before any return, so a skipped event does not make the next one jump.
    mLastMouse = inScreenPoint;
    if (mZoomable == nullptr)
        return;
    if (std::abs(dy) >= std::abs(dx))
    {
        mZoomable->ScrollBy(ZoomableComponent::kVertical, dy);
        return;
    }
    SmartComponent* content = mZoomable->GetAttached();
    if (content == nullptr || content->getHeight() <= 0)
        return;
    // The largest factor that keeps the content within mMaxZoom times its original scaled height.
    // With scale 1, original height 1280, max zoom 4 and current height 2560, the limit is 2.
    const double limit =
        static_cast<double>(GetRenderScale()) * content->mXmlBounds.getHeight() * mMaxZoom / content->getHeight();
    // Each pixel to the right adds 1%, so 10 pixels give 1.1 and -10 give 0.9.
    const double factor = std::min(1.0 + 0.01 * dx, limit);
    // Adding content->getY() turns a y measured from the content's top into one in the content's
    // parent.
    mZoomable->ZoomAround(ZoomableComponent::kVertical, factor, {inLocalPoint.x, inLocalPoint.y + content->getY()});
}

} // namespace Vorlake::JuceVorlakeLib
