// The widgets whose slots are the positions of their node's parameter list
// bind that list alone: a "param" written beside it takes no slot, so the
// envelope points, the equaliser bands, the pedals' routing and the module
// positions stay where the list puts them.
#include "WidgetTestSupport.h"

#include "DeclarativeUI/Builder/ViewControlled.h"

#include <string>
#include <vector>

namespace
{
using namespace widgettest;

class ListBindingTest : public WidgetBuildTest
{
protected:
    ListBindingTest()
    {
        for (int i = 0; i < 19; ++i)
            mModel.Add({Name(i), Name(i), {}, 0.5f, 0.5f});
        mModel.Add({"Main", "Main", {}, 0.5f, 0.5f});
    }
    static std::string Name(int inIndex) { return "P" + std::to_string(inIndex); }
    static std::string List(int inCount)
    {
        std::string text;
        for (int i = 0; i < inCount; ++i)
            text += R"(<multiple_params param=")" + Name(i) + R"("/>)";
        return text;
    }
    // Builds the components for the product in the slot, as the plug-in does.
    bool BuildFor(const std::string& inComponents, const std::string& inProduct, int inSlot)
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel, inSlot);
        return mBuilder->BuildUI(path.string(), inProduct, {}, true, nullptr);
    }
    std::vector<int> Bound(const std::string& inTitle)
    {
        std::vector<int> ids;
        for (const auto& entry : Get<IViewControlled>(inTitle).GetEntries())
            ids.push_back(entry.mParamId);
        return ids;
    }
    std::vector<int> Ids(int inCount)
    {
        std::vector<int> ids;
        for (int i = 0; i < inCount; ++i)
            ids.push_back(mModel.FindId(Name(i).c_str()));
        return ids;
    }
};

TEST_F(ListBindingTest, ParamBesideTheListTakesNoSlot)
{
    const std::string steps = R"(<softbar title="S0" x="0" y="0" w="25" h="100" param="P0"/>)"
                              R"(<softbar title="S1" x="25" y="0" w="25" h="100" param="P1"/>)";
    const struct
    {
        const char* mTag;
        std::string mAttributes;
        int mListed;
        std::string mChildren;
        const char* mProduct;
        int mSlot;
    } cases[] = {
        {"envelopeeditor", R"(line-color="FF2080FF")", 11, "", "", 0},
        {"param-eq", R"(color="FFFF0000")", 18, "", "", 0},
        // The older equaliser, for the piano product in an instrument slot.
        {"param-eq", R"(color="FFFF0000")", 14, "", "Velmora", 1},
        {"effect-pedals", R"(nb-slots="1" slot-width="10")", 2, "", "", 0},
        {"modulemanager", "", 2, "", "", 0},
        {"step-sequencer", R"(max-step="2" link="0" accent="0")", 2, steps, "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mTag) + " " + c.mProduct);
        const std::string node = std::string("<") + c.mTag + R"( title="W" x="0" y="0" w="300" h="160" param="Main" )" +
                                 c.mAttributes + ">" + List(c.mListed) + c.mChildren + "</" + c.mTag + ">";
        ASSERT_TRUE(BuildFor(node, c.mProduct, c.mSlot)) << Error();
        EXPECT_EQ(Bound("W"), Ids(c.mListed));
    }
    // Without a list, "param" alone binds nothing: the sequencer has no
    // length or position parameter then.
    ASSERT_TRUE(BuildFor(R"(<step-sequencer title="W" x="0" y="0" w="100" h="100" param="Main" max-step="2")"
                         R"( link="0" accent="0">)" +
                             steps + "</step-sequencer>",
                         "", 0))
        << Error();
    EXPECT_TRUE(Bound("W").empty());
}

} // namespace
