#include "widgets/FreePianoRoll.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Scales and colours --------------------------------------------------------------------------

namespace FreePianoRollScale
{
const std::array<std::uint16_t, 18>& Masks()
{
    static const std::array<std::uint16_t, 18> masks{0xFFF, 0xAB5, 0x5AD, 0x9AD, 0xAAD, 0xAD5, 0x6B5, 0x6AD, 0x5AB,
                                                     0x56B, 0x295, 0x4A9, 0x4E9, 0x081, 0x18D, 0x9CD, 0x9B3, 0x5B3};
    return masks;
}

std::uint16_t MaskOf(int inScaleIndex)
{
    if (inScaleIndex < 0 || inScaleIndex >= static_cast<int>(Masks().size()))
        return 0xFFF;
    return Masks()[static_cast<std::size_t>(inScaleIndex)];
}

std::uint8_t Snap(std::uint8_t inRequested, std::uint16_t inMask, int inMode)
{
    const auto inScale = [inMask](int inPitch) { return ((inMask >> (inPitch % 12)) & 1) != 0; };
    const int requested = std::min<int>(inRequested, 127);
    int down = requested;
    while (!inScale(down) && down > 0)
        --down;
    int up = requested;
    while (!inScale(up) && up < 127)
        ++up;
    if (inMode == 0)
        return static_cast<std::uint8_t>(down);
    if (inMode == 3)
        return static_cast<std::uint8_t>(up);
    const int below = requested - down;
    const int above = up - requested;
    if (below == above)
        return static_cast<std::uint8_t>(inMode == 2 ? up : down);
    return static_cast<std::uint8_t>(below < above ? down : up);
}

juce::Colour ValueColour(juce::Colour inBase, float inValue, float inSaturationScale)
{
    const float saturation =
        std::min(1.0f, inBase.getSaturation() * (inSaturationScale * inValue + (1.0f - inSaturationScale)));
    const juce::Colour tinted =
        juce::Colour::fromHSV(inBase.getHue(), saturation, inBase.getBrightness(), inBase.getFloatAlpha());
    const float brightness = std::min(1.0f, tinted.getBrightness() * (0.4f * inValue + 0.6f));
    return juce::Colour::fromHSV(tinted.getHue(), tinted.getSaturation(), brightness, tinted.getFloatAlpha());
}
} // namespace FreePianoRollScale

namespace
{
// An integer attribute: the text evaluated without named constants, truncated.
int ReadIntAttribute(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyle, int inDefault)
{
    const std::optional<double> value = XMLUtils::EvaluateAttributeExpression(inName, inNode, inStyle);
    if (!value)
        return inDefault;
    return TruncateToInt(inName, *value);
}

template <std::size_t N>
void Pack(const FreePianoRollNotes<N>& inTable, std::vector<std::uint8_t>& outBlock)
{
    outBlock.assign(FreePianoRoll<N>::kBlockSize, 0);
    const std::uint32_t count = std::min<std::uint32_t>(inTable.mCount, N);
    std::memcpy(outBlock.data(), &count, 4);
    for (std::size_t i = 0; i < count; ++i)
    {
        const FreePianoRollNote& note = inTable.mNotes[i];
        std::uint8_t* record = outBlock.data() + 4 + i * FreePianoRoll<N>::kRecordSize;
        std::memcpy(record, &note.mStart, 4);
        std::memcpy(record + 4, &note.mLength, 4);
        record[8] = note.mPitch;
        record[9] = note.mVelocity;
        record[10] = note.mChannel;
        record[11] = note.mFlags;
    }
}

// A block shorter than its count says is read as far as it goes.
template <std::size_t N>
void Unpack(const std::vector<std::uint8_t>& inBlock, FreePianoRollNotes<N>& outTable)
{
    outTable.mCount = 0;
    if (inBlock.size() < 4)
        return;
    std::uint32_t count = 0;
    std::memcpy(&count, inBlock.data(), 4);
    const std::size_t available = (inBlock.size() - 4) / FreePianoRoll<N>::kRecordSize;
    count = static_cast<std::uint32_t>(std::min<std::size_t>({count, N, available}));
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t* record = inBlock.data() + 4 + i * FreePianoRoll<N>::kRecordSize;
        FreePianoRollNote& note = outTable.mNotes[i];
        std::memcpy(&note.mStart, record, 4);
        std::memcpy(&note.mLength, record + 4, 4);
        // A block from outside may hold anything: keep the values drawable.
        if (!std::isfinite(note.mStart))
            note.mStart = 0.0f;
        if (!std::isfinite(note.mLength) || note.mLength < 0.0f)
            note.mLength = 0.0f;
        note.mPitch = std::min<std::uint8_t>(record[8], 127);
        note.mVelocity = std::min<std::uint8_t>(record[9], 127);
        note.mChannel = record[10];
        note.mFlags = record[11];
        note.mRequestedPitch = note.mPitch;
    }
    outTable.mCount = count;
}

template <std::size_t N>
std::pair<float, float> SelectedRange(const FreePianoRollNotes<N>& inTable)
{
    float first = 0.0f;
    float last = 0.0f;
    bool any = false;
    for (std::size_t i = 0; i < inTable.mCount; ++i)
    {
        const FreePianoRollNote& note = inTable.mNotes[i];
        if (!note.IsSelected())
            continue;
        first = any ? std::min(first, note.mStart) : note.mStart;
        last = any ? std::max(last, note.End()) : note.End();
        any = true;
    }
    return {first, last};
}

template <std::size_t N>
FreePianoRoll<N>* FindRoll(SShared& ioShared, const std::string& inTitle)
{
    const auto found = ioShared.mComponents.find(inTitle);
    if (found == ioShared.mComponents.end())
        return nullptr;
    return dynamic_cast<FreePianoRoll<N>*>(found->second);
}
} // namespace

// -- FreePianoRoll ------------------------------------------------------------------------------

template <std::size_t N>
const std::vector<std::string>& FreePianoRoll<N>::SlotNames()
{
    static const std::vector<std::string> names{"IsRunning",   "CurentPosition", "Data",
                                                "TrackLength", "Scale",          "ScaleMode"};
    return names;
}

template <std::size_t N>
FreePianoRoll<N>::FreePianoRoll(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                const ParametersAttributes& inRecord, int inRows, int inTrackLength, int inMinNote)
    : SmartComponent(inTitle), ViewControlledWithParamList(inGenerator, this, SlotNames(), inRecord), mRows(inRows),
      mMinNote(inMinNote), mMaxTrackLength(inTrackLength), mTrackLength(inTrackLength)
{
    for (int slot = kData; slot <= kScaleMode; ++slot)
        if (GetParamIdFromIdx(slot) != -1)
            UpdateViewFromModel(GetParamIdFromIdx(slot));
}

template <std::size_t N>
FreePianoRoll<N>::~FreePianoRoll() = default;

template <std::size_t N>
std::unique_ptr<SmartComponent> FreePianoRoll<N>::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, shared);
    const int rows = ReadIntAttribute("rows-count", &inNode, style, 128);
    if (rows < 1 || rows > 128)
        KYV_THROW("Number of rows should be between 1 and 128 to be a valid piano roll");
    const int minNote = ReadIntAttribute("min-midi-note", &inNode, style, 0);
    if (static_cast<long long>(rows) + minNote > 128)
        KYV_THROW("Minimum midi note should be smaller than 128 - ", rows);
    if (minNote < 0)
        KYV_THROW("Minimum midi note should positive or null");
    const int length = ReadIntAttribute("track-max-length", &inNode, style, 32);
    if (length < 0)
        KYV_THROW("Track length note should positive or null");
    auto roll = std::make_unique<FreePianoRoll<N>>(inTitle, &ioBuilder, record, rows, length, minNote);
    roll->GetFreePianoRollAttribute(&inNode, style, shared);
    return roll;
}

template <std::size_t N>
void FreePianoRoll<N>::GetFreePianoRollAttribute(const XmlNode* inNode, const XmlNode* /*inStyleNode*/,
                                                 SShared& ioShared)
{
    const SliderReading::Reader r(*inNode, ioShared);
    mNoteColour = r.Colour("note-color", mNoteColour);
    mGridColour = r.Colour("grid-color", mGridColour);
    mBlackKeyColour = r.Colour("black-key-color", mBlackKeyColour);
    mWhiteKeyColour = r.Colour("white-key-color", mWhiteKeyColour);
    mSelectedColour = r.Colour("selected-note-color", mSelectedColour);
    mPositionColour = r.Colour("position-color", mPositionColour);
}

template <std::size_t N>
void FreePianoRoll<N>::ResolveNoteOverlaps(std::size_t inIndex)
{
    Notes& table = Active();
    if (inIndex >= N)
        return;
    FreePianoRollNote& a = table.mNotes[inIndex];
    const float deleted = static_cast<float>(mMaxTrackLength) + 1.0f;
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        if (i == inIndex)
            continue;
        FreePianoRollNote& other = table.mNotes[i];
        if (!(other.mStart + other.mLength > a.mStart) || !(other.mStart < a.mStart + a.mLength) ||
            other.mPitch != a.mPitch || !(other.mLength > 0.0f) || !(a.mLength > 0.0f))
            continue;
        if (other.IsSelected())
        {
            if (other.mStart > a.mStart)
                a.mLength = other.mStart - a.mStart;
            else
            {
                const float end = a.End();
                a.mStart = other.End();
                a.mLength = end - other.End();
            }
        }
        else if (a.mStart < other.mStart + 0.1f)
            other.mStart = deleted;
        else
            other.mLength = a.mStart - other.mStart;
    }
}

template <std::size_t N>
void FreePianoRoll<N>::SnapNoteToScale(std::size_t inIndex, Notes& ioTable) const
{
    if (inIndex >= N)
        return;
    FreePianoRollNote& note = ioTable.mNotes[inIndex];
    note.mPitch = FreePianoRollScale::Snap(note.mRequestedPitch, FreePianoRollScale::MaskOf(mScaleIndex), mSnapMode);
}

template <std::size_t N>
juce::Colour FreePianoRoll<N>::GetValueColour(float inValue) const
{
    return FreePianoRollScale::ValueColour(mNoteColour, inValue, 0.8f);
}

template <std::size_t N>
void FreePianoRoll<N>::CommitDrag()
{
    if (!mDragging)
        return;
    mTables[0] = mTables[1];
    mSelectionRange[0] = mSelectionRange[1];
    mGrabbedNote = -1;
    mMouseMovesNotes = false;
    mDragging = false;
}

template <std::size_t N>
void FreePianoRoll<N>::ResetDragState()
{
    mDragging = false;
    mGrabbedNote = -1;
    mMouseMovesNotes = false;
    mFirstSelected = -1;
    const Notes& table = mTables[0];
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (table.mNotes[i].IsSelected())
        {
            mFirstSelected = static_cast<int>(i);
            mFirstSelectedFraction = table.mNotes[i].mStart - std::floor(table.mNotes[i].mStart);
            mFirstSelectedOnGrid = mFirstSelectedFraction == 0.0f;
            break;
        }
}

template <std::size_t N>
void FreePianoRoll<N>::PublishNotes(const Notes& inTable)
{
    Pack(inTable, mLastPublished);
    if (const int id = GetParamIdFromIdx(kData); id != -1)
        if (auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id)))
            data->SetData(mLastPublished.data(), mLastPublished.size(), true);
    // A listener may remove itself while it is told.
    const auto listeners = mNoteListeners;
    for (const auto& listener : listeners)
        listener.second(inTable);
}

template <std::size_t N>
void FreePianoRoll<N>::SnapAllNotesToScale()
{
    Notes& table = Active();
    for (std::size_t i = 0; i < table.mCount; ++i)
        SnapNoteToScale(i, table);
    PublishNotes(table);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::CompactNotes(std::uint32_t inMarkedForDeletion)
{
    Notes& table = Active();
    if (inMarkedForDeletion <= mTables[0].mCount)
    {
        const std::uint32_t count = std::min<std::uint32_t>(table.mCount, N);
        std::stable_sort(
            table.mNotes.begin(), table.mNotes.begin() + count,
            [](const FreePianoRollNote& inA, const FreePianoRollNote& inB) { return inA.mStart < inB.mStart; });
        table.mCount = count - std::min(count, inMarkedForDeletion);
    }
    const float limit = static_cast<float>(mMaxTrackLength);
    std::uint32_t beyond = 0;
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (!(table.mNotes[i].mStart < limit))
            ++beyond;
    table.mCount -= beyond;
    mHoveredNote = -1;
    mGrabbedNote = -1;
    SnapAllNotesToScale();
}

template <std::size_t N>
void FreePianoRoll<N>::TransposeNotes(int inSemitones)
{
    CommitDrag();
    Notes& table = mTables[0];
    if (table.mCount == 0)
        SnapAllNotesToScale();
    else
    {
        bool fits = true;
        for (std::size_t i = 0; i < table.mCount && fits; ++i)
        {
            const int pitch = table.mNotes[i].mRequestedPitch + inSemitones;
            fits = pitch >= mMinNote && pitch < mMinNote + mRows;
        }
        if (fits)
        {
            for (std::size_t i = 0; i < table.mCount; ++i)
            {
                FreePianoRollNote& note = table.mNotes[i];
                note.mPitch = static_cast<std::uint8_t>(note.mPitch + inSemitones);
                note.mRequestedPitch = static_cast<std::uint8_t>(note.mRequestedPitch + inSemitones);
            }
            SnapAllNotesToScale();
        }
    }
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::WriteTrackLength()
{
    const int id = GetParamIdFromIdx(kTrackLength);
    if (id == -1)
        return;
    const float value =
        mMaxTrackLength <= 1 ? 0.0f : static_cast<float>(mTrackLength - 1) / static_cast<float>(mMaxTrackLength - 1);
    SetParamNormalizedValue(id, std::clamp(value, 0.0f, 1.0f), true);
}

template <std::size_t N>
void FreePianoRoll<N>::MakeNotesLegato()
{
    Notes& table = mTables[0];
    bool anySelected = false;
    for (std::size_t i = 0; i < table.mCount; ++i)
        anySelected = anySelected || table.mNotes[i].IsSelected();
    if (!anySelected)
    {
        for (std::size_t i = 0; i < table.mCount; ++i)
            table.mNotes[i].SetSelected(true);
        WriteTrackLength();
    }
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        FreePianoRollNote& note = table.mNotes[i];
        if (!note.IsSelected())
            continue;
        float target = static_cast<float>(mTrackLength);
        bool found = false;
        for (std::size_t j = i + 1; j < table.mCount && !found; ++j)
            if (table.mNotes[j].mStart > note.mStart && table.mNotes[j].IsSelected())
            {
                target = table.mNotes[j].mStart;
                found = true;
            }
        for (std::size_t j = i + 1; j < table.mCount && !found; ++j)
            if (table.mNotes[j].mStart > note.mStart)
            {
                target = table.mNotes[j].mStart;
                found = true;
            }
        if (note.mStart < target)
            note.mLength = target - note.mStart;
        ResolveNoteOverlaps(i);
    }
    CompactNotes(0);
    mSelectionRange[0] = SelectedRange(table);
    PublishNotes(table);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::DuplicateNotes()
{
    Notes& table = mTables[0];
    bool anySelected = false;
    for (std::size_t i = 0; i < table.mCount; ++i)
        anySelected = anySelected || table.mNotes[i].IsSelected();
    const float limit = static_cast<float>(mMaxTrackLength);
    std::pair<float, float> range;
    if (anySelected)
        range = SelectedRange(table);
    else
    {
        for (std::size_t i = 0; i < table.mCount; ++i)
            table.mNotes[i].SetSelected(true);
        range = {0.0f, static_cast<float>(mTrackLength)};
    }
    std::vector<FreePianoRollNote> copies;
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (table.mNotes[i].IsSelected())
        {
            copies.push_back(table.mNotes[i]);
            table.mNotes[i].SetSelected(false);
        }
    const float shift = range.second - range.first;
    for (FreePianoRollNote copy : copies)
    {
        copy.mStart += shift;
        if (!(copy.mStart < limit) || table.mCount >= N)
            break;
        copy.SetSelected(anySelected);
        const std::size_t index = table.mCount++;
        table.mNotes[index] = copy;
        SnapNoteToScale(index, table);
        ResolveNoteOverlaps(index);
    }
    if (anySelected)
        mSelectionRange[0] = {range.second, range.second + shift};
    else
    {
        mTrackLength = std::min(mTrackLength * 2, mMaxTrackLength);
        WriteTrackLength();
    }
    CompactNotes(0);
    PublishNotes(table);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::ShowError(const std::string& inMessage)
{
    CLog::Write("gui", kLogError, "[FreePianoRoll] " + inMessage);
    if (mMessagePopup == nullptr)
    {
        juce::Component* top = this;
        while (top->getParentComponent() != nullptr)
            top = top->getParentComponent();
        if (auto* root = dynamic_cast<SmartComponent*>(top))
            mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
    }
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(MessagePopup::kErrorType);
    mMessagePopup->SetMessageText(inMessage);
    mMessagePopup->Open();
}

template <std::size_t N>
bool FreePianoRoll<N>::ImportMidiFile(const std::string& inPath)
{
    const std::string prefix = "An error occured when trying to open the file " + inPath + ".";
    std::error_code error;
    const std::filesystem::path path = std::filesystem::u8path(inPath);
    if (inPath.empty() || !std::filesystem::is_regular_file(path, error))
    {
        ShowError(prefix + " The file may be missing.");
        return false;
    }
    constexpr std::uintmax_t kMaxFileSize = 200u * 1024u * 1024u;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    juce::FileInputStream stream{juce::File(juce::String::fromUTF8(inPath.c_str()))};
    if (error || size > kMaxFileSize || !stream.openedOk())
    {
        ShowError(prefix + " The file may be corrupted.");
        return false;
    }
    juce::MidiFile file;
    if (!file.readFrom(stream) || file.getTimeFormat() <= 0)
    {
        ShowError(prefix + " The file is not a valid MIDI file.");
        return false;
    }
    const double ticks = file.getTimeFormat();
    Notes& table = mTables[0];
    table.mCount = 0;
    mDragging = false;
    const double limit = mMaxTrackLength;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track(*file.getTrack(t));
        track.updateMatchedPairs();
        for (int e = 0; e < track.getNumEvents() && table.mCount < N; ++e)
        {
            const juce::MidiMessageSequence::MidiEventHolder* holder = track.getEventPointer(e);
            const juce::MidiMessage& message = holder->message;
            if (!message.isNoteOn() || message.getVelocity() == 0 || holder->noteOffObject == nullptr)
                continue;
            const double start = message.getTimeStamp() / ticks;
            const double end = holder->noteOffObject->message.getTimeStamp() / ticks;
            if (!(end < limit))
                continue;
            FreePianoRollNote& note = table.mNotes[table.mCount++];
            note.mStart = static_cast<float>(start);
            note.mLength = static_cast<float>(end - start);
            note.mPitch = static_cast<std::uint8_t>(message.getNoteNumber());
            note.mRequestedPitch = note.mPitch;
            note.mVelocity = message.getVelocity();
            note.mChannel = static_cast<std::uint8_t>(message.getChannel());
            note.mFlags = 0;
        }
    }
    CompactNotes(0);
    // Bring the notes into the rows by whole octaves where that helps.
    const auto bounds = [&table] {
        int low = 127;
        int high = 0;
        for (std::size_t i = 0; i < table.mCount; ++i)
        {
            low = std::min<int>(low, table.mNotes[i].mRequestedPitch);
            high = std::max<int>(high, table.mNotes[i].mRequestedPitch);
        }
        return std::pair{low, high};
    };
    const auto shiftAll = [&table](int inSemitones) {
        for (std::size_t i = 0; i < table.mCount; ++i)
        {
            table.mNotes[i].mRequestedPitch = static_cast<std::uint8_t>(table.mNotes[i].mRequestedPitch + inSemitones);
            table.mNotes[i].mPitch = table.mNotes[i].mRequestedPitch;
        }
    };
    const int rangeEnd = mMinNote + mRows;
    if (table.mCount > 0)
    {
        auto [low, high] = bounds();
        if (low < mMinNote && high < rangeEnd)
            while (low < mMinNote && high + 12 < rangeEnd)
            {
                shiftAll(12);
                low += 12;
                high += 12;
            }
        else if (high >= rangeEnd && low >= mMinNote)
            while (high >= rangeEnd && low - 12 >= mMinNote)
            {
                shiftAll(-12);
                low -= 12;
                high -= 12;
            }
        for (std::size_t i = 0; i < table.mCount; ++i)
        {
            const int pitch = table.mNotes[i].mRequestedPitch;
            if (pitch < mMinNote || pitch >= rangeEnd)
                table.mNotes[i].mStart = static_cast<float>(mMaxTrackLength) + 1.0f;
        }
        CompactNotes(0);
    }
    PublishNotes(table);
    repaint();
    return true;
}

template <std::size_t N>
void FreePianoRoll<N>::ApplyScale()
{
    CommitDrag();
    mTables[1] = mTables[0];
    for (std::size_t i = 0; i < mTables[1].mCount; ++i)
        mTables[1].mNotes[i].mRequestedPitch = mTables[1].mNotes[i].mPitch;
    mTables[0] = mTables[1];
    PublishNotes(mTables[0]);
    repaint();
    ResetDragState();
}

template <std::size_t N>
void FreePianoRoll<N>::Clear()
{
    CommitDrag();
    mTables[0].mCount = 0;
    ResetDragState();
    PublishNotes(mTables[0]);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::SetNotes(const Notes& inNotes)
{
    CommitDrag();
    mTables[0] = inNotes;
    mTables[0].mCount = std::min<std::uint32_t>(inNotes.mCount, N);
    ResetDragState();
    SnapAllNotesToScale();
}

template <std::size_t N>
void FreePianoRoll<N>::MoveSelectedNotes(float inStepOffset, int inPitchOffset)
{
    mTables[1] = mTables[0];
    mSelectionRange[1] = mSelectionRange[0];
    mDragging = true;
    Notes& table = mTables[1];
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        FreePianoRollNote& note = table.mNotes[i];
        if (!note.IsSelected())
            continue;
        note.mStart = std::max(0.0f, note.mStart + inStepOffset);
        note.mRequestedPitch =
            static_cast<std::uint8_t>(std::clamp(note.mRequestedPitch + inPitchOffset, mMinNote, mMinNote + mRows - 1));
        SnapNoteToScale(i, table);
    }
    for (std::size_t i = 0; i < table.mCount; ++i)
        if (table.mNotes[i].IsSelected())
            ResolveNoteOverlaps(i);
    mSelectionRange[1] = SelectedRange(table);
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::EndNoteDrag()
{
    if (!mDragging)
        return;
    CommitDrag();
    CompactNotes(0);
    ResetDragState();
}

template <std::size_t N>
float FreePianoRoll<N>::StepWidth() const
{
    return mTrackLength > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mTrackLength) : 0.0f;
}

template <std::size_t N>
float FreePianoRoll<N>::RowHeight() const
{
    return static_cast<float>(getHeight()) / static_cast<float>(mRows);
}

template <std::size_t N>
int FreePianoRoll<N>::PitchAtY(float inY) const
{
    const float row = RowHeight() > 0.0f ? std::floor(inY / RowHeight()) : 0.0f;
    const int clamped = std::clamp(static_cast<int>(row), 0, mRows - 1);
    return mMinNote + mRows - 1 - clamped;
}

template <std::size_t N>
int FreePianoRoll<N>::NoteAt(juce::Point<float> inPoint) const
{
    const Notes& table = mTables[0];
    const float step = StepWidth();
    if (step <= 0.0f)
        return -1;
    const int pitch = PitchAtY(inPoint.y);
    const float position = inPoint.x / step;
    for (std::size_t i = table.mCount; i-- > 0;)
    {
        const FreePianoRollNote& note = table.mNotes[i];
        if (note.mPitch == pitch && position >= note.mStart && position < note.End())
            return static_cast<int>(i);
    }
    return -1;
}

template <std::size_t N>
void FreePianoRoll<N>::SetScale(int inScaleIndex, int inSnapMode)
{
    mScaleIndex = inScaleIndex;
    mSnapMode = inSnapMode;
    SnapAllNotesToScale();
}

template <std::size_t N>
int FreePianoRoll<N>::AddNoteListener(NoteListener inListener)
{
    mNoteListeners.emplace_back(mNextListener, std::move(inListener));
    return mNextListener++;
}

template <std::size_t N>
void FreePianoRoll<N>::RemoveNoteListener(int inHandle)
{
    std::erase_if(mNoteListeners, [inHandle](const auto& inEntry) { return inEntry.first == inHandle; });
}

template <std::size_t N>
void FreePianoRoll<N>::ReadNotesFromParameter()
{
    const int id = GetParamIdFromIdx(kData);
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id));
    if (data == nullptr)
        return;
    const std::vector<std::uint8_t> block = data->GetData();
    // Our own write coming back: the table (with its requested pitches) is current.
    if (block == mLastPublished)
        return;
    Notes table;
    Unpack(block, table);
    mTables[0] = table;
    mLastPublished = block;
    if (mDragging)
        mDragging = false;
    ResetDragState();
    for (const auto& listener : std::vector(mNoteListeners))
        listener.second(mTables[0]);
    repaint();
}

template <std::size_t N>
float FreePianoRoll<N>::PositionInSteps() const
{
    const int id = GetParamIdFromIdx(kCurentPosition);
    if (id == -1)
        return -1.0f;
    auto& self = const_cast<FreePianoRoll<N>&>(*this);
    return self.GetParameterController(id).GetNormalizedValue() * static_cast<float>(mTrackLength);
}

template <std::size_t N>
void FreePianoRoll<N>::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    if (inParamId == GetParamIdFromIdx(kData))
        ReadNotesFromParameter();
    else if (inParamId == GetParamIdFromIdx(kTrackLength))
    {
        const float value = GetParameterController(inParamId).GetNormalizedValue();
        mTrackLength = mMaxTrackLength <= 1
                           ? mMaxTrackLength
                           : 1 + static_cast<int>(std::lround(value * static_cast<float>(mMaxTrackLength - 1)));
        repaint();
    }
    else if (inParamId == GetParamIdFromIdx(kScale) || inParamId == GetParamIdFromIdx(kScaleMode))
    {
        const int scaleId = GetParamIdFromIdx(kScale);
        const int modeId = GetParamIdFromIdx(kScaleMode);
        const int scale = scaleId == -1 ? mScaleIndex : GetParameterController(scaleId).GetDiscreteIndex();
        const int mode = modeId == -1 ? mSnapMode : GetParameterController(modeId).GetDiscreteIndex();
        if (scale != mScaleIndex || mode != mSnapMode)
            SetScale(scale, mode);
    }
    else
        repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const float width = static_cast<float>(getWidth());
    const float rowHeight = RowHeight();
    for (int row = 0; row < mRows; ++row)
    {
        const int pitchClass = (mMinNote + mRows - 1 - row) % 12;
        const bool black = ((0x54A >> pitchClass) & 1) != 0;
        ioGraphics.setColour(black ? mBlackKeyColour : mWhiteKeyColour);
        ioGraphics.fillRect(0.0f, static_cast<float>(row) * rowHeight, width, rowHeight);
    }
    const float step = StepWidth();
    ioGraphics.setColour(mGridColour);
    for (int s = 0; s <= mTrackLength; ++s)
        ioGraphics.fillRect(static_cast<float>(s) * step, 0.0f, s % 4 == 0 ? 1.5f : 0.5f,
                            static_cast<float>(getHeight()));
    const Notes& table = GetActiveNotes();
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        const FreePianoRollNote& note = table.mNotes[i];
        if (note.mPitch < mMinNote || note.mPitch >= mMinNote + mRows)
            continue;
        const float y = static_cast<float>(mMinNote + mRows - 1 - note.mPitch) * rowHeight;
        const juce::Rectangle<float> box(note.mStart * step, y, std::max(1.0f, note.mLength * step), rowHeight);
        ioGraphics.setColour(GetValueColour(static_cast<float>(note.mVelocity) / 127.0f));
        ioGraphics.fillRect(box.reduced(0.0f, std::min(1.0f, rowHeight * 0.1f)));
        if (note.IsSelected())
        {
            ioGraphics.setColour(mSelectedColour);
            ioGraphics.drawRect(box, 1.0f);
        }
    }
    const float position = PositionInSteps();
    const int runningId = GetParamIdFromIdx(kIsRunning);
    const bool running =
        runningId != -1 &&
        const_cast<FreePianoRoll<N>*>(this)->GetParameterController(runningId).GetNormalizedValue() > 0.5f;
    if (running && position >= 0.0f)
    {
        ioGraphics.setColour(mPositionColour);
        ioGraphics.fillRect(position * step, 0.0f, 1.5f, static_cast<float>(getHeight()));
    }
}

template <std::size_t N>
void FreePianoRoll<N>::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    CommitDrag();
    const int hit = NoteAt(inEvent.position);
    Notes& table = mTables[0];
    if (hit < 0)
    {
        if (!inEvent.mods.isShiftDown())
            for (std::size_t i = 0; i < table.mCount; ++i)
                table.mNotes[i].SetSelected(false);
        mMouseMovesNotes = false;
    }
    else
    {
        if (!table.mNotes[static_cast<std::size_t>(hit)].IsSelected() && !inEvent.mods.isShiftDown())
            for (std::size_t i = 0; i < table.mCount; ++i)
                table.mNotes[i].SetSelected(false);
        table.mNotes[static_cast<std::size_t>(hit)].SetSelected(true);
        mGrabbedNote = hit;
        mMouseMovesNotes = true;
    }
    mSelectionRange[0] = SelectedRange(table);
    mDragOrigin = inEvent.position;
    ResetDragState();
    mGrabbedNote = hit;
    mMouseMovesNotes = hit >= 0;
    repaint();
}

template <std::size_t N>
void FreePianoRoll<N>::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (!mMouseMovesNotes || StepWidth() <= 0.0f)
        return;
    // Whole steps, so notes on the grid stay on it.
    const float steps = std::round((inEvent.position.x - mDragOrigin.x) / StepWidth());
    const int pitches = PitchAtY(inEvent.position.y) - PitchAtY(mDragOrigin.y);
    MoveSelectedNotes(steps, pitches);
}

template <std::size_t N>
void FreePianoRoll<N>::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    const bool moved = mDragging;
    EndNoteDrag();
    if (!moved)
        PublishNotes(mTables[0]);
    mMouseMovesNotes = false;
}

template <std::size_t N>
bool FreePianoRoll<N>::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "clear")
        RegisterSlot<void()>(inName, SlotFunction<void()>([this] { Clear(); }));
    else if (inName == "transpose")
        RegisterSlot<void(int)>(inName, SlotFunction<void(int)>([this](int inSemitones) {
                                    TransposeNotes(inSemitones);
                                    PublishNotes(mTables[0]);
                                }));
    else if (inName == "loadfile")
        RegisterSlot<void(const std::string&)>(
            inName,
            SlotFunction<void(const std::string&)>([this](const std::string& inPath) { ImportMidiFile(inPath); }));
    else if (inName == "applyscale")
        RegisterSlot<void()>(inName, SlotFunction<void()>([this] { ApplyScale(); }));
    else if (inName == "legato")
        RegisterSlot<void()>(inName, SlotFunction<void()>([this] {
                                 CommitDrag();
                                 MakeNotesLegato();
                                 ResetDragState();
                             }));
    else if (inName == "duplicate")
        RegisterSlot<void()>(inName, SlotFunction<void()>([this] {
                                 CommitDrag();
                                 DuplicateNotes();
                                 ResetDragState();
                             }));
    else
        return SmartComponent::RegisterSlotImpl(inName);
    return true;
}

// -- FreeVelocityRoll ----------------------------------------------------------------------------

template <std::size_t N>
const std::vector<std::string>& FreeVelocityRoll<N>::SlotNames()
{
    static const std::vector<std::string> names{"IsRunning", "CurentPosition", "TrackLength"};
    return names;
}

template <std::size_t N>
FreeVelocityRoll<N>::FreeVelocityRoll(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                      const ParametersAttributes& inRecord, std::string inPianoRollTitle,
                                      int inTrackLength)
    : SmartComponent(inTitle), ViewControlledWithParamList(inGenerator, this, SlotNames(), inRecord),
      mPianoRollTitle(std::move(inPianoRollTitle)), mMaxTrackLength(inTrackLength), mTrackLength(inTrackLength)
{
}

template <std::size_t N>
FreeVelocityRoll<N>::~FreeVelocityRoll()
{
    if (FreePianoRoll<N>* roll = GetPianoRoll())
        roll->RemoveNoteListener(mListenerHandle);
}

template <std::size_t N>
std::unique_ptr<SmartComponent> FreeVelocityRoll<N>::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, shared);
    const int length = ReadIntAttribute("track-max-length", &inNode, style, 32);
    std::string rollTitle = shared.ExpandConstants(XMLUtils::GetStringAttribute("free-piano-roll", &inNode, style, ""));
    auto roll = std::make_unique<FreeVelocityRoll<N>>(inTitle, &ioBuilder, record, std::move(rollTitle), length);
    roll->GetFreeVelocityRollAttribute(&inNode, style, shared);
    return roll;
}

template <std::size_t N>
void FreeVelocityRoll<N>::GetFreeVelocityRollAttribute(const XmlNode* inNode, const XmlNode* /*inStyleNode*/,
                                                       SShared& ioShared)
{
    const SliderReading::Reader r(*inNode, ioShared);
    mNoteColour = r.Colour("note-color", mNoteColour);
}

template <std::size_t N>
juce::Colour FreeVelocityRoll<N>::GetValueColour(float inValue) const
{
    return FreePianoRollScale::ValueColour(mNoteColour, inValue, 0.7f);
}

template <std::size_t N>
FreePianoRoll<N>* FreeVelocityRoll<N>::GetPianoRoll() const
{
    return dynamic_cast<FreePianoRoll<N>*>(mPianoRoll.getComponent());
}

template <std::size_t N>
void FreeVelocityRoll<N>::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (FreePianoRoll<N>* old = GetPianoRoll())
        old->RemoveNoteListener(mListenerHandle);
    FreePianoRoll<N>* roll = FindRoll<N>(ioShared, mPianoRollTitle);
    mPianoRoll = roll;
    if (roll == nullptr)
    {
        CLog::Write("gui", kLogWarning, "[FreeVelocityRoll] no free piano roll named " + mPianoRollTitle);
        return;
    }
    mListenerHandle = roll->AddNoteListener([this](const typename FreePianoRoll<N>::Notes&) { repaint(); });
}

template <std::size_t N>
void FreeVelocityRoll<N>::UpdateViewFromModel(int inParamId)
{
    if (inParamId != -1 && inParamId == GetParamIdFromIdx(2))
    {
        const float value = GetParameterController(inParamId).GetNormalizedValue();
        mTrackLength = mMaxTrackLength <= 1
                           ? mMaxTrackLength
                           : 1 + static_cast<int>(std::lround(value * static_cast<float>(mMaxTrackLength - 1)));
    }
    repaint();
}

template <std::size_t N>
void FreeVelocityRoll<N>::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const FreePianoRoll<N>* roll = GetPianoRoll();
    if (roll == nullptr || mTrackLength <= 0)
        return;
    const float step = static_cast<float>(getWidth()) / static_cast<float>(mTrackLength);
    const float height = static_cast<float>(getHeight());
    const auto& table = roll->GetActiveNotes();
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        const FreePianoRollNote& note = table.mNotes[i];
        const float value = static_cast<float>(note.mVelocity) / 127.0f;
        ioGraphics.setColour(GetValueColour(value));
        const float barHeight = value * height;
        ioGraphics.fillRect(note.mStart * step, height - barHeight, std::max(2.0f, std::min(step * 0.5f, 6.0f)),
                            barHeight);
    }
}

// -- FreePianoRollRangeDisplay ------------------------------------------------------------------

template <std::size_t N>
FreePianoRollRangeDisplay<N>::FreePianoRollRangeDisplay(const std::string& inTitle, std::string inPianoRollTitle,
                                                        int inTrackLength)
    : SmartComponent(inTitle), mPianoRollTitle(std::move(inPianoRollTitle)), mTrackLength(inTrackLength)
{
}

template <std::size_t N>
FreePianoRollRangeDisplay<N>::~FreePianoRollRangeDisplay()
{
    if (auto* roll = dynamic_cast<FreePianoRoll<N>*>(mPianoRoll.getComponent()))
        roll->RemoveNoteListener(mListenerHandle);
}

template <std::size_t N>
std::unique_ptr<SmartComponent> FreePianoRollRangeDisplay<N>::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                     const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    const int length = ReadIntAttribute("track-max-length", &inNode, style, 32);
    std::string rollTitle = shared.ExpandConstants(XMLUtils::GetStringAttribute("free-piano-roll", &inNode, style, ""));
    return std::make_unique<FreePianoRollRangeDisplay<N>>(inTitle, std::move(rollTitle), length);
}

template <std::size_t N>
void FreePianoRollRangeDisplay<N>::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (auto* old = dynamic_cast<FreePianoRoll<N>*>(mPianoRoll.getComponent()))
        old->RemoveNoteListener(mListenerHandle);
    FreePianoRoll<N>* roll = FindRoll<N>(ioShared, mPianoRollTitle);
    mPianoRoll = roll;
    if (roll != nullptr)
        mListenerHandle = roll->AddNoteListener([this](const typename FreePianoRoll<N>::Notes&) { repaint(); });
}

template <std::size_t N>
void FreePianoRollRangeDisplay<N>::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const auto* roll = dynamic_cast<const FreePianoRoll<N>*>(mPianoRoll.getComponent());
    if (roll == nullptr || roll->GetNotes().mCount == 0)
        return;
    // The pitch span of the notes over the roll's rows, bottom to top.
    int low = 127;
    int high = 0;
    const auto& table = roll->GetNotes();
    for (std::size_t i = 0; i < table.mCount; ++i)
    {
        low = std::min<int>(low, table.mNotes[i].mPitch);
        high = std::max<int>(high, table.mNotes[i].mPitch);
    }
    const float rowHeight = static_cast<float>(getHeight()) / static_cast<float>(roll->GetRows());
    const float top = static_cast<float>(roll->GetMinNote() + roll->GetRows() - 1 - high) * rowHeight;
    const float bottom = static_cast<float>(roll->GetMinNote() + roll->GetRows() - low) * rowHeight;
    ioGraphics.setColour(roll->GetNoteColour());
    ioGraphics.fillRect(0.0f, top, static_cast<float>(getWidth()), bottom - top);
}

template class FreePianoRoll<1024>;
template class FreeVelocityRoll<1024>;
template class FreePianoRollRangeDisplay<1024>;

void RegisterFreePianoRollWidgets()
{
    UIBuilder::RegisterWidgetCreator(
        "freepianoroll", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return FreePianoRoll<1024>::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("freevelocityroll", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inTitle, bool& /*ioChildren*/) {
        return FreeVelocityRoll<1024>::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "freepianoroll-rangedisplay",
        [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return FreePianoRollRangeDisplay<1024>::Create(ioBuilder, inNode, inTitle);
        });
}

} // namespace Vorlake::JuceVorlakeLib
