// The equaliser editors, the five-point envelope editor, the envelope mixer
// and the reverb screen: their response math, build errors, mouse gestures
// and the pixels they paint.
#include "WidgetTestSupport.h"

#include "basictools/Exception.h"
#include "widgets/ParamEQEditor.h"
#include "widgets/ReverbScreen.h"
#include "widgets/envelopes/EnvelopeEditor.h"
#include "widgets/envelopes/EnvelopeMixer.h"
#include "widgets/toplevel/TooltipManager.h"
#include "widgets/velmora1/DeprecatedParamEQ.h"

#include "basictools/XmlTools.h"

#include <cmath>
#include <stdexcept>

namespace
{
using namespace widgettest;
using Vorlake::JuceVorlakeLib::Envelopes::EnvelopeEditor;
using Vorlake::JuceVorlakeLib::Envelopes::EnvelopeMixer;
namespace eq = Vorlake::JuceVorlakeLib::EqResponse;

// These button sets go into hand-made mouse events. The presses and drags are delivered by calling
// the handlers directly, so the modifiers in the event are all a widget learns about buttons and
// keys.
const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys kRight = juce::ModifierKeys::rightButtonModifier;
// Holds the left button as well as Ctrl, so the envelope editor sees an ordinary left drag with
// the key down.
const juce::ModifierKeys kCtrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// Turns an amplitude ratio into decibels: 10 gives 20 dB, 1 gives 0 dB and about 0.25 gives -12
// dB. A ratio of 0 gives minus infinity, which no EXPECT_NEAR with a finite target accepts.
double Db(double inMagnitude)
{
    return 20.0 * std::log10(inMagnitude);
}

// Disabled, a press on a point selects nothing unless the widget is told to
// react to the mouse anyway; then it selects the point and the release ends it.
template <class Widget>
void ExpectDisabledPressNeedsTheReactOption(Widget& ioWidget, juce::Point<int> inAt, int inPoint)
{
    // The caller must pass a widget with no point selected and the pixel at which inPoint sits.
    // The same press event serves both attempts, so the option is all that differs between them.
    ioWidget.setEnabled(false);
    const auto press = MouseAt(ioWidget, static_cast<float>(inAt.x), static_cast<float>(inAt.y), kLeft);
    ioWidget.mouseDown(press);
    EXPECT_EQ(ioWidget.GetSelectedPoint(), -1);
    ioWidget.SetReactToMouseWhenDisabled(true);
    ioWidget.mouseDown(press);
    EXPECT_EQ(ioWidget.GetSelectedPoint(), inPoint);
    ioWidget.mouseUp(press);
    EXPECT_EQ(ioWidget.GetSelectedPoint(), -1);
    // Puts both switches back, so that the widget is enabled and ignores presses while disabled
    // again; the mixer test goes on pressing the same widget after this.
    ioWidget.SetReactToMouseWhenDisabled(false);
    ioWidget.setEnabled(true);
}

// Builds one child element per name, in the order given. The names go into the XML without
// escaping, so they must not contain quotes or angle brackets.
std::string ParamList(const std::vector<std::string>& inNames)
{
    std::string text;
    for (const std::string& name : inNames)
        text += R"(<multiple_params param=")" + name + R"("/>)";
    return text;
}

// -- Response math -------------------------------------------------------------------------------

TEST(EqResponseTest, FiltersReachTheirGainWhereTheyShould)
{
    struct Case
    {
        eq::BandType mType;
        double mGainDb;
        double mProbeHz;
        double mExpectedDb;
    };
    const std::vector<Case> cases{
        {eq::BandType::kPeak, 12.0, 1000.0, 12.0},       {eq::BandType::kPeak, -12.0, 1000.0, -12.0},
        {eq::BandType::kPeak, 12.0, 20.0, 0.0},          {eq::BandType::kLowShelf, 12.0, 10.0, 12.0},
        {eq::BandType::kLowShelf, -12.0, 10.0, -12.0},   {eq::BandType::kLowShelf, 12.0, 20000.0, 0.0},
        {eq::BandType::kHighShelf, 12.0, 20000.0, 12.0}, {eq::BandType::kHighShelf, -12.0, 20000.0, -12.0},
        {eq::BandType::kHighShelf, -12.0, 10.0, 0.0},
    };
    for (const Case& c : cases)
    {
        const eq::Biquad filter = eq::Design(c.mType, 1000.0, c.mGainDb, 2.0);
        // The 0.3 dB allowance, about 3.5 percent in magnitude, leaves room for a shelf that only
        // approaches its gain at the probe frequency.
        EXPECT_NEAR(Db(eq::Magnitude(filter, c.mProbeHz)), c.mExpectedDb, 0.3)
            << static_cast<int>(c.mType) << " " << c.mGainDb << " dB at " << c.mProbeHz;
    }
}

TEST(EqResponseTest, TablesAxisAndLabels)
{
    // The middle of the axis is 2018 Hz, not the geometric mean of 12 and 20000, which would be
    // about 490 Hz. A position below 0 gives 20 Hz rather than the lower limit of 12 passed in.
    EXPECT_FLOAT_EQ(eq::NormalisedToFrequency(0.5f, 12, 20000), 2018.0f);
    EXPECT_FLOAT_EQ(eq::NormalisedToFrequency(-0.1f, 12, 20000), 20.0f);
    EXPECT_FLOAT_EQ(eq::NormalisedToFrequency(1.0f, 12, 20000), 20000.0f);
    // The inverse must land on the same position again. The list stops at 0.99, so the upper end
    // itself is covered by the forward check alone.
    for (float v : {0.0f, 0.13f, 0.5f, 0.77f, 0.99f})
        EXPECT_NEAR(eq::FrequencyToNormalised(eq::NormalisedToFrequency(v, 12, 20000), 12, 20000), v, 1e-5) << v;
    // Gain is linear in the parameter over 40 dB: 0 is -20 dB, 0.5 is 0 dB and 1 is +20 dB. Later
    // tests lean on this when they treat 0.5 as flat and 1 as a 20 dB lift.
    EXPECT_NEAR(eq::GainDb(1.0f), 20.0f, 1e-5);
    EXPECT_NEAR(eq::GainDb(0.0f), -20.0f, 1e-5);
    EXPECT_NEAR(eq::GainDb(0.5f), 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(eq::TableQ(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(eq::TableQ(1.0f), 20.0f);
    // This factor scales the table's Q for the range 12 to 20000 Hz; the inverted-Q test
    // multiplies by the same number.
    EXPECT_NEAR(eq::QFactor(12, 20000), 0.9500717f, 1e-6);

    // One decimal is kept by cutting, not rounding: 142.37 becomes 142.3, where rounding would
    // give 142.4. From 1000 Hz on the number is in thousands, and a zero decimal is dropped, so
    // 20000 reads 20K.
    const std::vector<std::pair<float, std::string>> labels{
        {12.0f, "12"}, {142.37f, "142.3"}, {1600.0f, "1.6K"}, {20000.0f, "20K"}, {1000.0f, "1K"}};
    for (const auto& [frequency, text] : labels)
        EXPECT_EQ(eq::FormatFrequency(frequency), text);

    // +30 dB at the top margin, -30 dB at the bottom, clamped beyond.
    eq::Axis axis;
    // With a height of 160 and one pixel of top margin, 60 dB span 159 pixels. A level of 0 dB
    // therefore falls at 160 - 30 * 159 / 60 = 80.5, the row the drawing tests look for.
    axis.mWidth = 300;
    axis.mHeight = 160;
    EXPECT_FLOAT_EQ(axis.LevelToY(30.0), 1.0f);
    EXPECT_FLOAT_EQ(axis.LevelToY(-30.0), 160.0f);
    EXPECT_FLOAT_EQ(axis.LevelToY(45.0), 1.0f);
    EXPECT_FLOAT_EQ(axis.FrequencyToX(12.0), 0.0f);
}

// -- Five-band editor ------------------------------------------------------------------------------

class ParamEQTest : public WidgetBuildTest
{
protected:
    // Every On switch starts at 1 and everything else at 0.5, which is a gain of 0 dB, so a new
    // editor shows five active but flat bands. The first letter decides, so a new parameter whose
    // name starts with O would be switched on too. Sel has five entries, so band i is the value i
    // / 4.
    ParamEQTest()
    {
        for (const char* name : {"F0", "G0", "On0", "F1", "G1", "Q1", "On1", "F2", "G2", "Q2", "On2", "F3", "G3", "Q3",
                                 "On3", "F4", "G4", "On4"})
        {
            const float value = name[0] == 'O' ? 1.0f : 0.5f;
            mModel.Add({name, name, {}, value, value});
        }
        mModel.Add({"Sel", "Sel", {"1", "2", "3", "4", "5"}, 0.0f, 0.0f});
    }
    // Bands 0 and 4 are shelves and have no Q, which makes 2 * 3 + 3 * 4 = 18 names. Sel is
    // optional and goes last, so adding it does not shift the others.
    static std::vector<std::string> Names(bool inSelected)
    {
        std::vector<std::string> names{"F0", "G0",  "On0", "F1", "G1", "Q1",  "On1", "F2", "G2",
                                       "Q2", "On2", "F3",  "G3", "Q3", "On3", "F4",  "G4", "On4"};
        if (inSelected)
            names.push_back("Sel");
        return names;
    }
    // Failure is thrown because the ASSERT macros of GoogleTest return from the function without a
    // value and cannot be used where a reference is returned. The exception ends the test and
    // carries the builder's message with it.
    ParamEQ& Eq(const std::string& inAttributes = {}, bool inSelected = true)
    {
        const std::string node = R"(<param-eq title="EQ" x="0" y="0" w="300" h="160" color="FFFF0000" )" +
                                 inAttributes + ">" + ParamList(Names(inSelected)) + "</param-eq>";
        if (!Build(node))
            throw std::runtime_error(Error());
        return Get<ParamEQ>("EQ");
    }
    // Goes through the model, not the widget, so the tests see how the editor follows a change
    // made elsewhere.
    void Set(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
};

// The zero line count is tried twice, through the XML and through the constructor, since a caller
// without XML must be stopped as well. The text from the builder is matched in part because it has
// a location in front; the constructor's text must match exactly.
TEST_F(ParamEQTest, CountsThatWouldDivideAndShortListsAreRefused)
{
    EXPECT_FALSE(Build(R"(<param-eq title="EQ" x="0" y="0" w="300" h="160" freq-lines="0">)" + ParamList(Names(false)) +
                       "</param-eq>"));
    EXPECT_NE(Error().find(" : mNumGridLines must be greater than 0. ParamEQEditor"), std::string::npos) << Error();
    ParamEQAttributes noLines;
    noLines.mFrequencyLines = 0;
    // A standard runtime error with exactly this text, not a located CException.
    try
    {
        // The parameter list is empty as well, yet the complaint must be about the grid lines, so
        // that check has to come before any use of the parameters.
        ParamEQ refused("EQ", noLines, nullptr, {});
        ADD_FAILURE() << "no error for a grid without frequency lines";
    }
    catch (const Vorlake::CException& inError)
    {
        // This handler stands ahead of the one for std::runtime_error so that a CException cannot
        // be taken for the plain error, whatever the relation between the two classes.
        ADD_FAILURE() << "CException: " << inError.what();
    }
    catch (const std::runtime_error& inError)
    {
        EXPECT_STREQ(inError.what(), "mNumGridLines must be greater than 0. ParamEQEditor");
    }

    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(dB-lines="0")", "dB-lines must not be 0"},
        {R"(pin-image="nothere.png")", "Can't find image nothere.png for param-eq "},
    };
    for (const auto& [attributes, message] : cases)
    {
        EXPECT_FALSE(Build(R"(<param-eq title="EQ" x="0" y="0" w="300" h="160" )" + attributes + ">" +
                           ParamList(Names(false)) + "</param-eq>"));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
    // Dropping On4 leaves 17 of the 18 names, one below the minimum. The selection parameter is
    // not part of that count.
    std::vector<std::string> shortList = Names(false);
    shortList.pop_back();
    EXPECT_FALSE(Build(R"(<param-eq title="EQ" x="0" y="0" w="300" h="160">)" + ParamList(shortList) + "</param-eq>"));
    EXPECT_NE(Error().find("needs 18 parameters, 17 given"), std::string::npos) << Error();
}

// With all gains at 0.5 the total response is 0 dB at every frequency, so the curve must have no
// height and lie at 80.5, halfway between 1 and 160.
TEST_F(ParamEQTest, FlatBandsDrawAStraightLineAtZeroDecibels)
{
    ParamEQ& widget = Eq();
    const juce::Rectangle<float> bounds = widget.GetCurvePath().getBounds();
    EXPECT_NEAR(bounds.getY(), 80.5f, 0.01f);
    EXPECT_NEAR(bounds.getHeight(), 0.0f, 0.01f);
    EXPECT_GT(bounds.getWidth(), 290.0f);
    // The fill is the thin band between the line and half of the usable height.
    EXPECT_NEAR(widget.GetFillPath().getBounds().getY(), 79.5f, 0.01f);
    EXPECT_NEAR(widget.GetFillPath().getBounds().getBottom(), 80.5f, 0.01f);

    const juce::Image image = sctest::Paint(*mRoot, "param_eq_flat");
    // The line at 80.5 runs through the middle of pixel row 80. The pixel at (350, 250) lies
    // outside the 300 x 160 editor and stands for the bare background.
    EXPECT_EQ(image.getPixelAt(150, 80).getRed(), 255);
    EXPECT_GT(image.getPixelAt(150, 80).getAlpha(), 200);
    EXPECT_EQ(image.getPixelAt(150, 60), image.getPixelAt(350, 250)) << "nothing above the line off the grid";

    // A band switched off hides its point and drops out of the curve.
    Set("G2", 1.0f);
    EXPECT_LT(widget.GetCurvePath().getBounds().getY(), 40.0f);
    Set("On2", 0.0f);
    EXPECT_FALSE(widget.GetPoint(2).isVisible());
    EXPECT_NEAR(widget.GetCurvePath().getBounds().getY(), 80.5f, 0.01f);
    EXPECT_FLOAT_EQ(Value("G2"), 1.0f);
}

// The other bands are switched off so that the total response is the shelf's own. It must show the
// full 20 dB at 20 Hz and nothing at 20 kHz.
TEST_F(ParamEQTest, LowShelfAloneLiftsTheLeftEnd)
{
    ParamEQ& widget = Eq();
    for (const char* on : {"On1", "On2", "On3", "On4"})
        Set(on, 0.0f);
    Set("G0", 1.0f);
    EXPECT_NEAR(Db(eq::TotalMagnitude(widget.GetBands(), 20.0)), 20.0, 0.5);
    EXPECT_NEAR(Db(eq::TotalMagnitude(widget.GetBands(), 20000.0)), 0.0, 0.5);
    // The point and the curve use different vertical scales. The point follows the parameter, so a
    // gain of 1 puts it at the very top, y = 1, while the curve is drawn on the 30 dB axis and
    // reaches just 27.5 for the same 20 dB.
    EXPECT_EQ(widget.GetPoint(0).GetCentre().y, 1) << "the point sits at the top margin";

    const juce::Image image = sctest::Paint(*mRoot, "param_eq_low_shelf");
    // +20 dB is at y = 160 - 50 * 159 / 60 = 27.5; 0 dB at 80.5.
    EXPECT_EQ(image.getPixelAt(3, 27).getRed(), 255);
    EXPECT_GT(image.getPixelAt(3, 27).getAlpha(), 200);
    EXPECT_GT(image.getPixelAt(290, 80).getAlpha(), 200);
}

// Three frequency lines divide the logarithmic axis into thirds. The ratio is 1666, the whole part
// of 20000 / 12, and its cube root is about 11.86, so the first inner line is near 142 Hz.
TEST_F(ParamEQTest, FrequencyGridLinesSpanThePlot)
{
    ParamEQ& widget = Eq(R"(freq-lines="3")");
    const juce::Image image = sctest::Paint(*mRoot, "param_eq_frequency_grid");
    // The first inner line, at 12 x 1666^(1/3) Hz, dashed from the top margin down.
    const double f1 = 12.0 * std::pow(10.0, std::log10(1666.0) / 3.0);
    const int x = static_cast<int>(widget.GetAxis().FrequencyToX(f1));
    // Against the same row 20 pixels aside, which shows the background there.
    int marked = 0;
    // Rows 2 to 59 stay clear of the 0 dB curve at 80.5. A horizontal grid line crosses both
    // compared columns and so does not count as a mark. The dashes leave gaps, which is why a
    // little more than half of the 58 rows is enough.
    for (int y = 2; y < 60; ++y)
        marked += image.getPixelAt(x, y) != image.getPixelAt(x + 20, y) ? 1 : 0;
    EXPECT_GT(marked, 30) << "a dashed grid line over the upper plot at x = " << x;
    EXPECT_EQ(image.getPixelAt(x + 20, 30), image.getPixelAt(350, 250)) << "nothing beside it";
}

// Q1 at 0 with the inversion reads as 1, the end of the table where Q is 20, and the factor for 12
// to 20000 Hz brings it to about 19. Without the inversion the table would give 1.
TEST_F(ParamEQTest, InvertedQReadsTheValueFromTheTop)
{
    ParamEQ& widget = Eq(R"(inverted-q="1")");
    Set("Q1", 0.0f);
    const eq::Band& band = widget.GetBands()[1];
    const eq::Biquad expected = eq::Design(eq::BandType::kPeak, band.mHz, 0.0, 20.0 * 0.9500717);
    // The band's gain is 0 dB, where a peak filter is flat whatever its Q, so the magnitude could
    // not tell the two readings apart. A feedback coefficient still depends on Q.
    EXPECT_NEAR(band.mFilter.mA2, expected.mA2, 1e-9);
}

// The points are components of their own, so the event positions are local to the point and not to
// the editor. The last two numbers of a drag event are where the button went down; the difference
// from the current position is the movement.
TEST_F(ParamEQTest, DraggingAndDoubleClickingPointsWriteTheBand)
{
    ParamEQ& widget = Eq();
    std::vector<std::string> events;
    JournalEdits(mModel, events);

    // A press selects the band and writes the selection as index / 4.
    Envelopes::DraggablePoint& two = widget.GetPoint(2);
    two.mouseDown(MouseAt(two, 5, 5, kLeft));
    EXPECT_EQ(widget.GetSelectedBand(), 2u);
    EXPECT_TRUE(two.GetStyle().mCircled);
    EXPECT_FLOAT_EQ(Value("Sel"), 0.5f);

    // A left drag moves frequency and gain with the point's centre.
    const juce::Point<int> start = two.GetCentre();
    two.mouseDrag(MouseEventAt(two, 45.0f, 35.0f, kLeft, 5.0f, 5.0f));
    const eq::Axis& axis = widget.GetAxis();
    EXPECT_NEAR(Value("F2"), axis.XToBandValue(widget.GetBands()[2], static_cast<float>(start.x + 40)), 1e-5);
    EXPECT_NEAR(Value("G2"), 1.0f - static_cast<float>(start.y + 30 - 1) / 159.0f, 1e-5);
    EXPECT_GT(Value("F2"), 0.5f);
    EXPECT_LT(Value("G2"), 0.5f);

    // A right drag changes the Q of a bell by the drag over the usable height...
    Envelopes::DraggablePoint& one = widget.GetPoint(1);
    one.mouseDown(MouseAt(one, 5, 5, kRight));
    one.mouseDrag(MouseEventAt(one, 5.0f, 35.0f, kRight, 5.0f, 5.0f));
    // Thirty pixels down over a usable height of 159 take 0.19 off the Q, from 0.5 to about 0.31.
    // The frequency must stay put, which shows that the right button leaves the point's position
    // alone.
    EXPECT_NEAR(Value("Q1"), 0.5f - 30.0f / 159.0f, 1e-5);
    EXPECT_FLOAT_EQ(Value("F1"), 0.5f);
    // ... and nothing on a shelf.
    events.clear();
    Envelopes::DraggablePoint& zero = widget.GetPoint(0);
    zero.mouseDown(MouseAt(zero, 5, 5, kRight));
    zero.mouseDrag(MouseEventAt(zero, 25.0f, 35.0f, kRight, 5.0f, 5.0f));
    EXPECT_FLOAT_EQ(Value("F0"), 0.5f);
    EXPECT_FLOAT_EQ(Value("G0"), 0.5f);
    EXPECT_EQ(events, std::vector<std::string>{}) << "the selection is written without notification";

    // A left double click resets the gain to 0 dB; a right one does nothing.
    Set("G3", 0.9f);
    // The journal is read after the left double click to check that the reset reaches the model's
    // listeners as an edit of G3, not just the stored value.
    Envelopes::DraggablePoint& three = widget.GetPoint(3);
    three.mouseDoubleClick(MouseAt(three, 5, 5, kRight));
    EXPECT_FLOAT_EQ(Value("G3"), 0.9f);
    three.mouseDoubleClick(MouseAt(three, 5, 5, kLeft));
    EXPECT_FLOAT_EQ(Value("G3"), 0.5f);
    EXPECT_EQ(events.back(), "G3=0.5");
}

// Without Sel the editor has nowhere to keep a selection, so it stays at band 0 and draws no ring.
// With Sel, the value 0.75 times 4 gives band 3, and the ring must follow without any press.
TEST_F(ParamEQTest, WithoutASelectedBandParameterPressesCircleNothing)
{
    ParamEQ& widget = Eq({}, false);
    Envelopes::DraggablePoint& two = widget.GetPoint(2);
    two.mouseDown(MouseAt(two, 5, 5, kLeft));
    EXPECT_EQ(widget.GetSelectedBand(), 0u);
    EXPECT_FALSE(two.GetStyle().mCircled);
    // The selection parameter changed from outside moves the ring.
    ParamEQ& selected = Eq();
    Set("Sel", 0.75f);
    EXPECT_EQ(selected.GetSelectedBand(), 3u);
    EXPECT_TRUE(selected.GetPoint(3).GetStyle().mCircled);
    EXPECT_FALSE(selected.GetPoint(0).GetStyle().mCircled);
}

// -- Older four-band editor ---------------------------------------------------------------------------

class DeprecatedParamEQTest : public ParamEQTest
{
protected:
    // Four bands need 3 + 4 + 4 + 3 = 14 names. The last shelf keeps the names F4, G4 and On4, and
    // the third bell is left out, so marker 3 belongs to F2 and marker 4 to F4.
    static std::vector<std::string> OldNames()
    {
        return {"F0", "G0", "On0", "F1", "G1", "Q1", "On1", "F2", "G2", "Q2", "On2", "F4", "G4", "On4"};
    }
    // Builds from a file as WidgetBuildTest does, but lets the test choose the product, the slot
    // and the shared components, which together decide the editor class and the tooltips. Each
    // call replaces the builder and the view, so pointers and references to widgets from an
    // earlier call must not be used afterwards.
    bool BuildFor(const std::string& inComponents, const std::string& inProduct, int inSlot,
                  const std::string& inShared = {})
    {
        // The builder goes first because it was given a raw pointer to the view that the next line
        // replaces.
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before BuildUI opens it.
        std::ofstream(path) << "<rootnode>" << inShared << "<components x=\"0\" y=\"0\">" << inComponents
                            << "</components></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel, inSlot);
        return mBuilder->BuildUI(path.string(), inProduct, {}, true, nullptr);
    }
    // The colour is pure green, which the marker test looks for as an exact pixel value. The
    // product and slot are the pair that selects the older editor.
    DeprecatedParamEQ& Old(const std::string& inAttributes)
    {
        if (!BuildFor(R"(<param-eq title="EQ" x="0" y="0" w="300" h="160" color="FF00FF00" )" + inAttributes + ">" +
                          ParamList(OldNames()) + "</param-eq>",
                      "Velmora", 1))
            throw std::runtime_error(Error());
        return Get<DeprecatedParamEQ>("EQ");
    }
};

// The class depends on product and slot together: changing either one gives the current editor.
// The node lists all 18 names, so the same text suits both editors and shows that the older one
// takes 14 as a minimum, not as an exact count.
TEST_F(DeprecatedParamEQTest, OnlyThePianoProductInAnInstrumentSlotGetsTheOlderEditor)
{
    const std::string node =
        R"(<param-eq title="EQ" x="0" y="0" w="300" h="160">)" + ParamList(Names(false)) + "</param-eq>";
    ASSERT_TRUE(BuildFor(node, "Velmora", 1)) << Error();
    EXPECT_NE(dynamic_cast<DeprecatedParamEQ*>(mBuilder->FindComponent("EQ")), nullptr);
    ASSERT_TRUE(BuildFor(node, "Velmora", 0)) << Error();
    EXPECT_NE(dynamic_cast<ParamEQ*>(mBuilder->FindComponent("EQ")), nullptr);
    ASSERT_TRUE(BuildFor(node, "Other", 1)) << Error();
    EXPECT_NE(dynamic_cast<ParamEQ*>(mBuilder->FindComponent("EQ")), nullptr);

    // A frequency range must come as a pair. The ratio is taken in whole numbers, so 1500 / 1000
    // counts as 1 and is refused, and 12 / 20000 counts as 0.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(min-freq="20")", "One of the attributes (freq-min or freq-max) is not defined"},
        // The axis needs max-freq / min-freq of 2 or more, in integers.
        {R"(min-freq="1000" max-freq="1500")", "min-freq must be above 0 and max-freq at least twice min-freq"},
        {R"(min-freq="20000" max-freq="12")", "min-freq must be above 0 and max-freq at least twice min-freq"},
        {R"(min-freq="0" max-freq="12")", "min-freq must be above 0 and max-freq at least twice min-freq"},
        {R"(freq-lines="0")", "freq-lines must be greater than 0"},
        {R"(dB-lines="0")", "dB-lines must not be 0"},
        {R"(pin-image="nothere.png")", "Can't find image nothere.png for param-eq "},
    };
    for (const auto& [attributes, message] : cases)
    {
        EXPECT_FALSE(BuildFor(R"(<param-eq title="EQ" x="0" y="0" w="300" h="160" )" + attributes + ">" +
                                  ParamList(OldNames()) + "</param-eq>",
                              "Velmora", 1));
        EXPECT_NE(Error().find(message), std::string::npos) << attributes << ": " << Error();
    }
    std::vector<std::string> shortList = OldNames();
    shortList.pop_back();
    EXPECT_FALSE(BuildFor(R"(<param-eq title="EQ" x="0" y="0" w="300" h="160">)" + ParamList(shortList) + "</param-eq>",
                          "Velmora", 1));
    EXPECT_NE(Error().find("needs 14 parameters, 13 given"), std::string::npos) << Error();

    // The attribute reader itself refuses a missing pin image, for any caller.
    ASSERT_TRUE(BuildFor(R"(<param-eq title="EQ" x="0" y="0" w="300" h="160">)" + ParamList(OldNames()) + "</param-eq>",
                         "Velmora", 1))
        << Error();
    const XmlDocument document(R"(<param-eq pin-image="nothere.png"/>)", false, "pin.xml");
    // Both messages are collected before the loop starts. Calling the readers directly shows that
    // the check belongs to them and does not depend on the builder having run it.
    for (const std::string& text :
         {guitest::MessageOf(
              [&] { DeprecatedParamEQ::GetParamEQAttribute(*document.GetRoot(), mBuilder->GetShared()); }),
          guitest::MessageOf([&] { ParamEQ::GetParamEQAttribute(*document.GetRoot(), mBuilder->GetShared()); })})
        EXPECT_NE(text.find("Can't find image nothere.png for param-eq "), std::string::npos) << text;
}

// With a message manager the older editor's bands show parameter tooltips;
// the current editor takes no part in them.
TEST_F(DeprecatedParamEQTest, OnlyTheOlderEditorJoinsTheParameterTooltips)
{
    // The product is the same in both rounds, so the slot alone decides the class: 1 builds the
    // older editor from 14 names, 0 the current one from 18. The trace names the slot in a failure
    // message.
    for (const int slot : {1, 0})
    {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(BuildFor(R"(<param-eq title="EQ" x="0" y="0" w="300" h="160">)" +
                                 ParamList(slot == 1 ? OldNames() : Names(false)) + "</param-eq>",
                             "Velmora", slot, "<sharedcomponents><messagemanager/></sharedcomponents>"))
            << Error();
        const ParamTooltipManager* manager = mBuilder->GetShared().mParamTooltipManager;
        // Stops here if the shared section produced no manager, because the next line calls
        // through the pointer.
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->FindView(mBuilder->FindComponent("EQ")) != nullptr, slot == 1);
    }
}

// Unlike the points of the current editor, these markers are drawn by the editor itself and jump
// to the mouse on the press, with no drag needed. Markers count from 1 and -1 means none, so
// marker 2 is element 1 of GetBands() and writes F1, G1 and Q1.
TEST_F(DeprecatedParamEQTest, APressOnAMarkerMovesTheBandAtOnce)
{
    // Spreads the four markers along the axis before the editor is built; at equal values they
    // would lie on top of each other and a press could not single one out.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, float>>{{"F0", 0.1f}, {"F1", 0.4f}, {"F2", 0.6f}, {"F4", 0.9f}})
        Set(name, value);
    DeprecatedParamEQ& widget = Old(R"(draw-grid="0")");
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    const juce::Point<float> centre = widget.GetMarkerCentre(2);
    // An offset of (3, 2) has a squared distance of at most 13, well inside the limit of 30, yet
    // is far enough from the centre to show that the band takes the position of the mouse.
    const juce::Point<int> at(static_cast<int>(centre.x) + 3, static_cast<int>(centre.y) + 2);
    widget.mouseDown(MouseAt(widget, static_cast<float>(at.x), static_cast<float>(at.y), kLeft));
    EXPECT_EQ(widget.GetSelectedBand(), 2);
    EXPECT_NEAR(Value("G1"), 1.0f - static_cast<float>(at.y - 1) / 159.0f, 1e-5);
    EXPECT_NEAR(Value("F1"), widget.GetAxis().XToBandValue(widget.GetBands()[1], static_cast<float>(at.x)), 1e-5);
    EXPECT_EQ(events.front(), "begin F1");
    widget.mouseUp(MouseAt(widget, static_cast<float>(at.x), static_cast<float>(at.y), kLeft));
    EXPECT_EQ(widget.GetSelectedBand(), -1);
    // The edit covers all three parameters of the bell, opened with F1 and closed with Q1, even
    // though the press changes just frequency and gain.
    EXPECT_EQ(events.back(), "end Q1");

    // The hit limit is a squared distance of 3 x point size (30): 6 pixels miss.
    const juce::Point<float> four = widget.GetMarkerCentre(4);
    // The cast cuts off up to a pixel. So 5 pixels give at most 25 + 1 = 26, a hit, and 7 pixels
    // are still more than 6 away, over 36, a miss.
    EXPECT_EQ(widget.HitTest({static_cast<int>(four.x) + 5, static_cast<int>(four.y)}), 4);
    EXPECT_EQ(widget.HitTest({static_cast<int>(four.x) + 7, static_cast<int>(four.y)}), -1);
    // A disabled editor ignores presses unless it is told to react to them.
    widget.setEnabled(false);
    // Keeps a copy of the position, since the accepted press two pixels to the right has to move
    // the marker away from it.
    const juce::Point<float> before = widget.GetMarkerCentre(4);
    const auto pressFour = MouseAt(widget, four.x + 2.0f, four.y, kLeft);
    widget.mouseDown(pressFour);
    EXPECT_EQ(widget.GetSelectedBand(), -1);
    widget.SetReactToMouseWhenDisabled(true);
    widget.mouseDown(pressFour);
    EXPECT_EQ(widget.GetSelectedBand(), 4);
    widget.mouseUp(pressFour);
    EXPECT_NE(widget.GetMarkerCentre(4), before);
    widget.setEnabled(true);
    // A band that is off has no marker and cannot be hit.
    Set("On4", 0.0f);
    // The spot is the marker's centre before that press. The marker has moved about two pixels
    // since, which would still be a hit, so the miss comes from the band being off.
    EXPECT_EQ(widget.HitTest({static_cast<int>(four.x), static_cast<int>(four.y)}), -1);

    const juce::Image image = sctest::Paint(*mRoot, "param_eq_older");
    const juce::Point<float> marker = widget.GetMarkerCentre(3);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(marker.x), static_cast<int>(marker.y)).getARGB(), 0xFF00FF00u);
}

// Without draw-grid="0" the plot gives up room for its labels. Of the 160 pixels, 5 at the top and
// 14 at the bottom are taken, so the levels run from row 146 up to row 5, which is 141 pixels for
// 80 dB.
TEST_F(DeprecatedParamEQTest, TheGridHasItsMarginsAndLabels)
{
    DeprecatedParamEQ& widget = Old("");
    EXPECT_EQ(widget.GetAxis().mLeft, 35);
    EXPECT_EQ(widget.GetAxis().mBottom, 14);
    EXPECT_EQ(widget.GetAxis().mRight, 10);
    EXPECT_EQ(widget.GetAxis().mTop, 5);
    const juce::Image image = sctest::Paint(*mRoot, "param_eq_older_grid");
    // The 0 dB line of the level grid in the colour: y = 146 - 40 * 141 / 80.
    const int zero = static_cast<int>(widget.GetAxis().LevelToY(0.0, false));
    // The formula gives 75.5 and the cast cuts it to 75.
    EXPECT_EQ(zero, 75);
    EXPECT_GT(image.getPixelAt(200, zero).getGreen(), 100);
    // Labels sit in the left margin.
    bool label = false;
    // Searches a small block beside the 0 dB line rather than one pixel, because the exact shape
    // of the digits depends on the font.
    for (int x = 0; x < 30; ++x)
        for (int y = zero - 4; y < zero + 4; ++y)
            label = label || image.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_TRUE(label);
}

// -- Five-point envelope editor -------------------------------------------------------------------

class EnvelopeEditorTest : public WidgetBuildTest
{
protected:
    // The levels rise from 0 to 1, fall to 0.6, hold and return to 0, with every duration at 0.5.
    // D4b differs from D4 so that the switch by Sel can be seen in the position of the last point.
    EnvelopeEditorTest()
    {
        const std::vector<std::pair<const char*, float>> values{{"L0", 0.0f}, {"D1", 0.5f},  {"L1", 1.0f}, {"D2", 0.5f},
                                                                {"L2", 0.6f}, {"D3", 0.5f},  {"L3", 0.6f}, {"D4", 0.5f},
                                                                {"L4", 0.0f}, {"D4b", 0.3f}, {"Sel", 0.0f}};
        for (const auto& [name, value] : values)
            mModel.Add({name, name, {}, value, value});
    }
    // The window shows 1.06 level units, with 0.03 beyond each end. At a height of 107, its 106
    // pixels make exactly 100 per unit: level 1 is at y = 3, level 0 at y = 103 and level 0.6 at y
    // = 43.
    EnvelopeEditor& Editor(const std::string& inAttributes = {})
    {
        // 301 x 107: one level unit is 100 pixels.
        const std::string node =
            R"(<envelopeeditor title="Env" x="0" y="0" w="301" h="107" line-color="FF2080FF" )" + inAttributes + ">" +
            ParamList({"L0", "D1", "L1", "D2", "L2", "D3", "L3", "D4", "L4", "D4b", "Sel"}) + "</envelopeeditor>";
        if (!Build(node))
            throw std::runtime_error(Error());
        return Get<EnvelopeEditor>("Env");
    }
    // Presses at a point's pixel and drags by (dx, dy) pixels.
    void Drag(EnvelopeEditor& ioEditor, juce::Point<int> inFrom, int inDx, int inDy, juce::ModifierKeys inMods)
    {
        const auto x = static_cast<float>(inFrom.x);
        const auto y = static_cast<float>(inFrom.y);
        ioEditor.mouseDown(MouseEventAt(ioEditor, x, y, inMods, x, y));
        ioEditor.mouseDrag(
            MouseEventAt(ioEditor, x + static_cast<float>(inDx), y + static_cast<float>(inDy), inMods, x, y));
    }
};

// Each x adds to the one before it, so changing one duration moves all later points. A duration of
// 0.5 takes 35 pixels here: 3, 38 and 73 for the first three points.
TEST_F(EnvelopeEditorTest, PointsSitOnTheirTimesAndLevels)
{
    EnvelopeEditor& editor = Editor();
    EXPECT_EQ(editor.GetPointPixel(1), juce::Point<int>(3, 103));
    EXPECT_EQ(editor.GetPointPixel(2), juce::Point<int>(38, 3)) << "level 1 sits 0.03 / 1.06 inside the top";
    EXPECT_EQ(editor.GetPointPixel(3), juce::Point<int>(73, 43));
    // Point 4 is at about 108, so 35 pixels for D4 leave a gap of about 14. With Sel at 1 the last
    // duration is D4b, 0.3 instead of 0.5, which brings the point 14 pixels nearer, to 143.
    EXPECT_EQ(editor.GetPointPixel(5), juce::Point<int>(157, 103)) << "after the fixed gap";
    // A selector other than 0 shows the alternative last duration.
    mModel.SetValue(mModel.FindId("Sel"), 1.0f, true);
    EXPECT_EQ(editor.GetPointPixel(5), juce::Point<int>(143, 103));

    const juce::Image image = sctest::Paint(*mRoot, "envelope_editor");
    const juce::Colour background = image.getPixelAt(350, 250);
    // The pixel (55, 23) is halfway between (38, 3) and (73, 43). The last check looks right of
    // point 5, where no line may be drawn.
    EXPECT_GT(image.getPixelAt(55, 23).getBlue(), background.getBlue() + 100) << "the line from point 2 to point 3";
    EXPECT_GT(image.getPixelAt(73, 43).getBlue(), background.getBlue() + 100) << "point 3";
    EXPECT_EQ(image.getPixelAt(250, 10), background);
}

// Point n owns the duration D(n-1) and the level L(n-1); point 1 has a level alone. A plain left
// drag follows the mouse, Ctrl or the right button slows it to a fifth, and a mouse-precision of
// -2 halves it.
TEST_F(EnvelopeEditorTest, DragsMovePointsByTheMouseOverThePrecision)
{
    struct Case
    {
        const char* mAttributes;
        int mPoint;
        int mDx, mDy;
        juce::ModifierKeys mMods;
        const char* mDuration;
        const char* mLevel;
        float mDurationMoves; // fraction of the mouse movement
        float mLevelMoves;
    };
    const std::vector<Case> cases{
        {"", 3, 20, 20, kLeft, "D2", "L2", 1.0f, 1.0f},
        {"", 3, 20, 20, kCtrl, "D2", "L2", 0.2f, 0.2f},
        {"", 3, 20, 20, kRight, "D2", "L2", 0.2f, 0.2f},
        {R"(mouse-precision="-2")", 4, 20, 20, kLeft, "D3", "L3", 0.5f, 0.5f},
        {"", 1, 50, -30, kLeft, nullptr, "L0", 0.0f, 1.0f},
        {R"(y5-locked="true")", 5, 30, -40, kLeft, "D4", "L4", 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The model outlives each case although the editor is rebuilt, so every value that a case
        // can write goes back to its start. L1 is missing from the list because no case drags
        // point 2.
        for (const auto& [name, value] : std::vector<std::pair<const char*, float>>{{"L0", 0.0f},
                                                                                    {"D1", 0.5f},
                                                                                    {"D2", 0.5f},
                                                                                    {"L2", 0.6f},
                                                                                    {"D3", 0.5f},
                                                                                    {"L3", 0.6f},
                                                                                    {"D4", 0.5f},
                                                                                    {"L4", 0.0f}})
            mModel.SetValue(mModel.FindId(name), value, false);
        EnvelopeEditor& editor = Editor(c.mAttributes);
        const juce::Point<int> from = editor.GetPointPixel(c.mPoint);
        const juce::Point<float> before = editor.GetPointValue(c.mPoint);
        const float duration = c.mDuration ? Value(c.mDuration) : 0.0f;
        const float level = Value(c.mLevel);
        Drag(editor, from, c.mDx, c.mDy, c.mMods);
        EXPECT_EQ(editor.GetSelectedPoint(), c.mPoint);
        // Subtracting two converted pixels cancels the origin and leaves the movement in model
        // units, with up as positive. For point 3, 20 pixels down are -0.2, so L2 goes from 0.6 to
        // 0.4, or to 0.56 at a fifth of the speed.
        const juce::Point<float> moved =
            editor.PixelToValue(from + juce::Point<int>(c.mDx, c.mDy)) - editor.PixelToValue(from);
        if (c.mDuration)
        {
            // The expected value is clamped because the editor must hold a parameter within 0 to 1
            // however far the mouse goes.
            EXPECT_NEAR(Value(c.mDuration), std::clamp(duration + moved.x * c.mDurationMoves, 0.0f, 1.0f), 1e-5)
                << c.mAttributes << " point " << c.mPoint;
        }
        EXPECT_NEAR(Value(c.mLevel), std::clamp(level + moved.y * c.mLevelMoves, 0.0f, 1.0f), 1e-5)
            << c.mAttributes << " point " << c.mPoint;
        if (c.mPoint == 1)
        {
            EXPECT_FLOAT_EQ(editor.GetPointValue(1).x, before.x) << "point 1 keeps its time";
        }
    }
}

// An edit opens on the press and closes on the release, for the duration and the level of the
// point together. A press that hits nothing must open none, and the drag and release after it must
// stay silent too.
TEST_F(EnvelopeEditorTest, GesturesFrameTheDragAndMissesChangeNothing)
{
    EnvelopeEditor& editor = Editor();
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    // The nearest point to this press is far off: point 5 is at (157, 103) and point 2 at (38, 3).
    editor.mouseDown(MouseAt(editor, 290.0f, 5.0f, kLeft));
    EXPECT_EQ(editor.GetSelectedPoint(), -1);
    editor.mouseDrag(MouseEventAt(editor, 250.0f, 50.0f, kLeft, 290.0f, 5.0f));
    editor.mouseUp(MouseAt(editor, 250.0f, 50.0f, kLeft));
    EXPECT_TRUE(events.empty());

    const juce::Point<int> five = editor.GetPointPixel(5);
    Drag(editor, five, 10, 0, kLeft);
    // The release is far from the point on purpose: it must close the edit wherever the mouse is.
    // Both parameters are framed although the drag was purely sideways.
    editor.mouseUp(MouseAt(editor, 0.0f, 0.0f, kLeft));
    EXPECT_EQ(events, (std::vector<std::string>{"begin D4", "begin L4", "end D4", "end L4"}));

    // All durations 0 and equal levels: the press takes the lowest point.
    for (const char* name : {"D1", "D2", "D3"})
        mModel.SetValue(mModel.FindId(name), 0.0f, false);
    for (const char* name : {"L0", "L1", "L2", "L3"})
        mModel.SetValue(mModel.FindId(name), 0.5f, false);
    // The values above were written with false as the last argument, so the editor is told to read
    // the model again before its pixels are compared.
    editor.UpdateViewFromModel(-1);
    EXPECT_EQ(editor.GetPointPixel(1), editor.GetPointPixel(4));
    const juce::Point<int> one = editor.GetPointPixel(1);
    editor.mouseDown(MouseAt(editor, static_cast<float>(one.x), static_cast<float>(one.y), kLeft));
    EXPECT_EQ(editor.GetSelectedPoint(), 1);
    editor.mouseUp(MouseAt(editor, static_cast<float>(one.x), static_cast<float>(one.y), kLeft));

    ExpectDisabledPressNeedsTheReactOption(editor, one, 1);
}

// All eleven parameters are required, the alternative duration and its selector included. A value
// for y5-locked that is no boolean must be refused by name instead of being read as off.
TEST_F(EnvelopeEditorTest, BadAttributesAndShortListsAreRefused)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(mouse-precision="0")", "must not be 0"},
        {R"(mouse-precision-finetune="0")", "must not be 0"},
        {R"(y5-locked="yes")", "y5-locked"},
    };
    for (const auto& [attributes, message] : cases)
    {
        EXPECT_FALSE(Build(R"(<envelopeeditor title="Env" x="0" y="0" w="430" h="107" )" + attributes + ">" +
                           ParamList({"L0", "D1", "L1", "D2", "L2", "D3", "L3", "D4", "L4", "D4b", "Sel"}) +
                           "</envelopeeditor>"));
        EXPECT_NE(Error().find(message), std::string::npos) << attributes << ": " << Error();
    }
    EXPECT_FALSE(Build(R"(<envelopeeditor title="Env" x="0" y="0" w="430" h="107">)" +
                       ParamList({"L0", "D1", "L1", "D2", "L2", "D3", "L3", "D4", "L4", "D4b"}) + "</envelopeeditor>"));
    EXPECT_NE(Error().find("needs 11 parameters, 10 given"), std::string::npos) << Error();
}

// -- Envelope mixer -----------------------------------------------------------------------------

class EnvelopeMixerTest : public WidgetBuildTest
{
protected:
    // With everything at 0 the five points lie on top of each other at the left corner, and tests
    // move the ones they need.
    EnvelopeMixerTest()
    {
        for (const std::string& name : Names())
            mModel.Add({name, name, {}, 0.0f, 0.0f});
    }
    // Five coordinate pairs come first and the four corner weights last, so cutting the list at 10
    // removes exactly the weights.
    static std::vector<std::string> Names()
    {
        return {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4", "W0", "W1", "W2", "W3"};
    }
    // Keep inCount at 14 or below: a larger one would make resize append empty names. The scale
    // comes to 116 / 1.16 = 100 pixels per unit, with a border of 8 pixels around the diamond.
    EnvelopeMixer& Mixer(const std::string& inAttributes, std::size_t inCount = 14)
    {
        std::vector<std::string> names = Names();
        names.resize(inCount);
        // 117 x 117: the display window of 1.16 spans 116 pixels.
        const std::string node =
            R"(<envelopemixer title="Mix" x="0" y="0" w="117" h="117" line-color="FF0000FF" hl-line-color="FFFF0000" )" +
            inAttributes + ">" + ParamList(names) + "</envelopemixer>";
        if (!Build(node))
            throw std::runtime_error(Error());
        return Get<EnvelopeMixer>("Mix");
    }
    // Points count from 1 but the parameter names from 0, so point 3 writes X2 and Y2.
    void SetPoint(int inPoint, float inX, float inY)
    {
        mModel.SetValue(mModel.FindId("X" + std::to_string(inPoint - 1)), inX, true);
        mModel.SetValue(mModel.FindId("Y" + std::to_string(inPoint - 1)), inY, true);
    }
};

// The plane is turned by 45 degrees: a pixel is x = 8 + 50 * (X + Y) and y = 58 + 50 * (Y - X).
// Moving along one screen direction therefore changes both coordinates of a point.
TEST_F(EnvelopeMixerTest, ThePlaneIsADiamondAndPressesTakeTheNearestPoint)
{
    EnvelopeMixer& mixer = Mixer("");
    // (0, 0) at the left corner, (1, 0) at the top, (1, 1) right, (0, 1) bottom.
    EXPECT_EQ(mixer.ModelToPixel({0.0f, 0.0f}), juce::Point<int>(8, 58));
    EXPECT_EQ(mixer.ModelToPixel({1.0f, 0.0f}), juce::Point<int>(58, 8));
    EXPECT_EQ(mixer.ModelToPixel({1.0f, 1.0f}), juce::Point<int>(108, 58));
    EXPECT_EQ(mixer.ModelToPixel({0.0f, 1.0f}), juce::Point<int>(58, 108));
    const juce::Point<float> back = mixer.PixelToModel({58, 58});
    EXPECT_NEAR(back.x, 0.5f, 0.01f);
    EXPECT_NEAR(back.y, 0.5f, 0.01f);

    // Every point at the left corner: the press takes point 1.
    mixer.mouseDown(MouseAt(mixer, 8.0f, 58.0f, kLeft));
    EXPECT_EQ(mixer.GetSelectedPoint(), 1);
    mixer.mouseDrag(MouseEventAt(mixer, 18.0f, 58.0f, kLeft, 8.0f, 58.0f));
    // Ten pixels to the right raise X + Y by 0.2 and leave Y - X alone, so both coordinates grow
    // by about 0.1.
    const juce::Point<float> moved = mixer.PixelToModel({18, 58}) - mixer.PixelToModel({8, 58});
    EXPECT_NEAR(Value("X0"), std::clamp(moved.x, 0.0f, 1.0f), 1e-5);
    EXPECT_NEAR(Value("Y0"), std::clamp(moved.y, 0.0f, 1.0f), 1e-5);
    mixer.mouseUp(MouseAt(mixer, 18.0f, 58.0f, kLeft));
    EXPECT_EQ(mixer.GetSelectedPoint(), -1);

    // Point 1 is now 10 pixels right of the other four, so this press has to find it by distance
    // and not merely by its lower number.
    ExpectDisabledPressNeedsTheReactOption(mixer, mixer.ModelToPixel(mixer.GetPoint(1)), 1);

    // Far from every point nothing is selected and a drag writes nothing.
    std::vector<std::string> events;
    // The journal starts after the earlier gestures, so it holds nothing but what the miss at the
    // empty right corner may cause.
    JournalEdits(mModel, events);
    mixer.mouseDown(MouseAt(mixer, 108.0f, 58.0f, kLeft));
    EXPECT_EQ(mixer.GetSelectedPoint(), -1);
    mixer.mouseDrag(MouseEventAt(mixer, 100.0f, 50.0f, kLeft, 108.0f, 58.0f));
    EXPECT_TRUE(events.empty());
}

// The weights are the bilinear shares of the corners left, top, right and bottom: (1-x)(1-y),
// x(1-y), xy and (1-x)y, which add up to 1. For (0.2, 0.6) that is 0.8 * 0.4 = 0.32, then 0.08,
// 0.12 and 0.48.
TEST_F(EnvelopeMixerTest, DraggedPointsWriteTheCornerWeights)
{
    const std::vector<std::tuple<float, float, std::array<float, 4>>> cases{
        {0.5f, 0.5f, {0.25f, 0.25f, 0.25f, 0.25f}},
        {1.0f, 0.0f, {0.0f, 1.0f, 0.0f, 0.0f}},
        {0.2f, 0.6f, {0.32f, 0.08f, 0.12f, 0.48f}},
    };
    for (const auto& [x, y, weights] : cases)
    {
        EnvelopeMixer& mixer = Mixer(R"(compute-coeff="true")");
        // The other points stay at the left corner, so the press at point 3 has a single candidate
        // nearby.
        SetPoint(3, x, y);
        const juce::Point<int> at = mixer.ModelToPixel(mixer.GetPoint(3));
        mixer.mouseDown(MouseAt(mixer, static_cast<float>(at.x), static_cast<float>(at.y), kLeft));
        ASSERT_EQ(mixer.GetSelectedPoint(), 3);
        // A drag that does not move writes the start values and their weights.
        mixer.mouseDrag(MouseEventAt(mixer, static_cast<float>(at.x), static_cast<float>(at.y), kLeft,
                                     static_cast<float>(at.x), static_cast<float>(at.y)));
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(Value(("W" + std::to_string(i)).c_str()), weights[i], 1e-5) << x << "," << y << " w" << i;
    }
}

// The flags are kept per segment. With 2 and 3 both set, 2 wins; clearing 2 must bring 3 forward
// without another call for it. Segment n joins point n to point n + 1, so the five points trace
// the diamond and return to the left corner.
TEST_F(EnvelopeMixerTest, SegmentSlotsHighlightTheLowestFlaggedSegment)
{
    EnvelopeMixer& mixer = Mixer("");
    SetPoint(1, 0.0f, 0.0f);
    SetPoint(2, 1.0f, 0.0f);
    SetPoint(3, 1.0f, 1.0f);
    SetPoint(4, 0.0f, 1.0f);
    SetPoint(5, 0.0f, 0.0f);
    sctest::CallSlot<void()>(mixer, "segment-3-hl");
    sctest::CallSlot<void()>(mixer, "segment-2-hl");
    EXPECT_EQ(mixer.GetHighlightedSegment(), 2);
    // Segment 2 runs from the top corner to the right one.
    juce::Image image = sctest::Paint(*mRoot, "envelope_mixer");
    // Compares the channels instead of exact colours, because a thin slanted line is blended with
    // what lies behind it. The sampled pixels are the middles of the two segments: (83, 33) for
    // segment 2 and (83, 83) for segment 3.
    const auto reddish = [](juce::Colour inColour) { return inColour.getRed() > inColour.getBlue() + 15; };
    const auto bluish = [](juce::Colour inColour) { return inColour.getBlue() > inColour.getRed() + 15; };
    EXPECT_TRUE(reddish(image.getPixelAt(83, 33))) << image.getPixelAt(83, 33).toString();
    EXPECT_TRUE(bluish(image.getPixelAt(83, 83))) << "segment 3 in the line colour";
    sctest::CallSlot<void()>(mixer, "segment-2-no-hl");
    EXPECT_EQ(mixer.GetHighlightedSegment(), 3);
    image = sctest::Paint(*mRoot, "envelope_mixer_3");
    EXPECT_TRUE(reddish(image.getPixelAt(83, 83))) << image.getPixelAt(83, 83).toString();
}

// Image files are numbered from 0, so point 2 uses pt1On.png and pt1Off.png. Off is green and On
// is yellow, which lets a single pixel tell the two states apart.
TEST_F(EnvelopeMixerTest, PointImagesShowOnUnlessSelected)
{
    for (int k = 0; k < 5; ++k)
    {
        sctest::MakePng("pt" + std::to_string(k) + "Off.png", 10, 10, juce::Colour(0xFF00FF00u));
        sctest::MakePng("pt" + std::to_string(k) + "On.png", 10, 10, juce::Colour(0xFFFFFF00u));
    }
    // This image is made just to learn which folder MakePng writes to. The attribute is a prefix
    // and not a folder: the number and On.png or Off.png are appended straight after "pt".
    const std::string folder = std::filesystem::path(sctest::MakePng("probe.png", 1, 1, {})).parent_path().string();
    EnvelopeMixer& mixer = Mixer(R"(img-path=")" + folder + R"(/pt")");
    EXPECT_NEAR(mixer.GetImageRatios().x, 10.0f / 117.0f, 1e-6);
    // Moves point 2 to the right corner, pixel (108, 58), away from the other images piled up at
    // the left one.
    SetPoint(2, 1.0f, 1.0f);
    juce::Image image = sctest::Paint(*mRoot, "envelope_mixer_images");
    EXPECT_EQ(image.getPixelAt(108, 58).getARGB(), 0xFFFFFF00u) << "point 2 shows its On image";
    mixer.mouseDown(MouseAt(mixer, 108.0f, 58.0f, kLeft));
    image = sctest::Paint(*mRoot, "envelope_mixer_selected");
    EXPECT_EQ(image.getPixelAt(108, 58).getARGB(), 0xFF00FF00u) << "the selected point shows Off";
}

// Five names end at X2, so Y2 is the first one missing. Ten names are enough for the points, and
// the four weights become necessary when compute-coeff is on.
TEST_F(EnvelopeMixerTest, MissingParametersImagesAndBadAttributesAreRefused)
{
    const std::vector<std::tuple<std::string, std::size_t, std::string>> cases{
        {"", 5, "EnvelopeMixer::Create : unable to find parameter attached to Y2"},
        {R"(compute-coeff="1")", 10, "compute-coeff needs 14 parameters"},
        {R"(compute-coeff="maybe")", 14, "compute-coeff"},
        {R"(mouse-precision="0")", 14, "must not be 0"},
        {R"(img-path="missing/pt")", 14, "Can't find image missing/pt0Off.png for envelopemixer Mix"},
    };
    for (const auto& [attributes, count, message] : cases)
    {
        std::vector<std::string> names = Names();
        names.resize(count);
        EXPECT_FALSE(Build(R"(<envelopemixer title="Mix" x="0" y="0" w="117" h="117" )" + attributes + ">" +
                           ParamList(names) + "</envelopemixer>"));
        EXPECT_NE(Error().find(message), std::string::npos) << attributes << ": " << Error();
    }
}

// -- Reverb screen --------------------------------------------------------------------------------

class ReverbScreenTest : public WidgetBuildTest
{
protected:
    // Both start at 0, which is the smallest room and no fill.
    ReverbScreenTest()
    {
        mModel.Add({"Size", "Size", {}, 0.0f, 0.0f});
        mModel.Add({"Fill", "Fill", {}, 0.0f, 0.0f});
    }
    // No colour is given unless the caller adds one, so the test also covers the default grey.
    ReverbScreen& Screen(const std::string& inAttributes = {})
    {
        if (!Build(R"(<reverb-screen title="Rev" x="0" y="0" w="200" h="100" )" + inAttributes + ">" +
                   ParamList({"Size", "Fill"}) + "</reverb-screen>"))
            throw std::runtime_error(Error());
        return Get<ReverbScreen>("Rev");
    }
};

// At size 0 the room fits a centred box of half the widget, 100 x 50 at (50, 25). The front takes
// 90 percent of it from the lower left corner, 90 x 45, and the back 90 percent of the front, cut
// to 81 x 40, from the upper right. At size 1 the box is the whole widget.
TEST_F(ReverbScreenTest, TheRoomFollowsSizeAndFill)
{
    ReverbScreen& screen = Screen();
    EXPECT_EQ(screen.GetColour().getARGB(), 0xFF808080u);
    auto [front, back] = screen.GetRectangles();
    EXPECT_EQ(front, juce::Rectangle<int>(50, 30, 90, 45));
    EXPECT_EQ(back, juce::Rectangle<int>(69, 25, 81, 40));
    EXPECT_EQ(back.getRight(), 150) << "the back meets the box's right edge";
    EXPECT_EQ(screen.GetFillAlpha(), 0);
    juce::Image image = sctest::Paint(*mRoot, "reverb_screen_empty");
    // Read while the room is small: (199, 2) is then outside its box. The value is kept for the
    // blend check further down, when the room fills the widget.
    const juce::Colour background = image.getPixelAt(199, 2);
    const juce::Colour outline = image.getPixelAt(50, 60);
    EXPECT_GT(outline.getRed(), background.getRed() + 20) << "outline";
    EXPECT_EQ(outline.getRed(), outline.getBlue());
    EXPECT_EQ(image.getPixelAt(60, 60), background) << "no fill";

    mModel.SetValue(mModel.FindId("Size"), 1.0f, true);
    mModel.SetValue(mModel.FindId("Fill"), 1.0f, true);
    // The two names hold copies of the rectangles, so they have to be fetched again after the size
    // has changed.
    std::tie(front, back) = screen.GetRectangles();
    EXPECT_EQ(front, juce::Rectangle<int>(0, 10, 180, 90));
    EXPECT_EQ(screen.GetFillAlpha(), 128) << "the fill never becomes opaque";
    image = sctest::Paint(*mRoot, "reverb_screen_full");
    // Half of the grey over the background.
    EXPECT_NEAR(image.getPixelAt(40, 60).getRed(), (background.getRed() + 128) / 2, 2);

    // The builds from here on are meant to fail, so the screen from the first one is not used
    // again.
    EXPECT_FALSE(
        Build(R"(<reverb-screen title="Rev" x="0" y="0" w="200" h="100">)" + ParamList({"Size"}) + "</reverb-screen>"));
    EXPECT_NE(Error().find("needs two parameters"), std::string::npos) << Error();
    // An unknown name is refused too: its -1 would read the size as the fill.
    EXPECT_FALSE(Build(R"(<reverb-screen title="Rev" x="0" y="0" w="200" h="100">)" + ParamList({"Size", "Nowhere"}) +
                       "</reverb-screen>"));
    EXPECT_NE(Error().find("needs two parameters"), std::string::npos) << Error();
}

} // namespace
