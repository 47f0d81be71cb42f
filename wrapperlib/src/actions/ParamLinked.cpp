#include "actions/ParamLinked.h"

#include "Params/ParamId.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/XmlReader.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{
namespace
{

bool ReadFlag(const XmlNode* inNode, const char* inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr && GetBoolAttribute(attribute, XmlName(inNode));
}

} // namespace

std::unique_ptr<ParamLinked> ParamLinked::Create(const XmlNode* inElement, const std::string& inTag,
                                                 ActionBuildContext& ioContext)
{
    if (ReadFlag(inElement, "meridox"))
        return nullptr;
    BaseController& controller = *ioContext.mController;
    // A link name that does not resolve keeps its id -1 and fails below (no
    // float descriptor, or the registration): taking it for "no link" would
    // leave a group the file meant to switch linked at all times.
    const XmlAttribute* link = FindXmlAttribute(inElement, "link");
    const bool hasLink = link != nullptr;
    std::int32_t linkId = -1;
    if (hasLink)
    {
        linkId = static_cast<std::int32_t>(ioContext.ResolveParam(std::string(XmlValue(link))));
        if (!controller.GetDescriptorOfId(static_cast<std::uint32_t>(linkId)).mDefaultValue.IsFloat())
            KYV_THROW("[ParamLinked] Link param must be a float param");
    }
    bool unidirectional = false;
    if (const XmlAttribute* attribute = FindXmlAttribute(inElement, "unidirectional"))
        unidirectional = GetBoolAttributeWithConstants(attribute, XmlName(inElement), ioContext.mNumberConstants);

    std::vector<Member> members;
    for (const XmlNode* child = inElement->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (XmlName(child) != "param")
            KYV_THROW("[ParamLinked] Unknown node ", XmlName(child));
        Member member;
        member.mId = static_cast<std::int32_t>(ioContext.ResolveParam(GetRequiredAttribute(child, "name")));
        member.mReverse = ReadFlag(child, "reverse");
        member.mMaster = ReadFlag(child, "master");
        const ParamId id(static_cast<std::uint32_t>(member.mId));
        if (id.Slot() == 0 && !id.IsInternal())
            KYV_THROW("ParamLinked must be used with internal parameters only");
        if (id.Slot() != 0 && member.mReverse)
        {
            const ParamDescriptor& descriptor = controller.GetDescriptorOfId(id.Raw());
            if (descriptor.IsTransmitted())
                KYV_THROW("Reversed ParamLinked must be used with vst non transmitted to processor only");
            if ((descriptor.mVstFlags & kVstCanAutomate) != 0)
                KYV_THROW("Reversed ParamLinked must be used with vst non automatable only");
            const auto master = std::find_if(members.begin(), members.end(), [](const Member& m) { return m.mMaster; });
            if (master == members.end())
                KYV_THROW("Reversed ParamLinked must be associated with a master parameter");
            const_cast<ParamDescriptor&>(descriptor).mReversedLinkMasterId.Store(master->mId);
        }
        if (member.mReverse && hasLink)
            KYV_THROW("[ParamLinked] reverse and link_param does not work well together");
        members.push_back(member);
    }
    if (members.empty())
        KYV_THROW("[ParamLinked] Found no parameters to link ");
    (void)inTag;

    std::unique_ptr<ParamLinked> linked(new ParamLinked(controller, linkId, std::move(members), unidirectional));
    if (hasLink)
        controller.RegisterParamListener(static_cast<std::uint32_t>(linkId), linked.get());
    for (const Member& member : linked->mMembers)
        controller.RegisterParamListener(static_cast<std::uint32_t>(member.mId), linked.get());
    return linked;
}

ParamLinked::ParamLinked(BaseController& inController, std::int32_t inLinkId, std::vector<Member> inMembers,
                         bool inUnidirectional)
    : mLinkId(inLinkId), mMembers(std::move(inMembers)), mController(inController), mLinkingOn(inLinkId == -1),
      mUnidirectional(inUnidirectional)
{
}

const std::string& ParamLinked::GetKind() const
{
    static const std::string kKind = "param_linked";
    return kKind;
}

void ParamLinked::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource)
{
    const std::int32_t id = static_cast<std::int32_t>(inParamId);
    if (mBusyId != 0 && mBusyId != id)
        return;
    const auto member = std::find_if(mMembers.begin(), mMembers.end(), [id](const Member& m) { return m.mId == id; });
    if (mUnidirectional && member != mMembers.end() && !member->mMaster)
        return;
    const float value = inValue != nullptr && inValue->IsFloat() ? inValue->GetFloat() : 0.f;
    mBusyId = id;
    bool go = true;
    if (mController.IsPresetLoading())
    {
        if (id == mLinkId)
            mLinkingOn = value > 0.f;
        // While a preset loads only masters drive the group.
        go = std::any_of(mMembers.begin(), mMembers.end(), [id](const Member& m) { return m.mId == id && m.mMaster; });
    }
    if (go && id == mLinkId)
    {
        const bool on = value > 0.f;
        const bool switchedOn = on && !mLinkingOn;
        mLinkingOn = on;
        if (switchedOn)
        {
            const float first = mController.GetParamValueById(static_cast<std::uint32_t>(mMembers.front().mId));
            for (const Member& m : mMembers)
            {
                const auto memberId = static_cast<std::uint32_t>(m.mId);
                mController.BeginEdit(kSourceInternal, memberId);
                mController.SetParamValue(inSource, memberId, ParamValue(first));
                mController.EndEdit(kSourceInternal, memberId);
            }
        }
    }
    else if (go && mLinkingOn)
        Propagate(inParamId, value, inSource);
    mBusyId = 0;
}

void ParamLinked::Propagate(std::uint32_t inParamId, float inValue, std::uint32_t inSource)
{
    const std::int32_t id = static_cast<std::int32_t>(inParamId);
    bool sourceReverse = false;
    for (const Member& m : mMembers)
        if (m.mId == id)
            sourceReverse = m.mReverse;
    const bool gestures = !mController.IsPresetLoading() && !mController.IsApplyingState() &&
                          !mController.AreSlotViewsBusy() && inSource != kSourceStateApplying &&
                          inSource != kSourcePresetApplying && inSource != kSourcePresetLoading;
    for (const Member& m : mMembers)
    {
        if (m.mId == id)
            continue;
        const auto memberId = static_cast<std::uint32_t>(m.mId);
        if (gestures)
            mController.BeginEdit(kSourceInternal, memberId);
        const float x = m.mReverse != sourceReverse ? 1.f - inValue : inValue;
        mController.PerformEditOnMessageThread(inSource, memberId, ParamValue(x));
        if (gestures)
            mController.EndEdit(kSourceInternal, memberId);
    }
}

} // namespace Vorlake::WrapperLib
