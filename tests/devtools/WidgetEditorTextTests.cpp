// The widget editor's text work: preview documents with their style chains,
// template files and the catalogue's blocks and pages, and writing one element
// back into its GUI file without ever losing the file.
#include "debug/WidgetEditorText.h"
#include "debug/WidgetTemplateCatalog.h"

#include "basictools/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
using namespace Vorlake::JuceVorlakeLib::Debug;
namespace fs = std::filesystem;
namespace text = WidgetEditorText;

// A scratch directory that lives as long as one test. The process id in its name keeps test
// programs that run side by side apart, but within one process the name given must be unique: a
// second object with the same name would wipe the first one's files in its constructor.
class TempFolder
{
public:
    explicit TempFolder(const std::string& inName)
        : mPath(fs::temp_directory_path() / ("kyv_devtools_" + inName + "_" + std::to_string(::getpid())))
    {
        // Process ids are reused, so a run that was killed may have left a folder of this name. It
        // is cleared first, because stray files would change what a catalogue load finds.
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~TempFolder()
    {
        // The overload with an error code doesn't throw on a file system error. An exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    const fs::path& Path() const { return mPath; }
    void Write(const fs::path& inRelative, const std::string& inText) const
    {
        // Parents are created on demand, so a test can write "A/deeper/t.xml" without making the
        // folders first.
        fs::create_directories((mPath / inRelative).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the code under test can read the file at once.
        std::ofstream(mPath / inRelative, std::ios::binary) << inText;
    }
    std::string Read(const fs::path& inRelative) const
    {
        // Binary mode on both sides keeps line ends as they are, which the byte-for-byte
        // comparisons of the save tests need. A file that can't be opened reads as an empty
        // string.
        std::ifstream in(mPath / inRelative, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    fs::path mPath;
};

TEST(WidgetPreviewXml, WrapsTheWidgetWithItsBoundsCheckOff)
{
    // The arguments are the widget definition, its style texts, the constants and the variables.
    // The last three stay empty here, so what differs from the input is the wrapper's doing.
    const std::string document = text::BuildPreviewXml(R"(<knob title="K" x="5" y="6"/>)", {}, {}, {});
    // The whole text is compared, spaces included. The new attribute goes in last, just before the
    // closing "/>", and the wrapper ends with a hidden toolbar component of its own.
    EXPECT_EQ(document,
              R"(<components title="GUI" x="0" y="0" w="PW" h="PH">)"
              R"(<knob title="K" x="5" y="6" check-bounds="0"/>)"
              R"(<smartcomponent title="Toolbar_bottom_BG" x="0" y="0" w="PW" h="PH" hide="1" /> </components>)");
    // A definition with children gets the attribute in its opening tag only.
    EXPECT_NE(
        text::BuildPreviewXml("<a title=\"A\"><b/></a>", {}, {}, {}).find(R"(<a title="A" check-bounds="0"><b/>)"),
        std::string::npos);
}

TEST(WidgetPreviewXml, StyleChainsGiveOwnAttributesThenInheritedOnes)
{
    // A style title "a:b" defines style a and names b as the one it inherits from. Looking up "a"
    // therefore takes fg-color from the first text, then bg-color and w from the second.
    const std::vector<std::string> styles = {R"(<predefined-style title="a:b" fg-color="#FF0000"/>)",
                                             R"(<predefined-style title="b" bg-color="#00FF00" w="30"/>)"};
    // The title isn't collected, and each attribute brings its own leading space.
    EXPECT_EQ(text::CollectStyleAttributes("a", styles), R"( fg-color="#FF0000" bg-color="#00FF00" w="30")");
    const std::string document =
        text::BuildPreviewXml(R"(<knob title="K" predefined-style="a" h="20"/>)", styles, {}, {});
    // The collected text takes the place of the predefined-style attribute. Its leading space
    // joins the one already there, hence the two spaces after the title, while h stays behind the
    // inserted attributes.
    EXPECT_NE(
        document.find(R"(<knob title="K"  fg-color="#FF0000" bg-color="#00FF00" w="30" h="20" check-bounds="0"/>)"),
        std::string::npos)
        << document;
    // A chain that leads back to itself ends.
    const std::vector<std::string> loop = {R"(<predefined-style title="x:y" a="1"/>)",
                                           R"(<predefined-style title="y:x" b="2"/>)"};
    // The first check on the loop is that the call returns at all with something collected; the
    // exact text is compared at the end of the test.
    EXPECT_FALSE(text::CollectStyleAttributes("x", loop).empty());
    // Several styles of one name that each lead back to it: each name is taken
    // once (this shape of template once made the preview run for minutes).
    std::vector<std::string> fan;
    for (int i = 0; i < 8; ++i)
        fan.push_back(R"(<predefined-style title="KnobBase:KnobBase" fy="0.005"/>)");
    // All eight definitions of the name contribute their own attribute, 8 times 11 characters, so
    // 88. Following the inherited name again from any of them would make the text longer.
    EXPECT_EQ(text::CollectStyleAttributes("KnobBase", fan).size(), 8 * std::string(R"( fy="0.005")").size());
    // x gives a="1" and leads to y, which gives b="2" and leads back to x. That name is already
    // taken, so the chain stops there.
    EXPECT_EQ(text::CollectStyleAttributes("x", loop), R"( a="1" b="2")");
}

TEST(WidgetPreviewXml, NamesThatNameThemselvesAgainDoNotMultiplyThePreview)
{
    // Eight styles of one name whose attributes name that style again: each
    // name is put in once (every further pass multiplied the references, and
    // such a template ran past any time limit).
    std::vector<std::string> styles;
    for (int i = 0; i < 8; ++i)
        styles.push_back(R"(<predefined-style title="Look:Base" predefined-style="Look" fy="0.005"/>)");
    styles.push_back(R"(<predefined-style title="Base" w="64"/>)");
    // The knob names the style twice, and both references have to be filled in; taking a name once
    // applies to the chain behind a reference, not to the whole document.
    const std::string document = text::BuildPreviewXml(
        R"(<knob title="K" predefined-style="Look" x="0" predefined-style="Look" y="0"/>)", styles, {}, {});
    const std::string collected = text::CollectStyleAttributes("Look", styles);
    // Two copies of the collected text are expected, plus up to 400 characters for the wrapper and
    // the knob's own attributes. The bound catches repeated expansion even where the expected
    // fragment is still found.
    EXPECT_LT(document.size(), 2 * collected.size() + 400) << document.size();
    EXPECT_NE(document.find(collected + R"( x="0" )" + collected + R"( y="0")"), std::string::npos) << document;

    // Constants whose values name the next one twice double the text per
    // name: past a preview's size the definition is refused with a message.
    std::map<std::string, std::string> constants;
    // C10 becomes "C11 C11", then four times C12, and so on through forty names up to C50, which
    // has no value. All names have the same length, so none is the beginning of another.
    for (int i = 10; i < 50; ++i)
        constants["C" + std::to_string(i)] = "C" + std::to_string(i + 1) + " C" + std::to_string(i + 1);
    try
    {
        text::BuildPreviewXml(R"(<knob title="C10"/>)", {}, constants, {});
        // Reached only if the call returned, which would mean that the size limit didn't stop the
        // doubling.
        ADD_FAILURE() << "a preview of 2^40 names was built";
    }
    catch (const Vorlake::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("grows past 4 MB"), std::string::npos) << error.what();
    }
}

TEST(WidgetPreviewXml, ConstantsAreReplacedButTheBuildersOwnStay)
{
    // PW is given a value on purpose: the wrapper's own w="PW" relies on that name reaching the
    // layout untouched, so a constant of the same name must not replace it.
    const std::map<std::string, std::string> constants = {{"KNOBW", "48"}, {"PW", "999"}, {"FILL", "1"}};
    const std::string document =
        text::BuildPreviewXml(R"(<knob title="K" w="KNOBW" h="PH" x="PW/2"/>)", {}, constants, {});
    // KNOBW becomes 48, while PW stays even inside the expression "PW/2".
    EXPECT_NE(document.find(R"(w="48" h="PH" x="PW/2")"), std::string::npos) << document;
}

// Variables go in as the main builder puts them: nested references first, and
// a bare "$name" is text. Before, each name was replaced in turn, the bare
// form too, so a nested reference failed and "$W" became a number.
TEST(WidgetPreviewXml, VariablesAreExpandedAsTheMainBuilderExpandsThem)
{
    // In "${${N}}" the inner ${N} gives K, which makes ${K}, and that gives Knob.
    const std::map<std::string, std::string> variables = {{"K", "Knob"}, {"N", "K"}, {"W", "48"}};
    const std::string document =
        text::BuildPreviewXml(R"(<knob title="${${N}} 1" w="${W}" text="$W"/>)", {}, {}, variables);
    EXPECT_NE(document.find(R"(title="Knob 1" w="48" text="$W")"), std::string::npos) << document;
}

TEST(WidgetPreviewXml, BrokenTextsThrowWithAMessage)
{
    // One text fails as XML; the other is well formed but uses a variable that has no value. Both
    // have to end in the exception type caught below, since any other would fail the test.
    const char* cases[] = {"not xml at all", R"(<knob title="${NOPE}"/>)"};
    for (const char* broken : cases)
    {
        try
        {
            text::BuildPreviewXml(broken, {}, {}, {});
            ADD_FAILURE() << broken;
        }
        catch (const Vorlake::CException& error)
        {
            EXPECT_FALSE(std::string(error.what()).empty()) << broken;
        }
    }
    // An empty definition shows the message widget.
    EXPECT_NE(text::BuildPreviewXml("", {}, {}, {}).find(R"(text="No widget to show"/>)"), std::string::npos);
}

// A widget's hover panel lives elsewhere in its GUI file: the preview drops a
// container it does not hold (at any depth) and keeps one it holds.
TEST(WidgetPreviewXml, TooltipContainersOutsideThePreviewAreDropped)
{
    // The cases are a missing container on the outermost widget, one on a nested widget, and one
    // that names a hidden sibling. In the last two the expected knob has no check-bounds, since
    // that attribute goes on the outermost element.
    const struct
    {
        const char* mWidget;
        const char* mKept;
    } cases[] = {
        {R"(<knob title="K" tooltip-container="Elsewhere"/>)", R"(<knob title="K" check-bounds="0"/>)"},
        {R"(<group title="G"><knob title="K" tooltip="T" tooltip-container="Elsewhere"/></group>)",
         R"(<knob title="K" tooltip="T"/>)"},
        {R"(<group title="G"><panel title="P" hide="1"/><knob title="K" tooltip-container="P"/></group>)",
         R"(<knob title="K" tooltip-container="P"/>)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWidget);
        auto document = ParseXmlString(text::BuildPreviewXml(c.mWidget, {}, {}, {}), false);
        // The tree is changed in place, so it is printed again afterwards to see what is left.
        text::DropOutsideTooltipContainers(document->GetRoot());
        const std::string printed = PrintXmlNodeToString(document->GetRoot());
        EXPECT_NE(printed.find(c.mKept), std::string::npos) << printed;
    }
    // A document without a root must be accepted; the test passes if the call returns.
    text::DropOutsideTooltipContainers(nullptr);
}

// The message manager of the file's shared part names components of the
// whole layout: each the preview does not hold gets a hidden stand-in, once.
TEST(WidgetPreviewXml, ComponentsTheSharedPartNamesGetStandIns)
{
    const std::string manager =
        R"(<sharedcomponents><messagemanager tooltip-root="Main Panel" parent="Holder"/></sharedcomponents>)";
    // In turn: both names are missing, the widget itself already holds one of them, both
    // attributes name the same component, and an empty name asks for nothing.
    const struct
    {
        std::string mShared;
        const char* mWidget;
        std::vector<std::string> mStandIns;
    } cases[] = {
        {manager, R"(<knob title="K"/>)", {"Main Panel", "Holder"}},
        {manager, R"(<smartcomponent title="Main Panel"><knob title="K"/></smartcomponent>)", {"Holder"}},
        {R"(<sharedcomponents><messagemanager tooltip-root="Holder" parent="Holder"/></sharedcomponents>)",
         R"(<knob title="K"/>)",
         {"Holder"}},
        {R"(<sharedcomponents><messagemanager parent=""/><text_tooltip/></sharedcomponents>)",
         R"(<knob title="K"/>)",
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWidget);
        auto shared = ParseXmlString(c.mShared, false);
        auto document = ParseXmlString(text::BuildPreviewXml(c.mWidget, {}, {}, {}), false);
        text::AddSharedPartStandIns(*document, document->GetRoot(), shared->GetRoot());
        std::vector<std::string> standIns;
        for (XmlNode* node = document->GetRoot()->first_node(); node != nullptr; node = node->next_sibling())
            if (node->first_attribute("hide") != nullptr &&
                std::string(node->first_attribute("title")->value()) != "Toolbar_bottom_BG")
            {
                standIns.push_back(node->first_attribute("title")->value());
                EXPECT_STREQ(node->first_attribute("w")->value(), "PW");
            }
        // The order counts as well: the tooltip-root name comes before the parent name.
        EXPECT_EQ(standIns, c.mStandIns);
    }
    auto document = ParseXmlString(text::BuildPreviewXml("<knob title=\"K\"/>", {}, {}, {}), false);
    // A file without a shared part hands over null, which must be accepted and add nothing.
    text::AddSharedPartStandIns(*document, document->GetRoot(), nullptr);
    EXPECT_EQ(PrintXmlNodeToString(document->GetRoot()).find("Main Panel"), std::string::npos);
}

TEST(WidgetTemplateText, SplitsTheDefinitionFromItsStyles)
{
    struct Case
    {
        std::string mText;
        std::string mDefinition;
        std::vector<std::string> mStyles;
    };
    // Pieces are parted by commas. White space before a style is dropped, but the line end after
    // the last one stays, and a trailing comma doesn't produce an empty style.
    const Case cases[] = {
        {"", "", {}},
        {"<a/>", "<a/>", {}},
        {"<a/>,\n<s title=\"1\"/>,\n <s title=\"2\"/>\n", "<a/>", {"<s title=\"1\"/>", "<s title=\"2\"/>\n"}},
        {"<a/>,", "<a/>", {}},
    };
    for (const Case& c : cases)
    {
        const text::TemplatePieces pieces = text::SplitTemplateText(c.mText);
        EXPECT_EQ(pieces.mDefinition, c.mDefinition) << c.mText;
        EXPECT_EQ(pieces.mStyles, c.mStyles) << c.mText;
    }
}

TEST(WidgetTemplateCatalogue, BlocksPagesAndTileSizes)
{
    TempFolder folder("catalogue");
    for (int i = 0; i < 3; ++i)
        folder.Write("A/t" + std::to_string(i) + ".xml", "<smartcomponent title=\"a" + std::to_string(i) + "\"/>");
    for (int i = 0; i < 9; ++i)
        folder.Write("B/t" + std::to_string(i) + ".xml", "<smartcomponent title=\"b" + std::to_string(i) + "\"/>");
    // This file and the next three must not show up: an upper-case extension, an empty file, a
    // file outside any category folder and one a level too deep.
    folder.Write("B/knob.XML", "<knob/>");
    folder.Write("B/empty.xml", "");
    folder.Write("loose.xml", "<ignored/>");
    folder.Write("A/deeper/t.xml", "<ignored/>");

    // The categories follow the order in which the file system lists them.
    std::vector<std::string> order;
    // The standard leaves the order of directory entries open, so the test reads the order itself
    // and derives its expectations from it.
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.is_directory())
            order.push_back(entry.path().filename().string());
    ASSERT_EQ(order.size(), 2u);
    // Categories count from 1, because block 0 holds the categories themselves. With two of them,
    // the other number is 3 minus this one.
    const int b = order[0] == "B" ? 1 : 2;
    const int a = 3 - b;

    WidgetTemplateCatalog catalog;
    catalog.Load(folder.Path());
    // Block 0 has one entry for each of the two categories; the other two blocks hold 3 and 9
    // widgets.
    std::vector<std::int32_t> sizes(3, 2);
    sizes[static_cast<std::size_t>(a)] = 3;
    sizes[static_cast<std::size_t>(b)] = 9;
    EXPECT_EQ(catalog.GetBlockSizes(), sizes);
    // Two category entries, three widgets of A and nine of B.
    ASSERT_EQ(catalog.GetEntries().size(), 14u);
    EXPECT_EQ(catalog.GetEntries()[0].mName, order[0]);
    EXPECT_EQ(catalog.GetEntries()[1].mName, order[1]);
    EXPECT_EQ(catalog.GetEntries()[1].mPosition, 1);
    EXPECT_EQ(catalog.GetEntries()[static_cast<std::size_t>(b - 1)].mDefinition, "<smartcomponent title=\"b0\"/>")
        << "the first widget shows";
    // The widget entries follow directly after the two category entries, so index 2 is the first
    // widget of category 1.
    EXPECT_EQ(catalog.GetEntries()[2].mName, "t0");
    EXPECT_EQ(catalog.GetEntries()[2].mCategory, 1);
    for (const auto& entry : catalog.GetEntries())
        EXPECT_NE(entry.mName, "knob");

    // B's category: eight tiles, then one on the last page.
    EXPECT_EQ(WidgetTemplateCatalog::PageCount(catalog.GetBlockSize(b)), 2);
    const auto first = catalog.PageRange(b, 0);
    const auto last = catalog.PageRange(b, 1);
    EXPECT_EQ(first.mEnd - first.mFirst, 8);
    EXPECT_EQ(last.mEnd - last.mFirst, 1);
    // A page range indexes the whole entry list. As the second category, B starts after 2
    // categories and A's 3 widgets, at 5; as the first, it starts at 2.
    EXPECT_EQ(first.mFirst, b == 2 ? 5 : 2);
    // The sizes fit 20 units of spacing per tile: four times 225 fills 900, as does two times 450.
    // Nine tiles get the same size as four, and no tiles give 0 rather than a division by zero.
    EXPECT_EQ(WidgetTemplateCatalog::TileSize(900, 9), 205);
    EXPECT_EQ(WidgetTemplateCatalog::TileSize(900, 4), 205);
    EXPECT_EQ(WidgetTemplateCatalog::TileSize(900, 2), 430);
    EXPECT_EQ(WidgetTemplateCatalog::TileSize(900, 0), 0);
    EXPECT_TRUE(WidgetTemplateCatalog::IsTemplateFileName("fader.xml"));
    // The extension is compared with its case, and a name that is just "xml" has no extension.
    EXPECT_FALSE(WidgetTemplateCatalog::IsTemplateFileName("knob.XML"));
    EXPECT_FALSE(WidgetTemplateCatalog::IsTemplateFileName("xml"));
}

TEST(WidgetTemplateCatalogue, AMissingFolderGivesAnEmptyCatalogue)
{
    WidgetTemplateCatalog catalog;
    catalog.Load(fs::temp_directory_path() / "kyv_devtools_no_such_folder");
    EXPECT_TRUE(catalog.GetEntries().empty());
    // Block 0 exists even when there is nothing to list, so the sizes hold one zero instead of
    // being empty.
    EXPECT_EQ(catalog.GetBlockSizes(), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(WidgetTemplateCatalog::PageCount(0), 0);
}

// The declaration, the comment and the indentation are there to show whether a save disturbs text
// around the replaced element. Res sits inside the panel, so replacing the panel has to take it
// along.
constexpr const char* kGuiFile =
    "<?xml version=\"1.0\"?>\n<rootnode>\n  <!-- knobs -->\n  <components x=\"0\" y=\"0\">\n"
    "    <knob title=\"Cut\" x=\"1\" y=\"2\"/>\n"
    "    <panel title=\"P\" x=\"0\">\n      <knob title=\"Res\" x=\"3\"/>\n    </panel>\n"
    "  </components>\n</rootnode>\n";

TEST(WidgetSaveBack, ReplacesOnlyTheElementOfThatTitle)
{
    TempFolder folder("save");
    folder.Write("gui.xml", kGuiFile);
    const text::SaveResult result =
        text::ReplaceElementByTitle(folder.Path(), "gui.xml", R"(<knob title="Cut" x="10" y="2" fg-color="#FF0000"/>)");
    EXPECT_TRUE(result.mSaved) << result.mMessage;
    std::string expected = kGuiFile;
    // The old element is exactly 31 characters long. Changing that text in the sample file means
    // changing this count too.
    expected.replace(expected.find(R"(<knob title="Cut" x="1" y="2"/>)"), 31,
                     R"(<knob title="Cut" x="10" y="2" fg-color="#FF0000"/>)");
    EXPECT_EQ(folder.Read("gui.xml"), expected);

    // An element with children is replaced whole.
    ASSERT_TRUE(text::ReplaceElementByTitle(folder.Path(), "gui.xml", R"(<panel title="P" x="5"/>)").mSaved);
    EXPECT_EQ(folder.Read("gui.xml").find("Res"), std::string::npos);
    EXPECT_NE(folder.Read("gui.xml").find("<!-- knobs -->"), std::string::npos);
    // The temporary file that a save may use must not stay behind next to the GUI file.
    EXPECT_FALSE(fs::exists(folder.Path() / "gui.xml.widget-editor.tmp"));
}

TEST(WidgetSaveBack, RefusalsLeaveTheFileByteIdentical)
{
    TempFolder folder("refuse");
    folder.Write("gui.xml", kGuiFile);
    // The two elements differ in tag but share a title. The match goes by title, so the target is
    // ambiguous and neither may be replaced.
    folder.Write("twice.xml", "<r><a title=\"T\"/><b title=\"T\"/></r>");
    // The decoy holds exactly one element titled Cut, so a save would find its target there; what
    // has to stop it is the path.
    folder.Write("outside/decoy.xml", "<r><a title=\"Cut\"/></r>");
    const fs::path resources = folder.Path() / "resources";
    fs::create_directories(resources);
    folder.Write("resources/gui.xml", kGuiFile);
    struct Case
    {
        const char* mFile;
        const char* mText;
        const char* mReason;
    };
    const Case cases[] = {
        {"gui.xml", R"(<knob title="Unknown" x="1"/>)", "no element is titled"},
        {"gui.xml", R"(<knob title="Cut" x="1")", "not valid XML"},
        {"gui.xml", R"(<knob x="1"/>)", "no title"},
        {"twice.xml", R"(<a title="T"/>)", "2 elements"},
        // Bytes that are not UTF-8 in a value: parsed, but never written out.
        {"gui.xml", "<knob title=\"Cut\" y=\"\xd5\xd5\"/>", "cannot be written as XML"},
    };
    for (const Case& c : cases)
    {
        // Read afresh for each case, so a case is compared with the file as it stood just before
        // its own call.
        const std::string before = folder.Read(c.mFile);
        const text::SaveResult result = text::ReplaceElementByTitle(folder.Path(), c.mFile, c.mText);
        EXPECT_FALSE(result.mSaved) << c.mText;
        // The reason is checked as well as the refusal, so a case can't pass by being turned down
        // for something else.
        EXPECT_NE(result.mMessage.find(c.mReason), std::string::npos) << result.mMessage;
        EXPECT_NE(result.mMessage.find(c.mFile), std::string::npos) << "the message names the file";
        EXPECT_EQ(folder.Read(c.mFile), before) << c.mText;
    }
    // A file name that leaves the resources folder is refused.
    const std::string decoy = folder.Read("outside/decoy.xml");
    // The root is the inner folder here, and the relative name climbs out of it to a file that
    // does exist.
    const text::SaveResult escaped =
        text::ReplaceElementByTitle(resources, "../outside/decoy.xml", R"(<a title="Cut" x="9"/>)");
    EXPECT_FALSE(escaped.mSaved);
    EXPECT_EQ(folder.Read("outside/decoy.xml"), decoy);
}

} // namespace
