#include "Undo/UndoRecorder.h"

#include "Params/ParameterDescriptors.h"
#include "basictools/Log.h"

#include <cctype>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr const char* kCategory = "parameters";

std::string BytesOf(const ParamValue& inValue)
{
    std::size_t size = 0;
    const std::uint8_t* data = inValue.GetData(size);
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace

UndoRecorder::UndoRecorder(UndoSystem& ioUndo, IUndoRecordingHost& ioHost, IUndoParamTarget& ioParams)
    : mUndo(ioUndo), mHost(ioHost), mParams(ioParams)
{
}

void UndoRecorder::SetUndoRecording(bool inOn, bool inClear, bool /*inUnused*/)
{
    mRecording = inOn;
    if (!inOn && inClear)
        mUndo.Clear();
}

bool UndoRecorder::ShouldRecordUndo(std::uint32_t inSource, std::uint32_t inParamId)
{
    if (!mRecording || mUndo.IsReplaying() || !mUndo.IsEnabled() || mSuspended)
        return false;
    const std::uint32_t flags = mHost.GetRecordedDescriptor(inParamId).mFlags;
    if ((flags & kFlagNotRecorded) != 0 || (flags & (kFlagSavedInPreset | kFlagSamplePath)) == 0)
        return false;
    if (inSource == kSourceEngine)
        return (flags & kFlagHistoryIgnoresEngine) == 0;
    if (inSource == kSourceMidiController || inSource == kSourceMappedEdit || inSource == kSourceGesture)
        return true;
    if (IsUserInterfaceSource(inSource))
        return (flags & kFlagHistoryIgnoresUi) == 0;
    return false;
}

bool UndoRecorder::KeepGestureStartValue(std::uint32_t inParamId, ParamValue& ioOld, const ParamValue& inNew)
{
    const std::string& name = mHost.GetRecordedDescriptor(inParamId).mName;
    // The remembered value stands in only when the parameter already holds the
    // new value: after an undo, a preset load or an engine value the current
    // value is the true old one. Taking the older remembered value there, an
    // undo of the next edit would set a value the parameter never had since,
    // and the user's value before that edit would be lost.
    const bool alreadyNew = ioOld == inNew;
    bool replaced = false;
    if (!inNew.IsFloat())
    {
        auto it = mGestureStartData.find(name);
        if (it != mGestureStartData.end())
        {
            if (alreadyNew)
            {
                ioOld.SetData(it->second.data(), it->second.size());
                replaced = true;
            }
            it->second = BytesOf(inNew);
        }
        else
            mGestureStartData.emplace(name, BytesOf(inNew));
        return replaced;
    }
    auto it = mGestureStartFloats.find(name);
    if (it != mGestureStartFloats.end())
    {
        if (alreadyNew)
        {
            ioOld = it->second;
            replaced = true;
        }
        it->second = inNew.GetFloat();
    }
    else
        mGestureStartFloats.emplace(name, inNew.GetFloat());
    return replaced;
}

void UndoRecorder::AddParameterUndoableChange(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inOld,
                                              const ParamValue& inNew, bool inForce)
{
    if (!mHost.IsUndoHostReady() || !mRecording || inSource == kSourceTakeoverPreview)
        return;
    const ParamDescriptor& descriptor = mHost.GetRecordedDescriptor(inParamId);
    if (descriptor.mName.empty())
        return;

    // A host automation of a macro-mapped parameter moves its macro too: that
    // echo is not recorded a second time.
    if (inSource == kSourceHost && mHost.IsMappedParamEnabled(inParamId))
    {
        if (const auto macro = mHost.GetMacroMappingOfParam(inParamId))
            mSkipIds.insert(*macro);
    }
    else if (mSkipIds.erase(inParamId) != 0)
        return;

    const bool grouped = ApplyInstrumentUndoGroups(inSource, inParamId, descriptor.mName, inNew);

    ParamValue old = inOld;
    if ((descriptor.mFlags & kFlagSavedInPreset) != 0)
        KeepGestureStartValue(inParamId, old, inNew);
    if (!grouped || !(inForce || ShouldRecordUndo(inSource, inParamId)) || old == inNew)
        return;
    // A complete gesture (begin, value and end in one call: a typed value, a
    // double-click reset) is the user's edit as much as a drag is, so the quiet
    // time after a clear, which keeps a restore's echoes out, does not drop it.
    const auto id = static_cast<std::int32_t>(inParamId);
    const bool wholeGesture = inSource == kSourceGesture && !mUndo.IsParamInGesture(id);
    if (wholeGesture)
        mUndo.BeginParamGesture(id);
    bool recorded = true;
    try
    {
        mUndo.AddChange(std::make_unique<ParameterUndoableChange>(id, old, inNew, mParams));
    }
    catch (const std::exception& failure)
    {
        // A change that cannot name itself is not recorded; the edit goes on.
        CLog::Write(kCategory, kLogError, "Undo change of parameter ", inParamId, " not recorded: ", failure.what());
        recorded = false;
    }
    if (wholeGesture)
        mUndo.EndParamGesture(id);
    if (!recorded)
        return;
    mHost.OnParameterChangeRecorded();
}

bool UndoRecorder::ApplyInstrumentUndoGroups(std::uint32_t inSource, std::uint32_t inParamId, const std::string& inName,
                                             const ParamValue& inNew)
{
    constexpr std::uint32_t kWavetableInstrument = 26;
    if (mHost.GetRecordedInstrumentId(inParamId) == kWavetableInstrument)
    {
        ApplyConvertToSynthesisGroup(inName, inNew);
        return true;
    }
    // The step sequencer instrument: a generation or reset action makes the
    // step values that follow within the merge window one named step, and
    // step values the engine sends on its own (playback, not an edit) stay out
    // of the history rather than making a step each.
    constexpr std::uint32_t kStepSequencerInstrument = 22;
    constexpr std::string_view kPrefix = "ArpSeq_";
    if (inName.rfind(kPrefix, 0) != 0 || mHost.GetRecordedInstrumentId(inParamId) != kStepSequencerInstrument)
        return true;
    static constexpr std::pair<std::string_view, std::string_view> kGroupActions[] = {
        {"ArpSeq_GeneratePitch", "Pitch Random Generation"},
        {"ArpSeq_GenerateOnOff", "OnOff Random Generation"},
        {"ArpSeq_GenerateOctave", "Octave Random Generation"},
        {"ArpSeq_GenerateVelocity", "Velocity Random Generation"},
        {"ArpSeq_GenerateGateLength", "Gate Length Random Generation"},
        {"ArpSeq_GenerateSlide", "Slide Random Generation"},
        {"ArpSeq_ClearPitch", "Sequencer Reset Pitch"},
    };
    for (const auto& [action, group] : kGroupActions)
        if (inName == action)
        {
            mUndo.ProposeTransactionName(std::string(group));
            return true;
        }
    const bool on = inNew.IsFloat() && inNew.GetFloat() > 0.5f;
    if (inName == "ArpSeq_Randomize" || inName == "ArpSeq_Apply")
    {
        if (on)
            mUndo.ProposeTransactionName(inName == "ArpSeq_Randomize" ? "Sequencer Regen"
                                                                      : "Sequencer Apply Random Values");
        return true;
    }
    static constexpr std::string_view kStepPrefixes[] = {"ArpSeq_Pitch",     "ArpSeq_Octave", "ArpSeq_Velocity",
                                                         "ArpSeq_TrigProba", "ArpSeq_OnOff",  "ArpSeq_GateLength",
                                                         "ArpSeq_Slide"};
    bool step = false;
    for (const std::string_view prefix : kStepPrefixes)
        step = step || inName.rfind(prefix, 0) == 0;
    if (step && inSource == kSourceEngine)
        return mUndo.HasProposedTransactionName() || !mUndo.WillStartNewTransaction();
    return true;
}

// A voice's analysis switch set to 1.0 opens the step that every change of its
// conversion joins; the wavetable path the conversion ends with closes it. The
// voice parameters are named "Voice" + 1..10 + "_Analysis" or
// "_WavetablePath" (the instrument's description is not part of this product).
void UndoRecorder::ApplyConvertToSynthesisGroup(const std::string& inName, const ParamValue& inNew)
{
    constexpr std::string_view kStem = "Voice";
    if (inName.rfind(kStem, 0) != 0)
        return;
    std::size_t end = kStem.size();
    std::size_t voice = 0;
    while (end < inName.size() && end < kStem.size() + 2 && std::isdigit(static_cast<unsigned char>(inName[end])))
        voice = voice * 10 + static_cast<std::size_t>(inName[end++] - '0');
    if (voice < 1 || voice > mConversionOpen.size())
        return;
    const std::string_view suffix = std::string_view(inName).substr(end);
    bool& open = mConversionOpen[voice - 1];
    if (suffix == "_Analysis" && inNew.IsFloat() && inNew.GetFloat() == 1.0f)
    {
        mUndo.BeginTransaction("Track " + std::to_string(voice) + " Convert To Synthesis", false);
        open = true;
    }
    else if (suffix == "_WavetablePath" && open)
    {
        mUndo.EndTransaction(true);
        open = false;
    }
}

bool UndoRecorder::BeginPresetChangeUndo(std::int32_t inLoadArgument)
{
    if (mCapture.mBusy || mUndo.IsReplaying() || mSuspended || !mHost.IsUndoHostInitialised() || !mRecording ||
        mPresetSource == nullptr)
        return false;
    // Everything that can fail is gathered before the history is paused, so a
    // failed capture leaves recording as it was.
    PresetCapture capture;
    try
    {
        capture.mBefore = mPresetSource->CapturePresetForUndo();
        capture.mModifiedBefore = mPresetSource->IsPresetModified();
        capture.mPlaylistNameBefore = mPresetSource->GetPlaylistEntryName();
    }
    catch (const std::exception& failure)
    {
        // Logged, not thrown on: the preset loader may call this on its own
        // thread, where the exception would end the program, and the
        // preset-loading switch calls it just after raising "PresetLoading",
        // which would then stay raised, the engine waiting for a load that
        // never ends. The load goes on without an undo step.
        CLog::Write("preset", kLogError, "The preset load will not be undoable: ", failure.what());
        return false;
    }
    capture.mWasEnabled = mUndo.IsEnabled();
    capture.mLoadArgument = inLoadArgument;
    capture.mBusy = true;
    mUndo.SetEnabled(false);
    mCapture = std::move(capture);
    return true;
}

void UndoRecorder::EndPresetChangeUndo()
{
    if (!mRecording)
        return;
    if (mSuspended || !mHost.IsUndoHostInitialised())
    {
        // The capture ends too: left open it would keep the history switched
        // off and every later BeginPresetChangeUndo would return early, so no
        // later edit or load could be undone.
        EndCapture();
        mUndo.Clear();
        return;
    }
    if (!mCapture.mBusy || mPresetSource == nullptr)
        return;
    // A load that ends while an undo or redo runs is that walk's own reload, or
    // was overtaken by it: nothing is recorded, and recording comes back.
    // Left open, the capture would keep the history off for the rest of the
    // session: no later edit could be undone.
    if (mUndo.IsReplaying())
    {
        EndCapture();
        return;
    }
    JuceVorlakeLib::PresetData after;
    std::string playlistNameAfter;
    try
    {
        after = mPresetSource->GetCurrentPresetForUndo();
        playlistNameAfter = mPresetSource->GetPlaylistEntryName();
    }
    catch (const std::exception& failure)
    {
        CLog::Write("preset", kLogError, "The preset load is not undoable: ", failure.what());
        EndCapture();
        return;
    }
    PresetCapture capture = std::move(mCapture);
    EndCapture();
    mUndo.AddChange(std::make_unique<PresetUndoableChange>(
        mPresetSource->GetPresetUndoTarget(), capture.mModifiedBefore, std::move(capture.mBefore), std::move(after),
        capture.mLoadArgument, std::move(capture.mPlaylistNameBefore), std::move(playlistNameAfter), std::string(),
        false));
    // The loaded preset as it is in its file: the history's clean place.
    if (!mPresetSource->IsPresetModified())
        mUndo.MarkClean();
}

void UndoRecorder::RestoreUndoRecording(bool /*inA*/, bool /*inB*/)
{
    if (mRecording)
        EndCapture();
}

void UndoRecorder::EndCapture()
{
    // The history gets back the enabled state the capture found.
    if (mCapture.mBusy)
        mUndo.SetEnabled(mCapture.mWasEnabled);
    mCapture = PresetCapture();
}

} // namespace Vorlake::WrapperLib
