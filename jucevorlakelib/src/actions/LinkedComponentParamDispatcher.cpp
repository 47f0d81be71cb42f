/*
 * Lets a group of numbered parameters follow one master parameter. Create builds the member ids
 * from XML, SetLinkStatus chooses the master and the followers, and OnMasterParamChanged moves the
 * followers. They share mLastMasterValue and mLinkedDiffs, the master's value minus each
 * follower's. UpdateViewFromModel refreshes that difference when a follower changes by itself.
 */
#include "actions/LinkedComponentParamDispatcher.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Never returns null, so callers can read the value without a check.
const XmlAttribute* Required(const XmlNode& inNode, const char* inName)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    if (attribute == nullptr)
        KYV_THROW("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute ", inName);
    return attribute;
}

// Only a value that atoi reads as 1 counts; "true" gives 0 and so means false.
bool IsOne(const XmlNode& inNode, const char* inName)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr && std::atoi(std::string(XmlValue(attribute)).c_str()) == 1;
}
} // namespace

std::unique_ptr<LinkedComponentParamDispatcher>
LinkedComponentParamDispatcher::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle)
{
    const std::string prefix(XmlValue(Required(inNode, "param_prefix")));
    const int count = std::atoi(std::string(XmlValue(Required(inNode, "params_count"))).c_str());
    std::string suffix;
    if (const XmlAttribute* attribute = inNode.first_attribute("param_suffix"))
        suffix = std::string(XmlValue(attribute));
    Settings settings;
    if (const XmlAttribute* mode = inNode.first_attribute("update-mode"))
        settings.mSignalMode = XmlValue(mode) == "signal";
    settings.mAbsoluteLink = IsOne(inNode, "absolute_link");
    settings.mKeepDiff = IsOne(inNode, "keep_diff");
    std::vector<int> ids;
    // Numbering starts at 1: prefix "gain", suffix "_x" and count 3 give gain1_x, gain2_x and
    // gain3_x. Every id is stored, found or not, so member positions do not shift. A count that is
    // not a number reads as 0 and gives no members.
    for (int j = 1; j <= count; ++j)
    {
        bool internal = false;
        ids.push_back(
            static_cast<int>(ioBuilder.GetParameterIdFromName(inTitle, prefix + std::to_string(j) + suffix, internal)));
    }
    return std::make_unique<LinkedComponentParamDispatcher>(inTitle, &ioBuilder, ids, settings);
}

LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(const std::string& inTitle,
                                                               IViewControllerGenerator* inGenerator,
                                                               const std::vector<int>& inMemberIds, Settings inSettings)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inMemberIds, nullptr), mSettings(inSettings)
{
    RegisterSignal<void(int, float)>("lcpd_updateparam", &mUpdateParam);
    RegisterSlot<void(int, int)>("LinkedComponentParamDispatcherStatus",
                                 [this](int inMember, int inStatus) { SetLinkStatus(inMember, inStatus); });
    RegisterSlot<void(int, float)>("lcpdParamChanged",
                                   [this](int inId, float inValue) { OnMasterParamChanged(inId, inValue); });
}

LinkedComponentParamDispatcher::~LinkedComponentParamDispatcher()
{
    // The slots capture this, so incoming connections are cut before the members go away.
    DisconnectIncomingConnections();
}

void LinkedComponentParamDispatcher::SetLinkStatus(int inMember, int inStatus)
{
    const int id = GetParamIdFromIdx(inMember);
    // A member whose name named no parameter (or an index past the members)
    // has nothing to link.
    if (id == -1)
        return;
    switch (inStatus)
    {
        case 0:
            mLinkedDiffs.erase(id);
            break;
        case 1:
            // try_emplace leaves an existing link alone, so a repeated status 1 does not reset its
            // difference. A master at 0.8 and a follower at 0.5 store 0.3.
            mLinkedDiffs.try_emplace(id, mLastMasterValue - ValueOf(id));
            break;
        case 3:
            mMasterParamId = id;
            mLastMasterValue = ValueOf(id);
            // The master must not stay among the followers, or it would be written in answer to
            // its own change.
            mLinkedDiffs.erase(id);
            break;
        default:
            break;
    }
}

void LinkedComponentParamDispatcher::OnMasterParamChanged(int inParamId, float inValue)
{
    if (!mMasterParamId || inParamId != *mMasterParamId)
        return;
    const float step = inValue - mLastMasterValue;
    mLastMasterValue = inValue;
    // The writes below notify no view, so the map is not changed while it is walked.
    for (const auto& [follower, difference] : mLinkedDiffs)
    {
        const float current = ValueOf(follower);
        // absolute_link takes precedence over keep_diff. Stored differences survive clamping: with
        // the master at 0.5 and a follower at 0.9, raising the master to 0.7 stops the follower at
        // 1.0, and going back to 0.5 returns it to 0.9. Plain steps would end at 0.8.
        float target = mSettings.mAbsoluteLink ? inValue : mSettings.mKeepDiff ? inValue - difference : current + step;
        target = std::clamp(target, 0.0f, 1.0f);
        if (target == current)
            continue;
        // In signal mode nothing is written here; whoever is connected to the signal has to apply
        // the value.
        if (mSettings.mSignalMode)
            mUpdateParam(follower, target);
        else
            SetParamNormalizedValue(follower, target, false);
    }
}

// A follower moved to 0.2 under a master at 0.6 gets the difference 0.4, which keep_diff then
// holds. Parameters that are not linked are ignored.
void LinkedComponentParamDispatcher::UpdateViewFromModel(int inParamId)
{
    const auto linked = mLinkedDiffs.find(inParamId);
    if (linked != mLinkedDiffs.end())
        linked->second = mLastMasterValue - ValueOf(inParamId);
}

} // namespace Vorlake::JuceVorlakeLib
