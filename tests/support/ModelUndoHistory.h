// The plug-in's undo history over a test parameter model: every edit the
// model records becomes an undoable change (written back with notification,
// merged with later edits of the same parameter), and the model's edit
// gestures open and close the history's parameter gestures, as the plug-in
// controller does. The clock is the test's: edits merge and split as the
// user's would.
#pragma once

#include "DeclarativeUI/Builder/ParameterModel.h"
#include "IUndoSystem.h"
#include "Undo/UndoSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport
{
using Vorlake::JuceVorlakeLib::DeclarativeUI::ParameterModel;

// One edit of the probe's parameter model in the history: written back with
// notification by undo and redo, and merged with later edits of the same
// parameter as the controller's parameter changes are.
class ModelEdit : public Vorlake::WrapperLib::UndoableChange
{
public:
    ModelEdit(ParameterModel& ioModel, const ParameterModel::Edit& inEdit) : mModel(ioModel), mEdit(inEdit)
    {
        mName = ioModel.Find(inEdit.mId)->mName + (inEdit.mIsData ? " modified" : "");
    }
    bool Redo() override { return Apply(mEdit.mAfter, mEdit.mDataAfter); }
    bool Undo() override { return Apply(mEdit.mBefore, mEdit.mDataBefore); }
    bool MergeWith(const Vorlake::WrapperLib::UndoableChange& inNewer) override
    {
        const auto* newer = dynamic_cast<const ModelEdit*>(&inNewer);
        if (newer == nullptr || newer->mEdit.mId != mEdit.mId || newer->mEdit.mIsData != mEdit.mIsData)
            return false;
        mEdit.mAfter = newer->mEdit.mAfter;
        mEdit.mDataAfter = newer->mEdit.mDataAfter;
        return true;
    }
    bool IsNoOp() const override
    {
        return mEdit.mIsData ? mEdit.mDataBefore == mEdit.mDataAfter : mEdit.mBefore == mEdit.mAfter;
    }

private:
    bool Apply(float inValue, const std::vector<std::uint8_t>& inData)
    {
        if (mEdit.mIsData)
            mModel.SetData(mEdit.mId, inData.data(), inData.size(), true);
        else
            mModel.SetValue(mEdit.mId, inValue, true);
        return true;
    }

    ParameterModel& mModel;
    ParameterModel::Edit mEdit;
};

// The plug-in's undo history over the probe's parameter model, on a clock that
// the script moves on, so that edits merge and split as the user's would.
class ProbeHistory : public Vorlake::JuceVorlakeLib::IUndoSystemGetter
{
public:
    explicit ProbeHistory(ParameterModel& ioModel)
        : mUndo([this] { return mNowNs; }, [](std::function<void()>) { return false; })
    {
        ioModel.SetUndoSystemGetter(this);
        ioModel.SetEditRecorder([this, &ioModel](const ParameterModel::Edit& inEdit) {
            mUndo.AddChange(std::make_unique<ModelEdit>(ioModel, inEdit));
        });
        ioModel.AddGestureListener([this](int inId, bool inBegin) {
            if (inBegin)
                mUndo.BeginParamGesture(inId);
            else
                mUndo.EndParamGesture(inId);
        });
    }
    void AddUndoListener(Vorlake::JuceVorlakeLib::IUndoSystem::Listener* inListener) override
    {
        mUndo.AddListener(inListener);
    }
    void RemoveUndoListener(Vorlake::JuceVorlakeLib::IUndoSystem::Listener* inListener) override
    {
        mUndo.RemoveListener(inListener);
    }
    Vorlake::JuceVorlakeLib::IUndoSystem* GetUndoSystem() override { return &mUndo; }

    // Steady time in nanoseconds; the build happens at 0.
    std::int64_t mNowNs = 0;

private:
    Vorlake::WrapperLib::UndoSystem mUndo;
};

} // namespace testsupport
