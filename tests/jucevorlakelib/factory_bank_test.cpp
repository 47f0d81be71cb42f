// The factory bank as committed in resources/preset (written by
// scripts/make_factory_bank.py): every preset file reads, writes back to the
// same bytes, passes the release checks without any finding, names only
// parameters of the instrument description with values in range, and the
// featured list leads with the init sound, which holds no value of its own.
#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Preset/PresetTaxonomy.h"
#include "Preset/PresetValidation.h"

#include "description_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;

const fs::path kResources = fs::path(KYV_SOURCE_DIR) / "resources";
const fs::path kProductFolder = kResources / "preset" / "KYV V";
const fs::path kBankFolder = kProductFolder / "Factory" / "Factory";

std::string ReadBytes(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::vector<fs::path> BankFiles()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kBankFolder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Describe(const PresetValidationReport& inReport)
{
    std::string text;
    for (const auto& [code, list] : inReport.entries)
        for (const PresetValidationEntry& entry : list)
            text += "\n  " + std::to_string(code) + ": " + entry.message;
    return text;
}

class FactoryBank : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sNames = new descriptiontest::DescriptionNames(kResources / "KYV V.xml"); }
    static void TearDownTestSuite()
    {
        delete sNames;
        sNames = nullptr;
    }
    static descriptiontest::DescriptionNames* sNames;
};
descriptiontest::DescriptionNames* FactoryBank::sNames = nullptr;

TEST_F(FactoryBank, EveryPresetReadsAndWritesBackTheSameBytes)
{
    const std::vector<fs::path> files = BankFiles();
    ASSERT_FALSE(files.empty()) << kBankFolder;
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.string());
        const std::string bytes = ReadBytes(file);
        PresetData preset;
        std::istringstream in(bytes);
        ASSERT_NO_THROW(ReadPresetDataFromStream(preset, in));
        EXPECT_EQ(preset.mId.mName, file.filename().string());
        EXPECT_EQ(preset.mId.mPack, std::string(FactoryPackName));
        EXPECT_TRUE(preset.mId.mFactory);
        std::ostringstream out;
        WritePresetDataToStream(out, preset);
        EXPECT_EQ(out.str(), bytes);
    }
}

TEST_F(FactoryBank, EveryPresetPassesTheReleaseChecksWithoutFindings)
{
    std::set<std::string> types;
    for (const fs::path& file : BankFiles())
    {
        SCOPED_TRACE(file.string());
        PresetData preset;
        ASSERT_TRUE(PresetData::ReadPresetFile(file, preset, PresetData::kReadUpgrade));
        types.insert(preset.mId.mType);
        // As the sound-design tools run them on a pack.
        PresetValidationReport errors;
        PresetValidationReport warnings;
        ValidatePresetFile(errors, warnings, preset, PresetSubtypesByType(), PresetCharacteristics(),
                           {std::string(FactoryPackName)});
        CheckPresetNameLengths(preset, errors, file.filename().string());
        errors.RunInstrumentRules(warnings, preset);
        EXPECT_TRUE(errors.IsEmpty()) << Describe(errors);
        EXPECT_TRUE(warnings.IsEmpty()) << Describe(warnings);
    }
    // The families a new user looks for first.
    for (const char* type : {"Keys", "Electric Piano", "Bass", "Brass & Winds", "Pad", "Lead", "Strings", "Organ",
                             "Drums", "Sound Effects", "Template"})
        EXPECT_EQ(types.count(type), 1u) << type;
}

TEST_F(FactoryBank, PresetsNameOnlyInstrumentParametersWithValuesInRange)
{
    const std::set<std::string>& names = sNames->Names();
    for (const fs::path& file : BankFiles())
    {
        SCOPED_TRACE(file.string());
        PresetData preset;
        ASSERT_TRUE(PresetData::ReadPresetFile(file, preset, 0));
        for (const auto& [name, value] : preset.mValues)
        {
            EXPECT_EQ(names.count(name), 1u) << name;
            EXPECT_GE(value, 0.0f) << name;
            EXPECT_LE(value, 1.0f) << name;
        }
        for (const auto& [name, text] : preset.mData)
            EXPECT_EQ(names.count(name), 1u) << name;
        // A sound that plays FM needs its routing: the algorithm number alone
        // does not reach the engine.
        if (preset.mValues.count("Algorithm") != 0)
        {
            ASSERT_EQ(preset.mData.count("Algorithm Matrix"), 1u);
            EXPECT_EQ(preset.mData.at("Algorithm Matrix").size(), 6u);
        }
    }
}

TEST_F(FactoryBank, TheFeaturedListLeadsWithTheInitSound)
{
    const std::string featured = ReadBytes(kProductFolder / "presets.featured.xml");
    const std::string first = "<item path=\"KYV V/Factory/Factory/Default\"/>";
    const std::size_t at = featured.find("<item ");
    ASSERT_NE(at, std::string::npos) << featured;
    EXPECT_EQ(featured.compare(at, first.size(), first), 0) << featured;
    // Every featured entry is a preset of the bank.
    std::size_t position = 0;
    while ((position = featured.find("path=\"KYV V/Factory/Factory/", position)) != std::string::npos)
    {
        position += 28;
        const std::string name = featured.substr(position, featured.find('"', position) - position);
        EXPECT_TRUE(fs::is_regular_file(kBankFolder / name)) << name;
    }

    // The init sound keeps every parameter at the description's default, so
    // the plug-in's default render is the same with and without it.
    PresetData init;
    ASSERT_TRUE(PresetData::ReadPresetFile(kBankFolder / "Default", init, 0));
    EXPECT_TRUE(init.mValues.empty());
    EXPECT_TRUE(init.mData.empty());
    EXPECT_EQ(init.mId.mType, "Template");
}

} // namespace
