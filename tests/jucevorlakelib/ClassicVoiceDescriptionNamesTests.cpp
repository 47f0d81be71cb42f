// The classic voice importer writes its values into a preset by parameter
// name, and only names the instrument description defines reach the
// instrument. Every name of both converter lists must therefore be a parameter
// name of the product's description. The description is read as the reader
// names its parameters: blocks repeat their content and prefix the names, `if`
// nodes with constant 1 are read in place.
#include "Preset/ClassicVoiceConversion.h"

#include "description_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oskelund;
using descriptiontest::DescriptionNames;

namespace
{

const std::filesystem::path kDescription = std::filesystem::path(KYV_SOURCE_DIR) / "resources" / "KYV V.xml";

// A voice with every field at a different value; the names do not depend on
// the values, but an unusual voice guards against names built from them.
std::vector<std::uint8_t> SampleVoice()
{
    std::vector<std::uint8_t> voice(kClassicPackedVoiceSize);
    for (std::size_t i = 0; i < voice.size(); ++i)
        voice[i] = static_cast<std::uint8_t>((i * 37 + 11) & 127);
    return voice;
}

class ClassicVoiceDescriptionNames : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sNames = new DescriptionNames(kDescription); }
    static void TearDownTestSuite()
    {
        delete sNames;
        sNames = nullptr;
    }
    static DescriptionNames* sNames;
};
DescriptionNames* ClassicVoiceDescriptionNames::sNames = nullptr;

TEST_F(ClassicVoiceDescriptionNames, WalkFormsTheNamesOfRepeatedBlocks)
{
    // Names that only the block rules produce: nested repetitions, a content
    // without separator, and a parameter named by its block alone.
    const std::set<std::string>& names = sNames->Names();
    for (const char* name :
         {"Fx1Type", "Fx4CompOutGain", "SeqValue1", "SeqGate32", "Macro4", "Lfo2Phase", "Mod2MsegState", "Op6KyvState"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_TRUE(sNames->Duplicates().empty()) << sNames->Duplicates().front();
}

TEST_F(ClassicVoiceDescriptionNames, EveryConvertedParameterNameIsAnInstrumentParameter)
{
    const std::vector<std::uint8_t> voice = SampleVoice();
    ClassicVoiceParameters values;
    ConvertClassicVoiceParameters(ClassicPackedVoice(voice.data(), kClassicPackedVoiceSize), values);
    ASSERT_EQ(values.size(), kClassicVoiceParameterCount);
    ClassicVoiceStringParameters texts;
    ConvertClassicVoiceStringParameters(ClassicPackedVoice(voice.data(), kClassicPackedVoiceSize),
                                        MakeDefaultLevelScalingBlock(), texts);
    ASSERT_EQ(texts.size(), kClassicVoiceStringParameterCount);

    const std::set<std::string>& names = sNames->Names();
    std::vector<std::string> missing;
    for (const auto& [name, value] : values)
        if (names.count(name) == 0)
            missing.push_back(name);
    for (const auto& [name, text] : texts)
        if (names.count(name) == 0)
            missing.push_back(name);
    std::string list;
    for (const std::string& name : missing)
        list += "\n  \"" + name + "\"";
    EXPECT_TRUE(missing.empty()) << missing.size() << " converted names are no parameter of " << kDescription << ":"
                                 << list;
}

} // namespace
