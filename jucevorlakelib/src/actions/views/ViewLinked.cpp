#include "actions/views/ViewLinked.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "IUndoSystem.h"
#include "actions/MiniPresetManager.h"
#include "actions/VoiceConstraints.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
const XmlAttribute* Own(const XmlNode& inNode, const char* inName)
{
    return inNode.first_attribute(inName);
}

std::string ValueOf(const XmlAttribute* inAttribute)
{
    return std::string(XmlValue(inAttribute));
}

// The list index of every ";"-separated piece (a piece that is not a number
// names index 0).
std::vector<int> ReadIndexList(const std::string& inText)
{
    std::vector<int> indices;
    if (inText.empty())
        return indices;
    std::size_t begin = 0;
    while (true)
    {
        const auto end = inText.find(';', begin);
        indices.push_back(std::atoi(inText.substr(begin, end - begin).c_str()));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return indices;
}

// A normalised value from a discrete index over n values, kept inside 0..1
// (no values at all gives 0).
float DiscreteTarget(int inIndex, int inCount)
{
    const float value = static_cast<float>(inIndex) / static_cast<float>(inCount);
    if (std::isnan(value) || value < 0.0f)
        return 0.0f;
    return std::min(value, 1.0f);
}

// Sets a flag for the lifetime of the object and clears it on every path.
class FlagScope
{
public:
    explicit FlagScope(bool& ioFlag) : mFlag(ioFlag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

// Where a declaration error is reported from: the reader that found it and
// the line it stands at, so a GUI-file author's error names the same place on
// every build.
constexpr const char* kUnit = "jucevorlakelib/src/actions/ViewLinked";
constexpr const char* kCreateVL = "Vorlake::JuceVorlakeLib::ViewLinked::CreateVL";

void ThrowIfNull(const XmlNode* inNode)
{
    if (inNode == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kUnit + "190");
}
} // namespace

ViewLinked::SynchronousMode ViewLinked::GetSynchronousModeFromXml(const XmlNode& inNode)
{
    const XmlAttribute* mode = Own(inNode, "mode");
    if (mode == nullptr)
        return SynchronousMode::Notified;
    const std::string text = ValueOf(mode);
    if (text == "notified")
        return SynchronousMode::Notified;
    if (text == "increasing")
        return SynchronousMode::Increasing;
    if (text == "discrete-increasing")
        return SynchronousMode::DiscreteIncreasing;
    throw CException(MakeMessage("Unknown mode ", text, " for ViewLinked"),
                     "Vorlake::JuceVorlakeLib::ViewLinked::GetSynchronousModeFromXml", 179);
}

std::unique_ptr<ViewLinked> ViewLinked::CreateVL(const XmlNode* inNode, const std::string& inTitle,
                                                 UIBuilder& ioBuilder)
{
    ThrowIfNull(inNode);
    const ParametersAttributes record = ReadParametersAttributes(inNode, inTitle, ioBuilder.GetShared());
    const SynchronousMode mode = GetSynchronousModeFromXml(*inNode);
    const XmlAttribute* unlinked = Own(*inNode, "start-as-unlinked");
    const bool startUnlinked = unlinked != nullptr && GetBoolAttribute(unlinked, XmlName(inNode));
    auto view = std::make_unique<ViewLinked>(inTitle, &ioBuilder, dynamic_cast<IUndoSystemGetter*>(&ioBuilder),
                                             record.mParamIds, mode);
    view->mPresetLoading = dynamic_cast<const IPresetLoadingQuery*>(&ioBuilder);
    view->SetActive(startUnlinked ? 0 : 1);
    ReadOptions(*view, *inNode, inTitle, record.mParamIds.size());
    return view;
}

void ViewLinked::ReadOptions(ViewLinked& ioView, const XmlNode& inNode, const std::string& inTitle,
                             std::size_t inValidCount)
{
    if (const XmlAttribute* affinity = Own(inNode, "link-affinity"))
    {
        const std::string text = ValueOf(affinity);
        if (text == "min")
            ioView.mAffinity = LinkAffinity::Min;
        else if (text == "max")
            ioView.mAffinity = LinkAffinity::Max;
        else if (text == "reset")
            ioView.mAffinity = LinkAffinity::Reset;
        else
            throw CException(MakeMessage("Unknown affinity ", text, " for ViewLinked"), kCreateVL, 215);
    }
    if (ioView.mMode == SynchronousMode::DiscreteIncreasing)
        for (const ParamControllerEntry& entry : ioView.GetEntries())
            if (!entry.mController || !entry.mController->IsDiscrete())
                throw CException("Trying to use the discrete inscreasing mode with non discrete parameters", kCreateVL,
                                 223);
    if (const XmlAttribute* resettable = Own(inNode, "rst-on-unlink"))
    {
        std::vector<std::uint8_t> flags(ioView.GetEntries().size(), 0);
        for (const int index : ReadIndexList(ValueOf(resettable)))
        {
            if (index < 0 || static_cast<std::size_t>(index) >= inValidCount)
                throw CException("[ViewLinked] Resettable idx bigger than param list size.", kCreateVL, 238);
            flags[static_cast<std::size_t>(index)] = 1;
        }
        ioView.mResettable = std::move(flags);
    }
    if (const XmlAttribute* condition = Own(inNode, "ignore-updates-condition"))
    {
        const XmlAttribute* idx = Own(inNode, "idx");
        if (idx == nullptr)
            throw CException(MakeMessage("[ViewLinked] ", inTitle,
                                         " have ignore-updates-condition attribute set to 1 but no idx is set. "),
                             kUnit, 255);
        ioView.mIgnoreUpdatesCondition = std::atoi(ValueOf(condition).c_str()) == 1;
        ioView.mIgnoreIdx = std::atoi(ValueOf(idx).c_str());
    }
}

ViewLinked::ViewLinked(const std::string& inTitle, IViewControllerGenerator* inGenerator, IUndoSystemGetter* inUndo,
                       const std::vector<int>& inParamIds, SynchronousMode inMode)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr), mParamIds(inParamIds),
      mUndo(inUndo), mMode(inMode)
{
    RegisterSignal<void(int)>("IsLinkedAlready", &mIsLinkedAlready);
    RegisterSlot<void(int, int)>("CheckLink", [this](int inIdentifier, int inState) {
        if (mIgnoreUpdatesCondition && inIdentifier == mIgnoreIdx)
            mIgnoreUpdates = inState != 0;
    });
    RegisterSlot<void(int, int)>("Parameter_NotifyIdx",
                                 [this](int inIndex, int inValue) { SetEntryActive(inIndex, inValue > 0 ? 1 : 0); });
    RegisterSlot<void(int)>("ToggleLinkedViewActive", [this](int inValue) { SetActive(inValue); });
    for (std::size_t i = 0; i < GetEntries().size(); ++i)
        SetEntryActive(static_cast<int>(i), 1);
}

ViewLinked::~ViewLinked()
{
    DisconnectIncomingConnections();
}

int ViewLinked::IndexOf(int inParamId) const
{
    const auto& entries = GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mParamId == inParamId)
            return static_cast<int>(i);
    return -1;
}

IBoundParameterController* ViewLinked::LinkedController(std::size_t inIndex) const
{
    // Entry i of the binding is linked parameter i (a parameter that does not
    // exist has no controller).
    const auto& entries = GetEntries();
    return inIndex < mParamIds.size() && inIndex < entries.size() ? entries[inIndex].mController.get() : nullptr;
}

bool ViewLinked::IsPresetLoading() const
{
    // A pass in the middle of a preset load would write one member's loaded
    // value over the others that the preset stores.
    if (mPresetLoading != nullptr && mPresetLoading->IsPresetLoading())
        return true;
    // The parameter system reports a state being applied through every
    // controller it hands out.
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mController)
            return entry.mController->IsBusy();
    return false;
}

void ViewLinked::UpdateViewFromModel(int inParamId)
{
    Synchronise(inParamId);
}

void ViewLinked::Synchronise(int inSourceId)
{
    if (!mActive || (mIgnoreUpdatesCondition && mIgnoreUpdates) || mIsUpdating || IsPresetLoading())
        return;
    const FlagScope updating(mIsUpdating);
    const int src = IndexOf(inSourceId);
    CLog::Write("gui", kLogInfo, "Update view for param ", inSourceId, ", (idx:", src, ") on component ",
                GetListenerName());
    const auto& entries = GetEntries();
    if (src < 0 || !entries[static_cast<std::size_t>(src)].mActive ||
        !entries[static_cast<std::size_t>(src)].mController)
        return;
    const IBoundParameterController& source = *entries[static_cast<std::size_t>(src)].mController;
    const float v = source.GetNormalizedValue();
    const int m = source.GetDiscreteIndex();
    const std::size_t count = std::min(mParamIds.size(), entries.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const int index = static_cast<int>(i);
        if (index == src || !entries[i].mController)
            continue;
        IBoundParameterController& target = *entries[i].mController;
        const float value = target.GetNormalizedValue();
        switch (mMode)
        {
            case SynchronousMode::Notified:
                if (entries[i].mActive && value != v)
                    target.SetNormalizedValue(v, true);
                break;
            case SynchronousMode::Increasing:
                if ((index < src && value > v) || (index > src && value < v))
                    target.SetNormalizedValue(v, true);
                break;
            case SynchronousMode::DiscreteIncreasing:
            {
                const int own = target.GetDiscreteIndex();
                if ((index < src && own > m) || (index > src && own < m))
                    target.SetNormalizedValue(DiscreteTarget(m, target.GetDiscreteValueCount()), true);
                break;
            }
        }
    }
}

void ViewLinked::SetActive(int inValue)
{
    const bool was = mActive;
    mActive = inValue > 0;
    if (was)
    {
        if (inValue != 0)
            return;
        for (std::size_t i = 0; i < mResettable.size(); ++i)
            if (mResettable[i] != 0)
                if (IBoundParameterController* controller = LinkedController(i))
                    controller->SetNormalizedValue(ResetNormalizedValue(*controller), false);
    }
    else if (inValue == 0)
        return;
    AlignAfterSwitch();
    if (mIgnoreUpdatesCondition)
        mIsLinkedAlready(mIgnoreIdx);
}

void ViewLinked::AlignAfterSwitch()
{
    switch (mAffinity)
    {
        case LinkAffinity::Min:
        case LinkAffinity::Max:
        {
            std::vector<std::pair<int, float>> values;
            for (std::size_t i = 0; i < mParamIds.size(); ++i)
                if (const IBoundParameterController* controller = LinkedController(i))
                    values.emplace_back(mParamIds[i], controller->GetNormalizedValue());
            const bool ascending = mAffinity == LinkAffinity::Min;
            std::stable_sort(values.begin(), values.end(), [ascending](const auto& inLeft, const auto& inRight) {
                return ascending ? inLeft.second < inRight.second : inLeft.second > inRight.second;
            });
            for (const auto& pair : values)
                Synchronise(pair.first);
            break;
        }
        case LinkAffinity::Reset:
            for (std::size_t i = 0; i < mParamIds.size(); ++i)
                if (IBoundParameterController* controller = LinkedController(i))
                    controller->SetNormalizedValue(ResetNormalizedValue(*controller), true);
            break;
        case LinkAffinity::None:
            for (const int id : mParamIds)
                Synchronise(id);
            break;
    }
}

std::unique_ptr<ViewLinkedControlled>
ViewLinkedControlled::CreateFromXml(const XmlNode* inNode, const std::string& inTitle, UIBuilder& ioBuilder)
{
    ThrowIfNull(inNode);
    const ParametersAttributes record = ReadParametersAttributes(inNode, inTitle, ioBuilder.GetShared());
    const int control = record.mParamId;
    std::vector<int> list = record.mParamIds;
    if (!list.empty() && list.front() == control)
        throw std::runtime_error("ViewLinkedControlled requires a paramId");
    // The controlling parameter is bound once, last, so that the binding's
    // first entries are exactly the linked ones and no pass ever writes it.
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
    const std::size_t linked = list.size();
    list.push_back(control);
    const SynchronousMode mode = GetSynchronousModeFromXml(*inNode);
    const XmlAttribute* unlinked = Own(*inNode, "start-as-unlinked");
    const bool startUnlinked = unlinked != nullptr && GetBoolAttribute(unlinked, XmlName(inNode));
    auto view = std::make_unique<ViewLinkedControlled>(inTitle, &ioBuilder,
                                                       dynamic_cast<IUndoSystemGetter*>(&ioBuilder), list, mode);
    view->mPresetLoading = dynamic_cast<const IPresetLoadingQuery*>(&ioBuilder);
    view->SetActive(startUnlinked ? 0 : 1);
    ReadOptions(*view, *inNode, inTitle, linked);
    view->mControlParamId = control;
    view->mParamIds.resize(linked);
    return view;
}

void ViewLinkedControlled::UpdateViewFromModel(int inParamId)
{
    if (IsUpdating())
        return;
    if (inParamId != mControlParamId)
    {
        ViewLinked::UpdateViewFromModel(inParamId);
        return;
    }
    if (IUndoSystem* undo = GetUndo() != nullptr ? GetUndo()->GetUndoSystem() : nullptr)
        undo->SetTransactionUndoOrder(false);
    const auto& entries = GetEntries();
    const auto control = std::find_if(entries.rbegin(), entries.rend(), [&](const ParamControllerEntry& inEntry) {
        return inEntry.mParamId == inParamId;
    });
    if (control == entries.rend() || !control->mController)
        return;
    SetActive(control->mController->GetNormalizedValue() > 0.0f ? 1 : 0);
}

} // namespace Vorlake::JuceVorlakeLib
