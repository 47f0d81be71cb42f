/*
 * Draws a piano keyboard that shows a note zone with its fade ramps, a root note and the pressed
 * notes, and lets the mouse drag the zone or, as a real keyboard, play notes. Mouse handlers write
 * normalised parameter values; UpdateViewFromModel turns the values into cached notes, repaints
 * and tells the listeners. Layout computes the key rectangles first, and the root marker, the
 * drawing and the hit test read them. Black keys are painted before white ones and cut out of the
 * clip region, so the order of the painting passes matters. In the zone signal, 127, 0 stands for
 * "no drag".
 */
#include "widgets/keyboards/KeyboardSelector.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "widgets/keyboards/KeyboardBases.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The position of a name here is the index by which IsBound, Controller and GetParamIdFromIdx
// address its parameter, so the order has to match ParamIndex. NotePressed stays last because the
// constructor binds a further parameter for each following key after it.
const std::vector<std::string>& SlotNames()
{
    static const std::vector<std::string> names{"FirstNote", "LastNote",   "RootNote",
                                                "LowFading", "HighFading", "NotePressed"};
    return names;
}

int NoteFromValue(float inValue)
{
    // The factor is 128 although ValueFromNote divides by 127, so that truncation gives back the
    // note that was written: 60 / 127 * 128 is 60.47 and becomes 60. With a factor of 127, a
    // rounding error just below the note would lose one. The top note gives 128 and is clamped to
    // 127.
    return std::clamp(static_cast<int>(inValue * 128.0f), 0, 127);
}

float ValueFromNote(int inNote)
{
    return static_cast<float>(inNote) / 127.0f;
}

// A slot's colour text: a colour name or hexadecimal text, else a colour of the table.
juce::Colour SlotColour(const std::string& inText)
{
    if (const std::optional<juce::Colour> colour = AColour::ParseColourText(inText))
        return *colour;
    return AColour::GetInstance()->GetColour(inText);
}

// How far the centre of the next black key lies from the key inNote, in white key widths.
float BlackStep(int inNote)
{
    // A white inNote is the first key of the keyboard and its step counts from its left edge; a
    // black one counts from its own centre. Starting at a C, the centres fall at 0.95, 2.05, 3.9,
    // 5.0 and 6.1, and the next C sharp at 7.95. The five steps of an octave add up to seven white
    // keys, so the black keys do not drift along the keyboard.
    switch (((inNote % 12) + 12) % 12)
    {
        case 0:
            return 0.95f;
        case 2:
            return 1.05f;
        case 3:
        case 10:
            return 1.85f;
        case 4:
            return 1.9f;
        case 5:
            return 0.9f;
        case 7:
            return 1.0f;
        case 11:
            return 1.95f;
        default:
            return 1.1f;
    }
}
} // namespace

// The reading order matters: several colours default to ones read before them. The pressed
// colours, for instance, mix the inactive and active colour of their key type at 70 percent inside
// the zone and 30 percent outside it. The range checks at the end throw with the widget's name.
KeyboardSelectorAttributes KeyboardSelectorAttributes::ReadFromXml(const XmlNode& inNode, SShared& ioShared,
                                                                   const std::string& inName)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ConstantTable& constants = ioShared.mDoubleConstants;
    KeyboardSelectorAttributes a;
    using uint8 = unsigned char;
    a.mNumberOfKeys = XMLUtils::GetRequiredAttributeWithMax<uint8>("nb-keys", &inNode, style, constants, inName, 128);
    a.mFirstKey = XMLUtils::GetAttributeWithMax<uint8>("first-key", &inNode, style, 0, constants, 127);
    a.mBlackHeightReduction = XMLUtils::GetAttributeWithMax<uint8>("black-h-reduc", &inNode, style, 1, constants, 255);
    const auto required = [&](const char* inAttribute) {
        return AColour::GetRequiredColourAttribute(inAttribute, &inNode, style, ioShared, inName);
    };
    const auto optional = [&](const char* inAttribute, juce::Colour inDefault) {
        return AColour::GetOptionalColourAttribute(inAttribute, &inNode, style, inDefault, ioShared);
    };
    a.mWhiteInactive = required("white-inactive");
    a.mWhiteActive = required("white-active");
    a.mBlackInactive = required("black-inactive");
    a.mBlackActive = required("black-active");
    a.mCBorderColour = optional("c-border-color", juce::Colour(0x00000000u));
    a.mWhitePressedActive = optional("white-pressed-active", a.mWhiteInactive.interpolatedWith(a.mWhiteActive, 0.7f));
    a.mWhitePressedInactive =
        optional("white-pressed-inactive", a.mWhiteInactive.interpolatedWith(a.mWhiteActive, 0.3f));
    a.mBlackPressedActive = optional("black-pressed-active", a.mBlackInactive.interpolatedWith(a.mBlackActive, 0.7f));
    a.mBlackPressedInactive =
        optional("black-pressed-inactive", a.mBlackInactive.interpolatedWith(a.mBlackActive, 0.3f));
    a.mFadingColour = optional("fading-color", juce::Colour(SmartComponent::kUnsetColour));
    a.mFadingBarColour = optional("fading-bar-color", a.mFadingColour);
    // By default the root marker takes the white colour of the opposite state, so it stands out
    // from the white key it lies on both inside and outside the zone.
    a.mRootInactive = optional("root-inactive", a.mWhiteActive);
    a.mRootActive = optional("root-active", a.mWhiteInactive);
    const float floatMax = std::numeric_limits<float>::max();
    a.mBlackHeight = XMLUtils::GetAttributeWithMax<float>("black-height", &inNode, style, 0.5f, constants, floatMax);
    a.mBlackWidth = XMLUtils::GetAttributeWithMax<float>("black-width", &inNode, style, 0.7f, constants, floatMax);
    const auto flag = [&](const char* inAttribute, bool inDefault) {
        return XMLUtils::GetBoolAttributeOrConstant(inAttribute, &inNode, style, inDefault, constants);
    };
    a.mFillBlackNotes = flag("fill-black-notes", true);
    a.mBlackActiveContour = flag("black-active-contour", true);
    a.mIsRealKeyboard = flag("is-real-kbd", false);
    a.mHideWhenAllRangeAvailable = flag("dontDisplayIfAllRangeAvailable", false);
    a.mSelectorMouseInteraction = flag("selector-mouse-interaction", true);
    a.mConstantSpacedNotes = flag("constant-spaced-notes", false);

    // The loops over black keys in ComputeKeyRectangles and DrawBlackKeys start at the second key,
    // so a black first key would get no rectangle in the piano layout and would not be drawn.
    if (IsBlackNote(a.mFirstKey))
        KYV_THROW(inName, ": first key must be white");
    if (IsBlackNote(static_cast<std::uint8_t>(a.mFirstKey + a.mNumberOfKeys - 1)))
        KYV_THROW(inName, ": last key must be white");
    // Notes index the key rectangles and the pressed flags, so the last key may be 127 at most.
    // First key 36 with 61 keys ends at 96 and passes; first key 72 with 61 keys would end at 132
    // and throws.
    if (a.mFirstKey + a.mNumberOfKeys > 128)
        KYV_THROW(inName, ": keys must be in [0,127]");
    return a;
}

int KeyboardSelector::CountWhiteKeys(int inFirstNote, int inCount)
{
    return CountWhiteNotes(inFirstNote, inCount);
}

// Sets up the signals and slots, checks which parameters are bound, binds the parameters of the
// further keys and then reads each bound value once. That last step has to follow the binding: it
// puts the cached notes in step with the parameters before the first paint.
KeyboardSelector::KeyboardSelector(const std::string& inName, IViewControllerGenerator* inGenerator,
                                   const ParametersAttributes& inRecord, const KeyboardSelectorAttributes& inAttributes)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, SlotNames(), inRecord),
      KeyboardSelectorAttributes(inAttributes)
{
    // The width of a white key is the widget's width divided by this count. 61 keys from note 36
    // hold 36 white ones.
    mWhiteKeyCount = static_cast<std::uint8_t>(CountWhiteKeys(mFirstKey, mNumberOfKeys));
    RegisterSignal<void(int, int)>("ActiveZoneDragged", &mActiveZoneDragged);
    RegisterSignal<void(int)>("RootNoteDragged", &mRootNoteDragged);
    RegisterSlot<void(int, int)>("SetActiveZone", [this](int inFirst, int inLast) { SetActiveZone(inFirst, inLast); });
    RegisterSlot<void(int)>("SetActiveNote", [this](int inNote) { SetActiveZone(inNote, inNote); });
    const auto colourSlot = [this](const char* inSlot, std::initializer_list<juce::Colour*> inTargets) {
        // The pointers are copied into a vector because the slot runs long after this call, when
        // the array behind the initializer list is gone. They point at colour members of this
        // object, so one slot can set several colours.
        const std::vector<juce::Colour*> targets(inTargets);
        RegisterSlot<void(const std::string&)>(inSlot, [this, targets](const std::string& inText) {
            const juce::Colour colour = SlotColour(inText);
            for (juce::Colour* target : targets)
                *target = colour;
            repaint();
        });
    };
    colourSlot("SetBlackActiveColor", {&mBlackActive});
    colourSlot("SetWhiteActiveColor", {&mWhiteActive});
    colourSlot("SetAllPressedColor",
               {&mWhitePressedActive, &mWhitePressedInactive, &mBlackPressedActive, &mBlackPressedInactive});

    if (mIsRealKeyboard && !IsBound(kNotePressed))
        KYV_THROW(inName, ": Can't be real kbd if no note linked");
    if (IsBound(kLowFading) != IsBound(kHighFading))
        KYV_THROW(inName, ": You need to provide both 2 fading parameters or none");
    // The share of the height set aside for the fading bar. In a widget 100 pixels high the band
    // takes 20 and the keys get 80; without fading parameters there is no such band.
    if (IsBound(kLowFading))
        mFadingFraction = 0.2f;
    if (IsBound(kNotePressed))
    {
        if (inRecord.mTitles.empty() || inRecord.mTitles.back() != "NotePressed")
            KYV_THROW(inName, ": NotePressed must be the last parameter.");
        mNotePressedId = GetParamIdFromIdx(kNotePressed);
        std::vector<int> more;
        // NotePressed names the parameter of the first key and the other keys follow at
        // consecutive ids: with first key 36, note 40 belongs to mNotePressedId + 4. The loop
        // starts at 1 because the first key is bound already.
        for (int k = 1; k < mNumberOfKeys; ++k)
            more.push_back(mNotePressedId + k);
        if (!more.empty())
            InitParamController(more);
    }
    for (int index = kFirstNote; index < kParamCount; ++index)
        if (IsBound(static_cast<ParamIndex>(index)))
            UpdateViewFromModel(GetParamIdFromIdx(index));
    for (int k = 1; k < mNumberOfKeys && mNotePressedId != -1; ++k)
        UpdateViewFromModel(mNotePressedId + k);
}

std::unique_ptr<SmartComponent> KeyboardSelector::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const KeyboardSelectorAttributes attributes = KeyboardSelectorAttributes::ReadFromXml(inNode, shared, inName);
    auto selector = std::make_unique<KeyboardSelector>(inName, &ioBuilder, record, attributes);
    // A zone needs both edges: one bound edge alone would leave the other
    // fixed at its unbound default.
    const auto& entries = selector->GetEntries();
    if (!entries.empty())
    {
        // Entries 0 and 1 are FirstNote and LastNote, in the order of SlotNames, and a missing
        // entry counts as unbound. Neither being bound is accepted: SetActiveZone still sets the
        // zone of such a selector.
        const bool first = entries[0].mParamId != -1;
        const bool last = entries.size() >= 2 && entries[1].mParamId != -1;
        if (first != last)
            KYV_THROW(inName, ": KeyboardSelector require both FirstNote and LastNote parameters, or none of them.");
    }
    // The selector shows its parameters from its constructor; it takes no
    // MIDI learn, parameter tooltip or macro of its own.
    return selector;
}

bool KeyboardSelector::IsBound(ParamIndex inIndex) const
{
    const auto& entries = GetEntries();
    // There can be fewer entries than slots, and an entry may hold no controller, so both are
    // tested before a slot counts as bound.
    return static_cast<std::size_t>(inIndex) < entries.size() &&
           entries[static_cast<std::size_t>(inIndex)].mController != nullptr;
}

IBoundParameterController* KeyboardSelector::Controller(ParamIndex inIndex)
{
    return IsBound(inIndex) ? GetEntries()[static_cast<std::size_t>(inIndex)].mController.get() : nullptr;
}

IBoundParameterController* KeyboardSelector::NoteController(int inNote)
{
    // Notes off the keyboard give null, and callers have to test for it: KeyAtX returns 127 to the
    // right of the last key, whatever the last key is. The entry is searched by parameter id, so
    // its position in the list does not matter.
    if (mNotePressedId == -1 || inNote < mFirstKey || inNote > LastKey())
        return nullptr;
    const int id = mNotePressedId + (inNote - mFirstKey);
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mParamId == id)
            return entry.mController.get();
    return nullptr;
}

int KeyboardSelector::NoteOf(ParamIndex inIndex, int inUnbound)
{
    // An unbound slot gives inUnbound as it is, also outside 0..127. ReadZoneNotes passes 128 for
    // the last note, and the fade handlers clamp what they derive from it before they store it.
    IBoundParameterController* controller = Controller(inIndex);
    return controller != nullptr ? NoteFromValue(controller->GetNormalizedValue()) : inUnbound;
}

void KeyboardSelector::WriteParam(ParamIndex inIndex, float inValue, bool inNotify)
{
    if (IBoundParameterController* controller = Controller(inIndex))
    {
        // Each write is a complete edit gesture of its own, even in the middle of a drag. An
        // unbound slot is skipped silently, so callers need no check.
        controller->BeginEdit();
        controller->SetNormalizedValue(inValue, inNotify);
        controller->EndEdit();
    }
}

void KeyboardSelector::SetActiveZone(int inFirst, int inLast)
{
    // A note with bit 7 set, such as 128 or -1, means "none". If both are, the pair becomes 127
    // and 0, an inverted zone that holds no key; the SetActiveNote slot clears the display this
    // way.
    mActiveFirst = static_cast<std::uint8_t>((inFirst & 0x80) != 0 ? 127 : inFirst);
    mActiveLast = static_cast<std::uint8_t>((inLast & 0x80) != 0 ? 0 : inLast);
    // While the flag is set, UpdateViewFromModel leaves the edges alone. Moving the zone 40..50 to
    // 60..70 writes 60 first; without the flag this would look like an edge dragged past 50, pull
    // the last note to 60 and cut the fades to fit that momentary zone. The fades are therefore
    // settled after both edges are written.
    mSettingZone = true;
    WriteParam(kFirstNote, ValueFromNote(mActiveFirst), true);
    WriteParam(kLastNote, ValueFromNote(mActiveLast), true);
    mSettingZone = false;
    HandleLowFading();
    HandleHighFading();
    repaint();
}

KeyboardSelector::ZoneNotes KeyboardSelector::ReadZoneNotes()
{
    // The fading parameters hold a distance from the zone's edge, not a note. The zone 40..80 with
    // fades of 10 and 5 gives a low fade end of 50 and a high fade start of 75. The results are
    // not clamped and may cross each other, which the two handlers below resolve.
    ZoneNotes z;
    z.mFirst = NoteOf(kFirstNote, 0);
    z.mLast = NoteOf(kLastNote, 128);
    z.mLowFadeEnd = z.mFirst + NoteOf(kLowFading, 0);
    z.mHighFadeStart = z.mLast - NoteOf(kHighFading, 0);
    return z;
}

void KeyboardSelector::HandleLowFading()
{
    // When the ramps overlap, the low one yields here and the high one stays. The zone 40..80 with
    // fades of 30 and 20 has the low ramp ending at 70 and the high ramp starting at 60, so
    // mLowFade becomes 60 and the low fading is written back as 20.
    const ZoneNotes z = ReadZoneNotes();
    mLowFade = static_cast<std::uint8_t>(std::clamp(z.mLowFadeEnd, 0, 127));
    // The fade written back stops at 0: below the zone's first note the
    // difference is negative, and a normalised value below 0 would go to the
    // host's parameter (and the preset) out of its range.
    if (z.mHighFadeStart < z.mLowFadeEnd)
    {
        mLowFade = static_cast<std::uint8_t>(std::clamp(z.mHighFadeStart, 0, 127));
        WriteParam(kLowFading, ValueFromNote(std::max(0, z.mHighFadeStart - z.mFirst)), false);
    }
    if (z.mLowFadeEnd < z.mFirst)
    {
        mLowFade = mActiveFirst;
        WriteParam(kLowFading, 0.0f, false);
    }
}

void KeyboardSelector::HandleHighFading()
{
    // The mirror case, in which the high ramp yields: for the zone 40..80 with fades of 30 and 20,
    // mHighFade becomes 70 and the high fading is written back as 10. Where both handlers run, the
    // first one called does the shortening, since the second then finds ramps that just meet.
    const ZoneNotes z = ReadZoneNotes();
    mHighFade = static_cast<std::uint8_t>(std::clamp(z.mHighFadeStart, 0, 127));
    // As for the low fade: never a negative normalised value.
    if (z.mHighFadeStart < z.mLowFadeEnd)
    {
        mHighFade = static_cast<std::uint8_t>(std::clamp(z.mLowFadeEnd, 0, 127));
        WriteParam(kHighFading, ValueFromNote(std::max(0, z.mLast - z.mLowFadeEnd)), false);
    }
    if (z.mLast < z.mHighFadeStart)
    {
        mHighFade = mActiveLast;
        WriteParam(kHighFading, 0.0f, false);
    }
}

void KeyboardSelector::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1 || inParamId == mUpdateGuard)
        return;
    // A write further down can lead back into this method for another parameter, so the outer
    // guard is kept in a local and restored at the end. A call for the parameter being handled
    // returns at once, which stops an endless exchange between a parameter and its view.
    const int guard = mUpdateGuard;
    mUpdateGuard = inParamId;
    const auto is = [&](ParamIndex inIndex) { return IsBound(inIndex) && GetParamIdFromIdx(inIndex) == inParamId; };
    if (is(kFirstNote) || is(kLastNote))
    {
        if (!mSettingZone)
        {
            const bool first = is(kFirstNote);
            // The raw value of the moved edge is kept so that the other edge can receive the very
            // same one. Moving the first note of the zone 40..60 to 70 reads 70 for d and 60 for
            // e, and leaves the zone 70..70.
            const float v = Controller(first ? kFirstNote : kLastNote)->GetNormalizedValue();
            const int d = NoteOf(kFirstNote, 0);
            const int e = NoteOf(kLastNote, 128);
            if (first)
                mActiveFirst = static_cast<std::uint8_t>(d);
            else
                mActiveLast = static_cast<std::uint8_t>(std::min(e, 127));
            // The edge dragged past the other takes the other along.
            if (e < d)
                WriteParam(first ? kLastNote : kFirstNote, v, true);
            // The ramp beside the moved edge gives way first: moving the last
            // note down shortens the high ramp, not the user's low fading.
            if (first)
            {
                HandleLowFading();
                HandleHighFading();
            }
            else
            {
                HandleHighFading();
                HandleLowFading();
            }
        }
    }
    else if (is(kRootNote))
    {
        mRoot = static_cast<std::uint8_t>(NoteOf(kRootNote, kNoNote));
        ComputeRootMarker();
    }
    else if (is(kLowFading))
        HandleLowFading();
    else if (is(kHighFading))
        HandleHighFading();
    else if (mNotePressedId != -1 && inParamId >= mNotePressedId && inParamId < mNotePressedId + mNumberOfKeys)
    {
        // mPressed is indexed by note, not by key: with first key 36, the id mNotePressedId + 4
        // sets the flag of note 40. A value above 0 lights the key, however small it is.
        const int note = inParamId - mNotePressedId + mFirstKey;
        if (IBoundParameterController* controller = NoteController(note))
            mPressed.set(static_cast<std::size_t>(note), controller->GetNormalizedValue() > 0.0f);
    }
    mUpdateGuard = guard;
    repaint();
    // Listeners hear of each handled parameter, pressed notes included. The flag lets them tell a
    // change made while the mouse is held on the selector from one that came from elsewhere.
    const bool down = isMouseButtonDown();
    mListeners.call([this, down](Listener& ioListener) { ioListener.KeyboardSelectorChanged(down, *this); });
}

// -- Geometry -----------------------------------------------------------------------------------

void KeyboardSelector::LayoutChildren()
{
    // The marker is placed from the key rectangles, so these have to be computed first.
    ComputeKeyRectangles();
    ComputeRootMarker();
    repaint();
}

int KeyboardSelector::FadingBandHeight() const
{
    return static_cast<int>(mFadingFraction * static_cast<float>(getHeight()));
}

void KeyboardSelector::ComputeKeyRectangles()
{
    // Notes off the keyboard keep an empty rectangle at x 0. mKeyRects holds whole keys, for
    // drawing; mVisibleRects holds what the black keys leave of them, for finding the key under
    // the mouse.
    mKeyRects.fill({});
    mVisibleRects.fill({});
    const float width = static_cast<float>(getWidth());
    const int keyHeight = static_cast<int>((1.0f - mFadingFraction) * static_cast<float>(getHeight()));
    const int last = LastKey();
    if (mConstantSpacedNotes)
    {
        const float w = width / static_cast<float>(mNumberOfKeys);
        for (int note = mFirstKey; note <= last; ++note)
        {
            // Both edges are rounded from their exact position, so neighbours share an edge and
            // rounding errors do not add up. Twelve keys in 100 pixels come out 8 or 9 pixels
            // wide. In this layout black keys are as high as white ones.
            const int x = juce::roundToInt(static_cast<float>(note - mFirstKey) * w);
            const int right = juce::roundToInt(static_cast<float>(note - mFirstKey + 1) * w);
            mKeyRects[std::size_t(note)] = mVisibleRects[std::size_t(note)] = {x, 0, right - x, keyHeight};
        }
        return;
    }
    const float a = width / static_cast<float>(std::max<int>(1, mWhiteKeyCount));
    int whiteIndex = 0;
    int gap = 0;
    const juce::Rectangle<int>* previous = nullptr;
    for (int note = mFirstKey; note <= last; ++note)
    {
        if (IsBlackNote(note))
            continue;
        juce::Rectangle<int> r(juce::roundToInt(static_cast<float>(whiteIndex) * a), 0, juce::roundToInt(a - 1.0f),
                               keyHeight);
        // Rounding each key alone would make the gaps uneven, so the gap between the first two
        // keys is kept and later keys are adjusted at their left edge. With a at 10.4 and a gap of
        // 1, the third key would start at 21 while the second ends at 19: it moves to 20 and
        // widens from 9 to 10 pixels, and its right edge stays.
        if (previous != nullptr)
        {
            if (whiteIndex == 1)
                gap = r.getX() - previous->getRight();
            const int moved = r.getX() - (previous->getRight() + gap);
            r.setX(r.getX() - moved);
            r.setWidth(r.getWidth() + moved);
        }
        mKeyRects[std::size_t(note)] = mVisibleRects[std::size_t(note)] = r;
        previous = &mKeyRects[std::size_t(note)];
        ++whiteIndex;
    }
    const int blackWidth = static_cast<int>(a * mBlackWidth);
    const int blackHeight = static_cast<int>(static_cast<float>(keyHeight) * mBlackHeight);
    // The centre is carried as a float from one black key to the next and rounded for each
    // rectangle alone. The first step starts from the left edge of the first key, at 0, which is
    // why from begins as that white key.
    float centre = 0.0f;
    int from = mFirstKey;
    for (int note = mFirstKey + 1; note <= last; ++note)
    {
        if (!IsBlackNote(note))
            continue;
        centre += a * BlackStep(from);
        from = note;
        const juce::Rectangle<int> r(juce::roundToInt(centre - static_cast<float>(blackWidth) / 2.0f), 0, blackWidth,
                                     blackHeight);
        mKeyRects[std::size_t(note)] = mVisibleRects[std::size_t(note)] = r;
        // In mVisibleRects the white neighbours lose the columns covered by the black key and one
        // pixel more. A white key between two black ones is trimmed on its left by one pass and on
        // its right by the next, hence the min and max against what is already there.
        juce::Rectangle<int>& left = mVisibleRects[std::size_t(note - 1)];
        left.setRight(std::min(left.getRight(), r.getX() - 1));
        if (note + 1 <= last)
        {
            juce::Rectangle<int>& right = mVisibleRects[std::size_t(note + 1)];
            right.setLeft(std::max(right.getX(), r.getRight() + 1));
        }
    }
}

void KeyboardSelector::ComputeRootMarker()
{
    // An empty rectangle means "no marker"; DrawRootNote and UpdateDragMode test for it. A root
    // note off the keyboard is treated like an unbound one.
    mRootMarker = {};
    if (!IsBound(kRootNote) || mRoot < mFirstKey || mRoot > LastKey())
        return;
    const float keyHeight = (1.0f - mFadingFraction) * static_cast<float>(getHeight());
    const float markerWidth =
        static_cast<float>(getWidth()) / static_cast<float>(std::max<int>(1, mWhiteKeyCount)) * 0.7f;
    const float r = keyHeight * 0.15f;
    const juce::Rectangle<int>& key = mKeyRects[mRoot];
    float centre = static_cast<float>(key.getX()) + static_cast<float>(key.getWidth()) / 2.0f;
    float y;
    // Tall black keys leave little room below them, so the marker then goes within their height,
    // and on a white root it is centred in the gap between the neighbouring keys. Otherwise it is
    // centred in the part below the black keys: with keys 100 pixels high and a black height of
    // 0.5, it is 15 high and starts at 67.5 before rounding.
    if (mBlackHeight > 0.5f)
    {
        y = (mFadingFraction * keyHeight + mBlackHeight * keyHeight - r) / 2.0f;
        if (!IsBlackNote(mRoot))
        {
            const float left =
                mRoot > mFirstKey ? static_cast<float>(mKeyRects[std::size_t(mRoot - 1)].getRight()) : 0.0f;
            const float right = mRoot < LastKey() ? static_cast<float>(mKeyRects[std::size_t(mRoot + 1)].getX())
                                                  : static_cast<float>(getWidth());
            centre = (left + right) / 2.0f;
        }
    }
    else
        y = ((1.0f - mBlackHeight) * keyHeight - r) / 2.0f + mBlackHeight * keyHeight;
    mRootMarker = juce::Rectangle<float>(centre - markerWidth / 2.0f, y, markerWidth, r).toNearestInt();
}

int KeyboardSelector::KeyAtX(int inX) const
{
    // Walks from the left to the first key whose visible part reaches inX. The height of the mouse
    // plays no part, so the whole column of a black key belongs to it, also below its lower end. A
    // position left of the keyboard gives the first key, one beyond the last key gives 127.
    const int last = LastKey();
    for (int note = mFirstKey; note <= last; ++note)
    {
        if (mVisibleRects[std::size_t(note)].getRight() < inX)
            continue;
        if (!IsBlackNote(note) && note < last && mVisibleRects[std::size_t(note + 1)].getX() < inX)
            return note + 1;
        return note;
    }
    return 127;
}

// -- Drawing ------------------------------------------------------------------------------------

void KeyboardSelector::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    if (mHideWhenAllRangeAvailable && mActiveFirst <= mFirstKey && mActiveLast >= mFirstKey + mNumberOfKeys)
        return;
    {
        // The key rectangles start at y 0, so the translation moves them below the fading band.
        // The strip above them is excluded because a contour reaches one pixel over its key. Black
        // keys go first, as each closes its area to the white fills that follow. The saved state
        // ends before the bars and the marker, which are drawn over the keys without that
        // clipping.
        juce::Graphics::ScopedSaveState state(ioGraphics);
        ioGraphics.addTransform(juce::AffineTransform::translation(0.0f, static_cast<float>(FadingBandHeight())));
        ioGraphics.excludeClipRegion({0, -2, getWidth(), 2});
        DrawBlackKeys(ioGraphics);
        DrawWhiteKeys(ioGraphics);
    }
    DrawFadingBars(ioGraphics);
    DrawRootNote(ioGraphics);
}

void KeyboardSelector::DrawBlackKey(juce::Graphics& ioGraphics, int inNote, bool inActive)
{
    const juce::Rectangle<int>& r = mKeyRects[std::size_t(inNote)];
    const bool pressed = IsPressed(inNote);
    const juce::Colour colour =
        pressed ? (inActive ? mBlackPressedActive : mBlackPressedInactive) : (inActive ? mBlackActive : mBlackInactive);
    // A filled key has one colour. An unfilled one is an outline in the black colour around an
    // interior in the white colour, and a press changes the interior alone.
    if (mFillBlackNotes)
    {
        ioGraphics.setColour(colour);
        ioGraphics.fillRect(r);
    }
    else
    {
        ioGraphics.setColour(inActive ? mBlackActive : mBlackInactive);
        ioGraphics.drawRect(r, 1);
        ioGraphics.setColour(pressed ? colour : (inActive ? mWhiteActive : mWhiteInactive));
        ioGraphics.fillRect(r.reduced(1, mBlackHeightReduction));
    }
    // Closes the key, and one row above and below it, to later drawing. White keys lie under the
    // black ones in mKeyRects and would otherwise paint over them; a contour can still show at the
    // key's sides.
    ioGraphics.excludeClipRegion(r.expanded(0, 1));
}

void KeyboardSelector::DrawBlackKeyContour(juce::Graphics& ioGraphics, int inNote, bool inActive, bool inTowardsNext)
{
    if (!mBlackActiveContour)
        return;
    const juce::Rectangle<int>& key = mKeyRects[std::size_t(inNote)];
    // A frame one pixel wide around the key, without the part over one of its white neighbours:
    // inTowardsNext drops the side of the next key and keeps that of the previous one, and the
    // other way round. What is drawn is then excluded from the clip region, or the white keys
    // painted later would cover it.
    juce::RectangleList<int> frame(key.expanded(1));
    frame.subtract(key);
    if (inTowardsNext)
    {
        if (inNote + 1 <= LastKey())
            frame.subtract(mKeyRects[std::size_t(inNote + 1)].translated(1, 0));
    }
    else if (inNote - 1 >= mFirstKey)
        frame.subtract(mKeyRects[std::size_t(inNote - 1)]);
    ioGraphics.setColour(inActive ? mWhiteActive : mWhiteInactive);
    ioGraphics.fillRectList(frame);
    for (const juce::Rectangle<int>& r : frame)
        ioGraphics.excludeClipRegion(r);
}

void KeyboardSelector::DrawBlackKeys(juce::Graphics& ioGraphics)
{
    const int last = LastKey();
    // In an inverted zone, such as 127..0, each black key is drawn inactive and no contour
    // follows.
    const bool zone = mActiveLast >= mActiveFirst;
    const int zoneEnd = std::min<int>(mActiveLast, mFirstKey + mNumberOfKeys);
    int beforeZone = -1;
    int firstInZone = -1;
    int lastInZone = -1;
    int afterZone = -1;
    // Collects the black keys on both sides of each zone edge. For the zone 60..64 these are 58
    // before it, 61 and 63 inside and 66 after it. The contours wait for the end of the loop,
    // because the last key before the zone and the last one inside are not known sooner.
    for (int note = mFirstKey + 1; note <= last; ++note)
    {
        if (!IsBlackNote(note))
            continue;
        const bool active = zone && note >= mActiveFirst && note <= zoneEnd;
        DrawBlackKey(ioGraphics, note, active);
        if (!zone)
            continue;
        if (note < mActiveFirst)
            beforeZone = note;
        else if (active)
        {
            if (firstInZone == -1)
                firstInZone = note;
            lastInZone = note;
        }
        else if (afterZone == -1)
            afterZone = note;
    }
    if (beforeZone != -1)
        DrawBlackKeyContour(ioGraphics, beforeZone, false, true);
    if (firstInZone != -1)
        DrawBlackKeyContour(ioGraphics, firstInZone, true, false);
    // A zone holding one black key contours it on both sides.
    if (lastInZone != -1)
        DrawBlackKeyContour(ioGraphics, lastInZone, true, true);
    if (afterZone != -1)
        DrawBlackKeyContour(ioGraphics, afterZone, false, false);
}

void KeyboardSelector::DrawWhiteKeys(juce::Graphics& ioGraphics)
{
    const int last = LastKey();
    const int keyHeight = static_cast<int>((1.0f - mFadingFraction) * static_cast<float>(getHeight()));
    // The zone's top and bottom borders, across the white keys it holds.
    int zoneFirst = mActiveFirst;
    int zoneLast = mActiveLast;
    // The borders are measured on white keys, so an edge on a black key moves inwards: the zone
    // 61..66 is bordered from 62 to 65. A zone of a single black key ends with zoneFirst above
    // zoneLast and gets no border.
    while (zoneFirst <= zoneLast && IsBlackNote(zoneFirst))
        ++zoneFirst;
    while (zoneLast >= zoneFirst && IsBlackNote(zoneLast))
        --zoneLast;
    zoneFirst = std::max<int>(zoneFirst, mFirstKey);
    zoneLast = std::min(zoneLast, last);
    if (zoneFirst <= zoneLast)
    {
        const int left = mKeyRects[std::size_t(zoneFirst)].getX();
        const int right = mKeyRects[std::size_t(zoneLast)].getRight();
        ioGraphics.setColour(mBlackActive);
        // These lines are drawn before the keys and then excluded, so neither the key fills nor
        // the inactive lines across the full width at the end of the method can replace them.
        // Those later lines show outside the zone alone.
        for (const int y : {0, keyHeight - 1})
        {
            const juce::Rectangle<int> line(left, y, right - left, 1);
            ioGraphics.fillRect(line);
            ioGraphics.excludeClipRegion(line);
        }
    }
    bool previousInZone = false;
    for (int note = mFirstKey; note <= last; ++note)
    {
        if (IsBlackNote(note))
            continue;
        const juce::Rectangle<int>& r = mKeyRects[std::size_t(note)];
        const bool inZone = InZone(note);
        const bool pressed = IsPressed(note);
        ioGraphics.setColour(pressed ? (inZone ? mWhitePressedActive : mWhitePressedInactive)
                                     : (inZone ? mWhiteActive : mWhiteInactive));
        ioGraphics.fillRect(r.getX() + 1, r.getY(), r.getWidth() - 1, r.getHeight());
        // The column at the key's left edge separates it from the white key before it, so it is
        // active when either of the two is in the zone. A C takes its own border colour instead,
        // unless that colour is transparent as it is by default.
        if (note % 12 == 0 && !mCBorderColour.isTransparent())
            ioGraphics.setColour(mCBorderColour);
        else
            ioGraphics.setColour(inZone || previousInZone ? mBlackActive : mBlackInactive);
        ioGraphics.fillRect(r.getX(), r.getY(), 1, r.getHeight());
        previousInZone = inZone;
    }
    // Separators are drawn at the left of a key, so the right edge of the last one needs this
    // extra column.
    ioGraphics.setColour(InZone(last) ? mBlackActive : mBlackInactive);
    ioGraphics.fillRect(getWidth() - 1, 0, 1, keyHeight);
    ioGraphics.setColour(mBlackInactive);
    ioGraphics.fillRect(0, 0, getWidth(), 1);
    ioGraphics.fillRect(0, keyHeight - 1, getWidth(), 1);
}

void KeyboardSelector::DrawFadingBars(juce::Graphics& ioGraphics)
{
    if (!IsBound(kLowFading))
        return;
    const int height = getHeight();
    const int c = FadingBandHeight();
    const int last = LastKey();
    // The zone's notes are read on the keyboard. A note off it has an empty
    // key at x 0: the zone of a fresh selector (0..127) would draw its high
    // ramp at the keyboard's left end, on top of the low one.
    const auto on = [&](int inNote) { return std::clamp(inNote, static_cast<int>(mFirstKey), last); };
    // An edge on a white key moves to the side of the black key next to it, because that is where
    // its visible part begins. A zone from 64 starts at the right side of 63, not at the hidden
    // left edge of 64.
    const auto leftEdge = [&](int inNote, bool inZoneEdge) {
        const int note = on(inNote);
        const juce::Rectangle<int>& r = mKeyRects[std::size_t(note)];
        if (IsBlackNote(note))
            return inZoneEdge ? r.getX() - 1 : r.getX();
        if (note > mFirstKey && IsBlackNote(note - 1))
            return mKeyRects[std::size_t(note - 1)].getRight() + (inZoneEdge ? 1 : 0);
        return r.getX();
    };
    const auto rightEdge = [&](int inNote, bool inZoneEdge) {
        const int note = on(inNote);
        const juce::Rectangle<int>& r = mKeyRects[std::size_t(note)];
        if (!IsBlackNote(note) && note < last && IsBlackNote(note + 1))
            return mKeyRects[std::size_t(note + 1)].getX() - (inZoneEdge ? 1 : 0);
        return r.getRight() + (inZoneEdge ? 1 : 0);
    };
    const int x1 = leftEdge(mActiveFirst, true);
    const int x2 = leftEdge(mLowFade, false);
    const int x3 = rightEdge(mHighFade, false);
    const int x4 = rightEdge(mActiveLast, true);
    ioGraphics.setColour(mFadingColour);
    // A ramp is a triangle over the keys, as high as they are at the zone's edge and running out
    // at the fade note. When the two notes are equal the ramp has no length and is left out. The
    // bar in the band above spans the notes between the two ramps.
    const auto triangle = [&](int inAx, int inBx, int inCx) {
        juce::Path path;
        path.addTriangle(static_cast<float>(inAx), static_cast<float>(c), static_cast<float>(inBx),
                         static_cast<float>(c), static_cast<float>(inCx), static_cast<float>(height));
        ioGraphics.fillPath(path);
    };
    if (mActiveFirst != mLowFade)
        triangle(x1, x2, x1);
    if (mHighFade != mActiveLast)
        triangle(x3, x4, x4);
    const bool fadingEdge = mMouseMode == kLowFade || mMouseMode == kHighFade;
    ioGraphics.setColour(fadingEdge ? mFadingBarColour.interpolatedWith(juce::Colours::white, 0.2f) : mFadingBarColour);
    ioGraphics.fillRect(x2, 0, x3 - x2, c - 1);
}

void KeyboardSelector::DrawRootNote(juce::Graphics& ioGraphics)
{
    if (mRootMarker.isEmpty())
        return;
    const int band = FadingBandHeight();
    // The marker can reach over the visible part of its own key, so it is painted in up to three
    // pieces. Each piece takes the colour for its own key, and a marker at the edge of the zone
    // can therefore show both colours.
    for (int note = mRoot - 1; note <= mRoot + 1; ++note)
    {
        if (note < mFirstKey || note > LastKey())
            continue;
        juce::RectangleList<int> area(mKeyRects[std::size_t(note)].translated(0, band));
        // A black key decides its own area over the white key under it.
        if (!IsBlackNote(note))
            for (const int neighbour : {note - 1, note + 1})
                if (neighbour >= mFirstKey && neighbour <= LastKey() && IsBlackNote(neighbour))
                    area.subtract(mKeyRects[std::size_t(neighbour)].translated(0, band));
        area.clipTo(mRootMarker);
        ioGraphics.setColour(InZone(note) ? mRootActive : mRootInactive);
        ioGraphics.fillRectList(area);
    }
}

// -- Mouse --------------------------------------------------------------------------------------

void KeyboardSelector::UpdateDragMode(const juce::MouseEvent& inEvent, bool inDragging)
{
    if (!mSelectorMouseInteraction)
        return;
    const juce::Point<int> p = inEvent.getPosition();
    const int k = KeyAtX(p.x);
    const int before = mMouseMode;
    // The mode is chosen on a move or a press and kept while dragging, so a drag that crosses
    // another area goes on with what it took hold of. The root marker is tested first, with 5
    // pixels of tolerance, because it lies over keys that would otherwise select a zone mode.
    if (!inDragging)
    {
        const int band = FadingBandHeight();
        if (!mRootMarker.isEmpty() && mRootMarker.expanded(5).contains(p))
            mMouseMode = kRoot;
        else if (IsBound(kLowFading) && p.y < band)
        {
            // Read on the keyboard as the drawing does. A fade note off it has
            // an empty key at x 0, and a press on the low fade at the left end
            // would then be nearer the high one's edge and drag the high fade.
            const int low = mKeyRects[std::size_t(std::clamp<int>(mLowFade, mFirstKey, LastKey()))].getX();
            const int high = mKeyRects[std::size_t(std::clamp<int>(mHighFade, mFirstKey, LastKey()))].getRight();
            mMouseMode = std::abs(p.x - low) < std::abs(p.x - high) ? kLowFade : kHighFade;
        }
        else if (k < mActiveFirst)
            mMouseMode = kZoneStart;
        else if (k > mActiveLast)
            mMouseMode = kZoneEnd;
        else
        {
            // Inside the zone, seven keys at either end take hold of that edge and the rest moves
            // the whole zone: in 40..80 these are 40..46, 47..73 and 74..80. In a short zone the
            // two ends would overlap, so thirds decide: in 60..66, third is 2, and 60..62 take the
            // start, 63 the whole zone and 64..66 the end.
            const int m = std::max<int>(mFirstKey, mActiveFirst);
            const int t = std::min<int>(mActiveLast, mFirstKey + mNumberOfKeys) - k;
            const int third = (mActiveLast - mActiveFirst) / 3;
            if (k - m > 6)
                mMouseMode = t < 7 ? kZoneEnd : kWholeZone;
            else if (t > 6 || third >= k - mActiveFirst)
                mMouseMode = kZoneStart;
            else
                mMouseMode = third < mActiveLast - k ? kWholeZone : kZoneEnd;
        }
    }
    switch (mMouseMode)
    {
        case kZoneStart:
        case kLowFade:
            setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
            break;
        case kZoneEnd:
        case kHighFade:
            setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
            break;
        case kRoot:
            setMouseCursor(juce::MouseCursor::DraggingHandCursor);
            break;
        case kWholeZone:
            setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
            break;
        default:
            setMouseCursor(juce::MouseCursor::ParentCursor);
    }
    // Moving without a button stops at choosing the mode and cursor. A press already writes: on a
    // key outside the zone it brings the edge of that side to the key. The fade modes send the
    // distance from the zone's edge, so key 52 in a zone from 40 gives a low fading of 12.
    if (inEvent.mods.isAnyMouseButtonDown())
    {
        if (mMouseMode == kWholeZone)
        {
            // mouseDown sets this flag and the anchor after its own call of this method, so the
            // press itself does not move the zone and the first drag step has a key to measure
            // from.
            if (mZoneDragStarted)
            {
                // The shift is cut so that both edges stay in 0..127 and the zone keeps its width:
                // 100..120 dragged up by 10 keys moves by 7, to 107..127. Both new notes are
                // worked out before the first write, as a write can change the cached edges.
                int delta = k - mZoneDragAnchor;
                delta = std::max(delta, -static_cast<int>(mActiveFirst));
                delta = std::min(delta, 127 - static_cast<int>(mActiveLast));
                const int first = mActiveFirst + delta;
                const int last = mActiveLast + delta;
                // The edge that moves away from the other goes first, so the
                // zone never looks inverted between the two writes.
                if (delta > 0)
                {
                    SendZoneValue(kLastNote, last, inDragging);
                    SendZoneValue(kFirstNote, first, inDragging);
                }
                else if (delta < 0)
                {
                    SendZoneValue(kFirstNote, first, inDragging);
                    SendZoneValue(kLastNote, last, inDragging);
                }
                // The anchor follows the mouse even when the shift was cut, so the zone moves back
                // as soon as the drag turns round instead of waiting for the mouse to return to
                // where it was stopped.
                mZoneDragAnchor = static_cast<std::uint8_t>(k);
            }
        }
        else if (mMouseMode == kLowFade)
            SendZoneValue(kLowFading, k > mActiveFirst ? k - mActiveFirst : 0, inDragging);
        else if (mMouseMode == kHighFade)
            SendZoneValue(kHighFading, k < mActiveLast ? mActiveLast - k : 0, inDragging);
        else if (mMouseMode >= kZoneStart && mMouseMode <= kRoot)
            SendZoneValue(mMouseMode, k, inDragging);
    }
    const bool down = inEvent.mods.isAnyMouseButtonDown();
    mListeners.call([this, down](Listener& ioListener) { ioListener.KeyboardSelectorChanged(down, *this); });
    // The fading bar is lighter in the fade modes, so entering or leaving them needs a repaint.
    // Switching between the two does not change the colour.
    const auto fading = [](int inMode) { return inMode == kLowFade || inMode == kHighFade; };
    if (fading(before) != fading(mMouseMode))
        repaint();
}

// Writes the parameter behind a drag and reports zone and root changes through their signals;
// fades have no signal. inIndex also arrives as a mouse mode, so the modes for the two edges and
// the root must have the numbers of their parameters.
void KeyboardSelector::SendZoneValue(int inIndex, int inNote, bool inDragging)
{
    const auto index = static_cast<ParamIndex>(inIndex);
    IBoundParameterController* controller = Controller(index);
    if (controller == nullptr)
        return;
    const float value = ValueFromNote(inNote);
    // Staying on the same key during a drag neither writes nor signals again. A press on the value
    // already set writes nothing either, but it does signal, so receivers learn that a drag has
    // begun.
    if (value != controller->GetNormalizedValue())
        WriteParam(index, value, true);
    else if (inDragging)
        return;
    if (index == kFirstNote || index == kLastNote)
        EmitZone(mActiveFirst, mActiveLast);
    else if (index == kRootNote)
        mRootNoteDragged(mRoot);
}

void KeyboardSelector::PlayNoteAt(const juce::MouseEvent& inEvent)
{
    const int k = KeyAtX(inEvent.getPosition().x);
    // Dragging within one key does not strike it again. On another key the old note is released
    // before the new one starts, so a glide sounds one note at a time. The note is remembered even
    // if no parameter belongs to it, as beyond the last key.
    if (k == mSoundingNote)
        return;
    ReleaseSoundingNote();
    mSoundingNote = static_cast<std::uint8_t>(k);
    if (IBoundParameterController* controller = NoteController(k))
    {
        controller->BeginEdit();
        controller->SetNormalizedValue(1.0f, true);
        controller->EndEdit();
    }
}

void KeyboardSelector::ReleaseSoundingNote()
{
    if (mSoundingNote == kNoNote)
        return;
    // A note without a parameter has nothing to write, but it is still forgotten below; otherwise
    // the next press on the same key would be taken for one already sounding and ignored.
    if (IBoundParameterController* controller = NoteController(mSoundingNote))
    {
        controller->BeginEdit();
        controller->SetNormalizedValue(0.0f, true);
        controller->EndEdit();
    }
    mSoundingNote = kNoNote;
}

void KeyboardSelector::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    if (!mIsRealKeyboard)
        UpdateDragMode(inEvent, false);
}

void KeyboardSelector::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    // The mode left over from the last move could be a fade mode. Resetting it before the repaint
    // gives the fading bar its plain colour again once the mouse has left.
    mMouseMode = kWholeZone;
    repaint();
}

void KeyboardSelector::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    if (mIsRealKeyboard)
    {
        PlayNoteAt(inEvent);
        return;
    }
    UpdateDragMode(inEvent, false);
    if (mMouseMode == kWholeZone)
    {
        // This follows UpdateDragMode because the mode is chosen there, and because a flag set
        // earlier would make the press itself count as a drag step.
        mZoneDragStarted = true;
        mZoneDragAnchor = static_cast<std::uint8_t>(KeyAtX(inEvent.getPosition().x));
    }
}

void KeyboardSelector::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (mIsRealKeyboard)
        PlayNoteAt(inEvent);
    else
        UpdateDragMode(inEvent, true);
}

void KeyboardSelector::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mIsRealKeyboard)
    {
        ReleaseSoundingNote();
        return;
    }
    // A drag ends with a signal that names no position: kNoNote for the root, an inverted zone for
    // the zone modes. Receivers that show something during a drag can take it away then. Releasing
    // a fade signals nothing.
    if (mMouseMode == kRoot)
        mRootNoteDragged(kNoNote);
    else if (mMouseMode == kZoneStart || mMouseMode == kZoneEnd || mMouseMode == kWholeZone)
    {
        mZoneDragStarted = false;
        // The end of a zone drag, not a zone.
        EmitZone(127, 0);
    }
}

void KeyboardSelector::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // Sends the same zone as the end of a drag, so receivers start from the state they have
    // between drags.
    EmitZone(127, 0);
}

} // namespace Vorlake::JuceVorlakeLib
