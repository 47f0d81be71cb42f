// The "view_linked_group" action: parameters given group numbers at run time;
// a change of one moves every other of its (non-zero) group, by copying the
// value or by the same amount, unless links are suspended.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class ViewLinkedGroup : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Slots
{
public:
    enum class GroupLinkMode : std::int32_t
    {
        Copy = 0,
        Offset = 1,
    };
    enum class SuspendKey : std::int32_t
    {
        None = 0,
        Alt = 1,
        CtrlCmd = 2,
        Shift = 3,
    };
    struct GroupEntry
    {
        std::int32_t paramId = -1;
        std::int32_t group = 0;
    };
    // A normalised value that may lie outside 0..1: a member pushed against a
    // bound keeps its distance to the others.
    struct StoredValue
    {
        std::int32_t paramId = -1;
        float value = 0.0f;
    };

    static std::unique_ptr<ViewLinkedGroup> CreateFromXml(const XmlNode& inNode, const std::string& inTitle,
                                                          DeclarativeUI::UIBuilder& ioBuilder);
    ViewLinkedGroup(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                    const std::vector<int>& inParamIds);
    ~ViewLinkedGroup() override;

    void SetMode(GroupLinkMode inMode);
    void UpdateViewFromModel(int inParamId) override;

    GroupLinkMode GetMode() const { return mMode; }
    SuspendKey GetSuspendKey() const { return mSuspendKey; }
    const std::vector<GroupEntry>& GetGroups() const { return mGroups; }

private:
    DeclarativeUI::IBoundParameterController* ControllerOf(int inParamId);
    StoredValue* StoredOf(int inParamId);
    bool IsSuspendKeyDown() const;

    GroupLinkMode mMode = GroupLinkMode::Copy;
    std::vector<GroupEntry> mGroups;
    std::vector<StoredValue> mStoredValues;
    bool mIsUpdating = false;
    SuspendKey mSuspendKey = SuspendKey::None;
    bool mLinksSuspended = false;
};

} // namespace Vorlake::JuceVorlakeLib
