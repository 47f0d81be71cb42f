// The container widgets built from GUI XML against a small parameter model:
// the tooltip bubble, the shadow and glow decorators, the highlight containers
// with their overlay, the envelope preset strip and the tips menu. What they do
// to parameters, signals and pixels, and the build errors that name the fault.
#include "PresetControlsSupport.h"

#include "InertUndoSystem.h"

#include "ALookAndFeel.h"
#include "graphics/AFont.h"
#include "widgets/MsegPresetBrowser.h"
#include "widgets/containers/Decorators.h"
#include "widgets/containers/HighlightContainer.h"
#include "widgets/containers/HighlightMenu.h"
#include "widgets/containers/TooltipComponent.h"
#include "widgets/sliders/ISlider.h"

#include <cstring>
#include <fstream>

namespace
{
using namespace presetcontrols;
using sctest::CallSlot;
using sctest::SignalTrace;

// Gives the pixel as one packed value, alpha in the top byte, so a comparison with 0xFF2040C0
// checks opacity and colour together. Tests that only care about transparency read getAlpha()
// instead.
std::uint32_t Argb(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY).getARGB();
}

// -- Tooltip bubble ---------------------------------------------------------------------------

using TooltipComponent = Vorlake::JuceVorlakeLib::TooltipComponent;

// The tooltip is placed inside a parent of fixed size, so the tests can work out positions by
// hand. Members are destroyed in reverse order: first the tooltip, then the anchor it may still
// point to, then the parent that holds both.
class TooltipTest : public SharedFolderSandbox, public ::testing::Test
{
protected:
    TooltipTest()
    {
        // All expected positions derive from these two rectangles. The parent ends at x 300 and y
        // 200; the anchor covers x 20 to 70 and y 40 to 60, so its vertical centre is 50.
        mParent.setSize(300, 200);
        mAnchor.setBounds(20, 40, 50, 20);
        mParent.addAndMakeVisible(mAnchor);
    }
    // A tooltip (made after the marker is or is not in place) inside the parent.
    TooltipComponent& MakeTooltip()
    {
        // Each call replaces the tooltip of the call before, so a reference returned earlier is
        // dangling afterwards. The new object is constructed before the old one is destroyed, and
        // both may briefly be children of the parent.
        mTooltip = std::make_unique<TooltipComponent>("Message Manager_Popup");
        mParent.addAndMakeVisible(*mTooltip);
        // The height of 30 is the input for the bubble: its pointer depth, its minimum width and
        // its vertical centring follow from it. The width of 10 is a placeholder that the first
        // shown text replaces.
        mTooltip->setBounds(0, 0, 10, 30);
        return *mTooltip;
    }
    void WriteMarker() const
    {
        // std::ofstream creates a file but no folders, so the folder has to exist first. Call this
        // before MakeTooltip, since the mode is read from the tooltip made afterwards.
        fs::create_directories(mSandbox / "Vorlake");
        std::ofstream(mSandbox / "Vorlake" / TooltipComponent::kMarkerFile) << "";
    }
    // Fills only the value text and the highlight flag. Name, unit, numeric text and colour keep
    // their defaults, and tests that need them set them on the returned copy.
    static TooltipMessage Message(const std::string& inText, bool inHighlighted = false)
    {
        TooltipMessage message;
        message.mValueText = inText;
        message.mHighlighted = inHighlighted;
        return message;
    }

    SmartComponent mParent{"Parent"};
    SmartComponent mAnchor{"Anchor"};
    std::unique_ptr<TooltipComponent> mTooltip;
};

// Real font metrics differ between machines, so the test first searches for a font that gives the
// text a known width and then checks exact pixel sizes with it.
TEST_F(TooltipTest, BubbleIsSizedToItsTextWithAPointerAThirdOfItsHeight)
{
    TooltipComponent& tooltip = MakeTooltip();
    // A font squeezed until the text is 100 pixels wide (rounded up).
    const juce::String text("Cutoff 1200 Hz");
    const juce::Font base(20.0f);
    tooltip.SetFont(base, true);
    // Aims at 99.9 rather than 100 so that rounding up lands on 100. If the text is 125 pixels
    // wide at scale 1, the guess is about 0.799.
    const float guess = 99.9f / tooltip.GetTextFont().getStringWidthFloat(text);
    // Scaled width need not be exactly proportional, so the scan covers ten percent either side of
    // the guess. One step changes the width by about 0.1 pixel while every width above 99 and up
    // to 100 is accepted, so a step cannot easily jump over the target.
    for (float scale = 0.9f * guess; scale < 1.1f * guess; scale += 0.001f * guess)
    {
        tooltip.SetFont(base.withHorizontalScale(scale), true);
        // Measured with the font the tooltip reports, not with the local one, because that is the
        // font its text uses. The break leaves the matching font set on the tooltip.
        if (std::ceil(tooltip.GetTextFont().getStringWidthFloat(text)) == 100.0f)
            break;
    }
    // The loop can also end without a match. Stopping here keeps the pixel expectations below from
    // failing for a reason that has nothing to do with the bubble.
    ASSERT_EQ(std::ceil(tooltip.GetTextFont().getStringWidthFloat(text)), 100.0f);
    // Starts the measurement from the known height of 30, whatever the font calls did to the size.
    tooltip.setSize(10, 30);

    tooltip.ShowMessages({Message(text.toStdString())});
    EXPECT_EQ(tooltip.getWidth(), 131) << "max(60, 100 + 21) + 10";
    EXPECT_EQ(tooltip.getHeight(), 30);
    // The pointer is a third of the height: 30 / 3 = 10. These are also the 10 pixels added to the
    // width above.
    EXPECT_FLOAT_EQ(tooltip.GetArrowDepth(), 10.0f);
    // A short text still gets twice the height, plus the pointer.
    tooltip.ShowMessages({Message("x")});
    // For a single letter the minimum of twice the height wins: 2 * 30 = 60, plus the pointer's
    // 10.
    EXPECT_EQ(tooltip.getWidth(), 70);
    EXPECT_EQ(tooltip.GetText(), "x");

    // An empty text changes nothing; nor does an empty list.
    const juce::Rectangle<int> before = tooltip.getBounds();
    tooltip.ShowMessages({Message("")});
    tooltip.ShowMessages({});
    EXPECT_EQ(tooltip.getBounds(), before);
    EXPECT_EQ(tooltip.GetText(), "x");
}

// The bracketed details need both the marker file and a numeric text; the three cases take away
// one of the two in turn. After that come the choice among several messages and the colour.
TEST_F(TooltipTest, MessageChoiceAndDesignerDetails)
{
    struct Case
    {
        bool mMarker;
        std::string mNumeric;
        std::string mShown;
    };
    for (const Case& c :
         {Case{true, "0.5", "1200 Hz [Hz:0.5]"}, Case{true, "", "1200 Hz"}, Case{false, "0.5", "1200 Hz"}})
    {
        // Removes the marker of the case before, which would otherwise switch the next tooltip to
        // the detailed mode as well. remove_all accepts a path that does not exist, as in the
        // first pass.
        fs::remove_all(mSandbox / "Vorlake");
        if (c.mMarker)
            WriteMarker();
        // Made anew for each case and after the marker is settled, since a tooltip from the case
        // before would still carry that case's mode.
        TooltipComponent& tooltip = MakeTooltip();
        EXPECT_EQ(tooltip.IsTooltipMode(), c.mMarker);
        TooltipMessage message = Message("1200 Hz");
        message.mUnitText = "Hz";
        message.mNumericText = c.mNumeric;
        tooltip.ShowMessages({message});
        EXPECT_EQ(tooltip.GetText(), c.mShown) << c.mMarker << " " << c.mNumeric;
    }

    // The last case ran without a marker, so this tooltip shows plain texts and the strings below
    // need no bracketed part.
    TooltipComponent& tooltip = MakeTooltip();
    tooltip.ShowMessages({Message("one"), Message("two"), Message("three")});
    EXPECT_EQ(tooltip.GetText(), "one") << "nothing highlighted: the first";
    // The highlighted message is put last on purpose: it has to win over the rule that the first
    // one is shown.
    tooltip.ShowMessages({Message("one"), Message("two"), Message("three", true)});
    EXPECT_EQ(tooltip.GetText(), "three");
    // A message colour wins over the tooltip's own text colour.
    TooltipMessage red = Message("red");
    red.mColour = juce::Colour(0xFFFF0000u);
    tooltip.ShowMessages({red});
    EXPECT_EQ(tooltip.GetTextDrawable().GetTextColour().getARGB(), 0xFFFF0000u);
    // A message without a colour has to bring back the tooltip's own white. If the red of the
    // previous message stuck, this would catch it.
    tooltip.ShowMessages({Message("plain")});
    EXPECT_EQ(tooltip.GetTextDrawable().GetTextColour().getARGB(), 0xFFFFFFFFu);
}

// The side is chosen when texts are first shown for an anchor and is then kept, so the bubble does
// not jump while a value changes. SetAnchor releases that choice, even when it is given the same
// component again.
TEST_F(TooltipTest, BubbleGoesLeftAtTheRightEdgeAndStaysThereForItsAnchor)
{
    TooltipComponent& tooltip = MakeTooltip();
    tooltip.SetAnchor(&mAnchor);
    tooltip.ShowMessages({Message("short")});
    EXPECT_FALSE(tooltip.IsOnLeft());
    // The bubble starts 5 pixels after the anchor's right edge at 70, which gives x 75. Vertically
    // it is centred: the anchor's middle at 50 less half of the height of 30 gives y 35.
    EXPECT_EQ(tooltip.getX(), 20 + 50 + 5);
    EXPECT_EQ(tooltip.getY(), 40 + 10 - 15);

    // Near the right edge the bubble does not fit on the right.
    mAnchor.setBounds(230, 40, 50, 20);
    tooltip.SetAnchor(&mAnchor);
    tooltip.ShowMessages({Message("short")});
    EXPECT_TRUE(tooltip.IsOnLeft());
    // Mirrored placement: the bubble ends 5 pixels before the anchor's left edge at 230.
    EXPECT_EQ(tooltip.getRight(), 230 - 5);
    // The next texts keep the side even where the right would fit again.
    mAnchor.setBounds(20, 40, 50, 20);
    // No SetAnchor before this call, and that is the point: the anchor is back where the right
    // side has room, yet the side chosen earlier stays.
    tooltip.ShowMessages({Message("short")});
    EXPECT_TRUE(tooltip.IsOnLeft());
    // A new anchor chooses again.
    tooltip.SetAnchor(&mAnchor);
    tooltip.ShowMessages({Message("short")});
    EXPECT_FALSE(tooltip.IsOnLeft());

    // A popup position places the bubble at that offset from the anchor's corner.
    mAnchor.mPopupPosition = {7, 3};
    tooltip.SetAnchor(&mAnchor);
    tooltip.ShowMessages({Message("short")});
    // The anchor's corner at 20, 40 plus the popup position 7, 3. Neither the gap of 5 nor the
    // vertical centring is applied here.
    EXPECT_EQ(tooltip.getPosition(), juce::Point<int>(27, 43));
}

// Centred on its anchor, a tooltip of an anchor at the parent's top or bottom
// edge would leave the parent: it stays inside, bubble and panel alike, and
// one taller than the parent keeps its centred place.
TEST_F(TooltipTest, AnAnchorAtAnEdgeKeepsTheTooltipInsideItsParent)
{
    TooltipComponent& tooltip = MakeTooltip();
    auto* panel = new SmartComponent("Panel");
    mParent.addChildComponent(panel);
    mParent.AddSmartChild(panel);
    // A panel height of 0 marks the cases that use the plain bubble, which is 30 high.
    struct Case
    {
        const char* mWhat;
        int mAnchorY, mAnchorH, mPanelH;
        // The unclamped top is the anchor's centre less half the tooltip's height. For "bubble,
        // bottom" the centre is 197, so the bubble would span 182 to 212 and is moved up to 170.
        // For "panel, top" the centre is 12 and the top would be -18, so it becomes 0. The 260
        // high panel fits nowhere in 200, so it keeps 10 - 130 = -120.
        int mY;
    } cases[] = {{"bubble, top", 0, 10, 0, 0},
                 {"bubble, bottom", 195, 5, 0, 200 - 30},
                 {"bubble, room", 40, 20, 0, 40 + 10 - 15},
                 {"panel, top", 2, 20, 60, 0},
                 {"panel, bottom", 180, 20, 60, 200 - 60},
                 {"panel, room", 80, 20, 60, 80 + 10 - 30},
                 {"panel taller than the parent", 0, 20, 260, 10 - 130}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mAnchor.setBounds(20, c.mAnchorY, 50, c.mAnchorH);
        // Back to the plain bubble before each case. A template of the case before would otherwise
        // still decide the size.
        tooltip.SetTemplate(nullptr);
        // A shown panel leaves the tooltip at the panel's size, so the bubble's height of 30 has
        // to be restored before the next case.
        tooltip.setSize(10, 30);
        if (c.mPanelH > 0)
        {
            // The tooltip takes its size from the template, so the panel gets this case's height
            // before it is handed over.
            panel->setSize(120, c.mPanelH);
            tooltip.SetTemplate(panel);
        }
        tooltip.SetAnchor(&mAnchor);
        tooltip.ShowMessages({Message("short")});
        EXPECT_EQ(tooltip.getY(), c.mY);
        // Moving the tooltip vertically into the parent must leave its horizontal place alone, in
        // every case.
        EXPECT_EQ(tooltip.getX(), 20 + 50 + 5) << "still beside the anchor";
    }
}

// A template with the anchor's popup position is centred on that point:
// right of it by the offset where it fits, else left of the anchor.
TEST_F(TooltipTest, TemplateAtAPopupPositionGoesRightElseLeft)
{
    TooltipComponent& tooltip = MakeTooltip();
    auto* panel = new SmartComponent("Panel");
    panel->setSize(120, 60);
    mParent.addChildComponent(panel);
    mParent.AddSmartChild(panel);
    // The popup position and both offsets differ from each other in size or sign, so a mixed-up
    // term would change the expected x. The left offset is negative and is added as it stands.
    mAnchor.mPopupPosition = {10, 10};
    mAnchor.mTooltipOffsetX = 4;
    mAnchor.mTooltipOffsetXLeft = -6;
    struct Case
    {
        const char* mWhat;
        int mAnchorX;
        // On the right, 20 + 10 + 4 puts the panel at 34 and its end at 154, well inside 300. On
        // the left, 220 + 10 - 6 - 50 - 120 gives 54, so the panel ends at 174, clear of the
        // anchor.
        int mX;
    } cases[] = {{"room on the right", 20, 20 + 10 + 4},
                 // 220 + 10 + 4 + 120 passes the parent's 300: the offset
                 // for the left, less the anchor's width and the panel's.
                 {"no room on the right", 220, 220 + 10 - 6 - 50 - 120}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mAnchor.setBounds(c.mAnchorX, 40, 50, 20);
        tooltip.SetTemplate(panel);
        tooltip.SetAnchor(&mAnchor);
        tooltip.ShowMessages({Message("0.5")});
        // The vertical place is the anchor's top at 40 plus the popup position's 10, less half of
        // the panel's height of 60, so y is 20 in both cases.
        EXPECT_EQ(tooltip.getPosition(), juce::Point<int>(c.mX, 40 + 10 - 30));
    }
    mAnchor.mPopupPosition = {INT_MAX, INT_MAX};
}

// Checks single pixels along the bubble's two ends. With a height of 30 the pointer takes 10
// pixels at the end that faces the anchor, and the box takes the rest.
TEST_F(TooltipTest, BubblePaintsItsPointerTowardsTheAnchor)
{
    TooltipComponent& tooltip = MakeTooltip();
    tooltip.mBackgroundColour = juce::Colour(0xFF2040C0u);
    tooltip.SetAnchor(&mAnchor);
    tooltip.ShowMessages({Message("Level -6 dB")});
    // Used for both images: the text is the same in both, so the width does not change when the
    // bubble swaps sides.
    const int w = tooltip.getWidth();
    const juce::Image right = sctest::Paint(tooltip, "tooltip_bubble_right");
    // x 4 lies within the pointer's 10 pixels and y 15 is its axis, so this pixel is filled. At
    // the same x but y 2 the pointer has not yet widened that far, and the pixel stays
    // transparent.
    EXPECT_EQ(Argb(right, 4, 15), 0xFF2040C0u) << "the pointer's apex side";
    EXPECT_EQ(right.getPixelAt(4, 2).getAlpha(), 0) << "above the pointer";
    EXPECT_EQ(Argb(right, w - 4, 15), 0xFF2040C0u) << "the box";

    mAnchor.setBounds(240, 40, 50, 20);
    tooltip.SetAnchor(&mAnchor);
    tooltip.ShowMessages({Message("Level -6 dB")});
    // Without this check the next expectation would prove little: the pixel at w - 4, 15 is filled
    // whether the box or the pointer is at that end. The transparent pixel at y 2 is what tells
    // them apart.
    ASSERT_TRUE(tooltip.IsOnLeft());
    const juce::Image left = sctest::Paint(tooltip, "tooltip_bubble_left");
    EXPECT_EQ(Argb(left, w - 4, 15), 0xFF2040C0u);
    EXPECT_EQ(left.getPixelAt(w - 4, 2).getAlpha(), 0);
}

// A template replaces the bubble: the tooltip takes over its size, adopts it as a child and writes
// the message into the text children it finds. Here only the child for the name exists, so the
// missing value child is covered as well.
TEST_F(TooltipTest, TemplateTakesItsSizeAndFillsItsTwoTexts)
{
    TooltipComponent& tooltip = MakeTooltip();
    auto* holder = new SmartComponent("Templates");
    mParent.addChildComponent(holder);
    mParent.AddSmartChild(holder);
    auto* card = new SmartComponent("Card");
    card->setSize(120, 50);
    holder->addChildComponent(card);
    holder->AddSmartChild(card);
    // The title is the template's title followed by "_param_name". It has to be in place before
    // SetTemplate, as the message's name is expected to end up in this child.
    auto* name = new SmartComponent("Card_param_name");
    card->addAndMakeVisible(name);
    card->AddSmartChild(name);
    auto* bare = new SmartComponent("Bare");
    bare->setSize(80, 40);
    holder->addChildComponent(bare);
    holder->AddSmartChild(bare);

    tooltip.SetAnchor(&mAnchor);
    tooltip.SetTemplate(card);
    TooltipMessage message = Message("0.5");
    message.mName = "Cutoff";
    tooltip.ShowMessages({message});
    EXPECT_EQ(tooltip.getWidth(), 120);
    EXPECT_EQ(tooltip.getHeight(), 50);
    EXPECT_EQ(name->GetText(), "Cutoff");
    EXPECT_EQ(tooltip.GetCurrentTemplate().mValueChild, nullptr) << "a missing child stays unset";
    // The template is moved from its holder into the tooltip, so for JUCE its parent is now the
    // tooltip although it was built elsewhere.
    EXPECT_EQ(card->getParentComponent(), &tooltip);
    EXPECT_TRUE(card->isVisible());

    // Switching to another template and back has to hide the one and show the other again, without
    // leaving two visible at once.
    tooltip.SetTemplate(bare);
    EXPECT_FALSE(card->isVisible()) << "the former template is hidden";
    tooltip.SetTemplate(card);
    EXPECT_TRUE(card->isVisible()) << "a known template is shown again";
    tooltip.SetTemplate(nullptr);
    EXPECT_EQ(tooltip.GetCurrentTemplate().mComponent, nullptr);
    // The templates stay owned by the GUI tree.
    mTooltip.reset();
}

// -- Decorators ------------------------------------------------------------------------------

class DecoratorTest : public WidgetBuildTest
{
protected:
    DecoratorTest() { mModel.Add({"Toggle", "Toggle", {}, 0.0f, 0.0f}); }
    // The build has to fail and the message only has to occur somewhere in the error text, so any
    // context the builder adds around it does not matter. The full error is printed when it does
    // not match.
    void ExpectBuildError(const std::string& inXml, const std::string& inMessage)
    {
        EXPECT_FALSE(Build(inXml)) << inXml;
        EXPECT_NE(Error().find(inMessage), std::string::npos) << Error();
    }
};

// S uses the default shadow and T gives extreme attributes. S doubles its height and with it the
// radius, from 4 to 8, and the offset, from 2 to 4.
TEST_F(DecoratorTest, ShadowScalesWithTheWrapperHeight)
{
    ASSERT_TRUE(Build(R"(<shadower title="S" x="0" y="0" w="100" h="100">
                           <smartcomponent title="C" x="10" y="10" w="60" h="60" bg-color="FF808080"/></shadower>
                         <shadower title="T" x="0" y="110" w="100" h="100" radius="0.4" alpha="1.5">
                           <smartcomponent title="D" x="10" y="10" w="60" h="60"/></shadower>)"))
        << Error();
    struct Case
    {
        const char* mTitle;
        int mHeight;
        int mRadius;
        juce::Point<int> mOffset;
        juce::uint8 mAlpha;
    };
    // An alpha of 102 is 0.4 of 255, and it does not change with the height. For T a radius of 0.4
    // still comes out as 1 rather than 0, and an alpha of 1.5 is limited to 255.
    for (const Case& c :
         {Case{"S", 100, 4, {2, 2}, 102}, Case{"S", 200, 8, {4, 4}, 102}, Case{"T", 100, 1, {2, 2}, 255}})
    {
        Shadower& shadower = Get<Shadower>(c.mTitle);
        // Only the wrapper is resized; the child keeps its 60 pixels. So the shadow is shown to
        // scale with the wrapper.
        shadower.setSize(100, c.mHeight);
        const juce::DropShadow shadow = shadower.GetDropShadow();
        EXPECT_EQ(shadow.radius, c.mRadius) << c.mTitle << " " << c.mHeight;
        EXPECT_EQ(shadow.offset, c.mOffset) << c.mTitle << " " << c.mHeight;
        EXPECT_EQ(shadow.colour.getAlpha(), c.mAlpha) << c.mTitle;
        // The alpha is set to full before comparing, so this checks the hue alone: the shadow is
        // black whatever its opacity.
        EXPECT_EQ(shadow.colour.withAlpha(juce::uint8(255)).getARGB(), 0xFF000000u);
    }
}

// toggle-mode decides how a button child controls the shadow. Without the attribute the shadow
// shows while the button is off, with 2 while it is on, and with 0 the button's state is ignored.
TEST_F(DecoratorTest, ShadowFollowsTheChildsVisibilityAndButtonState)
{
    ASSERT_TRUE(Build(R"(<shadower title="S1" x="0" y="0" w="100" h="50">
                           <button title="B1" x="5" y="5" w="60" h="30"/></shadower>
                         <shadower title="S0" x="0" y="60" w="100" h="50" toggle-mode="0">
                           <button title="B0" x="5" y="5" w="60" h="30"/></shadower>
                         <shadower title="S2" x="0" y="120" w="100" h="50" toggle-mode="2">
                           <button title="B2" x="5" y="5" w="60" h="30"/></shadower>)"))
        << Error();
    struct Case
    {
        const char* mShadower;
        const char* mButton;
        bool mWhenOff;
        bool mWhenOn;
    };
    for (const Case& c : {Case{"S1", "B1", true, false}, Case{"S0", "B0", true, true}, Case{"S2", "B2", false, true}})
    {
        Shadower& shadower = Get<Shadower>(c.mShadower);
        Button& button = Get<Button>(c.mButton);
        // Each state is set directly on the button and no call is made on the shadower, so the
        // shadow has to follow the child by itself.
        button.SetToggleState(true);
        EXPECT_EQ(shadower.IsShadowVisible(), c.mWhenOn) << c.mShadower;
        button.SetToggleState(false);
        EXPECT_EQ(shadower.IsShadowVisible(), c.mWhenOff) << c.mShadower;
    }
    // The wrapper with mode 0 is used because its shadow ignores the toggle state, which leaves
    // visibility as the only thing that can change the result.
    Shadower& shadower = Get<Shadower>("S0");
    Get<Button>("B0").setVisible(false);
    EXPECT_FALSE(shadower.IsShadowVisible()) << "a hidden child hides the shadow";
    Get<Button>("B0").setVisible(true);
    EXPECT_TRUE(shadower.IsShadowVisible());
}

// The two wrappers differ only in clip-shadow. Both children cover 20 to 70 in their wrapper and
// paint nothing themselves, so every visible pixel comes from the shadow.
TEST_F(DecoratorTest, ShadowIsPaintedBesideTheChildAndClippedOutOfIt)
{
    ASSERT_TRUE(Build(R"(<shadower title="S" x="0" y="0" w="100" h="100" radius="6" off-x="6" off-y="6" alpha="1">
                           <smartcomponent title="C" x="20" y="20" w="50" h="50"/></shadower>
                         <shadower title="K" x="110" y="0" w="100" h="100" radius="6" off-x="6" off-y="6" alpha="1"
                                   clip-shadow="1">
                           <smartcomponent title="D" x="20" y="20" w="50" h="50"/></shadower>)"))
        << Error();
    const juce::Image plain = sctest::Paint(Get<Shadower>("S"), "shadower_plain");
    const juce::Image clipped = sctest::Paint(Get<Shadower>("K"), "shadower_clipped");
    // With the offset of 6 the shadow covers about 26 to 76, so 73 is outside the child but still
    // on the shadow. 17 is 9 pixels from the shadow's near corner, more than the blur radius of 6.
    // The limits are loose because a blurred edge has no exact alpha.
    EXPECT_GT(plain.getPixelAt(73, 73).getAlpha(), 60) << "below right of the child";
    EXPECT_EQ(plain.getPixelAt(17, 17).getAlpha(), 0) << "above left, opposite the offset";
    EXPECT_GT(plain.getPixelAt(50, 50).getAlpha(), 200) << "the transparent child shows the shadow under it";
    EXPECT_EQ(clipped.getPixelAt(50, 50).getAlpha(), 0) << "clip-shadow keeps the child's rectangle clear";
    EXPECT_GT(clipped.getPixelAt(73, 73).getAlpha(), 60);
}

// G's child rounds only its top corners, P's child none. The outline is checked as a path and the
// glow itself as painted pixels.
TEST_F(DecoratorTest, GlowFollowsTheChildsRoundedCorners)
{
    ASSERT_TRUE(Build(R"(<glower title="G" x="0" y="0" w="100" h="100" glow-thickness="10" glow-color="FF00FF00">
                           <smartcomponent title="C" x="20" y="20" w="60" h="60" rounded-corners="t"
                                           rounded-corners-size="15"/></glower>
                         <glower title="P" x="110" y="0" w="100" h="100" glow-thickness="10" glow-color="FF00FF00">
                           <smartcomponent title="D" x="20" y="20" w="60" h="60"/></glower>)"))
        << Error();
    const juce::Path rounded = Get<Glower>("G").GetGlowOutline();
    // The child covers 20 to 80, so each point is one pixel inside a corner. With a corner size of
    // 15 the arc's centre is at 35, 35; the point 21, 21 is about 19.8 away from it, hence outside
    // a rounded corner but inside a square one.
    EXPECT_FALSE(rounded.contains(21.0f, 21.0f)) << "top-left rounded";
    EXPECT_FALSE(rounded.contains(79.0f, 21.0f)) << "top-right rounded";
    EXPECT_TRUE(rounded.contains(21.0f, 79.0f)) << "bottom-left square";
    EXPECT_TRUE(rounded.contains(79.0f, 79.0f)) << "bottom-right square";
    EXPECT_TRUE(Get<Glower>("P").GetGlowOutline().contains(21.0f, 21.0f));

    Get<Glower>("P").setSize(100, 100);
    const juce::Image image = sctest::Paint(Get<Glower>("P"), "glower_plain");
    // Samples along one row, moving outwards from the child's left edge at x 20: on the edge, then
    // 4 pixels outside at x 16, then 18 pixels outside at x 2, which is beyond a glow of thickness
    // 10.
    const juce::Colour edge = image.getPixelAt(20, 50);
    EXPECT_GT(edge.getAlpha(), 100) << "the stroke on the outline";
    // The stroke is blended with what lies around it, so green is only compared with red and no
    // exact colour is expected.
    EXPECT_GT(edge.getGreen(), edge.getRed());
    EXPECT_GT(image.getPixelAt(16, 50).getAlpha(), 0) << "the glow beside it";
    EXPECT_EQ(image.getPixelAt(2, 50).getAlpha(), 0) << "beyond the glow";
}

// Both zero and two children are refused for the shadower, since it takes its shape from exactly
// one.
TEST_F(DecoratorTest, DecoratorsNeedExactlyOneChild)
{
    ExpectBuildError(R"(<shadower title="S" x="0" y="0" w="100" h="100">
                          <smartcomponent title="A" x="0" y="0" w="10" h="10"/>
                          <smartcomponent title="B" x="0" y="0" w="10" h="10"/></shadower>)",
                     "Shadower component S must have only one child.");
    ExpectBuildError(R"(<shadower title="S" x="0" y="0" w="100" h="100"/>)",
                     "Shadower component S must have only one child.");
    ExpectBuildError(R"(<glower title="G" x="0" y="0" w="100" h="100" glow-thickness="2" glow-color="FFFFFFFF">
                          <smartcomponent title="A" x="0" y="0" w="10" h="10"/>
                          <smartcomponent title="B" x="0" y="0" w="10" h="10"/></glower>)",
                     "Glower component G must have only one child.");
    // The child count is right here, so the missing glow-color is the only reason for the build to
    // fail.
    ExpectBuildError(R"(<glower title="G" x="0" y="0" w="100" h="100" glow-thickness="2">
                          <smartcomponent title="A" x="0" y="0" w="10" h="10"/></glower>)",
                     "Attribute (glow-color) required not defined");
}

// -- Highlight container and overlay ----------------------------------------------------------

class HighlightTest : public WidgetBuildTest
{
protected:
    // Sets up the model before any widget is built. The region parameters carry raw data beside
    // their value, and their size has to be declared before the first write.
    HighlightTest()
    {
        for (const char* name : {"On", "Edit", "Hover", "Level", "KnobEdit"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        for (const char* name : {"Region", "Region2", "KnobRegion"})
        {
            mModel.Add({name, name, {}, 0.0f, 0.0f});
            // 8 bytes hold the two floats of a region, its start and its end.
            mModel.SetDataSize(Id(name), 8);
        }
        // A pair of -1 means that there is no region. Nothing is listening yet, so these first
        // writes are made without notification.
        SetRegion("Region", -1.0f, -1.0f, false);
        SetRegion("Region2", -1.0f, -1.0f, false);
        SetRegion("KnobRegion", -1.0f, -1.0f, false);
    }
    int Id(const char* inName) const { return mModel.FindId(inName); }
    // The write notifies, so the widgets react before the call returns and a test can check them
    // on the next line.
    void Set(const char* inName, float inValue) { mModel.SetValue(Id(inName), inValue, true); }
    void SetRegion(const char* inName, float inStart, float inEnd, bool inNotify = true)
    {
        const float ends[2] = {inStart, inEnd};
        mModel.SetData(Id(inName), ends, sizeof(ends), inNotify);
    }
    // Reads the region back from the model's bytes. memcpy is used since a byte vector cannot be
    // read as floats through a pointer. The data must hold at least 8 bytes, so this is meant for
    // the parameters sized in the constructor.
    std::pair<float, float> Region(const char* inName)
    {
        const std::vector<std::uint8_t> bytes = mModel.GetData(Id(inName));
        float ends[2];
        std::memcpy(ends, bytes.data(), sizeof(ends));
        return {ends[0], ends[1]};
    }
    // The children that tie a container to the switches and to its region. A null region leaves
    // the last child out, for a container whose slider supplies the region.
    static std::string Params(const char* inRegion = "Region")
    {
        return std::string(R"(<multiple_params param="On" title="highlight-on"/>
                              <multiple_params param="Edit" title="highlight-edit"/>
                              <multiple_params param="Hover" title="highlight-hover"/>)") +
               (inRegion != nullptr
                    ? std::string(R"(<multiple_params param=")") + inRegion + R"(" title="highlighted-region"/>)"
                    : std::string());
    }
    // The title is not free: an overlay with another one fails to build, and containers look it up
    // by exactly this name.
    static constexpr const char* kOverlay =
        R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="400" h="300" bg-color="FF000000"/>)";
    // An overlay, then one border-method container named "Cutoff bg" around
    // "Cutoff", with the label "Cutoff Text" after it.
    bool BuildBorderContainer(const std::string& inAttributes = {})
    {
        // The extra attributes land inside the container's opening tag, so they must be complete
        // name and value pairs.
        return Build(std::string(kOverlay) + R"(<highlightcontainer title="Cutoff bg" x="10" y="10" w="100" h="60"
                                                   highlight-method="border" )" +
                     inAttributes + ">" + Params() +
                     R"(<smartcomponent title="Cutoff" x="10" y="10" w="80" h="40"/></highlightcontainer>
                        <smartcomponent title="Cutoff Text" x="10" y="80" w="100" h="20" text="Cutoff"
                                        text-color="FF808080"/>)");
    }
    HighlightContainer& Container(const std::string& inTitle = "Cutoff bg") { return Get<HighlightContainer>(inTitle); }
    void ExpectBuildError(const std::string& inXml, const std::string& inMessage)
    {
        EXPECT_FALSE(Build(inXml)) << inXml;
        EXPECT_NE(Error().find(inMessage), std::string::npos) << Error();
    }
};

TEST_F(HighlightTest, BuildErrorsNameTheFault)
{
    const std::string comp = R"(<smartcomponent title="C" x="0" y="0" w="10" h="10"/>)";
    // The lookup of the overlay can fail in two ways, because it is absent or because a component
    // of another type bears its name. Each has its own message.
    ExpectBuildError(R"(<highlightcontainer title="C bg" x="0" y="0" w="50" h="50" highlight-method="none">)" +
                         Params() + comp + "</highlightcontainer>",
                     "highlightcontainer: can't find component \"Highlight Overlay\"");
    ExpectBuildError(R"(<smartcomponent title="Highlight Overlay" x="0" y="0" w="10" h="10"/>
                        <highlightcontainer title="C bg" x="0" y="0" w="50" h="50" highlight-method="none">)" +
                         Params() + comp + "</highlightcontainer>",
                     "highlightcontainer: component \"Highlight Overlay\" doesn't have the right type.");
    ExpectBuildError(R"(<highlight_overlay title="Overlay" x="0" y="0" w="10" h="10"/>)",
                     "highlight_overlay: must be named Highlight Overlay");
    struct Case
    {
        std::string mAttributes;
        std::string mChildren;
        std::string mMessage;
    };
    // Every case has one fault. An unknown label method is reported with the same words as an
    // unknown container method, so the value at the end tells them apart. Without any method the
    // child itself has to be highlightable, which a plain component is not.
    for (const Case& c :
         {Case{R"(highlight-method="glow")", comp, "C bg: highlight-method unknown: glow"},
          Case{R"(highlight-method="none" label-highlight-method="blink")", comp,
               "C bg: highlight-method unknown: blink"},
          Case{R"(highlight-method="none" comp="Missing")", comp, "HighlightContainer: can't find component 'Missing'"},
          Case{"", comp, "HighlightContainer: comp 'C' is not highlightable."}})
        ExpectBuildError(std::string(kOverlay) + R"(<highlightcontainer title="C bg" x="0" y="0" w="50" h="50" )" +
                             c.mAttributes + ">" + Params() + c.mChildren + "</highlightcontainer>",
                         c.mMessage);
    // Gives the two switches for showing and editing but neither highlight-hover nor a region,
    // which has to stop the build.
    ExpectBuildError(std::string(kOverlay) +
                         R"(<highlightcontainer title="C bg" x="0" y="0" w="50" h="50" highlight-method="none">
                              <multiple_params param="On" title="highlight-on"/>
                              <multiple_params param="Edit" title="highlight-edit"/>)" +
                         comp + "</highlightcontainer>",
                     "C bg: Missing required parameter .");
}

// Follows one container through showing, removing, editing by click and removing by slot, and
// checks the border, the label, the button and the signal together.
TEST_F(HighlightTest, RegionDrivesBorderLabelEditButtonAndSignal)
{
    ASSERT_TRUE(BuildBorderContainer(R"(highlight-color="FFFF0000")")) << Error();
    HighlightContainer& container = Container();
    SmartComponent& comp = Get<SmartComponent>("Cutoff");
    SmartComponent& label = Get<SmartComponent>("Cutoff Text");
    EXPECT_EQ(container.GetComp(), &comp) << "\"Cutoff bg\" highlights \"Cutoff\"";
    EXPECT_EQ(container.GetLabel(), &label) << "and colours \"Cutoff Text\"";
    EXPECT_TRUE(comp.GetBorderEnabled()) << "a control without border gets one";
    EXPECT_FLOAT_EQ(comp.GetBorder().GetThickness(), 2.0f);
    EXPECT_EQ(comp.GetBorder().GetColour().getARGB(), SmartComponent::kUnsetColour) << "invisible until shown";

    SignalTrace trace;
    trace.WatchInt(container, "HasHighlight");
    // The region comes last on purpose. On and Edit alone do not make a highlight, so the signal
    // is sent once, when the region arrives.
    Set("On", 1.0f);
    Set("Edit", 1.0f);
    SetRegion("Region", 0.0f, 1.0f);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"HasHighlight(1)"});
    EXPECT_EQ(comp.GetBorder().GetColour().getARGB(), 0xFFFF0000u);
    EXPECT_EQ(label.GetTextDrawable().GetTextColour().getARGB(), 0xFFFF0000u);
    EXPECT_TRUE(container.GetEditButton().isVisible());
    EXPECT_TRUE(container.GetEditButton().GetToggleState());

    // The second, identical write must not send the signal again. Take() hands over what was
    // recorded since the last call, so only the change to 0 is expected.
    SetRegion("Region", -1.0f, -1.0f);
    SetRegion("Region", -1.0f, -1.0f);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"HasHighlight(0)"}) << "sent once, not for the same write";
    EXPECT_EQ(comp.GetBorder().GetColour().getARGB(), SmartComponent::kUnsetColour) << "border restored";
    EXPECT_EQ(label.GetTextDrawable().GetTextColour().getARGB(), 0xFF808080u) << "label restored";
    EXPECT_FALSE(container.GetEditButton().isVisible());
    EXPECT_FALSE(container.GetEditButton().GetToggleState());

    // Hovered, edit mode shows the button without a region; its click writes the whole range.
    container.SetHovered(true);
    EXPECT_TRUE(container.GetEditButton().isVisible());
    Button& edit = container.GetEditButton();
    // A press and a release on the same spot make one click. The button toggles, so the first
    // click writes the region 0 to 1 and the second one writes the pair of -1.
    edit.mouseDown(MouseAt(edit, 5, 5, juce::ModifierKeys::leftButtonModifier));
    edit.mouseUp(MouseAt(edit, 5, 5));
    EXPECT_EQ(Region("Region"), (std::pair<float, float>{0.0f, 1.0f}));
    edit.mouseDown(MouseAt(edit, 5, 5, juce::ModifierKeys::leftButtonModifier));
    edit.mouseUp(MouseAt(edit, 5, 5));
    EXPECT_EQ(Region("Region"), (std::pair<float, float>{-1.0f, -1.0f})) << "off removes the highlight";
    container.SetHovered(false);

    // The slot is called by its name, the way a connection from the GUI reaches it. It has to
    // write the region back to the model, not just hide the highlight.
    SetRegion("Region", 0.2f, 0.4f);
    CallSlot<void()>(container, "RemoveHighlight");
    EXPECT_EQ(Region("Region"), (std::pair<float, float>{-1.0f, -1.0f}));
}

// Without its icon font the Edit button is still made and still toggles the
// highlight, and the log names the font file and what is wrong with it.
TEST_F(HighlightTest, AMissingIconFontIsLoggedAndTheEditButtonStillWorks)
{
    // Fresh resources that search only this test's folder, which has no fonts.
    const auto resetResources = [this](bool inWithProductResources) {
        // Both singletons are destroyed, so the next use creates them without what they had
        // loaded. Afterwards only the folders added here are searched.
        Vorlake::JuceVorlakeLib::AFont::DestroyInstance();
        Vorlake::Resources::DestroyInstance();
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
        if (inWithProductResources)
            Vorlake::Resources::GetInstance()->AddSearchFolder(KYV_RESOURCES_DIR);
    };
    resetResources(false);
    std::vector<std::string> lines;
    bool built = false;
    {
        sctest::GuiLog log;
        built = BuildBorderContainer();
        lines = log.TextsOf("gui");
    }
    // Restored before the first ASSERT. A failed ASSERT leaves the function at once, and later
    // tests in the same process would then run without the product's fonts.
    resetResources(true);
    ASSERT_TRUE(built) << Error();
    // All three parts have to be in a single line. Spread over several lines, they would not tell
    // the reader which container lacks which file.
    const auto named = std::find_if(lines.begin(), lines.end(), [](const std::string& inLine) {
        return inLine.find("Cutoff bg") != std::string::npos && inLine.find("Vorlake.ttf") != std::string::npos &&
               inLine.find("not existing") != std::string::npos;
    });
    EXPECT_NE(named, lines.end()) << "no log line names the container, the font file and the fault";

    HighlightContainer& container = Container();
    Set("On", 1.0f);
    Set("Edit", 1.0f);
    container.SetHovered(true);
    Button& edit = container.GetEditButton();
    ASSERT_TRUE(edit.isVisible());
    // The button keeps its icon's character as text even though no font was found to draw it.
    EXPECT_EQ(edit.GetText(), juce::String::charToString(0xE97D).toStdString());
    edit.mouseDown(MouseAt(edit, 5, 5, juce::ModifierKeys::leftButtonModifier));
    edit.mouseUp(MouseAt(edit, 5, 5));
    EXPECT_EQ(Region("Region"), (std::pair<float, float>{0.0f, 1.0f})) << "the click still creates the highlight";
    container.SetHovered(false);
}

// The same region change is run through each label method. Every method leaves its mark somewhere
// else: in the text colour, in the toggle state or in the visibility.
TEST_F(HighlightTest, LabelFollowsTheHighlightByItsMethod)
{
    struct Case
    {
        const char* mMethod;
        const char* mLabel;
    };
    for (const Case& c :
         {Case{"text-colour", R"(<button title="Cutoff Text" x="10" y="80" w="100" h="20" text-color="FF808080"/>)"},
          Case{"toggle", R"(<button title="Cutoff Text" x="10" y="80" w="100" h="20"/>)"},
          Case{"open-close", R"(<smartcomponent title="Cutoff Text" x="10" y="80" w="100" h="20"/>)"}})
    {
        ASSERT_TRUE(Build(std::string(kOverlay) +
                          R"(<highlightcontainer title="Cutoff bg" x="10" y="10" w="100" h="60" highlight-method="none"
                                label-highlight-method=")" +
                          c.mMethod + R"(" highlight-color="FFFF0000">)" + Params() +
                          R"(<smartcomponent title="Cutoff" x="10" y="10" w="80" h="40"/></highlightcontainer>)" +
                          c.mLabel))
            << Error();
        SmartComponent& label = Get<SmartComponent>("Cutoff Text");
        // Reads the mark that belongs to the current method. For "toggle" the label has to be a
        // Button; the cast to a reference throws std::bad_cast if the case's XML makes something
        // else.
        const auto state = [&] {
            if (std::string(c.mMethod) == "text-colour")
                return label.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB() ==
                       0xFFFF0000u;
            if (std::string(c.mMethod) == "toggle")
                return dynamic_cast<Button&>(label).GetToggleState();
            return label.isVisible();
        };
        Set("On", 1.0f);
        SetRegion("Region", 0.0f, 1.0f);
        EXPECT_TRUE(state()) << c.mMethod << " shown";
        SetRegion("Region", -1.0f, -1.0f);
        EXPECT_FALSE(state()) << c.mMethod << " hidden";
        // The model outlives the rebuild in the next pass, so the switch is put back. The region
        // was already cleared above.
        Set("On", 0.0f);
    }
}

// A table of how the three switches combine for a container that has a region. On activates it,
// unless hover-only also asks for Edit. Hover at 1 activates it without On.
TEST_F(HighlightTest, SwitchesDecideActiveBackgroundAndSignal)
{
    struct Case
    {
        const char* mWhat;
        bool mHoverOnly;
        float mOn;
        float mEdit;
        float mHover;
        bool mActive;
        bool mDarkBackground;
        bool mHasHighlight;
    };
    // The signal follows other rules than the active state. With On alone the container is active
    // but reports no highlight; that needs Edit or Hover as well. At hover 0.3 it is the reverse:
    // the highlight is reported and the background darkened, but the container is not active yet.
    for (const Case& c : {
             Case{"on", false, 1.0f, 0.0f, 0.0f, true, false, false},
             Case{"on and edit", false, 1.0f, 1.0f, 0.0f, true, false, true},
             Case{"hover-only needs edit", true, 1.0f, 0.0f, 0.0f, false, false, false},
             Case{"hover-only with edit", true, 1.0f, 1.0f, 0.0f, true, false, true},
             Case{"hover 0.3", false, 0.0f, 0.0f, 0.3f, false, true, true},
             Case{"hover 1", false, 0.0f, 0.0f, 1.0f, true, true, true},
         })
    {
        ASSERT_TRUE(BuildBorderContainer(c.mHoverOnly ? R"(hover-only="1")" : "")) << Error();
        HighlightContainer& container = Container();
        // The region is the same in every case, so differences in the results come from the
        // switches and hover-only alone.
        SetRegion("Region", 0.1f, 0.9f);
        Set("On", c.mOn);
        Set("Edit", c.mEdit);
        Set("Hover", c.mHover);
        EXPECT_EQ(container.IsHighlightActive(), c.mActive) << c.mWhat;
        // 0x90000000 is black at a little over half opacity. It appears with Hover above 0, and
        // the rounded corners go from 15 to 0 together with it.
        EXPECT_EQ(container.GetBackground().GetColour().getARGB(), c.mDarkBackground ? 0x90000000u : 0u) << c.mWhat;
        EXPECT_EQ(container.GetRoundedCorners(), c.mDarkBackground ? 0 : 15) << c.mWhat;
        EXPECT_EQ(container.GetHasHighlight(), c.mHasHighlight) << c.mWhat;
        // The parameters keep their values across builds, so each case has to put its switches
        // back for the next one.
        Set("On", 0.0f);
        Set("Edit", 0.0f);
        Set("Hover", 0.0f);
    }
}

// Here the container names neither a method nor a region. Both come from the slider inside it,
// which has its own region and edit parameters.
TEST_F(HighlightTest, KnobMethodUsesTheSlidersRegion)
{
    ASSERT_TRUE(Build(std::string(kOverlay) + R"(<highlightcontainer title="Level bg" x="10" y="10" w="100" h="100">)" +
                      Params(nullptr) +
                      R"(<softknob title="Level" x="20" y="20" w="60" h="60" param="Level" type="highlight">
                           <multiple_params param="KnobRegion" title="highlighted-region"/>
                           <multiple_params param="KnobEdit" title="highlight-edit"/></softknob>
                         </highlightcontainer>)"))
        << Error();
    HighlightContainer& container = Container("Level bg");
    // The container has taken over the slider's region parameter, so both write to the same data.
    EXPECT_EQ(container.GetParamIdFromIdx(HighlightContainer::kRegion), Id("KnobRegion"));
    Set("On", 1.0f);
    Set("Edit", 1.0f);
    // The value decides where the new region starts. With the level at 0.5 the click below writes
    // 0.5 to 0.75.
    Set("Level", 0.5f);
    container.SetHovered(true);
    Button& edit = container.GetEditButton();
    ASSERT_TRUE(edit.isVisible());
    edit.mouseDown(MouseAt(edit, 5, 5, juce::ModifierKeys::leftButtonModifier));
    edit.mouseUp(MouseAt(edit, 5, 5));
    EXPECT_EQ(Region("KnobRegion"), (std::pair<float, float>{0.5f, 0.75f})) << "the slider's default range";
    EXPECT_TRUE(container.HasRegion());
    edit.mouseDown(MouseAt(edit, 5, 5, juce::ModifierKeys::leftButtonModifier));
    edit.mouseUp(MouseAt(edit, 5, 5));
    EXPECT_FALSE(container.HasRegion());
}

TEST_F(HighlightTest, OverlayLeavesHolesOnlyForShowingContainersWithARegion)
{
    // Makes a container 80 by 60 at the given x. Its title has no " bg" ending to derive the
    // control from, so comp names it: "Shown" highlights "ShownC".
    const auto container = [](const char* inTitle, int inX, const char* inRegion) {
        return std::string(R"(<highlightcontainer title=")") + inTitle + R"(" x=")" + std::to_string(inX) +
               R"(" y="20" w="80" h="60" highlight-method="none" comp=")" + inTitle + R"(C">)" + Params(inRegion) +
               R"(<smartcomponent title=")" + inTitle + R"(C" x="0" y="0" w="10" h="10"/></highlightcontainer>)";
    };
    ASSERT_TRUE(Build(std::string(R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="400" h="300"
                                        bg-color="FF000000" leds="Led" hide="1"/>)") +
                      container("Shown", 20, "Region") + container("NoRegion", 120, "Region2") +
                      R"(<smartcomponent title="Tab" x="0" y="100" w="400" h="100" hide="1">)" +
                      container("Hidden", 20, "Region") + "</smartcomponent>" +
                      R"(<smartcomponent title="Led" x="300" y="250" w="20" h="20"/>)"))
        << Error();
    auto& overlay = Get<HighlightOverlay>("Highlight Overlay");
    // Containers register with the overlay when they are built, whether visible or not. Which of
    // them leave a hole is decided when painting.
    EXPECT_EQ(overlay.GetContainers().size(), 3u);
    // "Shown" and "Hidden" share this region, so their tab's visibility is the only difference
    // between them. "NoRegion" is tied to Region2, which still holds -1.
    SetRegion("Region", 0.0f, 1.0f);
    // Only what is on screen shows.
    mRoot->addToDesktop(0);
    overlay.OpenComponent();
    EXPECT_TRUE(overlay.isAlwaysOnTop());
    const juce::Image image = sctest::Paint(overlay, "highlight_overlay_holes");
    // 50, 50 lies in "Shown", which covers 20 to 100 by 20 to 80. "Hidden" starts at y 20 in a tab
    // at y 100, so 50, 150 is where it would be. 310, 260 is the middle of the LED.
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0) << "the showing container with a region";
    EXPECT_EQ(Argb(image, 150, 50), 0xFF000000u) << "a container without region is covered";
    EXPECT_EQ(Argb(image, 50, 150), 0xFF000000u) << "a hidden tab's container is covered";
    EXPECT_EQ(image.getPixelAt(310, 260).getAlpha(), 0) << "the LED";
    EXPECT_EQ(Argb(image, 5, 5), 0xFF000000u);
    // Closing has to undo both effects of opening, visibility and the place above all other
    // components.
    overlay.CloseComponent();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(overlay.isAlwaysOnTop());
}

// Container and overlay refer to each other, and either may be destroyed first. Both orders are
// run, as the survivor must not keep a pointer to the other.
TEST_F(HighlightTest, ContainerDestroyedBeforeItsOverlayLeavesItsList)
{
    ASSERT_TRUE(BuildBorderContainer()) << Error();
    auto& overlay = Get<HighlightOverlay>("Highlight Overlay");
    // Proves that the container was registered, without which the empty list below would show
    // nothing.
    ASSERT_EQ(overlay.GetContainers().size(), 1u);
    SetRegion("Region", 0.0f, 1.0f);
    mRoot->DeleteSmartChild(&Container());
    EXPECT_TRUE(overlay.GetContainers().empty());
    // Painting walks the list: no container that is gone is reached.
    const juce::Image image = sctest::Paint(overlay, "highlight_overlay_after_delete");
    EXPECT_EQ(Argb(image, 50, 40), 0xFF000000u);

    // The other order: a container that outlives its overlay forgets it.
    ASSERT_TRUE(BuildBorderContainer()) << Error();
    // Fetched from the second build; the container of the first one is gone. The reference stays
    // valid below since only the overlay is deleted.
    HighlightContainer& container = Container();
    mRoot->DeleteSmartChild(&Get<HighlightOverlay>("Highlight Overlay"));
    EXPECT_EQ(container.GetOverlay(), nullptr);
}

// The events are sent to the control inside, not to the container, so the container has to notice
// the mouse over its descendants.
TEST_F(HighlightTest, HoverFollowsTheMouseOverTheContainerAndItsDescendants)
{
    ASSERT_TRUE(BuildBorderContainer()) << Error();
    HighlightContainer& container = Container();
    SmartComponent& comp = Get<SmartComponent>("Cutoff");
    Set("On", 1.0f);
    Set("Edit", 1.0f);
    comp.mouseEnter(MouseAt(comp, 5, 5));
    EXPECT_TRUE(container.IsHoveredFlag());
    EXPECT_TRUE(container.GetEditButton().isVisible()) << "edit mode shows the button while hovered";
    // Leaving the control for a point still inside the container keeps the hover.
    comp.mouseExit(MouseAt(comp, -5, -5));
    EXPECT_TRUE(container.IsHoveredFlag());
    // Leaving it across the container's edge clears it.
    comp.mouseExit(MouseAt(comp, -10, 5));
    EXPECT_FALSE(container.IsHoveredFlag());
    EXPECT_FALSE(container.GetEditButton().isVisible());
    // A parameter change clears the flag too.
    container.SetHovered(true);
    Set("On", 0.0f);
    EXPECT_FALSE(container.IsHoveredFlag());
}

// -- Envelope preset strip --------------------------------------------------------------------

class RecordingUndo : public testsupport::InertUndoSystem, public IUndoSystemGetter
{
public:
    // Notes each undo call as a line of text, so a test can compare names and order. It is its own
    // getter, which lets one object be handed to the model.
    void BeginTransaction(const std::string& inName, bool) override
    {
        mEvents.push_back("begin " + inName);
        mOpen = true;
    }
    void EndTransaction(bool) override
    {
        mEvents.push_back("end");
        mOpen = false;
    }
    bool IsInTransaction() const override { return mOpen; }
    // The change is only stored, not run; a test calls the functions itself. Each call overwrites
    // the last pair, so mUndo and mRedo belong to the latest change.
    void AddLambdaChange(const std::function<bool()>& inRedo, const std::function<bool()>& inUndo,
                         const std::string& inName) override
    {
        mEvents.push_back("change " + inName);
        mRedo = inRedo;
        mUndo = inUndo;
    }
    void AddUndoListener(IUndoSystem::Listener*) override {}
    void RemoveUndoListener(IUndoSystem::Listener*) override {}
    IUndoSystem* GetUndoSystem() override { return this; }

    std::vector<std::string> mEvents;
    std::function<bool()> mRedo;
    std::function<bool()> mUndo;
    // A flag and not a depth: one end closes the transaction however many begins came before.
    bool mOpen = false;
};

class MsegBrowserTest : public PresetControlsTest
{
protected:
    MsegBrowserTest()
    {
        mLevel = mModel.Add({"Lvl", "Lvl", {}, 0.5f, 0.5f});
        // Three entries spread over the range 0 to 1: value 0 is the first, 0.5 the second and 1
        // the third.
        mModel.Add({"Env", "Env", {"1", "2", "3"}, 0.0f, 0.0f});
        mModel.SetUndoSystemGetter(&mUndo);
    }
    // The model belongs to the base class and outlives mUndo, which is a member here. The pointer
    // has to be taken back before mUndo goes.
    ~MsegBrowserTest() override { mModel.SetUndoSystemGetter(nullptr); }
    // Writes P0, P1 and so on, each storing its own value for one parameter: P0 holds 0.1, P1
    // holds 0.2. The digit is appended to "0.", so values stay distinct up to nine presets; a
    // tenth would read 0.10, the same as the first.
    void WritePresets(int inCount)
    {
        fs::create_directories(mShared / "KYV V" / "local" / "env" / "Factory");
        for (int i = 0; i < inCount; ++i)
            std::ofstream(mShared / "KYV V" / "local" / "env" / "Factory" / ("P" + std::to_string(i) + ".lpr"))
                << R"(<?xml version="1.0" encoding="utf-8"?><rootnode><protection flag="Factory"/>)"
                << R"(<size nb-params="1"/><param id="0" value="0.)" << i + 1 << R"("/></rootnode>)";
    }
    // Builds the strip and the preset manager it works with. Slots stand side by side from x 20,
    // each 40 wide, so nine of them reach the right scroll button at 380. Without inLink the
    // manager names no handler and the strip is left without a manager.
    bool BuildStrip(int inSlots, int inButtons, const std::string& inAttributes = {}, bool inLink = true)
    {
        std::string children = R"(<button title="M_ScrollLeft" x="0" y="0" w="20" h="20"/>
                                  <button title="M_ScrollRight" x="380" y="0" w="20" h="20"/>)";
        for (int n = 1; n <= inSlots; ++n)
            children += R"(<smartcomponent title="M_Slot)" + std::to_string(n) + R"(" x=")" +
                        std::to_string(20 + 40 * (n - 1)) + R"(" y="0" w="40" h="20"/>)";
        // All buttons start at the same small rectangle. The strip itself has to lay them over the
        // slots.
        for (int n = 1; n <= inButtons; ++n)
            children += R"(<button title="M_Preset)" + std::to_string(n) + R"(" x="0" y="0" w="10" h="10"/>)";
        return BuildGui(
            R"(<msegpresetbrowser title="M" x="0" y="0" w="400" h="20" param="Env" )" + inAttributes + ">" + children +
                "</msegpresetbrowser>",
            std::string(R"(<localpresetmanager title="LPM" extension="lpr" path="local/env" path_shared="1" )") +
                (inLink ? R"(handler="M")" : "") +
                R"(><controlled-block><controlled param="Lvl"/></controlled-block></localpresetmanager>)");
    }
    MsegPresetBrowser& Strip() { return Get<MsegPresetBrowser>("M"); }
    void Click(const std::string& inTitle)
    {
        auto& button = Get<SmartComponent>(inTitle);
        button.mouseDown(MouseAt(button, 2, 2, juce::ModifierKeys::leftButtonModifier));
        button.mouseUp(MouseAt(button, 2, 2));
    }

    RecordingUndo mUndo;
    int mLevel = -1;
};

// With 8 presets in 4 slots the offset runs from 0 to 4, and each click moves it by the step of 3,
// limited to that range.
TEST_F(MsegBrowserTest, ScrollButtonsMoveThePresetsThroughTheSlots)
{
    WritePresets(8);
    ASSERT_TRUE(BuildStrip(4, 8, R"(scroll-step="3")")) << Error();
    MsegPresetBrowser& strip = Strip();
    ASSERT_EQ(strip.GetSlots().size(), 4u);
    ASSERT_EQ(strip.GetPresetButtons().size(), 8u);
    EXPECT_FALSE(strip.GetLeftScroll()->isEnabled());
    EXPECT_TRUE(strip.GetRightScroll()->isEnabled());
    struct Step
    {
        const char* mButton;
        std::size_t mOffset;
        bool mLeftEnabled;
        bool mRightEnabled;
    };
    // To the right the offset goes 0, 3 and then 4 instead of 6, where a further click changes
    // nothing. To the left it goes from 4 to 1 and then to 0 instead of -2. A button is disabled
    // once its end is reached.
    for (const Step& s : {Step{"M_ScrollRight", 3, true, true}, Step{"M_ScrollRight", 4, true, false},
                          Step{"M_ScrollRight", 4, true, false}, Step{"M_ScrollLeft", 1, true, true},
                          Step{"M_ScrollLeft", 0, false, true}})
    {
        // Calls the strip's click handler directly, so the third step reaches it although the
        // right button is disabled by then. The limit must hold in the handler too.
        strip.onSmartComponentClicked(&Get<SmartComponent>(s.mButton), MouseAt(strip, 0, 0));
        EXPECT_EQ(strip.GetScrollOffset(), s.mOffset) << s.mButton;
        EXPECT_EQ(strip.GetLeftScroll()->isEnabled(), s.mLeftEnabled) << s.mOffset;
        EXPECT_EQ(strip.GetRightScroll()->isEnabled(), s.mRightEnabled) << s.mOffset;
        for (std::size_t i = 0; i < 8; ++i)
        {
            // Preset i sits in slot i - offset. At offset 3 the presets 3 to 6 are shown, preset 3
            // in the first slot.
            const bool shown = i >= s.mOffset && i < s.mOffset + 4;
            EXPECT_EQ(strip.GetPresetButtons()[i]->isVisible(), shown) << i << " at " << s.mOffset;
            if (shown)
            {
                EXPECT_EQ(strip.GetPresetButtons()[i]->getBounds(), strip.GetSlots()[i - s.mOffset]->getBounds());
            }
        }
    }

    // Deletes P3 to P7 so that three presets remain, then builds again. With nothing to scroll to,
    // both buttons start disabled.
    for (int i = 3; i < 8; ++i)
        fs::remove(mShared / "KYV V" / "local" / "env" / "Factory" / ("P" + std::to_string(i) + ".lpr"));
    ASSERT_TRUE(BuildStrip(3, 3)) << Error();
    EXPECT_FALSE(Strip().GetLeftScroll()->isEnabled()) << "as many slots as presets";
    EXPECT_FALSE(Strip().GetRightScroll()->isEnabled());
}

// A click on a preset has to load it within one named undo group. The stored functions are then
// run by hand, once with the browser alive and once after it is gone.
TEST_F(MsegBrowserTest, PresetClickLoadsAsOneUndoableStep)
{
    WritePresets(3);
    ASSERT_TRUE(BuildStrip(3, 3)) << Error();
    SignalTrace trace;
    trace.WatchVoid(Strip(), "PresetLoaded");
    // The index is the entry's position less one: value 0 is the first entry and gives -1, meaning
    // no preset, while 0.5 is the second and gives 0.
    mModel.SetValue(mModel.FindId("Env"), 0.0f, true);
    EXPECT_EQ(Strip().GetCurrentIndex(), -1) << "counted from 1 by default";
    mModel.SetValue(mModel.FindId("Env"), 0.5f, true);
    EXPECT_EQ(Strip().GetCurrentIndex(), 0);
    Click("M_Preset2");
    // The second button belongs to P1, whose file stores 0.2.
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.2f);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"PresetLoaded"});
    // The count is checked before the list is indexed. Other events may come between the change
    // and the end, so only the first two and the last are fixed.
    ASSERT_GE(mUndo.mEvents.size(), 3u);
    EXPECT_EQ(mUndo.mEvents.front(), "begin MSEG Envelope : Preset Load");
    EXPECT_EQ(mUndo.mEvents[1], "change MSEG Envelope : Preset Load");
    EXPECT_EQ(mUndo.mEvents.back(), "end");
    EXPECT_FALSE(mUndo.mOpen);
    EXPECT_EQ(Strip().GetScrollOffset(), 0u) << "a load does not scroll";
    // Walking the step refreshes the listeners; after the browser is gone it does nothing.
    mUndo.mUndo();
    mUndo.mRedo();
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"PresetLoaded", "PresetLoaded"}));
    // Destroys the whole GUI while the undo system still holds the stored functions. Running one
    // afterwards must not reach the browser, and it still reports success.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_TRUE(mUndo.mUndo());
}

TEST_F(MsegBrowserTest, LoadErrorIsShownAndStillClosesTheGroup)
{
    WritePresets(2);
    ASSERT_TRUE(BuildStrip(2, 2)) << Error();
    SignalTrace trace;
    trace.WatchVoid(Strip(), "PresetLoaded");
    mModel.SetValue(mModel.FindId("Env"), 0.5f, true);
    // The file is removed after the build, so the button exists and the failure comes from the
    // click itself.
    fs::remove(mShared / "KYV V" / "local" / "env" / "Factory" / "P1.lpr");
    Click("M_Preset2");
    // A failed load must not tell the listeners that a preset was loaded. The user gets a message
    // with a single button instead.
    EXPECT_TRUE(trace.Take().empty());
    ASSERT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().GetTitleText(), "Error");
    EXPECT_EQ(Message().GetMessageText(), Strip().mLocalPresetManager->GetErrorText());
    EXPECT_FALSE(Message().GetMessageText().empty());
    EXPECT_EQ(Message().GetButtonText(0), "Ok");
    EXPECT_FALSE(Message().IsButtonShown(1));
    // Were the group left open after the failure, later changes would end up in it.
    EXPECT_EQ(mUndo.mEvents.back(), "end");
    EXPECT_FALSE(mUndo.mOpen);
}

TEST_F(MsegBrowserTest, BuildErrorsNameTheFault)
{
    WritePresets(5);
    // Six buttons for five presets: the count of buttons has to match the files, while the number
    // of slots is free.
    EXPECT_FALSE(BuildStrip(3, 6));
    EXPECT_NE(Error().find("Mseg Preset Browser : Number of buttons and presets don't match."), std::string::npos)
        << Error();
    // The counts agree this time, so the missing link to the manager is the only fault.
    EXPECT_FALSE(BuildStrip(3, 5, {}, false));
    EXPECT_NE(Error().find("Mseg Preset Browser : no manager linked."), std::string::npos) << Error();
    // One scroll button is left out at a time, here the left and below the right, so each has to
    // be missed by its own message.
    EXPECT_FALSE(BuildGui(R"(<msegpresetbrowser title="M" x="0" y="0" w="400" h="20" param="Env">
                               <button title="M_ScrollRight" x="0" y="0" w="20" h="20"/></msegpresetbrowser>)",
                          ""));
    EXPECT_NE(Error().find("Mseg Preset Browser : No left scroll button defined"), std::string::npos) << Error();
    EXPECT_FALSE(BuildGui(R"(<msegpresetbrowser title="M" x="0" y="0" w="400" h="20" param="Env">
                               <button title="M_ScrollLeft" x="0" y="0" w="20" h="20"/></msegpresetbrowser>)",
                          ""));
    EXPECT_NE(Error().find("Mseg Preset Browser : No right scroll button defined"), std::string::npos) << Error();
}

// -- Tips menu --------------------------------------------------------------------------------

class HighlightMenuTest : public PresetControlsTest
{
protected:
    HighlightMenuTest()
    {
        for (const char* name : {"On", "Edit", "Hover"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
    }
    // The menu names a button that stands after it in the XML, so it can be resolved only once the
    // whole tree exists.
    bool BuildMenu()
    {
        return BuildGui(R"(<highlightmenu title="Tips" x="0" y="0" w="40" h="20" button="Watched">
                             <multiple_params param="On" title="highlight-on"/>
                             <multiple_params param="Edit" title="highlight-edit"/>
                             <multiple_params param="Hover" title="highlight-hover"/></highlightmenu>
                           <button title="Watched" x="50" y="0" w="40" h="20"/>)",
                        "");
    }
    HighlightMenu& Menu() { return Get<HighlightMenu>("Tips"); }
    // Sends only the press, without a release: the menu opens on mouse down.
    void Press() { Menu().mouseDown(MouseAt(Menu(), 5, 5, juce::ModifierKeys::leftButtonModifier)); }
    void Set(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
};

// Editing needs the tips to be visible, so switching Edit on also switches On on. Switching Edit
// off leaves On as it is.
TEST_F(HighlightMenuTest, MenuSwitchesTheTipsAndEditingImpliesShowing)
{
    ASSERT_TRUE(BuildMenu()) << Error();
    struct Case
    {
        float mOn;
        float mEdit;
        const char* mChoice;
        float mOnAfter;
        float mEditAfter;
    };
    // Show Tips flips On in both directions. Edit Tips turns 0, 0 into 1, 1 but 1, 1 into 1, 0.
    // The last case closes the menu without a choice and must change nothing.
    for (const Case& c : {Case{0.0f, 0.0f, "Show Tips", 1.0f, 0.0f}, Case{1.0f, 0.0f, "Show Tips", 0.0f, 0.0f},
                          Case{0.0f, 0.0f, "(Advanced) Edit Tips", 1.0f, 1.0f},
                          Case{1.0f, 1.0f, "(Advanced) Edit Tips", 1.0f, 0.0f}, Case{1.0f, 1.0f, "", 1.0f, 1.0f}})
    {
        Set("On", c.mOn);
        Set("Edit", c.mEdit);
        // The answer is set before the press, because the menu is answered while the press is
        // being handled.
        Choose(c.mChoice);
        Press();
        EXPECT_FLOAT_EQ(Value("On"), c.mOnAfter) << c.mChoice << " " << c.mOn << c.mEdit;
        EXPECT_FLOAT_EQ(Value("Edit"), c.mEditAfter) << c.mChoice << " " << c.mOn << c.mEdit;
    }
    Set("On", 1.0f);
    Set("Edit", 0.0f);
    Choose("");
    Press();
    // The menu recorded last, from the press just above.
    const std::vector<MenuEntry>& menu = mMenus.back();
    EXPECT_EQ(Describe(menu), "Sound Design Tips|Show Tips|(Advanced) Edit Tips|--|Remove All");
}

TEST_F(HighlightMenuTest, RemoveAllAsksFirst)
{
    ASSERT_TRUE(BuildMenu()) << Error();
    SignalTrace trace;
    trace.WatchVoid(Menu(), "RemoveAll");
    // This choice stays in force, so the second press further down opens the confirmation again
    // without another call.
    Choose("Remove All");
    Press();
    ASSERT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().GetMessageText(), HighlightMenu::kConfirmation);
    EXPECT_EQ(Message().GetButtonText(0), "Ok");
    EXPECT_EQ(Message().GetButtonText(1), "Cancel");
    EXPECT_TRUE(Message().IsButtonShown(0) && Message().IsButtonShown(1));
    Message().ClickButton(1);
    EXPECT_TRUE(trace.Take().empty()) << "Cancel emits nothing";
    // An earlier use of the shared popup left its buttons disabled.
    for (const int index : {0, 1})
        Message().GetButtonSlot(index).mButton->setEnabled(false);
    // Opening the question again has to enable both buttons, whatever state the popup was left in;
    // otherwise the user could not answer.
    Press();
    for (const int index : {0, 1})
        EXPECT_TRUE(Message().GetButtonSlot(index).mButton->isEnabled()) << index;
    Message().ClickButton(0);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"RemoveAll"});
}

// Hovering the watched button writes 1 to the hover parameter and leaving writes 0, each reported
// by a signal. A click writes the value of On instead.
TEST_F(HighlightMenuTest, WatchedButtonShowsTheTipsWhileHovered)
{
    ASSERT_TRUE(BuildMenu()) << Error();
    HighlightMenu& menu = Menu();
    Button& watched = Get<Button>("Watched");
    ASSERT_EQ(menu.GetWatchedButton(), &watched);
    SignalTrace trace;
    trace.WatchInt(menu, "DiscreteParameterValueChanged");
    Set("On", 0.0f);
    watched.mouseEnter(MouseAt(watched, 5, 5));
    EXPECT_FLOAT_EQ(Value("Hover"), 1.0f) << "whatever highlight-on says";
    // The button is 40 wide, so 50 is past its right edge.
    watched.mouseExit(MouseAt(watched, 50, 5));
    EXPECT_FLOAT_EQ(Value("Hover"), 0.0f);
    EXPECT_EQ(trace.Take(),
              (std::vector<std::string>{"DiscreteParameterValueChanged(1)", "DiscreteParameterValueChanged(0)"}));
    Set("On", 1.0f);
    // On is 1 by now while Hover is still 0 from the exit, so the 1 that follows can only come
    // from the copy.
    menu.onSmartComponentClicked(&watched, MouseAt(watched, 5, 5));
    EXPECT_FLOAT_EQ(Value("Hover"), 1.0f) << "a click copies highlight-on";
    // The menu holds a plain pointer to the button and has to clear it when the button is
    // destroyed first.
    mRoot->DeleteSmartChild(&watched);
    EXPECT_EQ(menu.GetWatchedButton(), nullptr);
}

TEST_F(HighlightMenuTest, MissingParametersAndButtonFailTheBuild)
{
    // highlight-edit is left out. The button "W" is not in the tree either, yet the error that is
    // expected is the one about the parameter.
    EXPECT_FALSE(BuildGui(R"(<highlightmenu title="Tips" x="0" y="0" w="40" h="20" button="W">
                               <multiple_params param="On" title="highlight-on"/>
                               <multiple_params param="Hover" title="highlight-hover"/></highlightmenu>)",
                          ""));
    EXPECT_NE(Error().find("Tips: Missing required parameter ."), std::string::npos) << Error();
    // All three parameters are given here, which leaves the missing button attribute as the fault.
    EXPECT_FALSE(BuildGui(R"(<highlightmenu title="Tips" x="0" y="0" w="40" h="20">
                               <multiple_params param="On" title="highlight-on"/>
                               <multiple_params param="Edit" title="highlight-edit"/>
                               <multiple_params param="Hover" title="highlight-hover"/></highlightmenu>)",
                          ""));
    EXPECT_NE(Error().find("Attribute (button) required not defined"), std::string::npos) << Error();
}

} // namespace
