// The changes an undo transaction holds: a parameter that went from one value
// to another, a preset (or one part of a multi preset) that was loaded, and
// any operation given as a pair of callables. Each applies itself through a
// small interface that the controller (parameters) or the preset manager
// (presets) implements.
#pragma once

#include "Params/BaseParameter.h"
#include "Preset/PresetData.h"
#include "Undo/UndoPresetFiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vorlake::WrapperLib
{

// Between the before and the after of an undo entry's description (UTF-8 "→").
inline constexpr const char* kUndoArrow = " \xE2\x86\x92 ";

struct ParamDescriptor;

class UndoableChange
{
public:
    explicit UndoableChange(std::string inName = {}) : mName(std::move(inName)) {}
    virtual ~UndoableChange() = default;
    // True when the change has been applied completely; false when it cannot
    // complete yet and must be asked again later.
    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    // Takes over a newer change; false when it does not apply to the same thing.
    virtual bool MergeWith(const UndoableChange& /*inNewer*/) { return false; }
    // The change no longer changes anything.
    virtual bool IsNoOp() const { return false; }
    // A preset load, which makes the changes recorded after it irrelevant when undone.
    virtual bool IsPresetChange() const { return false; }

    const std::string& GetName() const { return mName; }

protected:
    // The label shown in the history.
    std::string mName;
};

// What a parameter change needs of the controller.
class IUndoParamTarget
{
public:
    // Undo and redo edit with this origin, which the controller never records.
    static constexpr std::uint32_t kUndoOrigin = kSourceInternal;

    virtual ~IUndoParamTarget() = default;
    // The parameter's name; throws std::out_of_range for an id without parameter.
    virtual std::string GetUndoParamName(std::uint32_t inParamId) = 0;
    // The parameter's descriptor (list flag and item list).
    virtual const ParamDescriptor& GetUndoParamDescriptor(std::uint32_t inParamId) = 0;
    // The host-visible parameter's own text of a normalised value (up to 128 UTF-16 units).
    virtual std::u16string GetUndoParamValueText(std::uint32_t inParamId, float inNormalized) = 0;
    // The parameter's unit label (may be empty).
    virtual std::string GetUndoParamUnit(std::uint32_t inParamId) = 0;
    // One edit gesture: begin, set the value, end.
    virtual void BeginUndoEdit(std::uint32_t inOrigin, std::uint32_t inParamId) = 0;
    virtual void SetUndoParamValue(std::uint32_t inOrigin, std::uint32_t inParamId, const ParamValue& inValue) = 0;
    virtual void EndUndoEdit(std::uint32_t inOrigin, std::uint32_t inParamId) = 0;
    // Marks the current preset modified; nothing without a preset manager.
    virtual void MarkPresetModified() = 0;
};

class ParameterUndoableChange : public UndoableChange
{
public:
    // Names itself (throws std::out_of_range for an unknown parameter, or a list
    // parameter whose list is empty).
    ParameterUndoableChange(std::int32_t inParamId, ParamValue inBefore, ParamValue inAfter,
                            IUndoParamTarget& inController);

    bool Redo() override { return Apply(mAfter); }
    bool Undo() override { return Apply(mBefore); }
    // Takes the after-value of a newer change of the same parameter.
    bool MergeWith(const UndoableChange& inNewer) override;
    bool IsNoOp() const override { return mBefore == mAfter; }

    std::int32_t GetParamId() const { return mParamId; }
    const ParamValue& GetBefore() const { return mBefore; }
    const ParamValue& GetAfter() const { return mAfter; }

    // "<name> : <before> > <after>", or "<name> modified" for data values.
    void BuildName();
    // The text of a normalised value as the history shows it.
    std::string ValueText(float inNormalized) const;

private:
    bool Apply(const ParamValue& inValue);

    std::int32_t mParamId;
    ParamValue mBefore;
    ParamValue mAfter;
    IUndoParamTarget& mController;
};

// What a preset change needs of the preset manager and its browser controller.
class IPresetUndoTarget
{
public:
    virtual ~IPresetUndoTarget() = default;
    // The folder of this instance's temporary preset files.
    virtual TemporaryPresetFolder& GetTemporaryPresetFolder() = 0;
    // Loads the preset file through the preset browser controller. The loader
    // keeps the file (holds the pointer) until it has read it, also when it
    // reads it later on another thread. Throws std::runtime_error "The preset
    // Browser Controller hasn't been created yet" without a browser controller;
    // false when the load cannot be started.
    virtual bool LoadPresetFromPath(std::int32_t inPart, std::int32_t inSecond,
                                    std::shared_ptr<const TemporaryPresetFile> inFile, std::int32_t inLoadKind,
                                    bool inFlag) = 0;
    virtual void SetPresetModified() = 0;
};

class PresetUndoableChange : public UndoableChange
{
public:
    // An empty name becomes "Preset Load : <name>" (part 0) or
    // "Preset Load (Part <n>) : <name of part n>".
    PresetUndoableChange(IPresetUndoTarget& inPresetManager, bool inBeforeModified, JuceVorlakeLib::PresetData inBefore,
                         JuceVorlakeLib::PresetData inAfter, std::int32_t inPart, std::string inPlaylistTextBefore,
                         std::string inPlaylistTextAfter, std::string inName, bool inAfterModified);

    // Loads the preset as it was after (redo) or before (undo) through a
    // temporary file. Throws CException when the file cannot be written or the
    // load cannot be started; the history then stays where it was.
    bool Redo() override { return Load(mAfter, mAfterModified); }
    bool Undo() override { return Load(mBefore, mBeforeModified); }
    bool IsPresetChange() const override { return true; }

    const JuceVorlakeLib::PresetData& GetBefore() const { return mBefore; }
    const JuceVorlakeLib::PresetData& GetAfter() const { return mAfter; }
    std::int32_t GetPart() const { return mPart; }
    const std::string& GetPlaylistTextBefore() const { return mPlaylistTextBefore; }
    const std::string& GetPlaylistTextAfter() const { return mPlaylistTextAfter; }

private:
    bool Load(const JuceVorlakeLib::PresetData& inPreset, bool inModified);

    IPresetUndoTarget& mPresetManager;
    JuceVorlakeLib::PresetData mBefore;
    JuceVorlakeLib::PresetData mAfter;
    bool mBeforeModified;
    bool mAfterModified;
    std::int32_t mPart;
    std::string mPlaylistTextBefore;
    std::string mPlaylistTextAfter;
};

class LambdaUndoableChange : public UndoableChange
{
public:
    LambdaUndoableChange(std::function<bool()> inRedo, std::function<bool()> inUndo, std::string inName)
        : UndoableChange(std::move(inName)), mRedo(std::move(inRedo)), mUndo(std::move(inUndo))
    {
    }
    // An empty callable throws std::bad_function_call.
    bool Redo() override { return mRedo(); }
    bool Undo() override { return mUndo(); }

private:
    std::function<bool()> mRedo;
    std::function<bool()> mUndo;
};

} // namespace Vorlake::WrapperLib
