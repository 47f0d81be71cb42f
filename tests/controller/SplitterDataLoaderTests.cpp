// The parameter splitter and the algorithm data loader, driven through a
// controller over small actions files.
#include "ActionsFileTest.h"

#include "Params/EditSource.h"
#include "Preset/ClassicVoiceConversion.h"

#include "VST3/BaseController.h"
#include "actions/ParamSplitter.h"
#include "actions/PresetParametersLock.h"
#include "actions/XMLDataLoader.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

// Checks how actions files turn one parameter change into writes to other parameters. Most tests
// write a small XML file, load it into the controller, change a parameter with SetItem or
// SetParamValue, and read the outcome back with Value or Data. The order matters: the file must be
// loaded before a change is made, and the change before reading, because the actions run on
// parameter changes. The creation-error tests stop at the load and compare its error text, and the
// last two tests run the product's own actions file. The pattern tests need no controller and call
// the parser directly.
class SplitterLoaderTest : public editstest::ActionsFileTest
{
protected:
    SplitterLoaderTest() : ActionsFileTest("splitter") {}

    // Sets a discrete parameter to an item.
    void SetItem(std::uint32_t inId, std::size_t inItem)
    {
        // The parameter must exist and have at least two items, since its item count less one is
        // the divisor. Algorithm has 32 items, so item 13 is sent as 13/31.
        const std::size_t count = mController->FindParamInSlot(inId)->GetNbItems();
        mController->SetParamValue(2, inId, ParamValue(static_cast<float>(inItem) / static_cast<float>(count - 1)));
    }
    // The item's value on the source parameter's scale, as a host or a preset sets it.
    ParamValue ItemValue(std::uint32_t inId, std::size_t inItem)
    {
        // Same scale as SetItem, but the value is only returned, so a test can send it with a
        // source other than 2 or send the same value twice.
        const std::size_t count = mController->FindParamInSlot(inId)->GetNbItems();
        return ParamValue(static_cast<float>(inItem) / static_cast<float>(count - 1));
    }
    // Loads the actions file from the built bundle instead of a written one, for the tests that
    // check the shipped routing.
    void LoadProductActions() { mController->Load(std::string(KYV_BUNDLE_RESOURCES) + "/KYV V_actions.xml"); }
    std::vector<std::uint8_t> Data(std::uint32_t inId)
    {
        // The bytes are copied out, so a result stays comparable after later changes to the
        // parameter. A null view gives an empty vector, which fails a comparison with a six-byte
        // matrix instead of being dereferenced.
        std::size_t size = 0;
        const std::uint8_t* data = mController->GetParamDataView(inId, size);
        return data != nullptr ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{};
    }
};

TEST(ParamSplitterPattern, ParsesMaskValueAndVariables)
{
    // The leftmost character is the highest bit, here bit 3. Only fixed digits enter the mask, so
    // '?' and letters leave their bits at 0.
    const auto pattern = ParamSplitter::ParseBitPattern("1?aa");
    EXPECT_EQ(pattern.mMask, 0b1000u);
    EXPECT_EQ(pattern.mValue, 0b1000u);
    ASSERT_EQ(pattern.mVariables.size(), 1u);
    // The pair is a half-open bit range: from bit 0 up to, but not including, bit 2.
    EXPECT_EQ(pattern.mVariables.at('a'), std::make_pair(0, 2));
    EXPECT_TRUE(pattern.Matches(13));
    // 13 is 1101: masked with 1000 it gives 1000, a match, and bits 0-1 hold 01, so _a_ is 1. 5 is
    // 0101, whose bit 3 is 0, so it does not match.
    EXPECT_EQ(pattern.VariablesOf(13).at("_a_"), 1.0);
    EXPECT_FALSE(pattern.Matches(5));

    const auto two = ParamSplitter::ParseBitPattern("ab");
    EXPECT_EQ(two.mVariables.at('a'), std::make_pair(1, 2));
    EXPECT_EQ(two.mVariables.at('b'), std::make_pair(0, 1));
    // 32 characters is the longest pattern accepted; the next test shows 33 being refused.
    EXPECT_NO_THROW(ParamSplitter::ParseBitPattern(std::string(32, '?')));
}

TEST(ParamSplitterPattern, RefusesLongAndBrokenPatterns)
{
    const std::string tooLong(33, '1');
    // In a1a the variable would own bits 2 and 0 with a fixed bit between them, which no single
    // range can describe.
    const std::pair<std::string, std::string> cases[] = {
        {tooLong, "[param_splitter] bit_pattern is too long: " + tooLong},
        {"a1a", "[param_splitter] pattern for variable a is not continguous: a1a"},
    };
    for (const auto& [text, message] : cases)
    {
        try
        {
            ParamSplitter::ParseBitPattern(text);
            // Reached only when the parser accepts the pattern. It records the failure without
            // leaving the loop, so the other pattern is still tried.
            ADD_FAILURE() << text;
        }
        catch (const std::exception& error)
        {
            // rfind with position 0 is a starts-with test: the message must begin with the
            // expected text and may go on after it.
            EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
        }
    }
}

// Cases a <for> generates count as written ones.
TEST_F(SplitterLoaderTest, CasesComeFromTemplateElements)
{
    mController->Load(Write("KYV V_actions.xml", R"(<rootnode syntax_version="2">
  <param_splitter param="Algorithm">
    <for src="B" in="1,0"><case bit_pattern="${B}???" param="Feedback" value="${B} / 4"/></for>
  </param_splitter>
</rootnode>)"));
    const std::uint32_t algorithm = Id("Algorithm");
    const std::uint32_t feedback = Id("Feedback");
    SetItem(algorithm, 9);
    // 9 is 1001, so bit 3 selects the case generated for B = 1. 3 is 0011 and selects the one for
    // B = 0, which has to bring the value back down from 0.25.
    EXPECT_NEAR(Value(feedback), 0.25f, 1e-6f);
    SetItem(algorithm, 3);
    EXPECT_NEAR(Value(feedback), 0.f, 1e-6f);
}

TEST_F(SplitterLoaderTest, SplitWritesTheFirstMatchingCaseAndMergeFoldsBack)
{
    mController->Load(Write("KYV V_actions.xml", R"(<rootnode>
  <param_splitter param="Algorithm">
    <case bit_pattern="1?aa" param="Feedback" value="_a_ / 3"/>
    <case bit_pattern="1???" param="Op 1 Freq Fine" value="1"/>
    <case bit_pattern="01aa" param="Op 1 Polarity" value="_a_" merge="1"/>
    <case bit_pattern="0011" param="Op 1 Freq Fine" value="INV"/>
  </param_splitter>
</rootnode>)"));
    const std::uint32_t algorithm = Id("Algorithm");
    const std::uint32_t feedback = Id("Feedback");
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    const std::uint32_t polarity = Id("Op 1 Polarity");
    // Starting values that none of the expected writes produce, so a skipped write and a wrong one
    // can be told apart. Had the second case run for item 13, the fine value would be 1 instead of
    // 0.25.
    mController->SetParamValue(2, feedback, ParamValue(0.9f));
    mController->SetParamValue(2, fine, ParamValue(0.25f));

    SetItem(algorithm, 13); // 1101: a = 1, only the first case writes
    EXPECT_NEAR(Value(feedback), 1.f / 3.f, 1e-6f);
    EXPECT_FLOAT_EQ(Value(fine), 0.25f);
    SetItem(algorithm, 5); // 0101 matches only the merge case: polarity item 1
    EXPECT_NEAR(Value(feedback), 1.f / 3.f, 1e-6f);
    EXPECT_FLOAT_EQ(Value(polarity), 1.f);

    // INV toggles each time the case matches.
    SetItem(algorithm, 3);
    // INV writes one minus the current value: 0.25 becomes 0.75, and the next match turns 0.75
    // back into 0.25.
    EXPECT_FLOAT_EQ(Value(fine), 0.75f);
    // 0000 matches none of the four cases, so this step only moves the index away and makes the
    // following 3 a new change.
    SetItem(algorithm, 0);
    SetItem(algorithm, 3);
    EXPECT_FLOAT_EQ(Value(fine), 0.25f);

    // Merge: polarity item 0 goes into bits 0-1 of 01aa, giving index 4.
    SetItem(algorithm, 5);
    SetItem(polarity, 0);
    // Writing the target runs the split backwards: 0101 keeps its fixed 01, bits 0-1 become 00,
    // and 0100 is item 4 of 0 to 31.
    EXPECT_NEAR(Value(algorithm), 4.f / 31.f, 1e-6f);
}

TEST_F(SplitterLoaderTest, SplitterCreationErrors)
{
    // Each row breaks one rule. The last three concern merging, which needs exactly one variable,
    // a discrete target, and enough bits for all the target's items: the single bit of "a" holds
    // only 0 and 1, too few for the wave parameter.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<rootnode><param_splitter param="Nope"/></rootnode>)", "[param_splitter] source param not found"},
        {R"(<rootnode><param_splitter param="Feedback"/></rootnode>)",
         "[param_splitter] source param must be discrete: Feedback"},
        {R"(<rootnode><param_splitter param="Algorithm"><other/></param_splitter></rootnode>)",
         "[param_splitter] unknown node 'other'"},
        {R"(<rootnode><param_splitter param="Algorithm"><case param="Feedback" value="1"/></param_splitter></rootnode>)",
         "Attribute (bit_pattern) required not defined"},
        {R"(<rootnode><param_splitter param="Algorithm"><case bit_pattern="ab" param="Op 1 Osc Wave" value="1" merge="1"/></param_splitter></rootnode>)",
         "Only 1 variable is allowed when using the `merge` attribute "},
        {R"(<rootnode><param_splitter param="Algorithm"><case bit_pattern="a" param="Feedback" value="1" merge="1"/></param_splitter></rootnode>)",
         "Parameter declared with attribute `merge` are required to be discrete: `Feedback`"},
        {R"(<rootnode><param_splitter param="Algorithm"><case bit_pattern="a" param="Op 1 Osc Wave" value="1" merge="1"/></param_splitter></rootnode>)",
         "The value does not fit in the bit pattern"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = LoadError(body);
        EXPECT_EQ(error.rfind(message, 0), 0u) << body << "\n" << error;
    }
}

// An expression that cannot be evaluated costs only its own case: the file
// loads, the change that meets it goes on without an error leaving the
// notification, and the other cases keep working.
TEST_F(SplitterLoaderTest, AnExpressionThatFailsSkipsOnlyItsCase)
{
    // Item 13 (1101) meets a malformed expression and item 9 (1001) a variable its pattern does
    // not define, while item 5 (0101) meets a good one. The last pattern has no fixed digit, so it
    // matches every index.
    mController->Load(Write("KYV V_actions.xml", R"(<rootnode>
  <param_splitter param="Algorithm">
    <case bit_pattern="11aa" param="Feedback" value="_a_ 2"/>
    <case bit_pattern="10aa" param="Feedback" value="_b_"/>
    <case bit_pattern="0?aa" param="Feedback" value="_a_ / 3"/>
    <case bit_pattern="aaaa" param="Op 1 Polarity" value="0" merge="true"/>
  </param_splitter>
</rootnode>)"));
    ASSERT_EQ(mController->GetSlotActions(0).mActions.size(), 1u);
    // The cast to a reference throws if the action is of another type, so the test fails here
    // instead of reading the wrong object.
    const auto& splitter = dynamic_cast<const ParamSplitter&>(*mController->GetSlotActions(0).mActions.front());
    EXPECT_TRUE(splitter.GetCases().back().mMerge) << "merge=\"true\"";
    const std::uint32_t algorithm = Id("Algorithm");
    const std::uint32_t feedback = Id("Feedback");
    // 0.9 is a value no case in the file writes, so finding it unchanged proves that the failing
    // case wrote nothing.
    mController->SetParamValue(2, feedback, ParamValue(0.9f));
    for (const std::size_t item : {13u, 9u})
    {
        EXPECT_NO_THROW(SetItem(algorithm, item)) << item;
        EXPECT_FLOAT_EQ(Value(feedback), 0.9f) << item;
        // The index itself must survive. The aaaa case writes polarity item 0, and folding that
        // back into bits 0-3 would turn 13 into 0.
        EXPECT_NEAR(Value(algorithm), static_cast<float>(item) / 31.f, 1e-6f) << item;
    }
    SetItem(algorithm, 5);
    EXPECT_NEAR(Value(feedback), 1.f / 3.f, 1e-6f);
}

TEST_F(SplitterLoaderTest, DataLoaderWritesTheMatrixOfTheSelectedFile)
{
    const std::string good =
        Write("good.xml", R"(<rootnode><dest id="1"><src id="2"/><src id="3"/></dest></rootnode>)");
    // A rootnode without routes is valid and means an all-zero matrix, unlike a refused file,
    // which leaves the previous matrix in place.
    const std::string empty = Write("empty.xml", "<rootnode/>");
    const std::string beyond = Write("beyond.xml", R"(<rootnode><dest id="8"><src id="1"/></dest></rootnode>)");
    const std::string badSrc = Write("badsrc.xml", R"(<rootnode><dest id="0"><src id="7"/></dest></rootnode>)");
    std::string body = "<rootnode><xml_data_loader src=\"Algorithm\" dest=\"Algorithm Matrix\">";
    const std::string files[] = {good, empty, beyond, badSrc};
    // The loader wants one child for each of the 32 items. Items 0 to 2 get the first three files,
    // and items 3 to 31 all share the last one.
    for (int i = 0; i < 32; ++i)
        body += "<child path=\"" + files[std::min(i, 3)] + "\"/>";
    body += "</xml_data_loader></rootnode>";
    mController->Load(Write("KYV V_actions.xml", body));
    const std::uint32_t algorithm = Id("Algorithm");
    const std::uint32_t matrix = Id("Algorithm Matrix");

    SetItem(algorithm, 0);
    // Source 2 into destination 1 is bit 7 of the first byte (0x80), and source 3 is the next bit,
    // the lowest of the second byte (0x01).
    EXPECT_EQ(Data(matrix), (std::vector<std::uint8_t>{0x80, 0x01, 0, 0, 0, 0}));
    SetItem(algorithm, 1);
    EXPECT_EQ(Data(matrix), (std::vector<std::uint8_t>(6, 0)));
    // Ids that place a bit beyond the 48-bit matrix refuse the file.
    SetItem(algorithm, 0);
    // The matrix was set back to a non-zero routing first, so a refused file that cleared it, or
    // wrote part of its routes, would show.
    for (std::size_t item : {2u, 3u})
    {
        SetItem(algorithm, item);
        EXPECT_EQ(Data(matrix), (std::vector<std::uint8_t>{0x80, 0x01, 0, 0, 0, 0})) << item;
    }
}

// A file that is gone, has no rootnode or holds a broken id is logged and
// leaves the matrix as it was; a repeated value does not read the file again.
TEST_F(SplitterLoaderTest, DataLoaderLogsFilesItCannotUseAndKeepsTheMatrix)
{
    const std::string good = Write("good.xml", R"(<rootnode><dest id="1"><src id="2"/></dest></rootnode>)");
    const std::string gone = Write("gone.xml", "<rootnode/>");
    const std::string noRoot = Write("noroot.xml", R"(<other><dest id="0"><src id="1"/></dest></other>)");
    const std::string badId = Write("badid.xml", R"(<rootnode><dest id="x"><src id="1"/></dest></rootnode>)");
    const std::string noId = Write("noid.xml", R"(<rootnode><dest><src id="1"/></dest></rootnode>)");
    const std::string files[] = {good, gone, noRoot, badId, noId};
    std::string body = "<rootnode><xml_data_loader src=\"Algorithm\" dest=\"Algorithm Matrix\">";
    for (int i = 0; i < 32; ++i)
        body += "<child path=\"" + files[std::min(i, 4)] + "\"/>";
    body += "</xml_data_loader></rootnode>";
    mController->Load(Write("KYV V_actions.xml", body));
    // Removed only after the actions file is loaded, so the file is missing at the moment item 1
    // asks for it.
    std::filesystem::remove(gone);
    const std::uint32_t algorithm = Id("Algorithm");
    const std::uint32_t matrix = Id("Algorithm Matrix");
    const std::vector<std::uint8_t> routed{0x80, 0, 0, 0, 0, 0};

    SetItem(algorithm, 0);
    ASSERT_EQ(Data(matrix), routed);
    const struct
    {
        // Position in the files array above, which is also the algorithm item that selects that
        // file.
        std::size_t mItem;
        std::string mLogged;
    } cases[] = {
        {1, "[XML] Error on parse algorithm file " + gone},
        {2, " Error on opening XML file : algorithm = " + noRoot},
        {3, "[XML] Error on parse XML data file " + badId + " : invalid stoi argument"},
        {4, ""},
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each item, so a line logged for an earlier file cannot satisfy the
        // check for this one.
        controllertest::LogCapture log;
        SetItem(algorithm, c.mItem);
        EXPECT_EQ(Data(matrix), routed) << c.mItem;
        if (!c.mLogged.empty())
        {
            EXPECT_TRUE(log.Contains(c.mLogged)) << c.mLogged << "\n" << log.Dump();
        }
    }

    // The same item twice in a row: the second change reads nothing.
    SetItem(algorithm, 0);
    // The new content routes another pair of ids, so a second read of the file would change the
    // matrix.
    Write("good.xml", R"(<rootnode><dest id="0"><src id="1"/></dest></rootnode>)");
    mController->SetParamValue(2, algorithm, ItemValue(algorithm, 0));
    EXPECT_EQ(Data(matrix), routed);
}

TEST_F(SplitterLoaderTest, DataLoaderCreationErrors)
{
    const std::string file = Write("one.xml", "<rootnode/>");
    std::string children;
    // One child short of the 32 items, for the last row.
    for (int i = 0; i < 31; ++i)
        children += "<child path=\"" + file + "\"/>";
    // The rows with an unknown node and with a missing path also have too few children, yet the
    // child is what gets reported: the count is checked only after the children have been read.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<rootnode><xml_data_loader src="Feedback" dest="Algorithm Matrix"/></rootnode>)",
         "[XMLDataLoader] SrcParam must be discrete: Feedback"},
        {R"(<rootnode><xml_data_loader src="Algorithm" dest="Algorithm Matrix"><x/></xml_data_loader></rootnode>)",
         "[XMLDataLoader] Unknown node x"},
        {R"(<rootnode><xml_data_loader src="Algorithm" dest="Algorithm Matrix"><child/></xml_data_loader></rootnode>)",
         "Attribute (path) required not defined"},
        {"<rootnode><xml_data_loader src=\"Algorithm\" dest=\"Algorithm Matrix\">" + children +
             "</xml_data_loader></rootnode>",
         "[XMLDataLoader] Number of child:  31 != Numbers of param values: 32"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = LoadError(body);
        EXPECT_EQ(error.rfind(message, 0), 0u) << body << "\n" << error;
    }
}

TEST_F(SplitterLoaderTest, LockRestoresTheUsersValuesAfterALoad)
{
    mController->Load(Write("KYV V_actions.xml", R"(<rootnode>
  <preset_parameters_lock lock="Op 1 Polarity">
    <param name="Feedback"/>
    <param name="Algorithm Matrix"/>
  </preset_parameters_lock>
</rootnode>)"));
    SlotActions& actions = mController->GetSlotActions(0);
    ASSERT_EQ(actions.mParamLocks.size(), 1u);
    // The pointer is borrowed: the slot's actions keep ownership of the lock.
    auto* lock = dynamic_cast<PresetParametersLock*>(actions.mParamLocks[0].get());
    ASSERT_NE(lock, nullptr);
    const std::uint32_t feedback = Id("Feedback");
    const std::uint32_t matrix = Id("Algorithm Matrix");
    const std::uint32_t switchId = Id("Op 1 Polarity");
    // The lock already holds a block of the matrix's full size before any change. The short-value
    // steps at the end rely on that size.
    ASSERT_EQ(lock->GetLockedData().at(matrix).size(), 6u);

    const std::uint8_t user[6] = {1, 2, 3, 4, 5, 6};
    ParamValue userData;
    userData.SetData(user, 6);
    // Both values are set while the switch is still off, and they are still the ones restored once
    // it is on.
    mController->SetParamValue(2, feedback, ParamValue(0.3f));
    mController->SetParamValue(2, matrix, userData);
    // Switch off: loads change the parameters normally.
    EXPECT_FALSE(lock->ApplyLocks());
    mController->SetParamValue(2, switchId, ParamValue(1.f));

    // A "preset load": sources 1 and 4 are not remembered.
    const std::uint8_t preset[6] = {9, 9, 9, 9, 9, 9};
    ParamValue presetData;
    presetData.SetData(preset, 6);
    // Both values differ from the user's, so the lock has something to undo. ApplyLocks returns
    // true when it wrote a value back and false when it had nothing to do.
    mController->SetParamValue(1, feedback, ParamValue(0.8f));
    mController->SetParamValue(4, matrix, presetData);
    EXPECT_TRUE(lock->ApplyLocks());
    EXPECT_FLOAT_EQ(Value(feedback), 0.3f);
    EXPECT_EQ(Data(matrix), (std::vector<std::uint8_t>(user, user + 6)));
    EXPECT_FALSE(lock->ApplyLocks()); // nothing differs any more

    // A shorter value is neither over-read nor taken as equal: the remembered
    // bytes beyond it stay and the whole block is written back.
    ParamValue shortData;
    const std::uint8_t two[2] = {7, 7};
    shortData.SetData(two, 2);
    // Source 2 counts as the user's change, so the two bytes replace the start of the remembered
    // block: 1,2,3,4,5,6 becomes 7,7,3,4,5,6.
    mController->SetParamValue(2, matrix, shortData);
    EXPECT_EQ(lock->GetLockedData().at(matrix), (std::vector<std::uint8_t>{7, 7, 3, 4, 5, 6}));
    // Now the parameter holds two bytes that equal the start of the remembered six. Comparing only
    // the common length would find no difference and leave the matrix short.
    mController->SetParamValue(1, matrix, shortData);
    EXPECT_TRUE(lock->ApplyLocks());
    EXPECT_EQ(Data(matrix), (std::vector<std::uint8_t>{7, 7, 3, 4, 5, 6}));
}

TEST_F(SplitterLoaderTest, LockCreationErrors)
{
    // The last two rows name a valid lock parameter, so the load gets as far as the param children
    // and reports the fault there.
    const std::pair<const char*, const char*> cases[] = {
        {"<rootnode><preset_parameters_lock/></rootnode>", "Attribute (lock) required not defined"},
        {R"(<rootnode><preset_parameters_lock lock="Nope"/></rootnode>)",
         "[PresetParametersLock] Lock parameter not found"},
        {R"(<rootnode><preset_parameters_lock lock="Feedback"><param name="Nope"/></preset_parameters_lock></rootnode>)",
         "[PresetParametersLock] Lockable parameter not found: Nope"},
        {R"(<rootnode><preset_parameters_lock lock="Feedback"><param/></preset_parameters_lock></rootnode>)",
         "Attribute (name) required not defined"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = LoadError(body);
        EXPECT_EQ(error.rfind(message, 0), 0u) << body << "\n" << error;
    }
}

// The shipped routing files give each algorithm the matrix an imported voice
// of that algorithm gets, so choosing one and importing one sound alike.
TEST_F(SplitterLoaderTest, TheShippedAlgorithmFilesRouteAsTheVoiceImport)
{
    LoadProductActions();
    const std::uint32_t algorithm = Id("Algorithm");
    const std::uint32_t matrix = Id("Algorithm Matrix");
    // Covers every classic algorithm. Items count from 0, while the failure message numbers
    // algorithms from 1.
    for (std::size_t item = 0; item < Oskelund::kClassicAlgorithmCount; ++item)
    {
        SetItem(algorithm, item);
        const Oskelund::AlgorithmMatrix& expected = Oskelund::ClassicAlgorithmMatrix(item);
        EXPECT_EQ(Data(matrix), std::vector<std::uint8_t>(expected.begin(), expected.end()))
            << "algorithm " << item + 1;
    }
}

// A preset or a host state sets its algorithm together with its own matrix,
// which may be an edited routing: the algorithm alone must not replace it.
TEST_F(SplitterLoaderTest, AnAlgorithmFromAPresetOrAStateKeepsItsStoredMatrix)
{
    LoadProductActions();
    const std::uint32_t algorithm = Id("Algorithm");
    const std::uint32_t matrix = Id("Algorithm Matrix");
    // Serves as the edited routing, set before any algorithm change so that a replacement would be
    // visible.
    const std::vector<std::uint8_t> edited = {2, 0, 0, 0, 0, 0};
    ParamValue editedData;
    editedData.SetData(edited.data(), edited.size());
    mController->SetParamValue(kSourceInternal, matrix, editedData);

    // Incremented before each use, so the four sources get items 4, 5, 6 and 7. Each change must
    // be a new value: a repeated one does not read its file again, and the matrix would then stay
    // put whatever the source.
    std::size_t item = 3;
    for (const std::uint32_t source : {kSourceStateApplying, kSourcePresetApplying})
    {
        mController->SetParamValue(source, algorithm, ItemValue(algorithm, ++item));
        EXPECT_EQ(Data(matrix), edited) << "source " << source;
    }
    // The user's choice afterwards routes by the chosen algorithm.
    for (const std::uint32_t source : {kSourceHost, kSourceEditor})
    {
        mController->SetParamValue(source, algorithm, ItemValue(algorithm, ++item));
        const Oskelund::AlgorithmMatrix& expected = Oskelund::ClassicAlgorithmMatrix(item);
        EXPECT_EQ(Data(matrix), std::vector<std::uint8_t>(expected.begin(), expected.end())) << "source " << source;
    }
}

} // namespace
