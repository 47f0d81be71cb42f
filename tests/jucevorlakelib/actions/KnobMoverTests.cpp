// The knob mover stepped tick by tick over fakes of real controls.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "SnapshotPng.h"

#include "actions/KnobMover.h"
#include "actions/Layout.h"
#include "widgets/Button.h"

#include "basictools/Resources.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::KnobMover;

// Fixture for a mover that is stepped by hand: the tests call Step() themselves, so no check waits
// for time to pass. The constructor makes what every build reads, the parameter and the strip
// images, and BuildMover() then builds a fresh GUI around them.
class KnobMoverTest : public UIBuilderTest
{
protected:
    KnobMoverTest()
    {
        // The XML below uses knob, smartcomponent and knob-mover nodes, so widgets and actions are
        // registered before the first Build().
        Vorlake::JuceVorlakeLib::RegisterControlWidgets();
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
        // The 0.8 comes back in the tests as the value a show turns towards and a hide starts
        // from. It differs from the middle, 0.5, so the two ends of the movement can't be
        // confused.
        mModel.Add({"Cont", "Cont", {}, 0.8f, 0.8f});
        // A 10-frame strip, one file per frame.
        for (int frame = 1; frame <= 10; ++frame)
        {
            juce::Image image(juce::Image::ARGB, 8, 8, false, juce::SoftwareImageType());
            // The red channel holds the frame number, so reading one pixel of a snapshot tells
            // which frame was drawn.
            image.clear(image.getBounds(), juce::Colour(static_cast<juce::uint8>(frame), 0, 0));
            // The frame number follows the whole base name: frame 1 is knob_101.png and frame 10
            // is knob_1010.png.
            juce::File file((mFolder / ("knob_10" + std::to_string(frame) + ".png")).string());
            // The stream is local to the pass, so it is flushed and closed before a test loads the
            // image.
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(image, stream);
        }
        juce::Image first(juce::Image::ARGB, 8, 8, false, juce::SoftwareImageType());
        // This is the name the XML gives in its image attribute; the numbered files beside it hold
        // the frames the pixel checks look for.
        juce::File file((mFolder / "knob_10.png").string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(first, stream);
    }
    // Builds the controls K and L, the overlay Over and the mover M. The attributes are pasted
    // into the knob-mover tag and the children between its tags, which lets a test pass faulty
    // ones. Returns whether the build succeeded; the signals are connected only then, because
    // Mover() needs an existing M.
    bool BuildMover(const std::string& inAttributes,
                    const std::string& inChildren = R"(<knob title="K"/><smartcomponent title="L"/>)")
    {
        // Some tests call this in a loop. A new root and an empty event list keep one pass from
        // seeing the controls or events of the pass before.
        NewRoot();
        mEvents.clear();
        const bool built = Build(R"(<components x="0" y="0">
            <knob title="K" x="4" y="6" w="32" h="32" param="Cont" image="knob_10.png"/>
            <smartcomponent title="L" x="40" y="0" w="10" h="10"/>
            <smartcomponent title="Over" x="0" y="0" w="100" h="100"/></components>
            <actions><knob-mover title="M" component="Over" )" +
                                 inAttributes + ">" + inChildren + "</knob-mover></actions>");
        if (built)
            for (const char* name : {"AnimationLastStep", "AnimationEnded"})
            {
                RegistryEntry entry;
                EXPECT_TRUE(Mover().GetSignal(name, entry));
                // The any holds a pointer to the signal, and the cast must name that exact type or
                // it throws. The lambda copies only the pointer name, which stays valid because it
                // points to a string literal.
                boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([this, name] { mEvents.push_back(name); });
            }
        return built;
    }
    // Looks the mover up afresh, since every BuildMover() makes a new one; a reference from an
    // earlier build must not be kept. The cast throws std::bad_cast if M is another kind of
    // listener.
    KnobMover& Mover() { return dynamic_cast<KnobMover&>(*mBuilder->FindComponentListener("M")); }
    // Signal names in the order they fired, so a test can check order as well as number.
    std::vector<std::string> mEvents;
};

// A full show of ten ticks: the knob covers 0.8 - 0.5 = 0.3, hence 0.03 a tick, while the plain
// component fades in.
TEST_F(KnobMoverTest, ShowTurnsKnobsFromTheMiddleAndFadesIn)
{
    ASSERT_TRUE(BuildMover(R"(time-ms="305" nb-step="10" type="show")")) << Error();
    KnobMover& mover = Mover();
    ASSERT_EQ(mover.GetFakeKnobs().size(), 1u);
    auto& knob = *mover.GetFakeKnobs().front();
    auto& label = *mover.GetFakeComponents().front();
    EXPECT_EQ(knob.getName(), "Fake K");
    // Building alone shows nothing: overlay and fakes stay hidden until StartAnimation().
    EXPECT_FALSE(Get("Over").isVisible());
    EXPECT_FALSE(knob.isVisible());

    // The overlay is shown and hidden as a component of the GUI: its
    // visibility signal tells what is connected to it.
    std::vector<int> shown;
    RegistryEntry entry;
    ASSERT_TRUE(Get("Over").GetSignal("VisibilityChanged", entry));
    // Declared after shown, which the lambda refers to, so the connection is cut before the vector
    // goes away.
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([&](int inShown) { shown.push_back(inShown); });

    mover.StartAnimation();
    // 305 / 10 is 30.5, and the interval is cut to whole milliseconds.
    EXPECT_EQ(mover.GetInterval(), 30);
    EXPECT_TRUE(Get("Over").isVisible());
    EXPECT_EQ(shown, std::vector<int>{1});
    EXPECT_TRUE(knob.isVisible());
    // The fake takes the position and size of the real K, so it appears exactly over it.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(4, 6, 32, 32));
    EXPECT_EQ(knob.mCurrent, 0.5f);
    EXPECT_NEAR(knob.mTarget, 0.8f, 1e-6);
    EXPECT_EQ(label.getAlpha(), 0.0f);
    for (int k = 0; k < 9; ++k)
    {
        mover.Step();
        EXPECT_NEAR(knob.mCurrent, 0.5f + 0.03f * static_cast<float>(k + 1), 1e-5) << k;
        // The fade runs one tick behind the knob: after the first tick the knob is at 0.53 but
        // alpha is still 0, and after the ninth they are at 0.77 and 0.8. The tolerance is one
        // part in 255 because a component keeps its alpha as a byte.
        EXPECT_NEAR(label.getAlpha(), static_cast<float>(k) / 10.0f, 1.0f / 255) << k;
        // AnimationLastStep fires on the ninth tick, one before the end.
        EXPECT_EQ(mEvents.size(), k == 8 ? 1u : 0u) << k;
    }
    // The tenth tick ends the run: it hides the overlay and sets the counter to 0, so a next start
    // counts from the beginning.
    mover.Step();
    EXPECT_EQ(mEvents, (std::vector<std::string>{"AnimationLastStep", "AnimationEnded"}));
    EXPECT_FALSE(mover.IsRunning());
    EXPECT_FALSE(Get("Over").isVisible());
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
    EXPECT_EQ(mover.GetStepCounter(), 0);
}

// A hide mirrors the show: alpha falls from 1 and the knob leaves the parameter's value. The stop
// after two of four ticks separates what restarts, the knob, from what is kept, the tick count.
TEST_F(KnobMoverTest, HideStartsOpaqueAndAStopResumesTheCount)
{
    ASSERT_TRUE(BuildMover(R"(time-ms="100" nb-step="4" type="hide")")) << Error();
    KnobMover& mover = Mover();
    auto& knob = *mover.GetFakeKnobs().front();
    auto& label = *mover.GetFakeComponents().front();
    mover.StartAnimation();
    EXPECT_EQ(label.getAlpha(), 1.0f);
    EXPECT_NEAR(knob.mStart, 0.8f, 1e-6);
    mover.Step();
    mover.Step();
    // After two of four ticks alpha is 1 - 1/4, not 1 - 2/4, the same lag of one tick as in a
    // show.
    EXPECT_NEAR(label.getAlpha(), 0.75f, 1.0f / 255);
    mover.StopAnimation();
    EXPECT_FALSE(mover.IsRunning());
    // Unlike a finished run, a stopped one leaves the overlay on screen.
    EXPECT_TRUE(Get("Over").isVisible());
    // The knobs start over; the count goes on, so two ticks remain.
    mover.StartAnimation();
    EXPECT_NEAR(knob.mCurrent, 0.8f, 1e-6);
    mover.Step();
    // This is tick 2 + 1 = 3 of 4, the last but one. Had the count started over, no event would
    // have fired yet.
    EXPECT_EQ(mEvents, std::vector<std::string>{"AnimationLastStep"});
    mover.Step();
    EXPECT_EQ(mEvents.back(), "AnimationEnded");
}

TEST_F(KnobMoverTest, TooFewStepsEndOnTheFirstTick)
{
    for (const char* steps : {"1", "0", "-3"})
    {
        ASSERT_TRUE(BuildMover(std::string(R"(time-ms="100" type="show" nb-step=")") + steps + "\"")) << Error();
        KnobMover& mover = Mover();
        mover.StartAnimation();
        // All three step counts give the interval of a single step, 100 / 1, so zero never becomes
        // a divisor and a negative count never gives a negative interval.
        EXPECT_EQ(mover.GetInterval(), 100) << steps;
        mover.Step();
        // AnimationLastStep belongs to the tick before the end; with one tick there is none, so it
        // must not fire.
        EXPECT_EQ(mEvents, std::vector<std::string>{"AnimationEnded"}) << steps;
        EXPECT_FALSE(mover.IsRunning()) << steps;
        EXPECT_FALSE(Get("Over").isVisible()) << steps;
    }
}

// A real control deleted while the mover lives (a page rebuilt) ends the
// mover as the container's deletion does: no fake is left to read or draw it.
TEST_F(KnobMoverTest, DeletingARealControlEndsTheMover)
{
    // K has a fake among the knobs and L among the components, so both lists are tested; losing
    // either control must empty both.
    for (const char* deleted : {"K", "L"})
    {
        ASSERT_TRUE(BuildMover(R"(time-ms="100" nb-step="4" type="show")")) << Error();
        KnobMover& mover = Mover();
        mover.StartAnimation();
        mover.Step();
        // The title leaves the shared map before the component is deleted, so the map keeps no
        // entry for a component that is gone.
        mBuilder->GetShared().mComponents.erase(deleted);
        mRoot->DeleteSmartChild(mRoot->FindChild(deleted, false));
        EXPECT_FALSE(mover.IsRunning()) << deleted;
        EXPECT_TRUE(mover.GetFakeKnobs().empty()) << deleted;
        EXPECT_TRUE(mover.GetFakeComponents().empty()) << deleted;
        // Hidden by hand so that the check after the restart can tell whether StartAnimation()
        // shows it again.
        Get("Over").setVisible(false);
        mover.StartAnimation();
        EXPECT_FALSE(Get("Over").isVisible()) << deleted;
        EXPECT_FALSE(mover.IsRunning()) << deleted;
    }
}

// What the fakes draw: the rotary knob the strip frame of its value, the
// fader its single image slid to its value, a bar style nothing.
TEST_F(KnobMoverTest, FakesDrawTheRealSlidersImagesAtTheirOwnValue)
{
    {
        // The cap is smaller than the 32 x 32 controls and of another shape, so both its scaling
        // and its position show in the snapshot.
        juce::Image cap(juce::Image::ARGB, 8, 4, true, juce::SoftwareImageType());
        cap.clear(cap.getBounds(), juce::Colour(0xFF00FF00u));
        juce::File file((mFolder / "cap.png").string());
        // The enclosing block closes the stream, so cap.png is complete before Build() reads it.
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(cap, stream));
    }
    NewRoot();
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <knob title="K" x="0" y="0" w="32" h="32" param="Cont" image="knob_10.png"/>
        <knob title="V" x="40" y="0" w="32" h="32" param="Cont" image="cap.png" style="kVerticalFader"/>
        <knob title="B" x="80" y="0" w="32" h="32" param="Cont" image="cap.png" style="kVerticalBar"/>
        <smartcomponent title="Over" x="0" y="0" w="120" h="40"/></components>
        <actions><knob-mover title="M" component="Over" time-ms="100" nb-step="10" type="show">
        <knob title="K"/><knob title="V"/><knob title="B"/></knob-mover></actions>)"))
        << Error();
    KnobMover& mover = Mover();
    ASSERT_EQ(mover.GetFakeKnobs().size(), 3u);
    // The fakes stand in the order of the mover's child nodes: K, V, B.
    auto& rotary = *mover.GetFakeKnobs()[0];
    auto& fader = *mover.GetFakeKnobs()[1];
    auto& bar = *mover.GetFakeKnobs()[2];
    const auto coloured = [](const juce::Image& inImage, int inX, int inY) {
        return inImage.getPixelAt(inX, inY).getAlpha() != 0;
    };
    // Gives the first and last rows, both included, that have a drawn pixel in column 16, the
    // middle of a 32 pixel wide control; -1 and -1 mean nothing was drawn there.
    const auto greenRows = [&](const juce::Image& inImage) {
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < inImage.getHeight(); ++y)
            if (coloured(inImage, 16, y))
            {
                if (rows.first < 0)
                    rows.first = y;
                rows.second = y;
            }
        return rows;
    };
    mover.StartAnimation();
    // Shown from the middle: frame trunc(10 x 0.5) + 1 = 6 of the strip (its
    // red is the frame's number); the cap 8 x 4 scaled to 32 x 16 sits at
    // trunc(0.5 x (32 - 16)) = 8.
    juce::Image image = actiontest::SnapshotToPng(rotary, rotary.getLocalBounds(), "knob_mover_rotary_start.png");
    EXPECT_EQ(image.getPixelAt(16, 16).getRed(), 6);
    image = actiontest::SnapshotToPng(fader, fader.getLocalBounds(), "knob_mover_fader_start.png");
    // A cap 16 rows high starting at row 8 ends at row 23.
    EXPECT_EQ(greenRows(image), std::make_pair(8, 23));
    // greenRows() looks at alpha alone, so the colour is checked here, at a row inside the cap.
    EXPECT_EQ(image.getPixelAt(16, 16).getGreen(), 255);
    image = actiontest::SnapshotToPng(bar, bar.getLocalBounds(), "knob_mover_bar.png");
    EXPECT_EQ(greenRows(image), std::make_pair(-1, -1)) << "a bar style draws nothing";
    // Nine steps on, the knobs stand at 0.5 + 9 x 0.03 = 0.77: frame 8, and
    // the cap at trunc(0.23 x 16) = 3.
    for (int k = 0; k < 9; ++k)
        mover.Step();
    image = actiontest::SnapshotToPng(rotary, rotary.getLocalBounds(), "knob_mover_rotary_end.png");
    // trunc(10 x 0.77) + 1 = 8.
    EXPECT_EQ(image.getPixelAt(16, 16).getRed(), 8);
    image = actiontest::SnapshotToPng(fader, fader.getLocalBounds(), "knob_mover_fader_end.png");
    // The cap rises as the value grows: its top is taken from 1 - 0.77 = 0.23, and 3 + 15 gives
    // the last row.
    EXPECT_EQ(greenRows(image), std::make_pair(3, 18));
}

// Each case has one fault. L appears twice: as a knob node it is found but refused for not being a
// slider, as a button node it is refused for the node's name.
TEST_F(KnobMoverTest, BuildErrorsNameTheCause)
{
    // Valid attributes, so the cases that use them can only fail on their children.
    const std::string good = R"(time-ms="100" nb-step="4" type="show")";
    const struct
    {
        std::string mAttributes;
        std::string mChildren;
        std::string mError;
    } cases[] = {
        {R"(time-ms="100" nb-step="4" type="slide")", "",
         "Invalid type for knob mover: valid types are 'show' and 'hide'."},
        {R"(time-ms="100" type="show")", "", "Attribute (nb-step) required not defined"},
        {good, R"(<knob title="Nope"/>)", "The child component Nope has not been found."},
        {good, R"(<knob title="L"/>)", "The child component L is not a slider."},
        {good, R"(<knob/>)", "Attribute (title) required not defined"},
        {good, R"(<button title="L"/>)", "[Fake Animator] Unknown node button"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildMover(c.mAttributes, c.mChildren)) << c.mAttributes << c.mChildren;
        // The message only has to contain the expected text; whatever surrounds it is left free.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

} // namespace
