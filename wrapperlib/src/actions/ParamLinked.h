// A group of parameters that move together: a change of one member is copied
// into the others (mirrored, 1 - value, for reversed members), optionally
// switched by a link parameter and restricted to master members.
#pragma once

#include "Params/BaseParameter.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class ParamLinked final : public ISlotAction, public IParamListener
{
public:
    struct Member
    {
        std::int32_t mId = -1;
        bool mReverse = false;
        bool mMaster = false;
    };

    // Null when "meridox" is true; throws CException on a bad element.
    static std::unique_ptr<ParamLinked> Create(const XmlNode* inElement, const std::string& inTag,
                                               ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    const std::vector<Member>& GetMembers() const { return mMembers; }
    std::int32_t GetLinkId() const { return mLinkId; }
    bool IsLinkingOn() const { return mLinkingOn; }

private:
    ParamLinked(BaseController& inController, std::int32_t inLinkId, std::vector<Member> inMembers,
                bool inUnidirectional);
    // Copies the change of one member into the others.
    void Propagate(std::uint32_t inParamId, float inValue, std::uint32_t inSource);

    std::int32_t mLinkId;
    std::vector<Member> mMembers;
    BaseController& mController;
    bool mLinkingOn;
    // The member whose change is being copied: its echoes are ignored.
    std::int32_t mBusyId = 0;
    bool mUnidirectional;
};

} // namespace Vorlake::WrapperLib
