#include "actions/ParamReseter.h"

#include "Params/ParameterDescriptors.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vorlake::WrapperLib
{
namespace
{

std::string Attribute(const XmlNode* inNode, const char* inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
}

float FloatResetValue(const XmlNode* inParam, const ParamDescriptor& inDescriptor, const ActionBuildContext& inContext)
{
    const XmlAttribute* norm = FindXmlAttribute(inParam, "defaultvalnorm");
    const XmlAttribute* mapped = FindXmlAttribute(inParam, "defaultvalmapped");
    const XmlAttribute* item = FindXmlAttribute(inParam, "default_item");
    if ((norm != nullptr) + (mapped != nullptr) + (item != nullptr) > 1)
        KYV_THROW("[ParamReseter] param ", inDescriptor.mName,
                  ": \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive.");
    if (norm != nullptr)
        return static_cast<float>(inContext.EvaluateNumber(std::string(XmlValue(norm))));
    if (mapped != nullptr)
        return inDescriptor.mMapping.ToNormalized(
            static_cast<float>(inContext.EvaluateNumber(std::string(XmlValue(mapped)))));
    if (item != nullptr)
    {
        const auto index = static_cast<long long>(inContext.EvaluateNumber(std::string(XmlValue(item))));
        const auto items = static_cast<long long>(inDescriptor.GetItemList().mNames.size());
        if (index < 0 || index >= items)
            KYV_THROW("[ParamReseter] ", inDescriptor.mName, ": default_item ", index, " invalid. Parameter has ",
                      items, " discrete values.");
        return NormalisedOfItem(index, items);
    }
    return inDescriptor.mDefaultValue.IsFloat() ? inDescriptor.mDefaultValue.GetFloat() : 0.f;
}

std::vector<std::uint8_t> DataResetValue(const XmlNode* inParam, std::size_t inSize)
{
    std::vector<std::uint8_t> bytes(inSize, 0);
    const XmlAttribute* value = FindXmlAttribute(inParam, "datainitval");
    if (value == nullptr)
        KYV_THROW("[ParamReseter] When using data, you must provide a data reset value.");
    const std::string text(XmlValue(value));
    const XmlAttribute* typeAttribute = FindXmlAttribute(inParam, "datainitype");
    const std::string type = typeAttribute != nullptr ? std::string(XmlValue(typeAttribute)) : "float";
    if (type == "float")
    {
        if (inSize % 4 != 0)
            KYV_THROW("When using datainitval, the datasize should be a multiple of ", "4");
        // The point is '.' whatever the host's locale (strtof would read "0.5"
        // as 0 under a comma locale).
        const float word = ParseFloatLikeStrtof(text);
        for (std::size_t i = 0; i < inSize; i += 4)
            std::memcpy(bytes.data() + i, &word, 4);
    }
    else if (type == "byte")
    {
        const long byte = std::strtol(text.c_str(), nullptr, 10);
        if (byte < 0 || byte > 255)
            KYV_THROW("byte datainitval must be between 0 and 255.");
        std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(byte));
    }
    else if (type == "bytes")
    {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        while (start <= text.size())
        {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            if (comma > start)
                pieces.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
        if (pieces.size() != inSize)
            KYV_THROW("bytes datainitval : you need to provide as many values as there are bytes in the data. "
                      "Expected `",
                      inSize, "` but found `", pieces.size(), "`");
        for (std::size_t i = 0; i < pieces.size(); ++i)
        {
            const long byte = std::strtol(pieces[i].c_str(), nullptr, 10);
            if (byte < 0 || byte > 255)
                KYV_THROW("bytes datainitval must be between 0 and 255 (received token `", pieces[i], "` at index ", i,
                          ")");
            bytes[i] = static_cast<std::uint8_t>(byte);
        }
    }
    return bytes;
}

// The "param" children of a "child" or "all" element into its reset lists.
void ReadResets(const XmlNode* inElement, ParamReseter::ItemReset& ioResets, ActionBuildContext& ioContext)
{
    const ActionBuildContext& inContext = ioContext;
    const BaseController& controller = *inContext.mController;
    // Template elements ("for", ...) inside "child" and "all" give "param" elements too.
    ioContext.ForEachExpandedChild(
        inElement, "param",
        [&](const XmlNode& inParam) {
            const XmlNode* param = &inParam;
            const bool hasName = FindXmlAttribute(param, "name") != nullptr;
            const bool hasFirst = FindXmlAttribute(param, "first") != nullptr;
            const bool hasCount = FindXmlAttribute(param, "nb") != nullptr;
            std::vector<std::uint32_t> targets;
            if (hasName && !hasFirst && !hasCount)
                targets.push_back(inContext.ResolveRequiredParam("[ParamReseter]", "name", Attribute(param, "name")));
            else if (!hasName && hasFirst && hasCount)
            {
                const std::uint32_t first =
                    inContext.ResolveRequiredParam("[ParamReseter]", "first", Attribute(param, "first"));
                const auto count = static_cast<long long>(inContext.EvaluateNumber(Attribute(param, "nb")));
                for (long long i = 0; i < count; ++i)
                    targets.push_back(first + static_cast<std::uint32_t>(i));
            }
            else
                KYV_THROW(
                    "[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and \"nb\" "
                    "attributes.");
            for (std::uint32_t id : targets)
            {
                const ParamDescriptor& descriptor = controller.GetDescriptorOfId(id);
                if (descriptor.mDefaultValue.IsFloat())
                    ioResets.mFloats.push_back({id, FloatResetValue(param, descriptor, inContext)});
                else
                    ioResets.mData.push_back({id, DataResetValue(param, descriptor.mDefaultValue.GetSize())});
            }
        },
        JuceVorlakeLib::DeclarativeUI::DefineNumericConstants);
}

} // namespace

std::unique_ptr<ParamReseter> ParamReseter::Create(const XmlNode* inElement, const std::string& inTag,
                                                   ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    const std::int64_t master = ioContext.ResolveParam(Attribute(inElement, "src"));
    if (master < 0)
        KYV_THROW("[ParamReseter] master param not found");
    std::unique_ptr<ParamReseter> reseter(new ParamReseter(controller));
    reseter->mMasterId = static_cast<std::uint32_t>(master);
    if (FindXmlAttribute(inElement, "bypass-param") != nullptr)
        reseter->mBypassId = static_cast<std::int32_t>(
            ioContext.ResolveRequiredParam("[ParamReseter]", "bypass-param", Attribute(inElement, "bypass-param")));
    const ParamDescriptor& descriptor = controller.GetDescriptorOfId(reseter->mMasterId);
    const std::vector<std::string>& items = descriptor.GetItemList().mNames;
    if (items.empty())
        KYV_THROW("[ParamReseter] SrcParam must be discrete: ", descriptor.mName, " [", inTag, "]");

    ioContext.ForEachExpandedChild(
        inElement, {},
        [&](const XmlNode& inChild) {
            const XmlNode* child = &inChild;
            const std::string_view kind = XmlName(child);
            if (kind == "child")
            {
                const std::string name = ioContext.ExpandText(GetRequiredAttribute(child, "name"));
                if (std::find(items.begin(), items.end(), name) == items.end())
                    KYV_THROW("[ParamReseter] Child name:  ", name, " not in params names.");
                reseter->mItems.push_back({name, {}, {}});
                ReadResets(child, reseter->mItems.back(), ioContext);
            }
            else if (kind == "all")
                ReadResets(child, reseter->mAll, ioContext);
            else
                KYV_THROW("[ParamReseter] Unknown node ", kind);
        },
        JuceVorlakeLib::DeclarativeUI::DefineNumericConstants);
    if (reseter->mItems.size() != items.size())
        KYV_THROW("[ParamReseter] Number of child:  ", reseter->mItems.size(),
                  " != Numbers of param values: ", items.size());

    if (FindXmlAttribute(inElement, "from-item") != nullptr)
    {
        const std::string from = ioContext.ExpandText(Attribute(inElement, "from-item"));
        const auto found = std::find(items.begin(), items.end(), from);
        if (found == items.end())
            KYV_THROW("[ParamReseter] from-item ", from, " not in params names.");
        reseter->mFromItem = found - items.begin();
    }

    controller.RegisterParamListener(reseter->mMasterId, reseter.get());
    if (reseter->mBypassId != -1)
        controller.RegisterParamListener(static_cast<std::uint32_t>(reseter->mBypassId), reseter.get());
    if (const XmlAttribute* attribute = FindXmlAttribute(inElement, "bypass-on-undo-redo"))
        reseter->mBypassOnUndoRedo =
            GetBoolAttributeWithConstants(attribute, XmlName(inElement), ioContext.mNumberConstants);
    return reseter;
}

ParamReseter::~ParamReseter() = default;

const std::string& ParamReseter::GetKind() const
{
    static const std::string kKind = "param_reseter";
    return kKind;
}

bool ParamReseter::IsSuspended(std::uint32_t inSource) const
{
    return mBypassActive || mController.IsPresetLoading() || mController.IsApplyingState() ||
           mController.AreSlotViewsBusy() || inSource == kSourcePresetApplying || inSource == kSourceStateApplying ||
           (mBypassOnUndoRedo && mController.GetUndoSystem().IsReplaying());
}

void ParamReseter::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource)
{
    if (inValue == nullptr)
        return;
    const float value = inValue->IsFloat() ? inValue->GetFloat() : 0.f;
    if (static_cast<std::int32_t>(inParamId) == mBypassId)
    {
        mBypassActive = value >= 0.5f;
        return;
    }
    if (inParamId != mMasterId)
        return;
    if (IsSuspended(inSource))
    {
        mLastMasterValue = value;
        return;
    }
    // The same item again resets nothing.
    if (inValue->IsFloat() && value == mLastMasterValue)
        return;
    mLastMasterValue = value;
    if (mFromItem >= 0 && !LeavesFromItem(inSource))
        return;
    const std::vector<std::string>& items = mController.GetDescriptorOfId(mMasterId).GetItemList().mNames;
    const std::int64_t index = ItemIndexOf(value);
    const std::string& item = items[static_cast<std::size_t>(index)];
    const auto found =
        std::find_if(mItems.begin(), mItems.end(), [&item](const ItemReset& reset) { return reset.mName == item; });
    // The user's choice is one gesture in the editor; the values it resets
    // reach the host as gestures of their own (begin, perform, end).
    const std::uint32_t source = mFromItem >= 0 ? kSourceGesture : inSource;
    if (found != mItems.end())
        Apply(*found, source);
    Apply(mAll, source);
}

std::int64_t ParamReseter::ItemIndexOf(float inValue) const
{
    const auto count = static_cast<std::int64_t>(mController.GetDescriptorOfId(mMasterId).GetItemList().mNames.size());
    return ItemOfNormalised(count, inValue);
}

bool ParamReseter::LeavesFromItem(std::uint32_t inSource) const
{
    if (inSource != kSourceGesture && !IsUserInterfaceSource(inSource))
        return false;
    const std::optional<ParamValue> before = mController.GetValueBeforeEdit(mMasterId);
    if (!before || !before->IsFloat())
        return false;
    const float value = before->GetFloat();
    return ItemIndexOf(value) == mFromItem && mController.GetFloatValue(mMasterId) != value;
}

void ParamReseter::Apply(const ItemReset& inResets, std::uint32_t inSource)
{
    for (const FloatReset& reset : inResets.mFloats)
        mController.SetParamValue(inSource, reset.mId, ParamValue(reset.mValue));
    for (const DataReset& reset : inResets.mData)
    {
        ParamValue bytes;
        bytes.SetData(reset.mBytes.data(), reset.mBytes.size());
        mController.SetParamValue(inSource, reset.mId, bytes);
    }
}

std::unique_ptr<ParamReseterOnLoad> ParamReseterOnLoad::Create(const XmlNode* inElement, const std::string&,
                                                               ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    const std::uint32_t id =
        ioContext.ResolveRequiredParam("[ParamReseterOnLoad]", "param", GetRequiredAttribute(inElement, "param"));
    std::unique_ptr<ParamReseterOnLoad> reseter(new ParamReseterOnLoad(controller, id));
    if (PresetManager* manager = controller.GetPresetManager())
        manager->AddListener(reseter.get());
    return reseter;
}

ParamReseterOnLoad::~ParamReseterOnLoad()
{
    if (PresetManager* manager = mController.GetPresetManager())
        manager->RemoveListener(this);
}

const std::string& ParamReseterOnLoad::GetKind() const
{
    static const std::string kKind = "param_reseter_onload";
    return kKind;
}

void ParamReseterOnLoad::OnCurrentPresetChanged()
{
    if (mController.IsApplyingState() || !mController.IsPresetLoading())
        return;
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mId);
    if (descriptor.mDefaultValue.IsFloat())
        mController.SetParamValue(kSourceInternal, mId, ParamValue(descriptor.mDefaultValue.GetFloat()));
}

} // namespace Vorlake::WrapperLib
