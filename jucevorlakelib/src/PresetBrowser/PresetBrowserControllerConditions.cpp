// The conditions of the result query and of the filters' matching names: what
// the filters, the search text and the browse scope ask of Preset_Id.
#include "PresetBrowser/PresetBrowserController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sstream>

namespace Vorlake::JuceVorlakeLib
{

// Turns the browser's current state into the text and bound values of the result query, and plays
// mouse clicks on widgets. BuildResultConditions adds to a ResultConditions the caller has begun:
// the filters write their own conditions and share mJoins, then the scope and the variation extend
// mBase. Text that names a joined table needs its join added in the same call. The search text is
// not compared here, it merely switches on the search_found condition. SimulateClick hands its
// button to PressAndRelease, which sends the events.
void PresetBrowserController::BuildResultConditions(const std::string& inSearchText, ResultConditions& ioConditions,
                                                    bool inEntriesMode)
{
    ResultConditions& c = ioConditions;
    c.mSearch.clear();
    // In entries mode the filters and the browse scope are left out; instruments, search,
    // metadata, hidden presets and the variation still apply.
    if (inEntriesMode)
    {
        c.mTypes.clear();
    }
    else
    {
        mCharacteristicsFilter.BuildCondition(" AND ", c.mCharacteristics, c.mJoins);
        mPacksFilter.BuildCondition(" OR ", c.mBanks, c.mJoins);
        mTypesFilter.BuildCondition(" OR ", c.mTypes, c.mJoins);
        mVariationsFilter.BuildCondition(" OR ", c.mVariations, c.mJoins);
        mArtistsFilter.BuildCondition(" OR ", c.mArtists, c.mJoins);
        mDesignersFilter.BuildCondition(" OR ", c.mDesigners, c.mJoins);
    }
    std::tie(c.mWith, c.mInstruments) = PresetBrowserModel::BuildInstrumentFilter(
        mModel != nullptr ? mModel->GetInstrumentKeys() : std::vector<std::string>{}, true);
    if (!inSearchText.empty())
        c.mSearch = " search_found ";
    if (!mMetadataCondition.empty())
    {
        c.mJoins += " LEFT OUTER JOIN Preset_Metadata metadata ON metadata.preset_key = pi.key_id ";
        // With a search text this reads search_found AND the metadata condition; without one the
        // metadata condition stands alone, with no leading AND.
        c.mSearch += (c.mSearch.empty() ? "" : " AND ") + std::string(" ") + mMetadataCondition;
    }

    std::ostringstream base;
    base << c.mBase;
    PresetBrowserModel::AppendSqlCondition(base, "(pi.hide_in_browser = 0)");
    const int scope = mModel != nullptr ? mModel->GetQuerySettings().mBrowseScope : 0;
    if (!inEntriesMode)
    {
        if (scope == 1)
            PresetBrowserModel::AppendSqlCondition(base, " (pi.favorite = 1) ");
        else if (scope == 2)
        {
            // The tag's name is typed by the user and is bound, never pasted in:
            // pasted, a quote in the name would end the text and the rest of
            // the name would become part of the statement.
            PresetBrowserModel::AppendSqlCondition(base, " (tags.name = ?) ");
            // One value for the one question mark appended above; without a tags list an empty
            // text is bound, so the counts still agree.
            c.mBaseValues.emplace_back(mTagsList != nullptr ? mTagsList->mSelectedTag : std::string());
        }
        else if (scope == 3)
            PresetBrowserModel::AppendSqlCondition(base, " (p.factory = 0) ");
    }
    if (mSelectedVariation)
        PresetBrowserModel::AppendSqlCondition(base, "pi.instrument_variation_key_id = " +
                                                         std::to_string(*mSelectedVariation));
    c.mBase = base.str();
    // The tags alias in the scope 2 condition comes from this join, so the two tests of the scope
    // must stay alike.
    if (!inEntriesMode && scope == 2)
        c.mJoins += " LEFT JOIN Preset_Tags_V2 pt ON pt.preset_key = pi.key_id LEFT JOIN Tags_V2 tags ON tags.key_id = "
                    "pt.tag_key ";
}

std::string PresetBrowserController::MakeLikePattern(const std::string& inText)
{
    std::string lowered = inText;
    // A to Z are lowered and other bytes stay, so UTF-8 sequences remain whole: "Bass" becomes
    // '%bass%' and a space.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return "'%" + EscapeSqlQuotes(lowered) + "%' ";
}

void PresetBrowserController::SimulateClick(juce::Button* inButton)
{
    // A button that is already on is not pressed, since a second press could switch it off.
    if (inButton == nullptr || inButton->getToggleState())
        return;
    PressAndRelease(*inButton);
}

void PresetBrowserController::PressAndRelease(juce::Component& ioComponent)
{
    const juce::Point<float> origin;
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), origin, juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &ioComponent, &ioComponent, now, origin, now, 1,
                                 false);
    // Through the component: the widgets' own handlers are not public.
    ioComponent.mouseDown(event);
    // A juce::Button by default fires its click on the release, and needs the press before it.
    ioComponent.mouseUp(event);
}

} // namespace Vorlake::JuceVorlakeLib
