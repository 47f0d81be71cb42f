// The product's algorithm viewer and operator boxes, its level meter and its
// modulation-destination and display actions, each built from GUI XML
// through the product builder's tags against a parameter model, probed
// through the parameters they write, their signals and their pixels (PNGs
// beside the test program).
#include "WidgetTestSupport.h"

#include "controller/gui/KYVUIBuilder.h"
#include "controller/gui/actions/DisplayActions.h"
#include "controller/gui/actions/ModDestManager.h"
#include "controller/gui/widgets/AlgorithmViewer.h"
#include "widgets/meters/VuMeter.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{
using namespace widgettest;
using Vorlake::KYV::AlgorithmViewer;
using Vorlake::KYV::KYVUIBuilder;
using Vorlake::KYV::Operator;
using Vorlake::KYV::PanDisabler;
using Block = std::array<std::uint8_t, 6>;

// The expected grids, route counts and pixels below follow from these bytes bit by bit, since a
// set bit is one route. Six bytes is also the data size the viewer fixture gives its matrix
// parameter, so a block fills it exactly.
constexpr Block kAlgorithm1{0x85, 0x00, 0x20, 0x10, 0x08, 0x02};
constexpr Block kAlgorithm4{0x89, 0x40, 0x00, 0x10, 0x88, 0x00};
constexpr Block kAlgorithm16{0x81, 0x05, 0x20, 0x00, 0x08, 0x02};
constexpr Block kAlgorithm32{0x3F, 0x00, 0x00, 0x00, 0x00, 0x02};

// These repeat, as opaque ARGB numbers, colours that Viewer() writes into its XML as hex text:
// FF000000 for the view, FF2040A0 for the boxes, FFFFFFFF for their text and FFC0C0C0 for the bar.
// Change both sides together, or the pixel checks compare against the wrong colour.
constexpr juce::uint32 kViewerBg = 0xFF000000u;
constexpr juce::uint32 kBoxBg = 0xFF2040A0u;
constexpr juce::uint32 kBoxText = 0xFFFFFFFFu;
constexpr juce::uint32 kBarBg = 0xFFC0C0C0u;

// A model builder that also knows the product's tags, as the plug-in's
// product builder does.
class ProductModelBuilder : public ModelUIBuilder
{
public:
    using ModelUIBuilder::ModelUIBuilder;

protected:
    // The builder passes itself on, so a product widget is made against the root and parameter
    // model this builder was given. A null result means the tag is not a product tag either, and
    // the build then fails with "Node not existing".
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string&) override
    {
        return KYVUIBuilder::CreateProductComponent(*this, inNode);
    }
    // The same hand-over for the tags inside the actions element; here too a null result stands
    // for an unknown tag.
    std::unique_ptr<ISmartComponentListener> CreateCustomAction(const XmlNode& inNode, const std::string&) override
    {
        return KYVUIBuilder::CreateProductAction(*this, inNode);
    }
};

// Common ground for the product tests. A test first adds the parameters its XML names, then calls
// BuildGui(), and then drives the model with Set() and SetItem() or sends mouse events to the
// components.
class ProductTest : public WidgetBuildTest
{
protected:
    // The builder gets the root as a plain pointer, so mRoot must already be set here and must
    // outlive the builder. BuildGui() keeps that order.
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        return std::make_unique<ProductModelBuilder>(mRoot.get(), mModel);
    }
    // Components and actions of one GUI file, in a root of the given size.
    bool BuildGui(const std::string& inComponents, const std::string& inActions, int inWidth = 600, int inHeight = 420)
    {
        // The previous builder was given a pointer into the previous root, so it goes first.
        // References a test took from an earlier build must not be used after this call, while the
        // parameters in mModel and their values carry over to the next build.
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(inWidth, inHeight);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "product.xml";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // BuildUI() opens the file. Each build overwrites the same file.
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components><actions>"
                            << inActions << "</actions></rootnode>";
        mBuilder = MakeBuilder();
        // A faulty GUI gives false rather than an exception, and the tests then look for the
        // message in Error().
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    // Adds a parameter whose name also serves as its second text field. With inItems above 0 it is
    // discrete, with items "i0", "i1" and so on; with 0 it has no items, which the actions that
    // need a discrete parameter refuse.
    int AddParam(const std::string& inName, float inValue, int inItems = 0)
    {
        ParameterModel::Parameter p{inName, inName, {}, inValue, inValue};
        for (int i = 0; i < inItems; ++i)
            p.mItems.push_back("i" + std::to_string(i));
        return mModel.Add(p);
    }
    // Takes the raw value, 0 to 1 in these tests, and announces it, so bound widgets and actions
    // react before the call returns.
    void Set(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
    // Item inIndex of a discrete parameter, announced.
    void SetItem(const char* inName, int inIndex)
    {
        const int id = mModel.FindId(inName);
        // Items are spread evenly over 0 to 1, so the divisor is the last index: item 3 of 9
        // becomes 3 / 8 = 0.375. The parameter must therefore have at least two items.
        const auto last = static_cast<float>(mModel.Find(id)->mItems.size() - 1);
        mModel.SetValue(id, static_cast<float>(inIndex) / last, true);
    }
    template <typename T>
    T& Action(const std::string& inTitle)
    {
        // A missing title and an action of another type both end up as a null pointer here.
        // Throwing names the title and ends the test at once, where a null reference would crash
        // it.
        auto* action = dynamic_cast<T*>(mBuilder->FindComponentListener(inTitle));
        if (action == nullptr)
            throw std::runtime_error("no action " + inTitle);
        return *action;
    }
};

// -- Algorithm viewer -------------------------------------------------------------------------------

class AlgorithmViewerTest : public ProductTest
{
protected:
    // The names must match those in Viewer()'s XML. Switches and levels start at 1, so a box shows
    // its plain base colours until a test changes them.
    AlgorithmViewerTest()
    {
        mMatrixId = AddParam("Algorithm Matrix", 0.0f);
        // The block lives in the parameter's data, beside its value; the size is declared here
        // before the first SetData().
        mModel.SetDataSize(mMatrixId, 6);
        for (int k = 1; k <= 6; ++k)
        {
            AddParam("Op " + std::to_string(k) + " On", 1.0f);
            AddParam("Op " + std::to_string(k) + " Level", 1.0f);
        }
    }
    // A 300 x 200 viewer "Title" at (inX, 0) with six 30 x 20 boxes and a
    // 10 px output bar at its bottom.
    static std::string Viewer(const std::string& inTitle, int inX, const std::string& inBoxBorder = R"(border="true")")
    {
        // Titles are derived from inTitle ("Algo Operator 1" to "Algo Operator 6", "Algo Out"), so
        // two viewers can share one panel without clashing. Get() calls in the tests rely on this
        // pattern.
        std::string xml = R"(<algorithm-viewer title=")" + inTitle + R"(" x=")" + std::to_string(inX) +
                          R"(" y="0" w="300" h="200" param="Algorithm Matrix" bg-color="FF000000">)";
        for (int k = 1; k <= 6; ++k)
        {
            const std::string n = std::to_string(k);
            // The six boxes are declared at 0, 0 because the viewer moves them to their grid
            // places. The border colour FFE0C020 differs from the text colour on purpose of
            // contrast: the box draws its border in the text colour instead, and the pixel checks
            // can tell the two apart.
            xml += R"(<operator title=")" + inTitle + " Operator " + n +
                   R"(" x="0" y="0" w="30" h="20" bg-color="FF2040A0" )" + inBoxBorder +
                   R"( border-thickness="2" border-color="FFE0C020" text-color="FFFFFFFF">)" +
                   R"(<multiple_params param="Op )" + n + R"( On"/><multiple_params param="Op )" + n +
                   R"( Level"/></operator>)";
        }
        return xml + R"(<smartcomponent title=")" + inTitle +
               R"( Out" x="0" y="190" w="300" h="10" bg-color="FFC0C0C0"/></algorithm-viewer>)";
    }
    AlgorithmViewer& Build(const Block& inMatrix, const std::string& inBoxBorder = R"(border="true")")
    {
        // The block is stored without an announcement, as no widget of the coming build exists
        // yet; the new viewer reads it while it is built. This replaces the whole GUI, so a viewer
        // or box from an earlier Build() is gone.
        mModel.SetData(mMatrixId, inMatrix.data(), inMatrix.size(), false);
        if (!BuildGui(Viewer("Algo", 0, inBoxBorder), {}))
            throw std::runtime_error(Error());
        return Get<AlgorithmViewer>("Algo");
    }
    // Turns the viewer's grid into plain pairs of column and depth, which the test framework can
    // compare and print. Entry 0 is operator 1; depth 0 is the carriers' row, and -1, -1 marks a
    // box without a place.
    std::vector<std::pair<int, int>> Grid(const AlgorithmViewer& inViewer)
    {
        std::vector<std::pair<int, int>> grid;
        for (const AlgorithmViewer::GridPosition& at : inViewer.GetGrid())
            grid.emplace_back(at.mColumn, at.mDepth);
        return grid;
    }
    int mMatrixId = -1;
};

// Checks the abstract grid first, then the pixel places it leads to, then that boxes and routes
// stay inside the view for the same matrices.
TEST_F(AlgorithmViewerTest, MatricesPlaceTheBoxesInRowsByTheirDistanceFromTheOutput)
{
    struct Case
    {
        const char* mName;
        Block mMatrix;
        std::vector<std::pair<int, int>> mGrid;
        // One for each set bit of the block, arrows down to the bar and feedback loops included.
        // Algorithm 1 has two carriers, four links up its stacks and one loop, which makes 7.
        std::size_t mRoutes;
    };
    const std::vector<Case> cases = {
        // 2 > 1, 6 > 5 > 4 > 3, 6 onto itself.
        {"algorithm 1", kAlgorithm1, {{2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}, 7},
        // A three-box loop: 4 modulates the top of its own stack.
        {"algorithm 4", kAlgorithm4, {{2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}}, 7},
        // One carrier with three modulators spread over the row above it.
        {"algorithm 16", kAlgorithm16, {{3, 0}, {2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 2}}, 7},
        {"algorithm 32", kAlgorithm32, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 7},
        {"no routing", Block{}, std::vector<std::pair<int, int>>(6, {-1, -1}), 0},
    };
    for (const Case& c : cases)
    {
        // The reference lives inside the loop body because the next Build() destroys this viewer.
        AlgorithmViewer& viewer = Build(c.mMatrix);
        ASSERT_EQ(viewer.GetOperatorCount(), 6) << c.mName;
        EXPECT_EQ(Grid(viewer), c.mGrid) << c.mName;
        EXPECT_EQ(viewer.GetRoutes().size(), c.mRoutes) << c.mName << ": one route per set bit";
    }

    // Two carriers shift a quarter column right; one carrier a quarter left.
    // Rows are 4/17 of the height above the bar, the carriers' row 3/4 of a
    // row above it.
    Build(kAlgorithm1);
    // A column is 300 / 6 = 50 px and a row 190 * 4 / 17 = 44.7 px. Box 1 in column 2 lands at 2 *
    // 50 + 12.5 = 112.5 across and 190 - 0.75 * 44.7 = 156.5 down, cut to 112 and 156.
    EXPECT_EQ(Get<Operator>("Algo Operator 1").getPosition(), juce::Point<int>(112, 156));
    // Column 3, depth 3: 150 + 12.5 = 162.5 across and 156.5 - 3 * 44.7 = 22.4 down.
    EXPECT_EQ(Get<Operator>("Algo Operator 6").getPosition(), juce::Point<int>(162, 22));
    Build(kAlgorithm16);
    // A single carrier in column 3 moves the other way: 150 - 12.5 = 137.5, cut to 137.
    EXPECT_EQ(Get<Operator>("Algo Operator 1").getPosition(), juce::Point<int>(137, 156));
    // The bar spans the carriers less 2 px each side, or is W / 5 wide and
    // centred under them when that is narrower.
    EXPECT_EQ(Get<SmartComponent>("Algo Out").getBounds(), juce::Rectangle<int>(122, 190, 60, 10));
    // Six carriers with the quarter shift would put box 6 and its feedback
    // loop past the right edge: that routing is centred in the view instead.
    Build(kAlgorithm32);
    // The carriers now run from 5 to 285, and 2 px off each end gives 7 to 283. Box 6 ends 15 px
    // before the right edge, which leaves room for its loop.
    EXPECT_EQ(Get<SmartComponent>("Algo Out").getBounds(), juce::Rectangle<int>(7, 190, 276, 10));
    // No carrier: nothing to span, the bar is W / 5 wide in the middle.
    Build(Block{});
    EXPECT_EQ(Get<SmartComponent>("Algo Out").getBounds(), juce::Rectangle<int>(120, 190, 60, 10));
    for (const Case& c : cases)
    {
        // Built afresh for each case, since the checks above left another matrix in place. Route
        // bounds are compared as floats because the paths do not end on whole pixels.
        const AlgorithmViewer& viewer = Build(c.mMatrix);
        const juce::Rectangle<float> area = viewer.getLocalBounds().toFloat();
        for (int k = 1; k <= 6; ++k)
            EXPECT_TRUE(
                viewer.getLocalBounds().contains(Get<Operator>("Algo Operator " + std::to_string(k)).getBounds()))
                << c.mName << ": box " << k << " cut by the view's edge";
        for (const juce::Path& route : viewer.GetRoutes())
            EXPECT_TRUE(area.contains(route.getBounds())) << c.mName << ": a route leaves the view";
    }
}

// Boxes the output does not reach through the matrix have no grid place, and
// the unplaced grid value puts them wholly outside the view: they take free
// cells of the rows, top row first, and cover neither each other nor the
// routed boxes, which keep their grid places.
TEST_F(AlgorithmViewerTest, UnroutedBoxesTakeFreeCellsInsideTheViewer)
{
    // A case lists just the boxes the grid places; the numbers missing from mRouted are the ones
    // that must find free cells.
    struct Case
    {
        const char* mName;
        Block mMatrix;
        // Routed boxes and where the grid puts them.
        std::vector<std::pair<int, juce::Point<int>>> mRouted;
    };
    const std::vector<Case> cases = {
        {"operator 1 alone", Block{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, {{1, {137, 156}}}},
        {"no routing", Block{}, {}},
        // Algorithm 1 without 1 and 2: box 6 holds column 3 of the top row.
        {"the stack of 3 only",
         Block{0x04, 0x00, 0x20, 0x10, 0x08, 0x02},
         {{3, {137, 156}}, {4, {137, 111}}, {5, {137, 67}}, {6, {137, 22}}}},
        // 5 modulates 4, which reaches no output: neither is placed by the grid.
        {"a pair beside the output", Block{0x01, 0x00, 0x00, 0x10, 0x00, 0x00}, {{1, {137, 156}}}},
    };
    // The view without its 10 px bar. A box that fell back to a place over the bar would fail here
    // although it is still inside the viewer.
    const juce::Rectangle<int> area(0, 0, 300, 190);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        AlgorithmViewer& viewer = Build(c.mMatrix);
        std::vector<juce::Rectangle<int>> boxes;
        for (int k = 1; k <= 6; ++k)
            boxes.push_back(Get<Operator>("Algo Operator " + std::to_string(k)).getBounds());
        // Box numbers count from 1 while the vector counts from 0, hence the shift by one.
        for (const auto& [box, at] : c.mRouted)
            EXPECT_EQ(boxes[std::size_t(box - 1)].getPosition(), at) << "routed box " << box;
        // Checks each pair once by starting j after i; with six boxes that is 15 comparisons.
        // Boxes that merely touch do not count as intersecting.
        for (std::size_t i = 0; i < boxes.size(); ++i)
        {
            EXPECT_TRUE(area.contains(boxes[i])) << "box " << i + 1 << " at " << boxes[i].toString();
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "boxes " << i + 1 << " and " << j + 1;
        }
        // The grid itself leaves them unplaced.
        for (std::size_t k = 0; k < viewer.GetGrid().size(); ++k)
            if (std::none_of(c.mRouted.begin(), c.mRouted.end(),
                             [&](const auto& inRouted) { return std::size_t(inRouted.first - 1) == k; }))
            {
                EXPECT_EQ(viewer.GetGrid()[k].mDepth, -1) << "box " << k + 1;
            }
    }

    // Operator 1 alone: the others fill the top row from the left, drawn with
    // their own state; an unrouted box turned off shows grey.
    AlgorithmViewer& viewer = Build(Block{0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
    // With one carrier the columns are shifted left by 12.5 px. Column 0 would start at -12.5 and
    // is held at 0, and column 1 starts at 50 - 12.5 = 37.5, cut to 37.
    EXPECT_EQ(Get<Operator>("Algo Operator 2").getPosition(), juce::Point<int>(0, 22));
    EXPECT_EQ(Get<Operator>("Algo Operator 3").getPosition(), juce::Point<int>(37, 22));
    // Switched off before the picture is taken, because the lambda below reads that one image and
    // does not paint again.
    Set("Op 4 On", 0.0f);
    const juce::Image image = sctest::Paint(viewer, "algorithm_viewer_unrouted");
    // Reads the middle of a box. These boxes have no text in their XML, so the middle pixel is
    // plain background.
    const auto centre = [&](int inBox) {
        const juce::Point<int> p = Get<Operator>("Algo Operator " + std::to_string(inBox)).getBounds().getCentre();
        return image.getPixelAt(p.x, p.y).getARGB();
    };
    EXPECT_EQ(centre(2), kBoxBg);
    EXPECT_EQ(centre(4), 0xFF404040u) << "operator 4 off";
    EXPECT_EQ(centre(6), kBoxBg);
}

// Probes single pixels in the gaps between boxes, where a drawn route is the only thing that can
// differ from the view's background.
TEST_F(AlgorithmViewerTest, RoutesAreDrawnFromTheMatrixBlockWithItsZeroBytes)
{
    // Byte 1 of the block is 0: read as text the matrix would end there and
    // lose every route after the carriers.
    AlgorithmViewer& viewer = Build(kAlgorithm1);
    const juce::Image image = sctest::Paint(viewer, "algorithm_viewer_1");
    const auto at = [&](int inX, int inY) { return image.getPixelAt(inX, inY).getARGB(); };
    // Box 1 spans 112 to 142 and ends at 176, and the bar starts at 190. So x = 112 + 15 = 127 and
    // y = 182 is the middle of the gap below it.
    EXPECT_EQ(at(127, 182), kBoxText) << "carrier 1 down to the bar";
    // The same gap below the carrier in column 3: 162 + 15 = 177.
    EXPECT_EQ(at(177, 182), kBoxText) << "carrier 3 down to the bar";
    // The point where the arrow of a carrier in column 1 would run: 50 + 12.5 + 15 = 77.5.
    EXPECT_EQ(at(77, 182), kViewerBg) << "only two arrows reach the bar";
    // Box 2 ends at 111 + 20 = 131 and box 1 starts at 156, so y = 148 lies between them.
    EXPECT_EQ(at(127, 148), kBoxText) << "2 into the top of 1";
    // Box 5 ends at 67 + 20 = 87 and box 4 starts at 111.
    EXPECT_EQ(at(177, 104), kBoxText) << "5 into the top of 4";
    // Box 6 ends at x = 192 and covers y from 22 to 42, so this point is 6 px outside its right
    // side, where the loop passes.
    EXPECT_EQ(at(198, 30), kBoxText) << "6 onto itself, round its right side";
    // The carriers span 112 to 192, so the bar runs from 114 to 190, and 114 is its first pixel.
    EXPECT_EQ(at(114, 195), kBarBg);
    EXPECT_EQ(at(112, 195), kViewerBg) << "the bar starts 2 px inside the first carrier";

    // Blocks shorter than the matrix read as zeros past their end; longer
    // ones are cut.
    const std::array<std::uint8_t, 8> longer{0x85, 0x00, 0x20, 0x10, 0x08, 0x02, 0xFF, 0xFF};
    // Eight bytes against six: the two extra 0xFF bytes would set bits in an unpacked matrix if
    // they were not ignored.
    EXPECT_EQ(AlgorithmViewer::UnpackMatrix(longer.data(), longer.size(), 6),
              AlgorithmViewer::UnpackMatrix(kAlgorithm1.data(), 6, 6));
    const AlgorithmViewer::Matrix shorter = AlgorithmViewer::UnpackMatrix(kAlgorithm1.data(), 1, 6);
    // Bits are taken from the lowest up, six to a row, and rows run across byte borders. 0x85 is
    // 10000101 in binary: its low six bits give 1, 0, 1, 0, 0, 0 here, and its top two bits open
    // the next row as 0, 1.
    EXPECT_EQ(shorter[0], (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(shorter[1], (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0}));
    // With a single byte given, the rows from the third on have no input and must be all zeros,
    // not whatever lies after the byte.
    for (std::size_t r = 2; r < shorter.size(); ++r)
        EXPECT_EQ(std::count(shorter[r].begin(), shorter[r].end(), 1), 0) << r;

    // Without a border on box 1 the routes have no thickness: none shows.
    AlgorithmViewer& bare = Build(kAlgorithm1, R"(border="false")");
    EXPECT_FLOAT_EQ(bare.GetStrokeThickness(), 0.0f);
    const juce::Image none = sctest::Paint(bare, "algorithm_viewer_no_border");
    // The same two points that showed an arrow and the loop before; now the view's background
    // shows through.
    EXPECT_EQ(none.getPixelAt(127, 182).getARGB(), kViewerBg);
    EXPECT_EQ(none.getPixelAt(198, 30).getARGB(), kViewerBg);
}

// Follows operator 6 because two routes leave it, one to box 5 and one to itself, and box 5's own
// route to box 4 serves as the control that must not change.
TEST_F(AlgorithmViewerTest, OperatorStateColoursTheBoxAndEveryRouteLeavingIt)
{
    AlgorithmViewer& viewer = Build(kAlgorithm1);
    Operator& six = Get<Operator>("Algo Operator 6");
    // Enabled at full level: the base background, the base text colour as
    // border and text.
    EXPECT_EQ(six.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(), kBoxBg);
    // The XML asks for border colour FFE0C020, yet white is expected: the operator's state decides
    // the border, starting from the text colour.
    EXPECT_EQ(six.GetLookColour(SmartComponent::kBorderColour, SmartComponent::kNormalLook).getARGB(), kBoxText);
    EXPECT_EQ(six.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB(), kBoxText);

    Set("Op 6 On", 0.0f);
    EXPECT_EQ(six.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(), 0xFF404040u)
        << "grey at half brightness";
    EXPECT_EQ(six.GetLookColour(SmartComponent::kBorderColour, SmartComponent::kNormalLook).getARGB(), Operator::kGrey);
    // Routes leaving 6 (6 > 5 and 6 > 6) turn grey at once; the others stay.
    const juce::Image image = sctest::Paint(viewer, "algorithm_viewer_op6_off");
    EXPECT_EQ(image.getPixelAt(198, 30).getARGB(), Operator::kGrey);
    EXPECT_EQ(image.getPixelAt(177, 104).getARGB(), kBoxText);

    // A lower level fades the border toward grey.
    Set("Op 6 On", 1.0f);
    Set("Op 6 Level", 0.0f);
    const juce::Colour faded = six.GetLookColour(SmartComponent::kBorderColour, SmartComponent::kNormalLook);
    EXPECT_NE(faded.getARGB(), kBoxText);
    // Even at level 0 the border stays between white and grey: below 0xFF, so it has faded, and
    // above 0x80, so a silent operator can still be told from one switched off.
    EXPECT_LT(faded.getRed(), 0xFF);
    EXPECT_GT(faded.getRed(), 0x80);
}

// Each of the 32 routings, and foreign blocks that leave boxes unrouted, in
// the shipped routing view's geometry (588 x 614, 88 x 56 boxes with a 4 px
// border, a 20 px bar): every box shows in the view and takes the clicks
// aimed at its visible part.
TEST_F(AlgorithmViewerTest, TheShippedViewShowsAndTakesClicksOnEveryBoxOfEveryRouting)
{
    std::string xml = R"(<algorithm-viewer title="Big" x="0" y="0" w="588" h="614" bg-color="FF0A141E">)";
    for (int k = 1; k <= 6; ++k)
        xml += R"(<operator title="Big Operator )" + std::to_string(k) +
               R"(" x="0" y="0" w="88" h="56" bg-color="FF2040A0" border="true" border-thickness="4" )"
               R"(border-color="FFFF9900" text=")" +
               std::to_string(k) + R"(" text-color="FFFFFFFF" text-fontsize="22"><multiple_params param="Op )" +
               std::to_string(k) + R"( On"/><multiple_params param="Op )" + std::to_string(k) +
               R"( Level"/></operator>)";
    xml += R"(<smartcomponent title="Big Out" x="0" y="594" w="588" h="20" bg-color="FFC0C0C0"/></algorithm-viewer>)";
    ASSERT_TRUE(BuildGui(xml, {}, 600, 620)) << Error();
    AlgorithmViewer& viewer = Get<AlgorithmViewer>("Big");
    // Run again for each routing. The weaker bound, half the width but the full height, is for
    // routings that may push a box partly over a side edge.
    const auto everyBoxShowsAndTakesClicks = [&] {
        for (int k = 1; k <= 6; ++k)
        {
            Operator& box = Get<Operator>("Big Operator " + std::to_string(k));
            const juce::Rectangle<int> seen = viewer.getLocalBounds().getIntersection(box.getBounds());
            EXPECT_GE(seen.getWidth(), box.getWidth() / 2) << "box " << k << " at " << box.getBounds().toString();
            EXPECT_EQ(seen.getHeight(), box.getHeight()) << "box " << k << " at " << box.getBounds().toString();
            // Asks the viewer which component lies under the point. A neighbouring box or the bar
            // covering this one would be returned instead, so this also catches overlaps.
            if (!seen.isEmpty())
                EXPECT_EQ(viewer.getComponentAt(seen.getCentre()), &box) << "box " << k;
        }
    };
    const juce::Rectangle<float> area = viewer.getLocalBounds().toFloat();
    for (int algorithm = 1; algorithm <= 32; ++algorithm)
    {
        SCOPED_TRACE("algorithm " + std::to_string(algorithm));
        // Shows a built-in routing in place of the parameter's block, so the 32 rounds need no
        // rebuild and the references to the viewer stay good.
        viewer.SetFixedAlgorithm(algorithm);
        everyBoxShowsAndTakesClicks();
        // Every classic routing is whole in the view, feedback loops included.
        for (int k = 1; k <= 6; ++k)
        {
            const juce::Rectangle<int> box = Get<Operator>("Big Operator " + std::to_string(k)).getBounds();
            // Stricter than the shared check: for the built-in routings the box has to be whole,
            // not just half visible.
            EXPECT_TRUE(viewer.getLocalBounds().contains(box)) << "box " << k << " at " << box.toString();
        }
        for (const juce::Path& route : viewer.GetRoutes())
            EXPECT_TRUE(area.contains(route.getBounds())) << "a route at " << route.getBounds().toString();
    }
    // Back to the parameter's block. Without this the fixed routing would stay and the blocks set
    // below would have no effect on the picture.
    viewer.SetFixedAlgorithm(0);
    for (const Block& block : {Block{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, Block{0x04, 0x00, 0x20, 0x10, 0x08, 0x02},
                               Block{0x09, 0x00, 0x00, 0x00, 0x00, 0x00}, Block{}})
    {
        SCOPED_TRACE("block " + juce::String::toHexString(block.data(), int(block.size())).toStdString());
        // Announced this time, in contrast to Build(): the viewer already exists and has to lay
        // its boxes out again.
        mModel.SetData(mMatrixId, block.data(), block.size(), true);
        everyBoxShowsAndTakesClicks();
    }

    // Six carriers, box 6 feeding back on itself: the picture a user sees,
    // centred, box 6's right border inside the view.
    viewer.SetFixedAlgorithm(32);
    const juce::Image image = sctest::Paint(viewer, "algorithm_viewer_shipped_32");
    const juce::Rectangle<int> six = Get<Operator>("Big Operator 6").getBounds();
    // 2 px in from the right edge is inside the 4 px border. It is white, the text colour, and not
    // the FFFF9900 that the XML names as border colour.
    EXPECT_EQ(image.getPixelAt(six.getRight() - 2, six.getCentreY()).getARGB(), 0xFFFFFFFFu) << "its right border";
    EXPECT_EQ(image.getPixelAt(six.getX() + 1, six.getCentreY()).getARGB(), 0xFFFFFFFFu) << "its left border";
    // The centre holds the digit, so the fill is probed 20 px above it: 28 - 20 = 8 px below the
    // box's top, past the border and clear of the text.
    EXPECT_EQ(image.getPixelAt(six.getX() + 40, six.getCentreY() - 20).getARGB(), 0xFF2040A0u) << "its fill";
}

// The number takes the border's colour: it dims with the level toward grey
// and is grey on a box switched off.
TEST_F(AlgorithmViewerTest, TheBoxNumberTakesItsBorderColour)
{
    AlgorithmViewer& viewer = Build(kAlgorithm1);
    Operator& two = Get<Operator>("Algo Operator 2");
    // Reads the colour afresh on each call, so one lambda serves before and after the parameter
    // changes.
    const auto colour = [&](SmartComponent::LookColour inKind) {
        return two.GetLookColour(inKind, SmartComponent::kNormalLook).getARGB();
    };
    struct Case
    {
        const char* mName;
        float mOn;
        float mLevel;
    };
    // "off" comes last on purpose: the grey check after the loop reads the state this case leaves
    // behind.
    for (const Case& c : {Case{"full level", 1.0f, 1.0f}, Case{"half", 1.0f, 0.5f}, Case{"silent", 1.0f, 0.0f},
                          Case{"off", 0.0f, 1.0f}})
    {
        SCOPED_TRACE(c.mName);
        Set("Op 2 On", c.mOn);
        Set("Op 2 Level", c.mLevel);
        EXPECT_EQ(colour(SmartComponent::kTextColour), colour(SmartComponent::kBorderColour));
    }
    EXPECT_EQ(colour(SmartComponent::kTextColour), Operator::kGrey) << "off";
    Set("Op 2 On", 1.0f);
    Set("Op 2 Level", 1.0f);
    EXPECT_EQ(colour(SmartComponent::kTextColour), kBoxText) << "the base text colour at full level";
    Set("Op 2 Level", 0.5f);
    // No pixel is checked here; the call just leaves a picture of the dimmed box beside the test
    // program.
    sctest::Paint(viewer, "algorithm_viewer_op2_half");
}

TEST_F(AlgorithmViewerTest, RightClickTogglesTheOperatorAndOnlyLeftClicksAreAnnounced)
{
    Build(kAlgorithm1);
    Operator& three = Get<Operator>("Algo Operator 3");
    sctest::SignalTrace trace;
    trace.WatchVoid(three, "LeftClickVoid");
    std::vector<std::string> edits;
    JournalEdits(mModel, edits);
    // Returns the signals of the press and of the release separately. Take() empties the trace, so
    // nothing seen on the press is counted again on the release or in the next click.
    const auto click = [&](juce::ModifierKeys inButton) {
        const juce::MouseEvent e = MouseEventAt(three, 5, 5, inButton, 5, 5);
        three.mouseDown(e);
        const std::vector<std::string> onPress = trace.Take();
        three.mouseUp(e);
        return std::make_pair(onPress, trace.Take());
    };
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // A right click gives no signal on either half, but it does act: the checks that follow find
    // the parameter switched to 0.
    EXPECT_EQ(click(right), std::make_pair(std::vector<std::string>{}, std::vector<std::string>{}));
    EXPECT_FLOAT_EQ(Value("Op 3 On"), 0.0f);
    // The journal holds exactly one entry, so the toggle is written once per click and not again
    // by the button's own handling. It is compared before the second right click adds another.
    EXPECT_EQ(edits, std::vector<std::string>{"Op 3 On=0"}) << "a user edit the host sees";
    EXPECT_EQ(three.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(),
              0xFF404040u)
        << "the button's own toggling does not put the enabled look back";
    click(right);
    EXPECT_FLOAT_EQ(Value("Op 3 On"), 1.0f);

    const auto left = click(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(left.first.empty()) << "nothing on the press";
    EXPECT_EQ(left.second, std::vector<std::string>{"LeftClickVoid"}) << "once, on the release";
    // The left click leaves the switch as the second right click set it: choosing an operator must
    // not turn it off.
    EXPECT_FLOAT_EQ(Value("Op 3 On"), 1.0f);
}

TEST_F(AlgorithmViewerTest, ABoxWithoutExactlyTwoParametersStaysUnbound)
{
    // The log has to exist before the build, since the messages are written while the boxes are
    // created.
    sctest::GuiLog log;
    // One parameter is too few and three are too many. The build still succeeds in both cases, so
    // a wrong count shows only in the log and in IsBound().
    ASSERT_TRUE(BuildGui(R"(<operator title="Lonely" x="0" y="0" w="30" h="20" bg-color="FF2040A0" param="Op 1 On"/>)"
                         R"(<operator title="Crowded" x="40" y="0" w="30" h="20" bg-color="FF2040A0">)"
                         R"(<multiple_params param="Op 2 On"/><multiple_params param="Op 2 Level"/>)"
                         R"(<multiple_params param="Op 3 On"/></operator>)",
                         {}))
        << Error();
    const std::vector<std::string> lines = log.TextsOf("gui");
    for (const char* name : {"Lonely", "Crowded"})
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), std::string("Not enough parameters defined for Operator ") + name),
            lines.end())
            << name;
    Operator& lonely = Get<Operator>("Lonely");
    EXPECT_FALSE(lonely.IsBound());
    EXPECT_FALSE(Get<Operator>("Crowded").IsBound());
    const juce::MouseEvent e =
        MouseEventAt(lonely, 5, 5, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 5, 5);
    lonely.mouseDown(e);
    lonely.mouseUp(e);
    EXPECT_FLOAT_EQ(Value("Op 1 On"), 1.0f) << "a right click toggles nothing";
    Set("Op 1 On", 0.0f);
    // An unbound box keeps its XML background when the parameter it named is switched off, where a
    // bound one would turn dark grey.
    EXPECT_EQ(lonely.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(), kBoxBg)
        << "changes are not shown";
}

// Goes through whole builds first and then calls the two factory functions directly, to tell a tag
// that lacks its title, which throws, from an unknown tag, which gives null.
TEST_F(AlgorithmViewerTest, TheProductTagsAreExactAndNeedATitle)
{
    // A lower-case tag only; a capital letter is another tag, which no
    // builder knows.
    EXPECT_FALSE(BuildGui(R"(<Algorithm-viewer title="A" x="0" y="0" w="100" h="100"/>)", {}));
    EXPECT_NE(Error().find("Node not existing"), std::string::npos) << Error();
    // Without "param" the viewer is still made, with no routing to draw.
    ASSERT_TRUE(BuildGui(R"(<algorithm-viewer title="A" x="0" y="0" w="100" h="100"/>)", {})) << Error();
    EXPECT_TRUE(Get<AlgorithmViewer>("A").GetRoutes().empty());

    // A mutable string is needed, because rapidxml parses in place and writes into the buffer. It
    // must also outlive the document, whose nodes point into it.
    std::string text = R"(<root><algorithm-viewer x="0"/><unknown-widget title="U"/></root>)";
    rapidxml::xml_document<> document;
    document.parse<0>(text.data());
    const XmlNode* untitled = document.first_node()->first_node();
    const XmlNode* unknown = untitled->next_sibling();
    // mBuilder is the one left by the successful build above; the factory needs a live builder to
    // work with.
    EXPECT_NE(guitest::MessageOf([&] {
                  KYVUIBuilder::CreateProductComponent(*mBuilder, *untitled);
              }).find("Attribute (title) required not defined"),
              std::string::npos);
    EXPECT_EQ(KYVUIBuilder::CreateProductComponent(*mBuilder, *unknown), nullptr);
    EXPECT_EQ(KYVUIBuilder::CreateProductAction(*mBuilder, *unknown), nullptr);
}

// -- Level meter ----------------------------------------------------------------------------------

TEST_F(ProductTest, TheProductMeterTagDrawsItsBarsAndRefusesPeakWithFall)
{
    AddParam("Level", 0.0f);
    ASSERT_TRUE(BuildGui(R"(<kyvvumeter title="VU" x="0" y="0" w="20" h="100" param="Level" bg-color="FF101010" )"
                         R"(fg-color="FF40E040"/>)",
                         {}))
        << Error();
    auto& meter = Get<Vorlake::JuceVorlakeLib::KyvVuMeter>("VU");
    // Middle of bar inK, counted from the bottom. Fifteen bars share 95 of the 100 px, so the
    // pitch is 6.3333, the first bar starts at 97.5 and its middle is half a pitch higher. Bar 7
    // gives 50 and bar 14 gives 5.
    const auto barY = [](int inK) { return static_cast<int>(97.5f - 3.1667f - 6.3333f * static_cast<float>(inK)); };
    Set("Level", 0.5f);
    const juce::Image half = sctest::Paint(meter, "product_vumeter_50");
    // Half of 15 bars is 7.5, which shows as 8, so bar 7 is the last one lit. Bar 8 is not probed;
    // the next check takes bar 9, clear of the border.
    EXPECT_EQ(half.getPixelAt(10, barY(7)).getARGB(), 0xFF40E040u) << "8 bars at 0.5";
    EXPECT_NE(half.getPixelAt(10, barY(9)).getARGB(), 0xFF40E040u);
    Set("Level", 1.0f);
    EXPECT_EQ(sctest::Paint(meter, "product_vumeter_100").getPixelAt(10, barY(14)).getARGB(), 0xFF40E040u)
        << "15 bars at 1";
    // The two options are refused together and the build stops. The meter fetched above must not
    // be used after this.
    EXPECT_FALSE(BuildGui(R"(<kyvvumeter title="VU" x="0" y="0" w="20" h="100" param="Level" show-peak="true" )"
                          R"(go-back-to-zero="true"/>)",
                          {}));
    EXPECT_NE(Error().find("vumeter: go-back-to-zero and show-peak are exclusive."), std::string::npos) << Error();
}

// -- Modulation destination manager ---------------------------------------------------------------

class ModDestManagerTest : public ProductTest
{
protected:
    ModDestManagerTest()
    {
        // 160 items each, so SetItem() turns index i into i / 159. The highest index used in the
        // tests below is 147.
        for (int i = 1; i <= 3; ++i)
            AddParam("Dest " + std::to_string(i), 0.0f, 160);
    }
    // The order matters: Visible() keeps it, so the expected lists must be written operator by
    // operator, with the Lfo and Seq zones last.
    static std::vector<std::string> ZoneNames()
    {
        std::vector<std::string> names;
        for (int j = 1; j <= 6; ++j)
            for (const char* zone : {"ZoneComp", "CoarseZoneComp", "EnvZoneComp"})
                names.push_back("M_Op" + std::to_string(j) + zone);
        names.insert(names.end(), {"M_Lfo1ZoneComp", "M_Lfo2ZoneComp", "M_SeqResZoneComp"});
        return names;
    }
    // The counterparts of the zones, though not named alike: "Pitch" belongs to a CoarseZoneComp
    // and "M_Seq" to M_SeqResZoneComp.
    static std::vector<std::string> ButtonNames()
    {
        std::vector<std::string> names;
        for (int j = 1; j <= 6; ++j)
            for (const char* kind : {"", "Pitch", "Env"})
                names.push_back("M_Op" + std::to_string(j) + kind);
        names.insert(names.end(), {"M_Lfo1", "M_Lfo2", "M_Seq"});
        return names;
    }
    // The panel with every item but inLeftOut, and three destination boxes.
    static std::string Panel(const std::string& inLeftOut = {})
    {
        // Starts with the quote that closes the title, so it is appended straight after a name.
        // The items all lie on the same 10 px square, which does no harm because the tests send
        // mouse events to a component directly and not to a point on screen.
        const std::string at = R"(" x="0" y="0" w="10" h="10"/>)";
        std::string xml = R"(<smartcomponent title="M" x="0" y="0" w="400" h="300">)";
        if (inLeftOut != "M_DestLabel")
            xml += R"(<label title="M_DestLabel)" + at;
        for (const std::string& name : ButtonNames())
            if (name != inLeftOut)
                xml += R"(<button title=")" + name + at;
        for (const std::string& name : ZoneNames())
            if (name != inLeftOut)
                xml += R"(<smartcomponent title=")" + name + at;
        xml += "</smartcomponent>";
        for (int i = 1; i <= 3; ++i)
            xml += R"(<smartcomponent title="C)" + std::to_string(i) + R"(" x="410" y="0" w="10" h="10"/>)";
        return xml;
    }
    // Names the parameters "Dest 1" up to inParams. They pair with the combobox tags by order, so
    // C1 goes with "Dest 1", and the two counts must agree.
    static std::string Manager(int inParams, const std::string& inChildren)
    {
        std::string xml = R"(<moddestmanager title="MDM">)";
        for (int i = 1; i <= inParams; ++i)
            xml += R"(<multiple_params param="Dest )" + std::to_string(i) + R"("/>)";
        return xml + inChildren + "</moddestmanager>";
    }
    static constexpr const char* kChildren =
        R"(<maincomp title="M"/><combobox title="C1"/><combobox title="C2"/><combobox title="C3"/>)";
    std::vector<std::string> Visible(const std::vector<std::string>& inNames)
    {
        std::vector<std::string> visible;
        // Reads the component's own visible flag, which is independent of whether its parent is
        // shown.
        for (const std::string& name : inNames)
            if (Get<SmartComponent>(name).isVisible())
                visible.push_back(name);
        return visible;
    }
    std::vector<std::string> On()
    {
        std::vector<std::string> on;
        for (const std::string& name : ButtonNames())
            if (Get<Button>(name).GetToggleState())
                on.push_back(name);
        return on;
    }
    void Press(const std::string& inName)
    {
        SmartComponent& component = Get<SmartComponent>(inName);
        // Sends just the press, with no release: opening a destination box is what the manager
        // reacts to.
        component.mouseDown(MouseAt(component, 2, 2));
    }
    void Click(const std::string& inName)
    {
        Button& button = Get<Button>(inName);
        const juce::MouseEvent e = MouseAt(button, 2, 2, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        // Press and release both, because these are real buttons whose toggle state should change
        // as it does for a user.
        button.mouseDown(e);
        button.mouseUp(e);
    }
};

TEST_F(ModDestManagerTest, PressingADestinationShowsItsZone)
{
    ASSERT_TRUE(BuildGui(Panel(), Manager(3, kChildren))) << Error();
    struct Case
    {
        int mIndex;
        std::vector<std::string> mZones;
        std::vector<std::string> mButtons;
    };
    // The cases share one panel and run in order, so each one also checks that the zones of the
    // one before are gone. Index 3 expects nothing and follows index 7, whose zone and button must
    // be cleared.
    const std::vector<Case> cases = {
        {20, {"M_Op6ZoneComp", "M_Op6CoarseZoneComp"}, {"M_Op6", "M_Op6Pitch"}},
        {50, {"M_Op6ZoneComp", "M_Op6EnvZoneComp"}, {"M_Op6", "M_Op6Env"}},
        {10, {"M_Op2ZoneComp"}, {"M_Op2"}},
        {140, {"M_Op6ZoneComp"}, {"M_Op6"}},
        {142, {"M_Lfo2ZoneComp"}, {"M_Lfo2"}},
        {143, {"M_Lfo1ZoneComp"}, {"M_Lfo1"}},
        {7, {"M_SeqResZoneComp"}, {"M_Seq"}},
        {3, {}, {}},
        {147, {}, {}},
    };
    for (const Case& c : cases)
    {
        SetItem("Dest 3", c.mIndex);
        Press("C3");
        EXPECT_EQ(Visible(ZoneNames()), c.mZones) << c.mIndex;
        EXPECT_EQ(On(), c.mButtons) << c.mIndex;
        for (const std::string& zone : c.mZones)
            EXPECT_TRUE(Get<SmartComponent>(zone).isEnabled()) << zone;
    }
    EXPECT_EQ(Get<SmartComponent>("M_DestLabel").GetText(), "DESTINATION 3");
    // "Dest 3" still holds item 147, which shows no zone. If C1 read the wrong parameter, the zone
    // checked below would be missing.
    SetItem("Dest 1", 10);
    Press("C1");
    EXPECT_EQ(Get<SmartComponent>("M_DestLabel").GetText(), "DESTINATION 1");
    EXPECT_EQ(Visible(ZoneNames()), std::vector<std::string>{"M_Op2ZoneComp"}) << "each box its own parameter";
}

// Walks through one session of clicks. Operator, Lfo and Seq zones replace one another, while the
// coarse or env zone beside them is kept or dropped by its own rule, so the order of the clicks is
// part of the test.
TEST_F(ModDestManagerTest, SelectorButtonsSwitchZonesByHand)
{
    ASSERT_TRUE(BuildGui(Panel(), Manager(3, kChildren))) << Error();
    // Item 20 opens operator 6 with its coarse zone, which gives the first click two zones to
    // clear.
    SetItem("Dest 1", 20);
    Press("C1");
    Click("M_Op3");
    EXPECT_EQ(Visible(ZoneNames()), std::vector<std::string>{"M_Op3ZoneComp"}) << "the coarse zone of 6 goes too";
    EXPECT_EQ(On(), std::vector<std::string>{"M_Op3"});
    Click("M_Op3Env");
    EXPECT_EQ(Visible(ZoneNames()), (std::vector<std::string>{"M_Op3ZoneComp", "M_Op3EnvZoneComp"}));
    Click("M_Lfo1");
    // The Lfo zone takes the place of operator 3's main zone, but the env zone stays open.
    EXPECT_EQ(Visible(ZoneNames()), (std::vector<std::string>{"M_Op3EnvZoneComp", "M_Lfo1ZoneComp"}));
    EXPECT_EQ(On(), (std::vector<std::string>{"M_Op3Env", "M_Lfo1"}));
    // A second click on the same button switches it off. Its zone goes and no other main zone
    // comes back in its place.
    Click("M_Lfo1");
    EXPECT_EQ(Visible(ZoneNames()), std::vector<std::string>{"M_Op3EnvZoneComp"}) << "off hides its zone";
    Click("M_Seq");
    EXPECT_EQ(Visible(ZoneNames()), (std::vector<std::string>{"M_Op3EnvZoneComp", "M_SeqResZoneComp"}));
    EXPECT_EQ(On(), (std::vector<std::string>{"M_Op3Env", "M_Seq"}));
}

TEST_F(ModDestManagerTest, ConfigurationFaultsStopTheBuild)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Manager(3, R"(<maincomp title="M"/><combobox title="C1"/><combobox title="C2"/>)"),
         "[ModDestManager] combobox number does not match param list size"},
        {Manager(1, R"(<maincomp title="M"/><combobox title="Nope"/>)"),
         "The ModDestManager combobox Nope has not been found."},
        {Manager(1, R"(<maincomp title="Nope"/><combobox title="C1"/>)"),
         "The ModDestManager main component Nope has not been found."},
        {Manager(1, R"(<maincomp/><combobox title="C1"/>)"), "Attribute (title) required not defined"},
    };
    // The panel is complete in these cases, so the fault can come only from the manager's own tag.
    // The message is searched as a part of Error(), which may hold more text around it.
    for (const auto& [actions, message] : cases)
    {
        EXPECT_FALSE(BuildGui(Panel(), actions)) << message;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
    const std::vector<std::pair<std::string, std::string>> missing = {
        {"M_Op4EnvZoneComp", "ModDestManager: Env Zone not found."},
        {"M_Op2Pitch", "ModDestManager: Coarse Button not found."},
        {"M_Lfo2ZoneComp", "ModDestManager: Lfo Zone not found."},
        {"M_Seq", "ModDestManager: SeqRes Button not found."},
    };
    // Here the manager's tag is right and the panel lacks one item. The four names cover different
    // kinds of item, each with its own message.
    for (const auto& [leftOut, message] : missing)
    {
        EXPECT_FALSE(BuildGui(Panel(leftOut), Manager(3, kChildren))) << leftOut;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
    // The label is optional.
    ASSERT_TRUE(BuildGui(Panel("M_DestLabel"), Manager(3, kChildren))) << Error();
    SetItem("Dest 2", 10);
    Press("C2");
    EXPECT_EQ(Visible(ZoneNames()), std::vector<std::string>{"M_Op2ZoneComp"}) << "works without a label";
}

// -- Display actions ------------------------------------------------------------------------------

TEST_F(ProductTest, PanDisablerWritesThePansFromTheMaskAndReportsTheSelectedOperator)
{
    AddParam("Op Select", 0.0f, 9);
    const int mask = AddParam("Pan Mask", 0.0f);
    mModel.SetDataSize(mask, 6);
    const Block fives{0x05, 0, 0, 0, 0, 0};
    // Stored before the build and without an announcement, so the pan values checked first can
    // come only from the action reading the mask when it is created.
    mModel.SetData(mask, fives.data(), fives.size(), false);
    // The order of the parameters gives them their roles: the selection first, then the mask, then
    // the pans of operators 1 to 6.
    std::string action = R"(<pandisabler title="PD"><multiple_params param="Op Select"/>)"
                         R"(<multiple_params param="Pan Mask"/>)";
    for (int k = 1; k <= 6; ++k)
    {
        // Starts at 0.5, a value the action does not write, so both 0 and 1 in the result prove
        // that a pan was written.
        AddParam("Pan " + std::to_string(k), 0.5f);
        action += R"(<multiple_params param="Pan )" + std::to_string(k) + R"("/>)";
    }
    ASSERT_TRUE(BuildGui({}, action + "</pandisabler>")) << Error();
    const auto pans = [&] {
        std::vector<float> values;
        for (int k = 1; k <= 6; ++k)
            values.push_back(Value(("Pan " + std::to_string(k)).c_str()));
        return values;
    };
    EXPECT_EQ(pans(), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f})) << "mask 0x05: operators 1 and 3";
    PanDisabler& disabler = Action<PanDisabler>("PD");
    // Counts from 0, unlike the selection's items. The selection stands at item 0 here, so this
    // value does not come from it.
    EXPECT_EQ(disabler.GetCurrentOperator(), 1) << "the second operator until the selection changes";

    sctest::SignalTrace trace;
    trace.WatchInt(disabler, "EnablePan");
    // Item index i selects operator i; 0 and indices past the six operators
    // select none and report pan disabled.
    const std::vector<std::pair<int, const char*>> selections = {
        {3, "EnablePan(1)"}, {1, "EnablePan(1)"}, {2, "EnablePan(0)"},
        {0, "EnablePan(0)"}, {7, "EnablePan(0)"}, {8, "EnablePan(0)"},
    };
    for (const auto& [index, signal] : selections)
    {
        SetItem("Op Select", index);
        EXPECT_EQ(trace.Take(), std::vector<std::string>{signal}) << index;
    }
    // Operator 6 is outside the old mask and inside the new one. The signal of this selection is
    // thrown away so that the last check sees just what the mask change sends.
    SetItem("Op Select", 6);
    trace.Take();
    const Block all{0x3F, 0, 0, 0, 0, 0};
    mModel.SetData(mask, all.data(), all.size(), true);
    EXPECT_EQ(pans(), std::vector<float>(6, 0.0f));
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"EnablePan(1)"});
}

TEST_F(ProductTest, PseudoDisablerTintsTheChildrenBeyondTheCount)
{
    // Three items for four children: the highest index, 2, would leave all four untinted.
    AddParam("Count", 0.0f, 3);
    AddParam("Level", 0.0f);
    std::string box = R"(<smartcomponent title="Box" x="0" y="0" w="80" h="20">)";
    for (int i = 0; i < 4; ++i)
        box += R"(<smartcomponent title="B)" + std::to_string(i) + R"(" x=")" + std::to_string(20 * i) +
               R"(" y="0" w="20" h="20" bg-color="FF20C040" disable-color="FF202020"/>)";
    box += "</smartcomponent>";
    ASSERT_TRUE(BuildGui(box, R"(<pseudodisabler title="PS" param="Count" container="Box"/>)")) << Error();
    // Paints the container and looks at the middle of each child, x = 10, 30, 50 and 70. An entry
    // is true where the disable colour FF202020 shows instead of the green background.
    const auto tinted = [&] {
        const juce::Image image = sctest::Paint(Get<SmartComponent>("Box"), "pseudo_disabler");
        std::vector<bool> result;
        for (int i = 0; i < 4; ++i)
            result.push_back(image.getPixelAt(20 * i + 10, 10).getARGB() == 0xFF202020u);
        return result;
    };
    SetItem("Count", 0);
    EXPECT_EQ(tinted(), (std::vector<bool>{false, false, true, true})) << "item index + 2 children stay";
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Get<SmartComponent>("B" + std::to_string(2 + i)).isEnabled()) << "never really disabled";
    // Index 1 keeps 1 + 2 = 3 children, so only the last one is tinted.
    SetItem("Count", 1);
    EXPECT_EQ(tinted(), (std::vector<bool>{false, false, false, true}));

    // "SetChildsEnabled" applies the count again; 0 does nothing.
    mModel.SetValue(mModel.FindId("Count"), 0.0f, false);
    auto& action = Action<Vorlake::KYV::PseudoDisabler>("PS");
    sctest::CallSlot<void(int)>(action, "SetChildsEnabled", 0);
    EXPECT_EQ(tinted(), (std::vector<bool>{false, false, false, true}));
    sctest::CallSlot<void(int)>(action, "SetChildsEnabled", 1);
    EXPECT_EQ(tinted(), (std::vector<bool>{false, false, true, true}));

    const std::vector<std::pair<std::string, std::string>> faults = {
        {R"(<pseudodisabler title="PS" param="Level" container="Box"/>)",
         "Param set for PseudoDisabler is not discrete"},
        {R"(<pseudodisabler title="PS" param="Count" container="Nope"/>)", "Invalid container for pseudo-disabler"},
        {R"(<pseudodisabler title="PS" param="Count"/>)", "Attribute (container) required not defined"},
    };
    // The name "action" hides the reference declared above, which the first of these builds leaves
    // dangling.
    for (const auto& [action, message] : faults)
    {
        EXPECT_FALSE(BuildGui(box, action)) << message;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

TEST_F(ProductTest, HoveredWaveformDisplayPreviewsTheHoveredItem)
{
    AddParam("Wave", 0.0f, 5);
    AddParam("Level", 0.0f);
    std::string popups = R"(<smartcomponent title="P" x="0" y="0" w="100" h="20">)";
    // The action finds its items by title, the popup's title followed by "_Item" and a number from
    // 1. "Q" below has an item 2 but no item 1.
    for (int i = 1; i <= 4; ++i)
        popups += R"(<smartcomponent title="P_Item)" + std::to_string(i) + R"(" x=")" + std::to_string(20 * i) +
                  R"(" y="0" w="20" h="20"/>)";
    popups += R"(</smartcomponent><smartcomponent title="Q" x="0" y="30" w="100" h="20">)"
              R"(<smartcomponent title="Q_Item2" x="0" y="0" w="20" h="20"/></smartcomponent>)";
    ASSERT_TRUE(BuildGui(popups, R"(<hoveredwaveformdisplay title="HW" param="Wave" popup="P"/>)"
                                 R"(<hoveredwaveformdisplay title="HQ" param="Wave" popup="Q"/>)"))
        << Error();
    // Returns the parameter right after the hover, so a check reads as item in, value out.
    const auto enter = [&](const std::string& inName) {
        SmartComponent& item = Get<SmartComponent>(inName);
        item.mouseEnter(MouseAt(item, 2, 2));
        return Value("Wave");
    };
    // Item number over last index: with five items the last index is 4, so item 4 gives 4 / 4 = 1
    // and item 1 gives 1 / 4 = 0.25. Item 0 is the resting value.
    EXPECT_FLOAT_EQ(enter("P_Item4"), 1.0f);
    EXPECT_FLOAT_EQ(enter("P_Item1"), 0.25f);
    SmartComponent& first = Get<SmartComponent>("P_Item1");
    first.mouseExit(MouseAt(first, 2, 2));
    EXPECT_FLOAT_EQ(Value("Wave"), 0.0f) << "leaving sets 0";
    // Puts the parameter at 2 / 4 = 0.5 first, so that the drop to 0 on hiding can be seen. Hiding
    // item 1 is enough even though item 2 was the one hovered.
    enter("P_Item2");
    first.setVisible(false);
    EXPECT_FLOAT_EQ(Value("Wave"), 0.0f) << "a hidden item sets 0";
    EXPECT_FALSE(first.isVisible()) << "and may hide";

    // Without a first item nothing is watched.
    EXPECT_EQ(Action<Vorlake::KYV::HoveredWaveformDisplay>("HQ").GetItemCount(), 0u);
    mModel.SetValue(mModel.FindId("Wave"), 0.5f, false);
    EXPECT_FLOAT_EQ(enter("Q_Item2"), 0.5f);

    // "Level" was added without items, so there is no index to set and the build stops.
    EXPECT_FALSE(BuildGui(popups, R"(<hoveredwaveformdisplay title="HW" param="Level" popup="P"/>)"));
    EXPECT_NE(Error().find("Param set for HoveredWaveformDisplay is not discrete"), std::string::npos) << Error();
}

// -- Gallery panel ----------------------------------------------------------------------------------

// The product's widgets are made by the product builder only, so their
// gallery panel is built and painted here: two viewers side by side and the
// meter at two levels.
TEST_F(AlgorithmViewerTest, GalleryPanelShowsTwoAlgorithmsAndTwoMeterLevels)
{
    AddParam("GA Level 1", 0.5f);
    AddParam("GA Level 2", 1.0f);
    mModel.SetData(mMatrixId, kAlgorithm1.data(), kAlgorithm1.size(), false);
    std::string panel = R"(<smartcomponent title="Product widgets A" x="0" y="0" w="580" h="400" bg-color="FF202428">)";
    // Both viewers show the one matrix parameter; the second is switched to
    // its own block after the build.
    panel += Viewer("GA Left", 0) + Viewer("GA Right", 280);
    for (int i = 1; i <= 2; ++i)
        panel += R"(<kyvvumeter title="GA Meter )" + std::to_string(i) + R"(" x=")" + std::to_string(220 + 60 * i) +
                 R"(" y="240" w="30" h="140" param="GA Level )" + std::to_string(i) +
                 R"(" go-back-to-zero="false" bg-color="FF101010" fg-color="FF40E040"/>)";
    ASSERT_TRUE(BuildGui(panel + "</smartcomponent>", {}, 580, 400)) << Error();
    AlgorithmViewer& right = Get<AlgorithmViewer>("GA Right");
    // Added after the build, because no XML names it. The block is stored before the parameter is
    // attached, so the viewer finds it complete when it switches over.
    const int rightMatrix = AddParam("GA Right Matrix", 0.0f);
    mModel.SetDataSize(rightMatrix, 6);
    mModel.SetData(rightMatrix, kAlgorithm32.data(), kAlgorithm32.size(), false);
    // Index 0 is the viewer's matrix parameter. Only the right viewer is moved; the left one keeps
    // the shared parameter.
    right.SetParamIdForIndex(0, rightMatrix);

    const juce::Image image = sctest::Paint(Get<SmartComponent>("Product widgets A"), "product_widgets_a_gallery");
    EXPECT_EQ(image.getPixelAt(127, 182).getARGB(), kBoxText) << "left: carrier 1";
    EXPECT_EQ(image.getPixelAt(77, 182).getARGB(), kViewerBg) << "left: two carriers only";
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(image.getPixelAt(280 + 20 + 50 * k, 182).getARGB(), kBoxText) << "right: carrier " << k + 1;
    EXPECT_EQ(image.getPixelAt(280 + 20, 195).getARGB(), kBarBg) << "right: the bar under six carriers";
    // The bar positions of the 100 px meter, worked out for a height of 140: the pitch is 0.95 *
    // 140 / 15 = 8.87 px. Bar 14 comes out at y = 240 + 7 = 247. Meters are counted from 1 and
    // bars from 0.
    const auto lit = [&](int inMeter, int inBar) {
        const float pitch = 0.95f * 140.0f / 15.0f;
        const int y = 240 + static_cast<int>(0.975f * 140.0f - pitch / 2.0f - pitch * static_cast<float>(inBar));
        return image.getPixelAt(220 + 60 * inMeter + 15, y).getARGB() == 0xFF40E040u;
    };
    // Level 0.5 lights bars 0 to 7, and bar 9 is dark; level 1 reaches the top bar, 14.
    EXPECT_TRUE(lit(1, 7));
    EXPECT_FALSE(lit(1, 9));
    EXPECT_TRUE(lit(2, 14));
}

} // namespace
