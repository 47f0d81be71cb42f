// A parameter model of its own for builds outside the plug-in (the UI probe,
// tests, benchmarks): the parameters of an instrument description, in file
// order, with discrete value names, defaults and current values, and a
// builder bound to it.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "IUndoSystem.h"
#include "actions/VoiceConstraints.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class ParameterModel
{
public:
    struct Parameter
    {
        std::string mName;
        std::string mTitle;
        std::vector<std::string> mItems;
        float mDefault = 0.0f;
        float mValue = 0.0f;
        // False: resets to a default (double clicks) leave the value alone.
        bool mAcceptsReset = true;
        // The value a reset gives, when the description sets one apart from
        // the default.
        std::optional<float> mReset = std::nullopt;
    };
    // Called with (id, normalised value) after every change that notifies.
    using ChangeListener = std::function<void(int, float)>;
    // Called with (id, true) when a widget opens an edit gesture on the
    // parameter and (id, false) when it closes it.
    using GestureListener = std::function<void(int, bool)>;

    // The <param> elements of the description's <vst> section, in document
    // order; "item" children make a parameter discrete, and "mapping" (with
    // "mapping-min" and "mapping-max") gives the value mapping.
    static ParameterModel FromDescription(const std::string& inPath);

    int Add(Parameter inParameter);
    int FindId(std::string_view inName) const;
    Parameter* Find(int inId);
    std::size_t Size() const { return mParameters.size(); }

    void SetValue(int inId, float inValue, bool inNotify);
    // The plain values behind the normalised ones. Without a mapping of its
    // own (null) a parameter reads as plain 0..1.
    void SetMapping(int inId, const MappingTools::ParamMapping& inMapping);
    // The unit of a parameter's plain value ("unit" in the description).
    void SetUnit(int inId, std::string inUnit) { mUnits[inId] = std::move(inUnit); }
    std::string GetUnit(int inId) const
    {
        const auto it = mUnits.find(inId);
        return it != mUnits.end() ? it->second : std::string();
    }
    // The help text of a parameter ("description" in the description file).
    void SetDescription(int inId, std::string inText) { mDescriptions[inId] = std::move(inText); }
    std::string GetDescription(int inId) const
    {
        const auto it = mDescriptions.find(inId);
        return it != mDescriptions.end() ? it->second : std::string();
    }
    const MappingTools::ParamMapping* GetMapping(int inId) const;
    // A data parameter holds a block of bytes of a fixed size (all zero at first).
    void SetDataSize(int inId, std::size_t inSize);
    std::size_t GetDataSize(int inId) const;
    // Whether the parameter was made a data parameter, whatever its size.
    bool HasData(int inId) const;
    // Marks a parameter as carrying an engine stream (the description's
    // "stream" attribute): its block holds the stream's address.
    void SetStream(int inId, bool inStream = true);
    bool IsStream(int inId) const { return mStreams.count(inId) != 0; }
    // The block of a data parameter; empty for a plain one.
    std::vector<std::uint8_t> GetData(int inId) const;
    // Copies at most the parameter's data size and zero-fills the rest; false
    // for a parameter that is not a data parameter.
    bool SetData(int inId, const void* inData, std::size_t inSize, bool inNotify);
    void AddChangeListener(ChangeListener inListener) { mListeners.push_back(std::move(inListener)); }
    void AddGestureListener(GestureListener inListener) { mGestureListeners.push_back(std::move(inListener)); }
    void NotifyGesture(int inId, bool inBegin);
    // The parameter selected for MIDI learn (-1: none), as the plug-in's
    // last selected parameter: a selection sets it, an unselection of the
    // same parameter clears it.
    void SelectForLearn(int inId, bool inUnselect)
    {
        if (!inUnselect)
            mLearnSelection = inId;
        else if (mLearnSelection == inId)
            mLearnSelection = -1;
    }
    int GetLearnSelection() const { return mLearnSelection; }
    // Stands for the plug-in applying a change of its own (a preset load):
    // every controller of the model reports busy meanwhile.
    void SetBusy(bool inBusy) { mBusy = inBusy; }
    bool IsBusy() const { return mBusy; }
    // The busy query of another component that the controllers of the model
    // forward as their second busy query (none: never busy).
    void SetBusyForwarder(std::function<bool()> inQuery) { mBusyForwarder = std::move(inQuery); }
    bool IsForwardedBusy() const { return mBusyForwarder && mBusyForwarder(); }
    // Stands for the preset manager loading a preset: the builders of the
    // model answer that a preset is loading, the controllers are not busy.
    void SetPresetLoading(bool inLoading) { mPresetLoading = inLoading; }
    bool IsPresetLoading() const { return mPresetLoading; }
    // The undo history that the builders of this model hand out to their
    // widgets (none: no transaction is opened).
    void SetUndoSystemGetter(IUndoSystemGetter* inGetter) { mUndoGetter = inGetter; }
    IUndoSystemGetter* GetUndoSystemGetter() const { return mUndoGetter; }
    // One change of a value or of a data block, as the history records it.
    struct Edit
    {
        int mId = -1;
        bool mIsData = false;
        float mBefore = 0.0f;
        float mAfter = 0.0f;
        std::vector<std::uint8_t> mDataBefore;
        std::vector<std::uint8_t> mDataAfter;
    };
    // Told of every change that alters a value or a block (with or without
    // notification), as the plug-in controller records its edits.
    using EditRecorder = std::function<void(const Edit&)>;
    void SetEditRecorder(EditRecorder inRecorder) { mEditRecorder = std::move(inRecorder); }
    // Views refreshed when their parameter changes.
    void AddView(int inId, IViewControlled* inView) { mViews.emplace(inId, inView); }
    void RemoveView(int inId, IViewControlled* inView);

private:
    void Notify(int inId, float inValue);

    std::vector<Parameter> mParameters;
    IUndoSystemGetter* mUndoGetter = nullptr;
    EditRecorder mEditRecorder;
    std::map<int, std::vector<std::uint8_t>> mData;
    std::set<int> mStreams;
    std::map<int, MappingTools::ParamMapping> mMappings;
    std::map<int, std::string> mUnits;
    std::map<int, std::string> mDescriptions;
    std::vector<ChangeListener> mListeners;
    std::vector<GestureListener> mGestureListeners;
    std::multimap<int, IViewControlled*> mViews;
    bool mBusy = false;
    std::function<bool()> mBusyForwarder;
    bool mPresetLoading = false;
    int mLearnSelection = -1;
};

// Widgets that open undo transactions (the envelope editors' point additions)
// find the history through their builder: this one hands out the model's.
class ModelUIBuilder : public UIBuilder, public IUndoSystemGetter, public IPresetLoadingQuery
{
public:
    bool IsPresetLoading() const override { return mModel.IsPresetLoading(); }
    // Without managers its widgets have no presets and no MIDI learn, as in
    // a preview; a test that needs them hands its own.
    ModelUIBuilder(SmartComponent* inRoot, ParameterModel& ioModel, int inSlotIndex = 0,
                   IPresetManager* inPresetManager = nullptr,
                   IMidiAssignmentManager* inMidiAssignmentManager = nullptr);

    ParameterModel& GetModel() const { return mModel; }
    void AddUndoListener(IUndoSystem::Listener* inListener) override;
    void RemoveUndoListener(IUndoSystem::Listener* inListener) override;
    // The model's history (none when the model has none, as GetUndoSystem).
    IUndoSystemGetter* GetLastingGetter() override { return mModel.GetUndoSystemGetter(); }
    IUndoSystem* GetUndoSystem() override;

    std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent* inComponent,
                                                                    IViewControlled* inView) override;
    unsigned GetParameterIdFromName(std::string_view inTitle, std::string_view inName, bool& ioInternal) override;

    // Skin storage and display scale, as the plug-in's preset manager and
    // desktop would give them.
    std::string mStoredSkin;
    bool mHasStoredSkin = false;
    float mDisplayScale = 0.0f;

protected:
    bool GetStoredSkin(std::string& outSkin) const override;
    void StoreSkin(const std::string& inSkin) override;
    float GetDisplayScale() const override
    {
        return mDisplayScale > 0.0f ? mDisplayScale : UIBuilder::GetDisplayScale();
    }

private:
    ParameterModel& mModel;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
