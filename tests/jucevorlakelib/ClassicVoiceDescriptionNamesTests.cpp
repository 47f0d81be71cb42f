// The classic voice importer writes its values into a preset by parameter
// name, and only names the instrument description defines reach the
// instrument. Every name of both converter lists must therefore be a parameter
// name of the product's description. The description is read as the reader
// names its parameters: blocks repeat their content and prefix the names, `if`
// nodes with constant 1 are read in place.
#include "Preset/ClassicVoiceConversion.h"

#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oskelund;

namespace
{

const std::filesystem::path kDescription = std::filesystem::path(KYV_SOURCE_DIR) / "resources" / "KYV V.xml";

// Full parameter names of a description, formed as the description reader
// forms them. Constructs that change names in ways this walk does not follow
// (name lists, included files) stop it with an error instead of giving wrong
// names.
class DescriptionNames
{
public:
    explicit DescriptionNames(const std::filesystem::path& inPath)
    {
        std::unique_ptr<XmlDocument> document;
        if (!CreateXmlDocumentFromFile(inPath, document) || document == nullptr || document->GetRoot() == nullptr)
            throw std::runtime_error("cannot read " + inPath.string());
        const XmlNode* root = document->GetRoot();
        if (const XmlNode* constants = root->first_node("constants"))
            for (const XmlNode* c = constants->first_node("double"); c != nullptr; c = c->next_sibling("double"))
                mConstants.Set(GetRequiredAttribute(c, "name"), Evaluate(GetRequiredAttribute(c, "value")));
        for (const char* section : {"vst", "internal"})
        {
            const XmlNode* node = root->first_node(section);
            if (node == nullptr)
                throw std::runtime_error(std::string("no ") + section + " node in " + inPath.string());
            Walk(node, Level{});
        }
    }

    const std::set<std::string>& Names() const { return mNames; }
    const std::vector<std::string>& Duplicates() const { return mDuplicates; }

private:
    struct Level
    {
        std::string mPrefix;
        bool mSeparator = true;
    };

    double Evaluate(const std::string& inText) const { return ArithmeticExpression::Evaluate(inText, mConstants); }

    std::string Attribute(const XmlNode* inNode, const char* inName, const std::string& inDefault) const
    {
        const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
        return attribute == nullptr ? inDefault : std::string(XmlValue(attribute));
    }

    void Add(std::string inName)
    {
        if (!mNames.insert(inName).second)
            mDuplicates.push_back(std::move(inName));
    }

    void Walk(const XmlNode* inNode, const Level& inLevel)
    {
        for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string element(XmlName(child));
            if (element == "param")
            {
                const std::string raw = GetRequiredAttribute(child, "name");
                if (inLevel.mPrefix.empty())
                    Add(raw);
                else
                    Add(raw.empty() ? inLevel.mPrefix : inLevel.mPrefix + (inLevel.mSeparator ? "_" : "") + raw);
            }
            else if (element == "if")
            {
                if (std::trunc(Evaluate(GetRequiredAttribute(child, "constant"))) == 1.0)
                    Walk(child, inLevel);
            }
            else if (element == "block")
                WalkBlock(child, inLevel);
            else if (element != "constants" && element != "item_list" && element != "mapping-table")
                throw std::runtime_error("element " + element + " is not followed by this walk");
        }
    }

    void WalkBlock(const XmlNode* inBlock, const Level& inLevel)
    {
        const std::string name = GetRequiredAttribute(inBlock, "name");
        if (FindXmlAttribute(inBlock, "name_list") != nullptr)
            throw std::runtime_error("block " + name + ": name lists are not followed by this walk");
        const auto count = static_cast<long>(std::trunc(Evaluate(Attribute(inBlock, "nbblock", "1"))));
        const auto first = static_cast<long>(std::trunc(Evaluate(Attribute(inBlock, "firstblock", "1"))));
        bool separator = ParseBoolAttribute(Attribute(inBlock, "underscore", "1"), name, "underscore");
        if (name.empty() &&
            (FindXmlAttribute(inBlock, "group_name") != nullptr ||
             FindXmlAttribute(inBlock, "parent_group_name") != nullptr) &&
            count == 1)
            separator = false;
        for (long i = 0; i < count; ++i)
        {
            const std::string indexText = count == 1 ? std::string() : std::to_string(i + first);
            const std::string repetition =
                Attribute(inBlock, ("block" + std::to_string(i + 1) + "_name").c_str(), name + indexText);
            Level content;
            content.mPrefix = inLevel.mPrefix.empty()
                                  ? repetition
                                  : inLevel.mPrefix + (inLevel.mSeparator ? "_" : "") + repetition;
            content.mSeparator = separator;
            Walk(inBlock, content);
        }
    }

    ConstantTable mConstants;
    std::set<std::string> mNames;
    std::vector<std::string> mDuplicates;
};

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
    for (const char* name : {"Fx1Type", "Fx4CompOutGain", "SeqValue1", "SeqGate32", "Macro4", "Lfo2Phase",
                             "Mod2MsegState", "Op6KyvState"})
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
    EXPECT_TRUE(missing.empty()) << missing.size() << " converted names are no parameter of " << kDescription
                                 << ":" << list;
}

} // namespace
