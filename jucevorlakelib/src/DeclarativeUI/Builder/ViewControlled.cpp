#include "DeclarativeUI/Builder/ViewControlled.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderServices.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

IViewControlled::IViewControlled(IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                                 SmartComponent* inComponent)
    : mGenerator(inGenerator), mComponent(inComponent)
{
    if (!inParamIds.empty())
        InitParamController(inParamIds);
}

IViewControlled::~IViewControlled() = default;

void IViewControlled::InitParamController(const std::vector<int>& inParamIds)
{
    const std::string name = mComponent ? mComponent->getName().toStdString() : std::string();
    if (mGenerator == nullptr)
        KYV_THROW("Init failed, ParameterController Generator is null for component ", name);
    if (inParamIds.empty())
        KYV_THROW("Init failed, no param id defined for component", name);
    bool firstBound = true;
    for (const int id : inParamIds)
    {
        ParamControllerEntry& entry = mEntries.emplace_back();
        if (id == -1)
            continue;
        entry.mParamId = id;
        entry.mActive = firstBound;
        firstBound = false;
        entry.mController = mGenerator->CreateViewController(id, mComponent, this);
    }
    RecomputeHasController();
}

void IViewControlled::ReplaceParamIds(const std::vector<int>& inParamIds)
{
    // The widget keeps showing the parameter it showed first when the new
    // list still has it.
    const int formerFirst = mEntries.empty() ? -1 : mEntries.front().mParamId;
    const bool hadEntries = !mEntries.empty();
    mEntries.clear();
    mCurrentIndex = -1;
    InitParamController(inParamIds);
    int index = 0;
    if (hadEntries)
    {
        const auto it =
            std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return e.mParamId == formerFirst; });
        if (it != mEntries.end())
            index = static_cast<int>(it - mEntries.begin());
        else
            CLog::Write("gui", kLogError, "Cannot find param id ", formerFirst,
                        " on the parameter controller list (size:", mEntries.size(), ")");
    }
    SwitchParam(index);
}

void IViewControlled::SetParamIdAtIndex(int inIndex, int inParamId)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mEntries.size())
        return;
    ParamControllerEntry& entry = mEntries[static_cast<std::size_t>(inIndex)];
    // Re-targeting to the same parameter keeps its controller.
    if (entry.mParamId != inParamId || !entry.mController)
    {
        entry.mController.reset();
        entry.mParamId = inParamId;
        if (inParamId != -1 && mGenerator != nullptr)
            entry.mController = mGenerator->CreateViewController(inParamId, mComponent, this);
        RecomputeHasController();
    }
    OnParameterMappingChanged(inIndex, inParamId);
    UpdateViewFromModel(inParamId);
}

void IViewControlled::InitMidiAssignables(IMidiAssignmentManager* inOwner, SmartComponent* inComponent)
{
    for (ParamControllerEntry& entry : mEntries)
    {
        if (!entry.mController)
            continue;
        if (inComponent == nullptr)
            KYV_THROW("Cannot have a parent null");
        entry.mMidiAssignable.mOwner = inOwner;
        entry.mMidiAssignable.mComponent = inComponent;
        entry.mMidiAssignable.mParamId = entry.mParamId;
        entry.mMidiAssignable.UpdateFromParameter(entry.mController.get());
        if (inOwner != nullptr)
            inOwner->AddAssignable(inComponent, entry.mParamId);
    }
}

void IViewControlled::DetachMidiAssignmentOwner()
{
    for (ParamControllerEntry& entry : mEntries)
    {
        MidiAssignable& assignable = entry.mMidiAssignable;
        if (assignable.mOwner != nullptr)
            assignable.mOwner->RemoveAssignable(assignable.mComponent, assignable.mParamId);
        assignable.mOwner = nullptr;
    }
}

void IViewControlled::ReleaseRegistrations()
{
    DetachMidiAssignmentOwner();
    for (ParamControllerEntry& entry : mEntries)
        entry.mMidiAssignable = MidiAssignable();
    if (mComponent == nullptr)
        return;
    // Only managers still alive are listening to the component.
    std::vector<ParamTooltipManager*> managers;
    for (ISmartComponentListener* listener : mComponent->GetListeners())
        if (auto* manager = dynamic_cast<ParamTooltipManager*>(listener);
            manager && manager->FindView(mComponent) == this)
            managers.push_back(manager);
    for (ParamTooltipManager* manager : managers)
        manager->Unregister(mComponent);
}

namespace
{
const ParamControllerEntry* FirstBoundEntry(const std::vector<ParamControllerEntry>& inEntries)
{
    for (const ParamControllerEntry& entry : inEntries)
        if (entry.mController)
            return &entry;
    return nullptr;
}
} // namespace

void IViewControlled::GetParamsInfo(std::vector<ParamTooltipInfo>& ioList)
{
    ioList.clear();
    const ParamControllerEntry* entry = FirstBoundEntry(mEntries);
    if (entry == nullptr)
        return;
    ParamTooltipInfo info;
    info.mParamId = entry->mParamId;
    info.mName = mTooltipName.empty() ? entry->mController->GetName() : mTooltipName;
    info.mValueText = entry->mController->GetValueText();
    info.mColour = mTooltipColour;
    info.mNumericText = juce::String(entry->mController->GetNormalizedValue(), 6).toStdString();
    info.mUnitText = entry->mController->GetUnit();
    ioList.push_back(std::move(info));
}

void IViewControlled::GetParamsDescriptionInfo(std::vector<ParamTooltipInfo>& ioList)
{
    GetParamsInfo(ioList);
    if (const ParamControllerEntry* entry = FirstBoundEntry(mEntries); entry != nullptr && !ioList.empty())
        ioList.front().mValueText = entry->mController->GetDescription();
}

void IViewControlled::SetMacroParameter(int inParamId)
{
    mMacroController.reset();
    if (mGenerator != nullptr)
        mMacroController = mGenerator->CreateViewController(inParamId, mComponent, this);
}

void IViewControlled::RecomputeHasController()
{
    mHasController =
        std::any_of(mEntries.begin(), mEntries.end(), [](const auto& e) { return e.mController != nullptr; });
}

void IViewControlled::SwitchParam(int inIndex)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mEntries.size())
    {
        CLog::Write("gui", kLogError, "IViewControlled: SwitchParam index ", inIndex, " out of range");
        return;
    }
    mCurrentIndex = inIndex;
    UpdateViewFromModel(mEntries[static_cast<std::size_t>(inIndex)].mParamId);
}

void IViewControlled::SetEntryActive(int inIndex, int inValue)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mEntries.size())
        return;
    mEntries[static_cast<std::size_t>(inIndex)].mActive = inValue != 0;
}

int IViewControlled::GetParamIdFromIdx(int inIndex) const
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mEntries.size())
    {
        CLog::Write("gui", kLogError, "IViewControlled: index ", inIndex, " out of range");
        return -1;
    }
    return mEntries[static_cast<std::size_t>(inIndex)].mParamId;
}

IBoundParameterController& IViewControlled::GetParameterController(int inParamId)
{
    int id = inParamId;
    if (mCurrentIndex != -1)
        id = GetParamIdFromIdx(mCurrentIndex);
    const auto it =
        std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return id == -1 || e.mParamId == id; });
    if (it == mEntries.end() || !it->mController)
        KYV_THROW("An IViewControlled does not have its IParameterController param_id ",
                  static_cast<std::uint32_t>(id));
    return *it->mController;
}

void IViewControlled::SetActiveParamsValue(float inValue, bool inNotify)
{
    for (ParamControllerEntry& entry : mEntries)
        if (entry.mActive && entry.mController)
            entry.mController->SetNormalizedValue(inValue, inNotify);
}

void IViewControlled::BeginEditOfActiveParams(bool inAllBound)
{
    // The controllers begun are remembered, so the end reaches the same ones
    // even when the active entries changed in between.
    std::vector<IBoundParameterController*>& begun = mOpenGestures.emplace_back();
    for (ParamControllerEntry& entry : mEntries)
        if ((entry.mActive || inAllBound) && entry.mController)
        {
            entry.mController->BeginEdit();
            begun.push_back(entry.mController.get());
        }
}

void IViewControlled::EndEditOfActiveParams()
{
    if (mOpenGestures.empty())
        return;
    const std::vector<IBoundParameterController*> begun = std::move(mOpenGestures.back());
    mOpenGestures.pop_back();
    for (ParamControllerEntry& entry : mEntries)
        if (entry.mController && std::find(begun.begin(), begun.end(), entry.mController.get()) != begun.end())
            entry.mController->EndEdit();
}

IBoundParameterController* IViewControlled::GetShownController()
{
    if (mCurrentIndex >= 0 && static_cast<std::size_t>(mCurrentIndex) < mEntries.size())
        return mEntries[static_cast<std::size_t>(mCurrentIndex)].mController.get();
    const auto active = std::find_if(mEntries.begin(), mEntries.end(),
                                     [](const auto& e) { return e.mActive && e.mController != nullptr; });
    if (active != mEntries.end())
        return active->mController.get();
    const auto bound =
        std::find_if(mEntries.begin(), mEntries.end(), [](const auto& e) { return e.mController != nullptr; });
    return bound == mEntries.end() ? nullptr : bound->mController.get();
}

void IViewControlled::SetParamNormalizedValue(int inParamId, float inValue, bool inNotify)
{
    GetParameterController(inParamId).SetNormalizedValue(inValue, inNotify);
}

void IViewControlled::SetParamDiscreteIndex(int inParamId, int inIndex, bool inNotify)
{
    IBoundParameterController& controller = GetParameterController(inParamId);
    const int last = controller.GetDiscreteValueCount() - 1;
    const int index = std::clamp(inIndex, 0, std::max(last, 0));
    const float value = last > 0 ? static_cast<float>(index) / static_cast<float>(last) : 0.0f;
    controller.SetNormalizedValue(value, inNotify);
}

void IViewControlled::RegisterNamedSignals(Signals& ioSignals)
{
    ioSignals.RegisterSignal<void(double)>("ParameterValueChanged", &mValueChanged);
    ioSignals.RegisterSignal<void(int, float)>("ParameterValueChangedWithParamId", &mValueChangedWithId);
    ioSignals.RegisterSignal<void(int)>("DiscreteParameterValueChanged", &mDiscreteValueChanged);
}

void IViewControlled::EmitValueSignals(int inParamId, float inNormalized)
{
    mValueChanged(static_cast<double>(inNormalized));
    mValueChangedWithId(inParamId, inNormalized);
    const auto it =
        std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return e.mParamId == inParamId; });
    if (it != mEntries.end() && it->mController && it->mController->IsDiscrete())
        mDiscreteValueChanged(it->mController->GetDiscreteIndex());
}

void IViewControlled::RegisterNamedSlots(Slots& ioSlots)
{
    ioSlots.RegisterSlot<void(int)>("SwitchParam", [this](int i) { SwitchParam(i); });
    ioSlots.RegisterSlot<void(const std::string&)>(
        "ResetParam", [this](const std::string&) { SetActiveParamsValue(GetParamDefaultValue(-1), true); });
    ioSlots.RegisterSlot<void(double)>("SetParamValue",
                                       [this](double v) { SetActiveParamsValue(static_cast<float>(v), true); });
    ioSlots.RegisterSlot<void(int)>("SetParamDiscreteIndex", [this](int i) { SetParamDiscreteIndex(-1, i, true); });
    ioSlots.RegisterSlot<void()>("Parameter_NotifyAll", [this] {
        for (auto& entry : mEntries)
            entry.mActive = true;
    });
    ioSlots.RegisterSlot<void()>("Parameter_NotifyFirst", [this] {
        for (auto& entry : mEntries)
            entry.mActive = false;
        if (!mEntries.empty())
            mEntries.front().mActive = true;
    });
    ioSlots.RegisterSlot<void(int, int)>("Parameter_NotifyIdx", [this](int i, int v) { SetEntryActive(i, v); });
    ioSlots.RegisterSlot<void(int, int)>("SetParamIdForIndex", [this](int index, int id) {
        if (index < 0 || static_cast<std::size_t>(index) >= mEntries.size())
            return;
        ParamControllerEntry& entry = mEntries[static_cast<std::size_t>(index)];
        entry.mParamId = id;
        entry.mController = id == -1 ? nullptr : mGenerator->CreateViewController(id, mComponent, this);
        RecomputeHasController();
        OnParameterMappingChanged(index, id);
        UpdateViewFromModel(id);
    });
}

namespace
{
std::vector<int> AllUnbound(std::size_t inCount)
{
    return std::vector<int>(inCount, -1);
}
} // namespace

std::vector<int> ViewControlledWithParamList::BuildParamList(const SmartComponent* inComponent, std::size_t inCount,
                                                             const std::vector<std::string>& inSlotNames,
                                                             const std::vector<int>& inIds,
                                                             const std::vector<std::string>& inTitles)
{
    const std::string name =
        inComponent ? inComponent->getName().toStdString() : std::string("IViewControlledWithParamList");
    if (inCount != inSlotNames.size())
        KYV_THROW(name, " : param count and param name incompatible");
    std::vector<int> ids = AllUnbound(inCount);
    for (std::size_t i = 0; i < inTitles.size(); ++i)
    {
        const auto slot = std::find(inSlotNames.begin(), inSlotNames.end(), inTitles[i]);
        if (slot == inSlotNames.end())
            KYV_THROW(name, " : unsupported parameter ", inTitles[i]);
        ids[static_cast<std::size_t>(slot - inSlotNames.begin())] = i < inIds.size() ? inIds[i] : -1;
    }
    return ids;
}

ViewControlledWithParamList::ViewControlledWithParamList(IViewControllerGenerator* inGenerator,
                                                         SmartComponent* inComponent,
                                                         const std::vector<std::string>& inSlotNames,
                                                         const ParametersAttributes& inRecord)
    : IViewControlled(
          inGenerator,
          BuildParamList(inComponent, inSlotNames.size(), inSlotNames, inRecord.mParamIds, inRecord.mTitles),
          inComponent)
{
    mOwner = inComponent;
    for (const ParamControllerEntry& entry : GetEntries())
        mParameterIds.push_back(entry.mParamId);
}

void ViewControlledWithParamList::OnParameterMappingChanged(int inIndex, int inParamId)
{
    if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mParameterIds.size())
        mParameterIds[static_cast<std::size_t>(inIndex)] = inParamId;
}

std::vector<int> ParametersAttributes::IdsWithMainFirst() const
{
    std::vector<int> ids = mParamIds;
    if (ids.empty() || ids.front() != mParamId)
        ids.insert(ids.begin(), mParamId);
    return ids;
}

namespace
{
std::string Expand(const SShared& inShared, std::string_view inText)
{
    return inShared.ExpandBase(std::string(inText));
}

const XmlAttribute* OwnAttribute(const XmlNode* inNode, const char* inName)
{
    return inNode->first_attribute(inName);
}

// (matched index, matched)
std::pair<std::size_t, bool> ReadMultipleParams(const XmlNode& inChild, std::string_view inNodeLabel, SShared& ioShared,
                                                std::vector<int>& ioIds, std::vector<std::string>& ioTitles)
{
    const XmlAttribute* param = OwnAttribute(&inChild, "param");
    if (param == nullptr)
        XMLUtils::ThrowRequiredAttribute("param", {});
    bool internal = false;
    const int id = ResolveParamId(inNodeLabel, ioShared, Expand(ioShared, XmlValue(param)), internal);
    const XmlAttribute* titleAttribute = OwnAttribute(&inChild, "title");
    if (titleAttribute == nullptr)
    {
        ioIds.push_back(id);
        return {0, false};
    }
    const std::string title = Expand(ioShared, XmlValue(titleAttribute));
    if (ioTitles.size() < ioIds.size())
        KYV_THROW("Component ", inNodeLabel,
                  " : You cannot add multiple_params with a title after multiple_params without title.");
    const auto it = std::find(ioTitles.begin(), ioTitles.end(), title);
    if (it != ioTitles.end())
    {
        const auto index = static_cast<std::size_t>(it - ioTitles.begin());
        ioIds[index] = id;
        return {index, true};
    }
    ioTitles.push_back(title);
    ioIds.push_back(id);
    return {0, false};
}

void CollectChildParams(const XmlNode* inNode, std::string_view inNodeLabel, SShared& ioShared, std::vector<int>& ioIds,
                        std::vector<std::string>& ioTitles)
{
    const XmlNode* passes[2] = {ioShared.GetStyleNode(inNode), inNode};
    for (int pass = 0; pass < 2; ++pass)
    {
        if (passes[pass] == nullptr)
            continue;
        const std::size_t before = ioTitles.size();
        UIBuilderUtils::ForEachChildNode(
            passes[pass], ioShared,
            [&](const XmlNode& child) {
                const std::string_view name = XmlName(&child);
                if (name == "multiple_params")
                {
                    const auto [index, matched] = ReadMultipleParams(child, inNodeLabel, ioShared, ioIds, ioTitles);
                    if (pass == 1 && matched && index >= before)
                        KYV_THROW("Component ", inNodeLabel,
                                  " : There are multiple_params nodes sharing the same title, this seems to be a "
                                  "typo.");
                }
                else if (name == "params")
                    CollectChildParams(&child, inNodeLabel, ioShared, ioIds, ioTitles);
            },
            0);
    }
}
} // namespace

bool HasParameterAttributes(const XmlNode* inNode, const SShared& inShared)
{
    if (inNode->first_attribute("param") || inNode->first_attribute("multi-param"))
        return true;
    for (const XmlNode* node : {inNode, inShared.GetStyleNode(inNode)})
        if (node != nullptr && (node->first_node("multiple_params") || node->first_node("params")))
            return true;
    return false;
}

int ResolveParamId(std::string_view inNodeLabel, SShared& ioShared, const std::string& inName, bool& ioInternal)
{
    const unsigned found =
        ioShared.mParameterIdResolver ? ioShared.mParameterIdResolver(inNodeLabel, inName, ioInternal) : ~0u;
    if (static_cast<int>(found) != -1)
        return static_cast<int>(found);
    const auto* shared = dynamic_cast<const BuilderShared*>(&ioShared);
    if (shared != nullptr && shared->mStrictParameters)
        KYV_THROW("Param id not found ", inName);
    const char* text = inName.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(value);
}

ParamAttribute ReadParamAttribute(const XmlNode* inNode, std::string_view inNodeLabel, const XmlAttribute* inAttribute,
                                  SShared& ioShared)
{
    if (inAttribute == nullptr)
        KYV_THROW("No parameter attribute for node ", inNodeLabel);
    ParamAttribute result;
    result.mParamName = Expand(ioShared, XmlValue(inAttribute));
    if (const XmlAttribute* internal = OwnAttribute(inNode, "internal"))
        result.mInternal = std::atoi(std::string(XmlValue(internal)).c_str()) > 0;
    result.mParamId = ResolveParamId(inNodeLabel, ioShared, result.mParamName, result.mInternal);
    return result;
}

namespace
{
// The bound of a multi-param range: a number, or an expression over the double
// constants (so that "NB_OSC - 1" works); a text that is neither is an error
// rather than a silent 0.
int ReadRangeBound(const XmlNode* inNode, const char* inName, SShared& ioShared)
{
    const XmlAttribute* attribute = OwnAttribute(inNode, inName);
    if (attribute == nullptr)
        XMLUtils::ThrowRequiredAttribute(inName, {});
    return XMLUtils::GetAttributeWithMax<int>(inName, inNode, nullptr, 0, ioShared.mDoubleConstants);
}
} // namespace

ParametersAttributes ReadParametersAttributes(const XmlNode* inNode, std::string_view inNodeLabel, SShared& ioShared)
{
    ParametersAttributes record;
    if (const XmlAttribute* pattern = OwnAttribute(inNode, "multi-param"))
    {
        const int first = ReadRangeBound(inNode, "param-idx-min", ioShared);
        ioShared.mDoubleConstants.Assign("PARAM_MIN", first);
        const int last = ReadRangeBound(inNode, "param-idx-max", ioShared);
        ioShared.mDoubleConstants.Assign("PARAM_MAX", last);
        if (ioShared.mStringConstants.find("PARAM_IDX") == ioShared.mStringConstants.end())
            KYV_THROW("PARAM_IDX", " need to be defined as string when using multi-param");
        for (int i = first; i <= last; ++i)
        {
            ioShared.mStringConstants["PARAM_IDX"] = std::to_string(i);
            ParamAttribute one = ReadParamAttribute(inNode, inNodeLabel, pattern, ioShared);
            record.mParamIds.push_back(one.mParamId);
            record.mTitles.push_back(one.mParamName);
        }
    }
    CollectChildParams(inNode, inNodeLabel, ioShared, record.mParamIds, record.mTitles);
    if (const XmlAttribute* main = OwnAttribute(inNode, "param"))
        static_cast<ParamAttribute&>(record) = ReadParamAttribute(inNode, inNodeLabel, main, ioShared);
    else if (!record.mParamIds.empty())
        record.mParamId = record.mParamIds.front();
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    if (const XmlAttribute* tooltip = XMLUtils::GetAttribute("param-tooltip", inNode, style))
        record.mParamTooltip = std::atoi(Expand(ioShared, XmlValue(tooltip)).c_str()) > 0;
    if (const XmlAttribute* popup = XMLUtils::GetAttribute("param-tooltip-popup", inNode, style))
        record.mParamTooltipPopup =
            XMLUtils::ParseBoolAttributeWithConstants(popup, inNodeLabel, ioShared.mDoubleConstants,
                                                      ioShared.mStringConstants, ioShared.UsesBraceSyntax())
                ? 1
                : 0;
    record.mParamTooltipDesc =
        XMLUtils::GetBoolAttributeOrConstant("param-tooltip-desc", inNode, style, true, ioShared.mDoubleConstants);
    return record;
}

void InitViewControlledFromNode(const XmlNode* inNode, std::string_view inNodeLabel, SShared& ioShared,
                                const ParametersAttributes& inRecord, IViewControlled& ioView, bool inReplaceList)
{
    if (inReplaceList && !inRecord.mParamIds.empty())
        ioView.ReplaceParamIds(inRecord.mParamIds);
    if (const XmlAttribute* macro = OwnAttribute(inNode, "macro-param-id"); macro != nullptr)
    {
        // The raw name: no constants, no numeric fallback, no strict check.
        bool internal = false;
        const unsigned id = ioShared.mParameterIdResolver
                                ? ioShared.mParameterIdResolver(inNodeLabel, std::string(XmlValue(macro)), internal)
                                : ~0u;
        ioView.SetMacroParameter(static_cast<int>(id));
    }
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    if (const XmlAttribute* name = XMLUtils::GetAttribute("param-tooltip-name", inNode, style))
        ioView.mTooltipName = Expand(ioShared, XmlValue(name));
    ioView.mTooltipColour =
        AColour::GetOptionalColourAttribute("param-tooltip-color", inNode, style, juce::Colour(0x00FFFFFFu), ioShared)
            .getARGB();
}

void ApplyParamDisplayOptions(SmartComponent* inComponent, IViewControlled& ioView,
                              ParamTooltipManager* inTooltipManager, const ParametersAttributes& inRecord)
{
    if (inTooltipManager == nullptr || !inRecord.mParamTooltip)
        return;
    if (inRecord.mParamTooltipPopup != 2)
        ioView.mTooltipPopup = inRecord.mParamTooltipPopup == 1;
    ioView.mTooltipShowsParamText = inRecord.mParamTooltipDesc;
    if (inComponent != nullptr)
        inTooltipManager->Register(inComponent, &ioView);
}

IMidiAssignmentManager* BuildMidiAssignmentManager(const SShared& inShared)
{
    const auto* shared = dynamic_cast<const BuilderShared*>(&inShared);
    return shared != nullptr ? shared->mMidiAssignmentManager : nullptr;
}

ParamTooltipManager* BuildParamTooltipManager(const SShared& inShared)
{
    const auto* shared = dynamic_cast<const BuilderShared*>(&inShared);
    return shared != nullptr ? shared->mParamTooltipManager : nullptr;
}

void FinishParameterWidget(const XmlNode& inNode, std::string_view inNodeLabel, SShared& ioShared,
                           const ParametersAttributes& inRecord, SmartComponent& ioComponent, IViewControlled& ioView,
                           bool inReplaceList)
{
    InitViewControlledFromNode(&inNode, inNodeLabel, ioShared, inRecord, ioView, inReplaceList);
    ioView.InitMidiAssignables(BuildMidiAssignmentManager(ioShared), &ioComponent);
    ApplyParamDisplayOptions(&ioComponent, ioView, BuildParamTooltipManager(ioShared), inRecord);
    // The first bound entry: an unbound first slot has nothing to show.
    const auto& entries = ioView.GetEntries();
    const auto first =
        std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.mController != nullptr; });
    if (first != entries.end())
        ioView.UpdateViewFromModel(first->mParamId);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
