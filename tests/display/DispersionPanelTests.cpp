// The dispersion panel over a two-target selection and three voices: the
// parameter rules, sliders that write the selected target, export and import
// through files chosen by the test, and an import line that is no number.
#include "EnvelopeTestSupport.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "tests/support/MessagePopupParts.h"
#include "widgets/display/DispersionPanel.h"

#include <gtest/gtest.h>

#include <cstring>

using Vorlake::JuceVorlakeLib::DispersionPanel;

namespace
{
using namespace envtest;

// Checks a dispersion panel whose sliders show one float per voice of the target picked by a
// selection parameter. The fixture registers the selection, two data blocks and three LED
// parameters; tests name the ones they want in the panel's XML and then compare the blocks'
// contents through Floats. Files come in through a static chooser provider, which a test replaces
// with a lambda that returns a path or nothing. Import is tested both on text passed in directly
// and on files.
class DispersionPanelTest : public EnvelopeTest
{
protected:
    DispersionPanelTest()
    {
        // Two discrete values, one per target: 0 selects Spread and 1 selects Detune, in the order
        // the parameters are listed.
        Add(DispersionPanel::kSelectionName, 2);
        // Twelve bytes hold three floats, one for each of the three voices.
        AddData("Spread", 12);
        AddData("Detune", 12);
        Add("Led0");
        Add("Led1");
        Add("Led2");
    }
    // The provider is static and the tests' lambdas refer to their own locals, so it is reset
    // before another test could call one whose locals are gone.
    ~DispersionPanelTest() override { DispersionPanel::SetFileChooserProvider(nullptr); }
    // GoogleTest's ASSERT macros need a function that returns void, so a failed build is reported
    // with EXPECT and the lookup still runs.
    DispersionPanel& BuildPanel(const std::vector<std::string>& inParams)
    {
        EXPECT_TRUE(Build(R"(<dispersion_panel title="P" x="0" y="0" w="600" h="200" nb-voices="3">)" +
                              ParamNodes(inParams, false) + "</dispersion_panel>",
                          700, 300))
            << Error();
        return Get<DispersionPanel>("P");
    }
    void SetFloats(const std::string& inName, std::vector<float> inValues)
    {
        SetData(inName, inValues.data(), inValues.size() * sizeof(float), true);
    }
    // The block's length has to be a multiple of four: the float count is rounded down, while the
    // copy takes all the bytes. An empty block gives an empty list.
    std::vector<float> Floats(const std::string& inName)
    {
        const std::vector<std::uint8_t> block = Data(inName);
        std::vector<float> values(block.size() / sizeof(float));
        std::memcpy(values.data(), block.data(), block.size());
        return values;
    }
    // The shortest list a selection of two values accepts: the selection itself and two targets,
    // without LEDs.
    const std::vector<std::string> kParams{DispersionPanel::kSelectionName, "Spread", "Detune"};
};

// The voices' sliders and LEDs are named children of the panel: found by
// name from the panel and drawn with its render context.
TEST_F(DispersionPanelTest, VoiceSlidersAndLedsAreNamedChildrenWithThePanelsContext)
{
    DispersionPanel& panel = BuildPanel({DispersionPanel::kSelectionName, "Spread", "Detune", "Led0", "Led1", "Led2"});
    // If the panel had no context, the comparisons in the loop would also hold for children
    // without one.
    ASSERT_NE(panel.GetRenderContext(), nullptr);
    for (int j = 0; j < 3; ++j)
    {
        // Slider names do not carry the panel's title, while LED names begin with it, here "P".
        const std::string slider = "Dispersion_Voice_" + std::to_string(j);
        const std::string led = "P_VoiceLed_" + std::to_string(j);
        for (const std::string& name : {slider, led})
        {
            SmartComponent* child = panel.FindChild(name, false);
            ASSERT_NE(child, nullptr) << name;
            EXPECT_EQ(child->GetRenderContext(), panel.GetRenderContext()) << name;
        }
        EXPECT_EQ(panel.FindChild(slider, false), panel.GetSliders()[static_cast<std::size_t>(j)]);
    }
}

TEST_F(DispersionPanelTest, ParameterRules)
{
    // LED parameters are optional: a panel without them builds and counts 0 LEDs, and three
    // parameters give 3.
    EXPECT_EQ(BuildPanel(kParams).GetLedCount(), 0u);
    EXPECT_EQ(BuildPanel({DispersionPanel::kSelectionName, "Spread", "Detune", "Led0", "Led1", "Led2"}).GetLedCount(),
              3u);
    EXPECT_FALSE(Build(R"(<dispersion_panel title="P" x="0" y="0" w="600" h="200" nb-voices="3">)" +
                       ParamNodes({"Spread", "Detune"}, false) + "</dispersion_panel>"));
    EXPECT_NE(Error().find("must define a discrete parameter named Dispersion_ParameterSelection"), std::string::npos);
    // The selection has two values but a single target is listed, so value 1 would have nothing to
    // select.
    EXPECT_FALSE(Build(R"(<dispersion_panel title="P" x="0" y="0" w="600" h="200" nb-voices="3">)" +
                       ParamNodes({DispersionPanel::kSelectionName, "Spread"}, false) + "</dispersion_panel>"));
    EXPECT_NE(Error().find("must define as many parameter as the number of discrete value"), std::string::npos);
}

TEST_F(DispersionPanelTest, SlidersWriteTheSelectedTargetOnly)
{
    SetFloats("Detune", {0.5f, 0.25f, 0.125f});
    DispersionPanel& panel = BuildPanel(kParams);
    // The selection starts at 0, so voice 1's value lands in the second float of Spread and the
    // other two stay at 0.
    panel.GetSliders()[1]->SetValue(0.75f);
    EXPECT_EQ(Floats("Spread"), (std::vector<float>{0.0f, 0.75f, 0.0f}));
    // The bytes are kept to show that changing the selection loads the sliders from the new target
    // without writing anything back to it.
    const std::vector<std::uint8_t> before = Data("Detune");
    Set(DispersionPanel::kSelectionName, 1.0f);
    EXPECT_EQ(Data("Detune"), before);
    EXPECT_FLOAT_EQ(panel.GetSliders()[2]->GetValue(), 0.125f);
    EXPECT_EQ(panel.GetSliders()[2]->GetText(), "0.125000");
    // The click handler is called directly with the reset button as its source. It zeroes Detune,
    // the selected target, and Spread keeps its 0.75.
    panel.onSmartComponentClicked(&panel.GetResetButton(), MouseAt(panel, 1.0f, 1.0f));
    EXPECT_EQ(Floats("Detune"), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Floats("Spread"), (std::vector<float>{0.0f, 0.75f, 0.0f}));
}

TEST_F(DispersionPanelTest, ExportedFileImportsBackToTheSameValues)
{
    SetFloats("Spread", {0.1f, -0.333333f, 2.5f});
    // 1e-6 is the smallest positive value that survives six decimals, written as 0.000001.
    SetFloats("Detune", {1e-6f, 0.0f, 12.125f});
    DispersionPanel& panel = BuildPanel(kParams);
    const fs::path file = mFolder / "dispersion.txt";
    DispersionPanel::SetFileChooserProvider([&](const std::string&, bool) { return file.string(); });
    panel.ExportValues();
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Spread : 0.100000, -0.333333, 2.500000");
    const std::vector<float> spread = Floats("Spread");
    const std::vector<float> detune = Floats("Detune");
    // Filling both blocks with 9 makes sure that the values compared below come from the file.
    SetFloats("Spread", {9.0f, 9.0f, 9.0f});
    SetFloats("Detune", {9.0f, 9.0f, 9.0f});
    panel.ImportValues();
    EXPECT_EQ(panel.GetLastImportError(), "");
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Writing six decimals rounds by at most half a unit in the last place, 0.0000005, which
        // is the tolerance here.
        EXPECT_NEAR(Floats("Spread")[i], spread[i], 5e-7f);
        EXPECT_NEAR(Floats("Detune")[i], detune[i], 5e-7f);
    }
    // Dismissed choosers do nothing.
    DispersionPanel::SetFileChooserProvider([](const std::string&, bool) { return std::nullopt; });
    panel.ImportValues();
    EXPECT_NEAR(Floats("Spread")[0], 0.1f, 5e-7f);
}

// A target whose block holds no value is exported as its name alone, and
// that file imports back: the other targets take their values again.
TEST_F(DispersionPanelTest, AnEmptyTargetExportsAndImportsBack)
{
    AddData("Empty", 0);
    SetFloats("Spread", {0.25f, -1.5f, 3.0f});
    // Empty takes Detune's place as the second target, so the list still matches the selection's
    // two values.
    DispersionPanel& panel = BuildPanel({DispersionPanel::kSelectionName, "Spread", "Empty"});
    const fs::path file = mFolder / "dispersion.txt";
    DispersionPanel::SetFileChooserProvider([&](const std::string&, bool) { return file.string(); });
    panel.ExportValues();
    std::ifstream in(file);
    std::string spread, empty;
    std::getline(in, spread);
    std::getline(in, empty);
    EXPECT_EQ(spread, "Spread : 0.250000, -1.500000, 3.000000");
    // The separator is written even when no value follows it, so the import has to accept such a
    // line.
    EXPECT_EQ(empty, "Empty : ");
    SetFloats("Spread", {9.0f, 9.0f, 9.0f});
    panel.ImportValues();
    EXPECT_EQ(panel.GetLastImportError(), "");
    // An exact comparison works because these values have exact binary forms and fit in six
    // decimals.
    EXPECT_EQ(Floats("Spread"), (std::vector<float>{0.25f, -1.5f, 3.0f}));
    EXPECT_TRUE(Data("Empty").empty());
}

// A file refused at a line changes no target, also those of the lines
// before it.
TEST_F(DispersionPanelTest, ImportStopsAtALineThatIsNoNumber)
{
    DispersionPanel& panel = BuildPanel(kParams);
    SetFloats("Detune", {7.0f, 7.0f, 7.0f});
    SetFloats("Spread", {0.5f, 0.5f, 0.5f});
    std::string error;
    EXPECT_FALSE(panel.ImportText("Other : 1, 2\nSpread : 1.000000, 2.000000, 3.000000\n"
                                  "Detune : 4.0, oops, 6\nSpread : 5, 5, 5\n",
                                  error));
    EXPECT_EQ(error, "line 3: 'oops' is not a number");
    EXPECT_EQ(Floats("Spread"), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Floats("Detune"), (std::vector<float>{7.0f, 7.0f, 7.0f}));
    // A name without values writes an empty list: this block keeps its size,
    // so its voices read 0.
    for (const char* empty : {"Detune", "Detune : "})
    {
        // Both blocks are refilled in each pass, so the second spelling cannot succeed on what the
        // first one left behind.
        SetFloats("Detune", {7.0f, 7.0f, 7.0f});
        SetFloats("Spread", {0.5f, 0.5f, 0.5f});
        EXPECT_TRUE(panel.ImportText(std::string("Spread : 1, 2, 3\n") + empty + "\n", error)) << empty;
        EXPECT_EQ(error, "");
        EXPECT_EQ(Floats("Detune"), (std::vector<float>{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(Floats("Spread"), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    }
    SetFloats("Spread", {0.5f, 0.5f, 0.5f});
    // One case per kind of bad number: too large for a float, an empty item between commas, a
    // value that is not finite, and trailing letters.
    for (const char* bad : {"Spread : 1e99", "Spread : 1,, 2", "Spread : nan", "Spread : 1.0x"})
        EXPECT_FALSE(panel.ImportText(bad, error)) << bad;
    // A line naming the selection is one of the panel's too: read, and its
    // bad number stops the import; a good one leaves the selection, which
    // holds no bytes, as it was.
    const std::string selection = DispersionPanel::kSelectionName;
    EXPECT_FALSE(panel.ImportText("Spread : 1, 2, 3\n" + selection + " : x\n", error));
    EXPECT_EQ(error, "line 2: 'x' is not a number");
    EXPECT_EQ(Floats("Spread"), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(panel.ImportText(selection + " : 1\n", error)) << error;
    EXPECT_EQ(Value(selection), 0.0f);
    const fs::path file = mFolder / "bad.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the import opens it.
    std::ofstream(file) << "Spread : 1, 2, x\n";
    DispersionPanel::SetFileChooserProvider([&](const std::string&, bool) { return file.string(); });
    panel.ImportValues();
    // For a file the message has the path in front of the line number; ImportText alone gives just
    // the line.
    EXPECT_EQ(panel.GetLastImportError(), file.string() + " line 1: 'x' is not a number");
}

// What the user sees of a file that is not taken, or not written: the
// editor's message popup opens and names the file and the fault.
TEST_F(DispersionPanelTest, FileErrorsOpenThePopupNamingTheFile)
{
    SetFloats("Spread", {1.0f, 2.0f, 3.0f});
    // The popup is built in the same editor as the panel, so that the panel's messages have
    // somewhere to appear.
    ASSERT_TRUE(Build(R"(<dispersion_panel title="P" x="0" y="0" w="600" h="200" nb-voices="3">)" +
                          ParamNodes(kParams, false) + "</dispersion_panel>" +
                          R"(<message-popup title="MessagePopup" x="0" y="0" w="400" h="200">)" +
                          kyvtest::MessagePopupParts("MessagePopup", 400, 200) + "</message-popup>",
                      700, 300))
        << Error();
    DispersionPanel& panel = Get<DispersionPanel>("P");
    auto& popup = Get<MessagePopup>("MessagePopup");
    const fs::path bad = mFolder / "bad.txt";
    std::ofstream(bad) << "Spread : 1, 2, x\n";
    const fs::path missing = mFolder / "missing.txt";
    // The parent folder is not created, so opening this file for writing fails.
    const fs::path unwritable = mFolder / "no-such-folder" / "out.txt";
    const struct
    {
        fs::path mFile;
        bool mExport;
        std::string mText;
    } cases[] = {
        {bad, false, "Import stopped at " + bad.string() + " line 1: 'x' is not a number. Nothing was changed."},
        {missing, false, "Import failed: " + missing.string() + ": cannot be read. Nothing was changed."},
        {unwritable, true, "Export failed: " + unwritable.string() + " cannot be written."},
    };
    for (const auto& c : cases)
    {
        // Clearing the text and hiding the popup keeps a message from the previous case from
        // satisfying the checks of this one.
        popup.SetMessageText("");
        popup.setVisible(false);
        DispersionPanel::SetFileChooserProvider([&](const std::string&, bool) { return c.mFile.string(); });
        if (c.mExport)
            panel.ExportValues();
        else
            panel.ImportValues();
        EXPECT_EQ(popup.GetMessageText(), c.mText);
        EXPECT_TRUE(popup.isVisible()) << c.mText;
    }
    // The values set at the start are still there after the stopped import, the failed import and
    // the failed export.
    EXPECT_EQ(Floats("Spread"), (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

} // namespace
