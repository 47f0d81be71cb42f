// What the import's end message says of where the presets went: one bank or
// several (files of several banks chosen at once), in the order they came in.
#include "PresetBrowser/BankArchiveImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Vorlake::JuceVorlakeLib::DescribeImportedPresets;
using Vorlake::JuceVorlakeLib::PresetDataId;

std::vector<PresetDataId> InBanks(const std::vector<std::string>& inBanks)
{
    std::vector<PresetDataId> ids;
    for (const std::string& bank : inBanks)
    {
        PresetDataId id;
        id.mName = "Preset " + std::to_string(ids.size() + 1);
        id.mPack = bank;
        ids.push_back(id);
    }
    return ids;
}

TEST(ImportSummary, NamesTheCountAndEveryBankInTheOrderTheyCameIn)
{
    const struct
    {
        std::vector<std::string> mBanks;
        std::string mSaid;
    } cases[] = {
        {{}, ""},
        {{"Live"}, "1 preset imported into the bank \"Live\"."},
        {{"Live", "Live"}, "2 presets imported into the bank \"Live\"."},
        {{"Pads", "Live", "Pads"}, "3 presets imported: 2 into the bank \"Pads\", 1 into the bank \"Live\"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeImportedPresets(InBanks(c.mBanks)), c.mSaid);
}
} // namespace
