/*
 * Opens the envelope component that belongs to the current tab. Create reads the mode, checks that
 * the parameter count fits it and collects up to four components in XML order. UpdateViewFromModel
 * then handles the tab parameter, at position 0, and in synced mode the sync parameter, at
 * position 1. In that mode components 2 and 3 are two versions of the third tab, and mSyncedOn
 * picks between them.
 */
#include "actions/EnvelopeTabbedGroup.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using namespace EnvelopeSwitching;

std::unique_ptr<EnvelopeTabbedGroup> EnvelopeTabbedGroup::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const std::vector<int> ids = ParamsOf(ioBuilder, inNode, inTitle);
    // The mode is settled first because it fixes the parameter count: two when synced, which is
    // the fallback, and one otherwise.
    const bool synced = XMLUtils::GetBoolAttribute("synced-param", &inNode, shared.GetStyleNode(inNode), true);
    const std::size_t expected = synced ? 2 : 1;
    if (ids.size() != expected)
        KYV_THROW("[Envelope tabbed group] Wrong number of parameters, expected : ", expected,
                  ", actual : ", ids.size());
    auto group = std::make_unique<EnvelopeTabbedGroup>(inTitle, &ioBuilder, ids, synced);
    // Reading stops after four components, and further envelope nodes are ignored without an
    // error.
    for (const XmlNode* child = inNode.first_node("envelope"); child != nullptr && group->mEnvelopes.size() < 4;
         child = child->next_sibling("envelope"))
    {
        const XmlAttribute* component = child->first_attribute("component");
        if (component == nullptr)
            KYV_THROW("[Envelope tabbed group] ", inTitle, " : an envelope has no component.");
        const std::string name = shared.ExpandConstants(std::string(XmlValue(component)));
        SmartComponent* envelope = FindBelowRoot(ioBuilder, name);
        if (envelope == nullptr)
            KYV_THROW("[EnvTabbedGroup] Component ", name, " does not exist.");
        group->mEnvelopes.emplace_back(envelope);
    }
    return group;
}

EnvelopeTabbedGroup::EnvelopeTabbedGroup(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                         const std::vector<int>& inParamIds, bool inSyncedMode)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle), mParamIds(inParamIds),
      mSyncedMode(inSyncedMode)
{
}

// This member hides the shared function of the same name, so the call below has to be qualified.
void EnvelopeTabbedGroup::SetOpen(std::size_t inIndex, bool inOpen)
{
    // A group declaring fewer components than its mode uses skips the rest.
    if (inIndex < mEnvelopes.size())
        EnvelopeSwitching::SetOpen(mEnvelopes[inIndex], inOpen);
}

void EnvelopeTabbedGroup::UpdateViewFromModel(int inParamId)
{
    IBoundParameterController* changed = ControllerOf(*this, inParamId);
    if (changed == nullptr || mParamIds.empty())
        return;
    if (inParamId == mParamIds[0])
    {
        const int tab = changed->GetDiscreteIndex();
        if (mSyncedMode && tab >= 2)
        {
            // A tab beyond the third changes neither the components nor the stored tab.
            if (tab > 2)
                return;
            // With sync on, tab 2 closes components 0, 1 and 2, opens 3 and stores 3: the stored
            // value is the component's position, not the tab's index.
            SetOpen(0, false);
            SetOpen(1, false);
            SetOpen(2, !mSyncedOn);
            SetOpen(3, mSyncedOn);
            mCurrentTab = mSyncedOn ? 3 : 2;
            return;
        }
        // Synced mode goes over four components so that leaving the third tab closes whichever
        // version was open. Tab 1, for instance, opens component 1 and closes 0, 2 and 3.
        const std::size_t count = mSyncedMode ? 4 : 3;
        for (std::size_t i = 0; i < count; ++i)
            SetOpen(i, static_cast<int>(i) == tab);
        mCurrentTab = tab;
        return;
    }
    if (mSyncedMode && mParamIds.size() > 1 && inParamId == mParamIds[1])
    {
        mSyncedOn = changed->GetNormalizedValue() >= 0.5f;
        // Both 2 and 3 stand for the third tab. On another tab the sync state is only remembered,
        // and it is applied when the third tab is opened.
        if (mCurrentTab >= 2)
        {
            SetOpen(2, !mSyncedOn);
            SetOpen(3, mSyncedOn);
        }
    }
}

void EnvelopeTabbedGroup::OnAllGUILoaded()
{
    // Sync is read before the tab so that the tab branch picks the right version at once; the
    // other order could briefly open the wrong one.
    if (mSyncedMode && mParamIds.size() > 1)
        UpdateViewFromModel(mParamIds[1]);
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds[0]);
}

} // namespace Vorlake::JuceVorlakeLib
