// The matching names of the browser's filters over the fixture banks A (user)
// and B (factory): for the types, banks, designers and artists they are the
// names the results would carry with that filter's own selection cleared,
// whether the names are read from the results just found or queried, under
// filters, a search text and the browse scopes.
#include "browser_fixture.h"

#include <set>
#include <string>
#include <vector>

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetDataId;
using Vorlake::JuceVorlakeLib::SmartFilledController;

namespace
{
struct Field
{
    const char* mCategory;
    const std::string PresetDataId::*mName;
};
const Field kFields[] = {{"Types", &PresetDataId::mType},
                         {"Packs", &PresetDataId::mPack},
                         {"Designers", &PresetDataId::mSoundDesigner},
                         {"Artists", &PresetDataId::mArtist}};

struct FilterSetup
{
    const char* mName;
    std::vector<std::pair<const char*, std::vector<std::string>>> mSelected;
    std::string mSearch;
    int mScope = 0;
};

class MatchingNamesTest : public FixtureBrowserTest
{
protected:
    SmartFilledController& Category(const std::string& inName) { return *mController->GetFilterByName(inName); }
    void Apply(const FilterSetup& inSetup)
    {
        for (const char* name : {"Packs", "Types", "Subtypes", "Characteristics", "Variations", "Artists", "Designers"})
            Category(name).ClearSelection(false);
        for (const auto& [category, names] : inSetup.mSelected)
            Category(category).SetSelectedNames(names);
        mController->filterPresetList(inSetup.mSearch, inSetup.mScope, false, false, 1, false, 3, false);
    }
    // The field's names over the current results.
    std::set<std::string> ResultNames(const Field& inField) const
    {
        std::set<std::string> names;
        for (const auto& entry : mController->GetModel()->GetResults())
            if (!(entry.mId.*inField.mName).empty())
                names.insert(entry.mId.*inField.mName);
        return names;
    }
};
} // namespace

TEST_F(MatchingNamesTest, AreTheResultsNamesWithoutTheFiltersOwnSelection)
{
    const FilterSetup setups[] = {
        {"nothing", {}, {}, 0},
        {"one type", {{"Types", {"Pad"}}}, {}, 0},
        {"two types and a bank", {{"Types", {"Pad", "Lead"}}, {"Packs", {"B"}}}, {}, 0},
        {"a bank", {{"Packs", {"A"}}}, {}, 0},
        {"a designer", {{"Designers", {"Ann"}}}, {}, 0},
        {"an artist and a type", {{"Artists", {"Dax"}}, {"Types", {"Bass"}}}, {}, 0},
        {"one characteristic", {{"Characteristics", {"Dark"}}}, {}, 0},
        {"a search", {}, "pad", 0},
        {"a search and a type", {{"Types", {"Keys"}}}, "pad", 0},
        {"liked ones", {}, {}, 1},
        {"user banks and a designer", {{"Designers", {"Cy"}}}, {}, 3},
        {"a type and a designer", {{"Types", {"Pad"}}, {"Designers", {"Dee"}}}, {}, 0},
    };
    for (const FilterSetup& setup : setups)
    {
        Apply(setup);
        std::vector<std::set<std::string>> matching;
        for (const Field& field : kFields)
            matching.push_back(Category(field.mCategory).GetMatchingNames());
        for (std::size_t i = 0; i < std::size(kFields); ++i)
        {
            FilterSetup without = setup;
            std::erase_if(without.mSelected, [&](const auto& inSelected) {
                return std::string(inSelected.first) == kFields[i].mCategory;
            });
            Apply(without);
            EXPECT_EQ(matching[i], ResultNames(kFields[i])) << setup.mName << ": " << kFields[i].mCategory;
        }
    }
}

TEST_F(MatchingNamesTest, SeveralCharacteristicsNarrowTheOtherFiltersByAnyOfThem)
{
    // The results carry both characteristics; the other filters' names come
    // from the presets carrying either, as their query has always listed them.
    Apply({"both", {{"Characteristics", {"Dark", "Warm"}}}, {}, 0});
    const std::set<std::string> both = Category("Types").GetMatchingNames();
    Apply({"dark", {{"Characteristics", {"Dark"}}}, {}, 0});
    std::set<std::string> either = ResultNames(kFields[0]);
    Apply({"warm", {{"Characteristics", {"Warm"}}}, {}, 0});
    const std::set<std::string> warm = ResultNames(kFields[0]);
    either.insert(warm.begin(), warm.end());
    EXPECT_EQ(both, either);
}

TEST_F(MatchingNamesTest, TheCharacteristicsAreThoseTheResultsCarry)
{
    // Fuzz Lead: Warm; Echo Pad: Ambient; Deep Bass and Alpha Pad: Dark and
    // Warm; Cold_Lead: Dark; Bright Keys: Bright.
    const struct
    {
        FilterSetup mSetup;
        std::set<std::string> mMatching;
    } cases[] = {
        {{"nothing", {}, {}, 0}, {"Ambient", "Bright", "Dark", "Warm"}},
        {{"pads", {{"Types", {"Pad"}}}, {}, 0}, {"Ambient", "Dark", "Warm"}},
        {{"leads", {{"Types", {"Lead"}}}, {}, 0}, {"Dark", "Warm"}},
        {{"bank A", {{"Packs", {"A"}}}, {}, 0}, {"Bright", "Dark", "Warm"}},
        {{"a search", {}, "pad", 0}, {"Ambient", "Bright", "Dark", "Warm"}},
        {{"their own", {{"Characteristics", {"Dark"}}}, {}, 0}, {"Dark", "Warm"}},
        {{"one found", {{"Types", {"Pad"}}, {"Designers", {"Dee"}}}, {}, 0}, {"Ambient"}},
        {{"none found", {{"Types", {"Keys"}}, {"Designers", {"Dee"}}}, {}, 0}, {}},
    };
    for (const auto& c : cases)
    {
        Apply(c.mSetup);
        EXPECT_EQ(Category("Characteristics").GetMatchingNames(), c.mMatching) << c.mSetup.mName;
    }
}

TEST_F(MatchingNamesTest, FollowTheDatabaseWhateverConnectionWroteIt)
{
    // The same choice asked again reads the types kept from the first time
    // (they are queried: a type is selected); a preset written in between,
    // by the browser's own connection or by another one (a population),
    // shows at once.
    const FilterSetup pads{"pads", {{"Types", {"Pad"}}}, {}, 0};
    Apply(pads);
    EXPECT_EQ(Category("Types").GetMatchingNames(), (std::set<std::string>{"Bass", "Keys", "Lead", "Pad"}));
    const auto add = [&](Vorlake::JuceVorlakeLib::PresetBrowserModel& ioModel, const std::string& inName,
                         const std::string& inType) {
        PresetDataId id("A", inName, inType, "Ann");
        id.mInstrumentId = 25;
        ASSERT_NE(ioModel.AddOrUpdatePreset(id, (mFolder / inName).string(), 1700000000), 0);
    };
    Apply(pads);
    EXPECT_EQ(Category("Types").GetMatchingNames(), (std::set<std::string>{"Bass", "Keys", "Lead", "Pad"}));
    add(*mController->GetModel(), "Own Organ", "Organ");
    Apply(pads);
    EXPECT_EQ(Category("Types").GetMatchingNames(), (std::set<std::string>{"Bass", "Keys", "Lead", "Organ", "Pad"}));
    {
        Vorlake::JuceVorlakeLib::PresetBrowserModel other(File().string(), {"KYV V"});
        add(other, "Other Brass", "Brass");
    }
    Apply(pads);
    EXPECT_EQ(Category("Types").GetMatchingNames(),
              (std::set<std::string>{"Bass", "Brass", "Keys", "Lead", "Organ", "Pad"}));
}
