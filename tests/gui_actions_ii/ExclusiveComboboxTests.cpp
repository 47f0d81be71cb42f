// Exclusive combobox values: the item one parameter of a group holds is shown
// disabled in the target comboboxes.
#include "ActionTestSupport.h"

#include "actions/ExclusiveComboboxValue.h"
#include "actions/ParamBehaviourActions.h"

#include "widgets/Combobox.h"

namespace
{
using namespace actiontest;
using Vorlake::JuceVorlakeLib::Combobox;

// Builds a small UI from XML text, moves parameters in the shared model and reads back which items
// the boxes show as disabled. BuildGroup must succeed first, because Marks looks the boxes up in
// the built UI. Set then drives the group through the model's change notice.
class ExclusiveComboboxTest : public UIBuilderTest
{
protected:
    ExclusiveComboboxTest()
    {
        Vorlake::JuceVorlakeLib::RegisterParamBehaviourActions();
        Vorlake::JuceVorlakeLib::RegisterComboboxWidgets();
        const std::vector<std::string> items = {"0", "1", "2", "3", "4", "5", "6", "7"};
        for (const char* name : {"A", "B", "C"})
            mModel.Add({name, name, items, 0.0f, 0.0f});
        // Three items against the eight of A, B and C: used both as a target box that is too short
        // for some marks and as a group member that gets refused.
        mModel.Add({"Short", "Short", {"0", "1", "2"}, 0.0f, 0.0f});
    }

    bool BuildGroup(const std::string& inAttributes, const std::string& inChildren)
    {
        NewRoot();
        std::string boxes;
        for (const char* name : {"A", "B", "C", "Short"})
            boxes += std::string("<combobox title=\"Box") + name + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"" +
                     name + "\"/>";
        return Build("<components x=\"0\" y=\"0\">" + boxes +
                     "<probe title=\"NotABox\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></components><actions>"
                     "<exclusive_combobox title=\"X\" " +
                     inAttributes + ">" + inChildren + "</exclusive_combobox></actions>");
    }
    // The disabled items of a box, as a string of 0 and 1.
    std::string Marks(const std::string& inBox, int inCount = 8)
    {
        // The character position is the item index, so "00010000" means that only item 3 is
        // disabled. Pass inCount for a box with fewer than eight items.
        std::string marks;
        for (int i = 0; i < inCount; ++i)
            marks += Get<Combobox>(inBox).IsItemDisabled(i) ? '1' : '0';
        return marks;
    }
    void Set(const std::string& inName, int inItem)
    {
        // Maps an item to the 0..1 range of an eight-item parameter: item 3 becomes 3/7. The
        // divisor does not fit "Short", whose last item is 2.
        mModel.SetValue(mModel.FindId(inName), static_cast<float>(inItem) / 7.0f, true);
    }
};

const std::string kParams =
    "<multiple_params param=\"A\"/><multiple_params param=\"B\"/><multiple_params param=\"C\"/>";
const std::string kTargets = "<combobox title=\"BoxA\"/><combobox title=\"BoxB\"/><combobox title=\"BoxC\"/>";

TEST_F(ExclusiveComboboxTest, TakenItemsAreDisabledInEveryTarget)
{
    ASSERT_TRUE(BuildGroup("non-excl-values=\"0\"", kParams + kTargets)) << Error();
    Set("A", 3);
    for (const char* box : {"BoxA", "BoxB", "BoxC"})
        EXPECT_EQ(Marks(box), "00010000") << box;
    // Moving A from 3 to 5 must clear the old mark as well as set the new one.
    Set("A", 5);
    EXPECT_EQ(Marks("BoxB"), "00000100");
    Set("B", 0); // a free item
    EXPECT_EQ(Marks("BoxC"), "00000100");

    // Marks are not counted: leaving an item frees it even while another
    // parameter still holds it.
    Set("B", 5);
    // A and B both hold 5 here. When A leaves for 4, item 5 is freed although B is still on it, so
    // only item 4 stays marked.
    Set("A", 4);
    EXPECT_EQ(Marks("BoxC"), "00001000");
}

TEST_F(ExclusiveComboboxTest, TargetsAndFreeValuesAsDeclared)
{
    // A box with fewer items, a component that is no box, a free list with a
    // trailing comma.
    ASSERT_TRUE(BuildGroup("non-excl-values=\"1,3,\"",
                           kParams + kTargets + "<combobox title=\"BoxShort\"/><combobox title=\"NotABox\"/>"))
        << Error();
    // Items 3 and 1 are on the free list, so A and B leave no mark and only the 6 of C shows.
    Set("A", 3);
    Set("B", 1);
    Set("C", 6);
    EXPECT_EQ(Marks("BoxA"), "00000010");
    EXPECT_EQ(Marks("BoxShort", 3), "000");
    // Item 6 lies past the end of the three-item box and marked nothing there; item 2 is its last
    // one.
    Set("C", 2);
    EXPECT_EQ(Marks("BoxShort", 3), "001");
}

TEST_F(ExclusiveComboboxTest, BadDeclarationsAreRefused)
{
    const struct
    {
        std::string mChildren;
        std::string mError;
    } cases[] = {
        {kParams + "<multiple_params param=\"Short\"/>",
         "[ExclusiveComboboxValue] Not all the parameters have the same number of items"},
        {kParams + "<box title=\"BoxA\"/>", "[ExclusiveComboboxValue] Unknown node box"},
        {kParams + "<combobox/>", "Attribute (title) required not defined"},
        {kParams + "<combobox title=\"Nope\"/>",
         "The ExclusiveComboboxValue target component Nope has not been found."},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildGroup("", c.mChildren)) << c.mChildren;
        // Looks for part of the text only, so the error may carry more around the expected
        // message.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << c.mChildren << "\n" << Error();
    }
}

} // namespace
