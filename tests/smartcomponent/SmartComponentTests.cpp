// Layout, visibility, signals and slots, the attribute pass and the attribute
// table of the widget base class.
#include "SmartComponentTestSupport.h"

#include "ALookAndFeel.h"
#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"
#include "graphics/RenderContext.h"

using namespace sctest;
using guitest::MessageOf;
using guitest::Xml;

namespace
{

// The parent doubles from 400 x 200 to 800 x 400 while the render scale is 1.5, so each mode
// leaves its own mark on the numbers: a factor of 2, a factor of 1.5, or none.
TEST(SmartComponentLayout, ChildrenFollowTheirScaleModes)
{
    RenderContext context;
    context.SetScaleFactor(1.5f);
    SmartComponent parent("P");
    parent.SetRenderContext(&context);
    parent.setBounds(0, 0, 400, 200);
    // No mode is set here, so this child shows the default. Its x of 100 in a width of 400 is a
    // quarter, which becomes 200 in a width of 800.
    auto* proportional = new SmartComponent("prop");
    proportional->setBounds(100, 50, 200, 100);
    auto* scaled = new SmartComponent("scaled");
    scaled->SetScaleMode(SmartComponent::kUsingScale);
    // The odd width is deliberate input for rounding: 101 * 1.5 = 151.5 has to come out as 152, so
    // plain truncation to 151 would fail the test.
    scaled->setBounds(10, 10, 101, 20);
    auto* fixed = new SmartComponent("fixed");
    fixed->SetScaleMode(SmartComponent::kFixed);
    fixed->setBounds(5, 6, 7, 8);
    for (SmartComponent* child : {proportional, scaled, fixed})
    {
        // Two links are made: the JUCE parent link for painting and visibility, and the smart
        // child record that the parent lays out from. The bounds have to be set before, as the
        // record is taken from them against the present 400 x 200.
        parent.addAndMakeVisible(child);
        parent.AddSmartChild(child);
    }
    // The resize itself triggers the layout; nothing calls LayoutChildren here.
    parent.setSize(800, 400);
    EXPECT_EQ(proportional->getBounds(), juce::Rectangle<int>(200, 100, 400, 200));
    EXPECT_EQ(scaled->getBounds(), juce::Rectangle<int>(15, 15, 152, 30));
    EXPECT_EQ(fixed->getBounds(), juce::Rectangle<int>(5, 6, 7, 8));
}

TEST(SmartComponentLayout, AZeroSizedReferenceNeverGivesNaNBounds)
{
    // The parent has no size yet, so a proportion such as 10 / 0 has no usable value when the
    // child is registered.
    SmartComponent parent("P");
    auto* child = new SmartComponent("c");
    child->setBounds(10, 10, 20, 20);
    parent.addAndMakeVisible(child);
    parent.AddSmartChild(child); // the parent is 0 x 0
    parent.setSize(100, 100);
    EXPECT_FALSE(std::isnan(parent.GetChildRecords()[0].mRelX));
    // The record made against the empty parent acts as all zeros, so the child collapses to
    // nothing at the origin even though the parent now has a size.
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(0, 0, 0, 0));

    // A known layout survives an update against an empty reference.
    child->setBounds(10, 20, 30, 40);
    // Taken against 100 x 100, the record is now 0.1, 0.2, 0.3 and 0.4.
    parent.UpdateLayoutRecord(child, 10, 20, 30, 40);
    parent.setSize(0, 0);
    // With the parent back at 0 x 0 this update has to be ignored. The proportions from the call
    // above stay, and in a 200 x 200 parent they give 20, 40, 60 and 80.
    parent.UpdateLayoutRecord(child, 1, 2, 3, 4);
    parent.setSize(200, 200);
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(20, 40, 60, 80));
}

// The proportions a run-time move records are taken against the reference
// the component was given (a layout may set it apart from the size).
TEST(SmartComponentLayout, RecordsFollowTheReferenceBounds)
{
    // The update passes 50, 25, 100, 50 in every row. Against a 200 x 100 reference x is 50 / 200
    // = 0.25, laid out in the real width of 400 as 100. Against 400 x 200 the same numbers come
    // back. The empty reference leaves the record of the child's first bounds, 40, 20, 80, 40.
    const struct
    {
        const char* mCase;
        juce::Rectangle<float> mReference;
        juce::Rectangle<int> mLaidOut;
    } cases[] = {
        {"half the size", {0.0f, 0.0f, 200.0f, 100.0f}, {100, 50, 200, 100}},
        {"the size", {0.0f, 0.0f, 400.0f, 200.0f}, {50, 25, 100, 50}},
        {"empty: the record stays", {}, {40, 20, 80, 40}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        SmartComponent parent("P");
        parent.setBounds(0, 0, 400, 200);
        auto* child = new SmartComponent("c");
        child->setBounds(40, 20, 80, 40);
        parent.addAndMakeVisible(child);
        parent.AddSmartChild(child);
        // The reference is changed after AddSmartChild, so the first record is still taken against
        // the size of 400 x 200 and the update below is the one that sees the new reference.
        parent.SetReferenceBounds(c.mReference);
        parent.UpdateLayoutRecord(child, 50, 25, 100, 50);
        // The size has not changed since the update, so no resize would run the layout; it is
        // asked for directly.
        parent.LayoutChildren();
        EXPECT_EQ(child->getBounds(), c.mLaidOut);
    }
}

// The tree is a chain, root to a to b to deep, so deep can be reached from root by a recursive
// search but not among its direct children.
TEST(SmartComponentChildren, FindReleaseDetachAndRequired)
{
    GuiLog log;
    SmartComponent root("root");
    root.setSize(100, 100);
    auto* a = new SmartComponent("a");
    auto* b = new SmartComponent("b");
    auto* deep = new SmartComponent("deep");
    root.addChildComponent(a);
    root.AddSmartChild(a);
    a->addChildComponent(b);
    a->AddSmartChild(b);
    b->addChildComponent(deep);
    b->AddSmartChild(deep);
    // Drops whatever was logged while the tree was built, so that the comparison below sees the
    // searches alone.
    log.TakeLines();

    EXPECT_EQ(root.FindChild("deep", true), deep);
    EXPECT_EQ(root.FindChild("deep", false), nullptr);
    EXPECT_EQ(root.FindChild("none", true), nullptr);
    // The successful search leaves no line. Each failed one leaves one, ending in the recursive
    // flag it was called with.
    EXPECT_EQ(log.TextsOf("gui"),
              (std::vector<std::string>{"Child deep not found for component root - recursive search : 0",
                                        "Child none not found for component root - recursive search : 1"}));
    // Unlike FindChild, which returns null, the required lookup fails with a message. The empty
    // text on the next check means that the lookup of deep raised nothing.
    EXPECT_EQ(MessageOf([&] { root.GetRequiredChild("none", true); }),
              "[SmartComponent] Mandatory child none not found");
    EXPECT_EQ(MessageOf([&] { root.GetRequiredChildAs<juce::Component>("deep", true); }), "");

    // The call goes to root although deep hangs under b, so the detach has to act on the real
    // parent. The caller gets the ownership, and both links are cut: the JUCE parent and b's list
    // of named children.
    std::unique_ptr<SmartComponent> detached = root.DetachChild("deep", true);
    ASSERT_EQ(detached.get(), deep);
    EXPECT_EQ(deep->getParentComponent(), nullptr);
    EXPECT_EQ(b->GetNumNamedChildren(), 0);
}

// One refusing listener is enough to keep the component shown, even when another one agrees. The
// signals report what was asked for, not the state that results.
TEST(SmartComponentVisibility, AVetoKeepsTheComponentButTheSignalsGo)
{
    std::vector<std::string> journal;
    SmartComponent component("K");
    // Done before the listeners and the trace are attached, so this first change is neither vetoed
    // nor recorded.
    component.setVisible(true);
    JournalListener allows("allows", journal);
    JournalListener vetoes("vetoes", journal);
    vetoes.mAllowVisibility = false;
    component.AddListener(&allows);
    component.AddListener(&vetoes);
    SignalTrace trace;
    trace.WatchInt(component, "VisibilityChanged");
    trace.WatchVoid(component, "IsVisible");
    trace.WatchVoid(component, "IsNotVisible");
    trace.WatchVoid(component, "SwitchToVisible");
    trace.WatchVoid(component, "SwitchToNotVisible");

    component.setVisible(false);
    EXPECT_TRUE(component.isVisible());
    // The component is still visible here, yet the value 0 and the switch signal are both sent.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"VisibilityChanged(0)", "IsNotVisible", "SwitchToNotVisible"}));

    vetoes.mAllowVisibility = true;
    component.setVisible(false);
    EXPECT_FALSE(component.isVisible());
    // Throws away the events of the permitted hide; the next comparison starts from an empty
    // trace.
    trace.Take();
    component.setVisible(true);
    // Showing a component that is already visible repeats VisibilityChanged and IsVisible but not
    // SwitchToVisible, which marks a change of state. That is why the expected list has five
    // entries and not six.
    component.setVisible(true);
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"VisibilityChanged(1)", "IsVisible", "SwitchToVisible",
                                                      "VisibilityChanged(1)", "IsVisible"}));
}

TEST(SmartComponentSlots, CatalogueSlotsActOnTheComponent)
{
    SmartComponent component("K");
    component.setBounds(0, 0, 50, 50);
    // The second value is the expected isEnabled, not the disabled flag. Zero and negative numbers
    // enable the component, and positive ones disable it.
    const std::pair<int, bool> disabledCases[] = {{0, true}, {-3, true}, {1, false}, {7, false}};
    for (const auto& [value, enabled] : disabledCases)
    {
        CallSlot<void(int)>(component, "SetDisabled", value);
        EXPECT_EQ(component.isEnabled(), enabled) << value;
    }
    CallSlot<void(int)>(component, "SetAlpha", 128);
    // The int runs from 0 to 255, so 128 is about 0.502. The tolerance is smaller than one step of
    // 1 / 255, about 0.0039, so a neighbouring value would be noticed.
    EXPECT_NEAR(component.getAlpha(), 128.0f / 255.0f, 0.003f);
    CallSlot<void(int)>(component, "SetWidth", 70);
    EXPECT_EQ(component.getWidth(), 70);
    component.setVisible(true);
    // The slot toggles: from visible the first call hides the component and the second shows it
    // again.
    CallSlot<void()>(component, "OpenOrCloseVoid");
    EXPECT_FALSE(component.isVisible());
    CallSlot<void()>(component, "OpenOrCloseVoid");
    EXPECT_TRUE(component.isVisible());

    CallSlot<void(int)>(component, "SetInterceptMouseClick", -1);
    // Both flags start as true so that the two false results below must have been written by the
    // call. With the same argument of -1, the second slot also turns off the component's own
    // clicks but lets its children have theirs.
    bool self = true;
    bool children = true;
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    CallSlot<void(int)>(component, "SetNotInterceptMouseClickAllowClickOnChildren", -1);
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);

    // Colour text: hexadecimal ARGB; no number gives transparent white (unset).
    CallSlot<void(const std::string&)>(component, "SetBackgroundColor", "0xff102030");
    EXPECT_EQ(component.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(),
              0xff102030u);
    // Text that is no number does not leave the former colour in place: the look goes from
    // ff102030 to the unset colour.
    CallSlot<void(const std::string&)>(component, "SetBackgroundColor", "zz");
    EXPECT_EQ(component.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(),
              SmartComponent::kUnsetColour);

    CallSlot<void(const std::string&)>(component, "SetTextUpperCase", "abc");
    EXPECT_EQ(component.GetText(), "ABC");
}

// A component whose effect list has a given number of (inactive) shadows.
std::unique_ptr<SmartComponent> WithEffects(int inCount)
{
    // The component is on the heap, so the reference handed to each shadow still names the same
    // object after the pointer is returned.
    auto component = std::make_unique<SmartComponent>("K");
    component->setBounds(0, 0, 40, 40);
    auto list = std::make_unique<ComponentFXList>();
    for (int i = 0; i < inCount; ++i)
    {
        ShadowEffect shadow;
        shadow.mEnabled = true;
        shadow.mRadius = 4.0f;
        list->push_back(std::make_unique<ComponentDropShadow>(*component, shadow));
        // The shadow's own settings say enabled, but the effect is switched off here. An
        // activation slot then has a visible change to make.
        list->back()->SetEnabled(false);
    }
    component->SetComponentFX(std::move(list));
    return component;
}

// Slot names count from 1 and end at the number of effects, so three effects give _1 to _3. The
// number has to be written plainly: 0, 4 and the zero-padded 01 find no slot.
TEST(SmartComponentSlots, EffectSlotsExistPerEffect)
{
    GuiLog log;
    auto component = WithEffects(3);
    RegistryEntry entry;
    for (const char* name : {"ActivateComponentFX_1", "ActivateComponentFX_2", "ActivateComponentFX_3"})
        EXPECT_TRUE(component->GetSlot(name, entry)) << name;
    for (const char* name : {"ActivateComponentFX_0", "ActivateComponentFX_4", "ActivateComponentFX_01"})
        EXPECT_FALSE(component->GetSlot(name, entry)) << name;
    // The slot number is one above the list index: slot 2 switches on entry 1, and entry 0 stays
    // off.
    CallSlot<void(int)>(*component, "ActivateComponentFX_2", 1);
    EXPECT_TRUE((*component->GetComponentFX())[1]->IsEnabled());
    EXPECT_FALSE((*component->GetComponentFX())[0]->IsEnabled());
}

TEST(SmartComponentSlots, AttributeSlotsWriteTheTableOrLog)
{
    GuiLog log;
    SmartComponent component("K");
    log.TakeLines();
    // An unknown attribute name is not an error for the caller, it is logged. The second call
    // shows that the line is written each time and not just for the first failure.
    CallSlot<void(const std::string&, int)>(component, "SetAttributeInt", "foo", 3);
    CallSlot<void(const std::string&, int)>(component, "SetAttributeInt", "foo", 4);
    EXPECT_EQ(log.TextsOf("gui"),
              (std::vector<std::string>{"Slot SetAttributeInt: attribute 'foo' not found in component K",
                                        "Slot SetAttributeInt: attribute 'foo' not found in component K"}));
    CallSlot<void(const std::string&, int)>(component, "SetAttributeInt", "tooltip-delay-ms", 900);
    EXPECT_EQ(component.mTooltipDelayMs, 900);

    // Set + attribute name: the signature follows the declared type.
    CallSlot<void(int)>(component, "SetTooltipDelayMs", 120);
    EXPECT_EQ(component.mTooltipDelayMs, 120);
    // The slot name becomes hover-color, which sets the background of the hover look. This text
    // has no 0x in front, unlike the one given to SetBackgroundColor in the catalogue test, and
    // both forms are read as ARGB.
    CallSlot<void(const std::string&)>(component, "SetHoverColor", "ff00ff00");
    EXPECT_EQ(component.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kHoverLook).getARGB(),
              0xff00ff00u);
    // A component with a hover colour has to repaint when the mouse enters or leaves. The flag
    // follows the colour and is expected to be off again once the colour is cleared below.
    EXPECT_TRUE(component.GetRepaintOnMouseActivity());
    // The unset colour clears it: the hovered component shows its own
    // background again, not a transparent one.
    CallSlot<void(const std::string&)>(component, "SetBgColor", "ff112233");
    CallSlot<void(const std::string&)>(component, "SetHoverColor", "00ffffff");
    EXPECT_EQ(component.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kHoverLook).getARGB(),
              0xff112233u);
    EXPECT_FALSE(component.GetRepaintOnMouseActivity());
    RegistryEntry entry;
    // The prefix alone names no attribute, and an unknown attribute name gives no slot either; in
    // both cases GetSlot answers false.
    EXPECT_FALSE(component.GetSlot("Set", entry));
    EXPECT_FALSE(component.GetSlot("SetNoSuchThing", entry));
}

TEST(SmartComponentSlots, CamelCaseBecomesAttributeNames)
{
    // A run of capitals stays one word, and its last capital starts the next word when a small
    // letter follows: HTMLText splits before the second T into html-text, while AB has no small
    // letter and stays ab. No dash is put in front of the first word.
    const std::pair<const char*, const char*> cases[] = {
        {"BgColor", "bg-color"},
        {"TextDisableColor", "text-disable-color"},
        {"HTMLText", "html-text"},
        {"Alpha", "alpha"},
        {"", ""},
        {"AB", "ab"},
    };
    for (const auto& [camel, attribute] : cases)
        EXPECT_EQ(SmartComponent::ToAttributeName(camel), attribute) << camel;
}

TEST(SmartComponentTable, EntriesDefaultsAndSetters)
{
    // The getters and setters take the component they act on, so entries found through this
    // instance are used on other components below.
    const AttributesTable& table = SmartComponent("K").GetAttributes();
    struct Case
    {
        const char* name;
        AttributeValue value;
    };
    SmartComponent component("K");
    // Each default is checked twice, as the value declared in the table and as what the getter
    // reads from a fresh component. The two have to be changed together.
    const Case defaults[] = {{"tooltip-delay-ms", 350},
                             {"alpha-hit-test-threshold", 64.0f / 255.0f},
                             {"is-resizing", true},
                             {"max-width", -1},
                             {"check-bounds", true}};
    for (const Case& c : defaults)
    {
        const AttributeAccessor* accessor = table.Find(c.name);
        ASSERT_NE(accessor, nullptr) << c.name;
        EXPECT_TRUE(accessor->mDefault == c.value) << c.name;
        EXPECT_TRUE(accessor->mGetter(component) == c.value) << c.name;
    }
    // This flag is why the copy at the end of the test leaves the name K alone while the tooltip
    // delay of 42 comes across.
    EXPECT_NE(table.Find("title")->mFlags & AttributeAccessor::kNotCopied, 0u);
    // A new title names the component and its drawable base alike.
    SmartComponent renamed("Old");
    table.Find("title")->mSetter(renamed, AttributeValue(std::string("New")));
    EXPECT_EQ(renamed.getName(), "New");
    EXPECT_EQ(renamed.ADrawable::GetName(), "New");

    // The mode starts as kUsingScale so that turning is-resizing off has something to change.
    // Turning using-scale off afterwards must not bring another mode back: the component stays
    // fixed.
    component.SetScaleMode(SmartComponent::kUsingScale);
    table.Find("is-resizing")->mSetter(component, AttributeValue(false));
    EXPECT_EQ(component.GetScaleMode(), SmartComponent::kFixed);
    table.Find("using-scale")->mSetter(component, AttributeValue(false));
    EXPECT_EQ(component.GetScaleMode(), SmartComponent::kFixed);
    component.setVisible(true);
    // The attribute is a number rather than a flag; 2 hides the component just as a truth value
    // would, and the getter reads as true afterwards.
    table.Find("hide")->mSetter(component, AttributeValue(2));
    EXPECT_FALSE(component.isVisible());
    EXPECT_TRUE(static_cast<bool>(table.Find("hide")->mGetter(component)));

    SmartComponent other("Other");
    other.mTooltipDelayMs = 42;
    component.CopyAttributesFrom(other);
    EXPECT_EQ(component.getName(), "K");
    EXPECT_EQ(component.mTooltipDelayMs, 42);
}

// -- The attribute pass --------------------------------------------------------------------

struct PassScene
{
    // The panel is the 100 x 50 reference for the expected numbers and messages of the tests that
    // do not resize it.
    PassScene() : shared(guitest::MakeShared(1)), parent("Panel") { parent.setBounds(0, 0, 100, 50); }
    // A child built from the node as the builder attaches it.
    SmartComponent& Build(const std::string& inXml)
    {
        // Kept in a member so that the parsed nodes outlive this call; the next Build replaces
        // them.
        xml = std::make_unique<Xml>(inXml);
        auto* child = new SmartComponent(juce::String(std::string(XmlValue(xml->Root()->first_attribute("title")))));
        // The child has to be in the panel before the pass runs, because the pass reads the
        // parent's size for its bounds check and for expressions such as FILL.
        parent.addAndMakeVisible(child);
        // The pass may throw. Until it has succeeded the child is held here, so that a failure
        // does not leak it.
        owned.reset(child);
        SmartComponent::GetSmartComponentAttribute(xml->Root(), child, shared);
        // The child is let go just before the panel takes it as a smart child. Registering it
        // after the pass also means that the layout record sees the bounds read from the node.
        owned.release();
        parent.AddSmartChild(child);
        return *child;
    }
    ~PassScene()
    {
        // After a failed pass the child is still in the panel's JUCE tree but was never registered
        // as a smart child. It is taken out while the panel is whole, before the members are
        // destroyed.
        if (owned)
            parent.removeChildComponent(owned.get());
    }
    SShared shared;
    SmartComponent parent;
    std::unique_ptr<Xml> xml;
    // Null except between attaching a child and the end of its pass, or after a pass that failed.
    std::unique_ptr<SmartComponent> owned;
};

TEST(SmartComponentAttributePass, GeometryAndItsErrors)
{
    // Each node breaks one rule and the whole message is compared. In the first row 0 + 101 is
    // past the panel's width of 100. Leaving out w counts as a width of 0 when there is no
    // bg-image, but is reported as a required attribute when one is named.
    const std::pair<const char*, const char*> failures[] = {
        {R"(<c title="K" x="0" y="0" w="101" h="10"/>)",
         "Horizontal Bounds Failure: K (x:0.000000,w:101.000000,right:101.000000) Parent : Panel (w:100)\n"},
        {R"(<c title="K" x="0" y="0" w="scale" h="scale"/>)", "K: can't use 'scale' for both w and h."},
        {R"(<c title="K" x="0" y="0" h="10" bg-image="NO_IMAGE"/>)", "K: Attribute (w) required not defined"},
        {R"(<c title="K" x="0" y="0" h="10"/>)", "Width is negative or null for component K (w=0.000000)"},
        {R"(<c title="K" y="0" w="1" h="10"/>)", "K: Attribute (x) required not defined"},
        {R"(<c title="K" x="0" y="0" w="0" h="10"/>)", "Width is negative or null for component K (w=0.000000)"},
        {R"(<c title="K" x="0" y="0" w="5" h="5" excluded-region="1,2,3"/>)",
         "Excluded region must explicit x, y, w & h coordinates for component K"},
        {R"(<c title="K" x="0" y="0" w="5" h="5" popup-position="1,x"/>)",
         "x and y position for popup must be integers for component K"},
        {R"(<c title="K" x="0" y="0" w="5" h="5" using-scale="1" using-desktop-scale="1"/>)",
         "K: Can't use both 'using-scale' and 'using-desktop-scale'"},
        {R"(<c title="K" x="0" y="0" w="5" h="5"><graphics><circle title="d"/></graphics></c>)",
         "Unknown drawable type : circle for drawable d"},
        {R"(<c title="K" x="0" y="0" w="5" h="5"><graphics><drawable/></graphics></c>)",
         "Attribute (title) required not defined"},
        {R"(<c title="K" x="0" y="0" w="5" h="5" tooltip-container="nobody"/>)",
         "The tooltip container nobody has not been found."},
        {R"(<c title="K" x="0" y="0" w="5" h="5" clip-children="1" excluded-region="0,0,1,1"/>)",
         "K: excluded-region and clip-children are incompatible"},
        {R"(<c title="K" x="0" y="0" w="5" h="5" fit-height-to-text="1" fit-width-to-text="1"/>)",
         "K: fit-height-to-text and fit-width-to-text are incompatible"},
        {R"(<c title="K" x="0" y="0" w="5" h="5" ellipsize="1" fit-height-to-text="1"/>)",
         "K: fit-height-to-text=\"1\" is not compatible with ellipsize=\"1\""},
        {R"(<c title="K" x="0" y="0" w="5" h="5" text-multiline="1" fit-width-to-text="1"/>)",
         "K: fit-width-to-text and text-multiline are incompatible"},
    };
    for (const auto& [xml, message] : failures)
    {
        // Every row gets a new scene, since a failed child stays attached and the shared constants
        // could carry over into the next row.
        PassScene scene;
        EXPECT_EQ(MessageOf([&] { scene.Build(xml); }), message) << xml;
    }

    PassScene scene;
    SmartComponent& edge = scene.Build(R"(<c title="K" x="0" y="0" w="100" h="50" excluded-region="c,c,20,10"/>)");
    // The region is kept as fractions of the component. Centred, x is (100 - 20) / 2 = 40, or 0.4
    // of the width, and y is (50 - 10) / 2 = 20, or 0.4 of the height. The size 20 x 10 gives 0.2
    // both ways.
    EXPECT_EQ(edge.mExcludedRegion, juce::Rectangle<float>(0.4f, 0.4f, 0.2f, 0.2f));
    // The variables of the node's own size do not outlive its pass, so a later node cannot read
    // them by mistake.
    EXPECT_FALSE(scene.shared.mDoubleConstants.Contains("THIS_W"));
    // The next sibling is placed after this one and fills what is left.
    SmartComponent& next = scene.Build(R"(<c title="N" offset-y="-40" w="FILL - 10" h="5" tooltip-delay-ms="7"/>)");
    // The previous sibling ends at y 50, and the offset of -40 puts this one at 10. FILL is the
    // whole width of 100, less 10 gives 90. Without a previous sibling a node that leaves out x
    // fails, as in the table above.
    EXPECT_EQ(next.getBounds(), juce::Rectangle<int>(0, 10, 90, 5));
    EXPECT_EQ(next.mTooltipDelayMs, 7);
    EXPECT_EQ(next.mTooltipOffsetX, 1);
}

// Once any scale attribute is given, "using-scale" counts as set unless the
// node turns it off, so it wins over the other two.
TEST(SmartComponentAttributePass, TheScaleAttributesChooseTheMode)
{
    // With using-scale turned off, is-resizing decides between proportional and fixed, and leaving
    // it out counts as off as soon as using-scale is written. With no scale attribute at all the
    // mode is proportional.
    const struct
    {
        const char* mAttributes;
        int mMode;
    } cases[] = {
        {"", SmartComponent::kProportional},
        {R"(is-resizing="1")", SmartComponent::kUsingScale},
        {R"(is-resizing="0")", SmartComponent::kUsingScale},
        {R"(using-scale="0" is-resizing="1")", SmartComponent::kProportional},
        {R"(using-scale="0" is-resizing="0")", SmartComponent::kFixed},
        {R"(using-scale="0")", SmartComponent::kFixed},
        {R"(using-scale="0" using-desktop-scale="1")", SmartComponent::kUsingDesktopScale},
        {R"(using-scale="1")", SmartComponent::kUsingScale},
    };
    for (const auto& c : cases)
    {
        PassScene scene;
        SmartComponent& component =
            scene.Build(std::string(R"(<c title="K" x="0" y="0" w="5" h="5" )") + c.mAttributes + "/>");
        EXPECT_EQ(component.GetScaleMode(), c.mMode) << c.mAttributes;
    }
    // using-desktop-scale on its own is refused: it makes using-scale count as set, and the two
    // together are a conflict. The node has to say using-scale="0" as well, as in the table.
    PassScene scene;
    EXPECT_EQ(MessageOf([&] { scene.Build(R"(<c title="K" x="0" y="0" w="5" h="5" using-desktop-scale="1"/>)"); }),
              "K: Can't use both 'using-scale' and 'using-desktop-scale'");
}

// A component with a look-and-feel of its own scales that look's menu font
// with the editor on every layout; an ellipsizing text may fit its width.
TEST(SmartComponentAttributePass, OwnLookAndFeelFollowsTheRenderScale)
{
    PassScene scene;
    RenderContext context;
    scene.parent.SetRenderContext(&context);
    SmartComponent& component =
        scene.Build(R"(<c title="K" x="0" y="0" w="20" h="10" ellipsize="1" fit-width-to-text="1"><lookandfeel/></c>)");
    // The context was given to the parent, so the child has to take it over before its layout can
    // see the scale factor.
    component.InheritRenderContext();
    // The cast checks that the node's lookandfeel element gave the component a look of the
    // expected class; without it the loop below would have no font to read.
    auto* look = dynamic_cast<BaseLookAndFeel*>(&component.getLookAndFeel());
    ASSERT_NE(look, nullptr);
    const float unscaled = look->GetDefaultFont().getHeight();
    // The order matters. Each height has to be computed from the unscaled font: if the scales
    // multiplied up, 2 followed by 0.5 would give the unscaled height again instead of half of it.
    for (const float scale : {2.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(scale);
        context.SetScaleFactor(scale);
        component.LayoutChildren();
        EXPECT_FLOAT_EQ(look->getPopupMenuFont().getHeight(), unscaled * scale);
    }
}

// A component deleted with its own look-and-feel still set tells its tree the
// look changed; one whose look-and-feel was taken off before sends nothing.
TEST(SmartComponentAttributePass, DeletionResetsOnlyALookAndFeelStillSet)
{
    // JUCE passes a change of look down to the children, so a child that counts the calls shows
    // whether the deleted component sent one.
    struct Watcher : juce::Component
    {
        void lookAndFeelChanged() override { ++mChanges; }
        int mChanges = 0;
    };
    for (const bool stillSet : {true, false})
    {
        SCOPED_TRACE(stillSet ? "still set" : "taken off");
        PassScene scene;
        SmartComponent& component = scene.Build(R"(<c title="K" x="0" y="0" w="20" h="10"><lookandfeel/></c>)");
        Watcher watcher;
        component.addChildComponent(watcher);
        ASSERT_NE(dynamic_cast<BaseLookAndFeel*>(&component.getLookAndFeel()), nullptr);
        if (!stillSet)
            component.setLookAndFeel(nullptr);
        // Taking the look off in the second round already notifies the watcher, so the count
        // restarts here and covers the deletion alone.
        watcher.mChanges = 0;
        scene.parent.DeleteSmartChild(&component);
        EXPECT_EQ(watcher.mChanges, stillSet ? 1 : 0);
        // The watcher lives on the stack and is not deleted with its parent. JUCE unhooks it, and
        // it must not keep a pointer to the component that is gone.
        EXPECT_EQ(watcher.getParentComponent(), nullptr);
    }
}

// A flex item's sizes and margins are read once the pass has set the parent
// and previous-sibling variables, whatever an earlier node left in them.
TEST(SmartComponentAttributePass, FlexItemsComputeWithTheParentVariables)
{
    class Row : public SmartComponent
    {
    public:
        using SmartComponent::SmartComponent;
        // This makes the children flex items, so that the pass fills in their mFlexItem values.
        bool IsFlexContainer() const override { return true; }
    };
    SShared shared = guitest::MakeShared(1);
    Row row("Row");
    row.setBounds(0, 0, 300, 40);
    std::vector<std::unique_ptr<guitest::Xml>> nodes;
    const auto build = [&](const std::string& inXml) -> SmartComponent& {
        // Puts wrong values in place before every node. If an expression were computed too early,
        // PW / 3 would give about 2 instead of 100 and PXE + 1 would give 8.
        for (const char* stale : {"PW", "PH", "PXE"})
            shared.mDoubleConstants.Assign(stale, 7.0);
        nodes.push_back(std::make_unique<guitest::Xml>(inXml));
        auto* child =
            new SmartComponent(juce::String(std::string(XmlValue(nodes.back()->Root()->first_attribute("title")))));
        // As in PassScene, the child is attached before the pass, which takes the parent variables
        // from the row.
        row.addAndMakeVisible(child);
        SmartComponent::GetSmartComponentAttribute(nodes.back()->Root(), child, shared);
        row.AddSmartChild(child);
        return *child;
    };
    const SmartComponent& first =
        build(R"(<c title="A" x="10" y="0" w="50" h="40" min-width="PW / 3" max-height="PH - 10"/>)");
    // The row is 300 x 40, so PW / 3 is 100 and PH - 10 is 30.
    EXPECT_EQ(first.mFlexItem.mMinWidth, 100);
    EXPECT_EQ(first.mFlexItem.mMaxHeight, 30);
    const SmartComponent& second = build(R"(<c title="B" x="0" y="0" w="20" h="40" flex-margin-left="PXE + 1"/>)");
    // PXE is the right edge of the previous sibling. It is compared with the component itself, so
    // the check does not depend on where the row puts A.
    EXPECT_EQ(second.mFlexItem.mMarginLeft, first.getRight() + 1);
    // The alignment is a text, resolved through the string constants.
    shared.mStringConstants["ROW_ALIGN"] = "center";
    // The attribute holds the name of the constant. It is replaced by center first, and that word
    // is stored as the number 3.
    EXPECT_EQ(build(R"(<c title="C" x="0" y="0" w="20" h="40" align-self="ROW_ALIGN"/>)").mFlexItem.mAlignSelf, 3);
}

TEST(SmartComponentAttributePass, SizeFromImages)
{
    const std::string png = MakePng("size120x30.png", 120, 30, juce::Colours::blue);
    PassScene scene;
    // The panel is enlarged because the width worked out from the image, 240, would fail the
    // bounds check in a width of 100.
    scene.parent.setBounds(0, 0, 400, 400);
    SmartComponent& fromImage =
        scene.Build("<c title=\"I\" x=\"0\" y=\"0\" w=\"scale\" h=\"60\" bg-image=\"" + png + "\"/>");
    // The word scale takes the width from the image's proportions: 60 * 120 / 30 = 240.
    EXPECT_EQ(fromImage.getBounds(), juce::Rectangle<int>(0, 0, 240, 60));
    // The node names no hover image, so the normal one is used for that look too.
    EXPECT_EQ(fromImage.GetNamedImagePath("bg-image-hover"), fromImage.GetNamedImagePath("bg-image"));

    SmartComponent sized("S");
    // Just the width is left at zero. SetSizeFromImage fills it with the image's 120 and keeps the
    // height of 40 instead of taking the image's 30.
    sized.setBounds(0, 0, 0, 40);
    ASSERT_TRUE(sized.LoadNamedImage("pic", png));
    sized.SetSizeFromImage("pic");
    EXPECT_EQ(sized.getBounds(), juce::Rectangle<int>(0, 0, 120, 40));

    // A failed load keeps the image that was there; NO_IMAGE records no image.
    EXPECT_FALSE(sized.LoadNamedImage("pic", "/nowhere/missing.png"));
    EXPECT_TRUE(sized.FindNamedImage("pic").isValid());
    EXPECT_TRUE(sized.LoadNamedImage("pic", "NO_IMAGE"));
    EXPECT_TRUE(sized.HasNamedImage("pic"));
    EXPECT_FALSE(sized.FindNamedImage("pic").isValid());

    // A strip: a numbered sequence loads, and so does a plain image named in
    // its place (drawn whole); a strip file that cannot be decoded is a
    // failed load and records nothing.
    const std::string frame = MakePng("strip1.png", 16, 8, juce::Colours::red);
    // Cuts the five characters of "1.png", which turns strip1.png into strip.png. The test writes
    // no file of that name; the loader has to find the numbered frame from it.
    const std::string sequence = frame.substr(0, frame.size() - 5) + ".png";
    SmartComponent strips("T");
    EXPECT_TRUE(strips.LoadNamedImageStrip("knob", sequence));
    EXPECT_FALSE(strips.GetNamedImagePath("knob").empty());
    EXPECT_TRUE(strips.LoadNamedImageStrip("plain", png));
    EXPECT_EQ(strips.GetNamedImagePath("plain"), png);
    // Cuts the ten characters of "strip1.png" and so puts the damaged file in the same folder.
    const std::string damaged = frame.substr(0, frame.size() - 10) + "damaged.qstr";
    juce::File(damaged).replaceWithText("not an image strip");
    EXPECT_FALSE(strips.LoadNamedImageStrip("broken", damaged));
    EXPECT_TRUE(strips.GetNamedImagePath("broken").empty());
    EXPECT_FALSE(strips.LoadNamedImageStrip("broken", ""));
}

} // namespace

namespace
{

TEST(SmartComponentTable, EveryDrawableAttributeInThreeLooks)
{
    const SmartComponent component("K");
    const AttributesTable& table = component.GetAttributes();
    const ADrawable drawable;
    // The names come from the drawable's own map, so an attribute added there is checked here
    // without a change to the test. Each one needs a plain, a hover- and a disable- entry.
    for (const auto& [name, accessor] : drawable.GetAttributes().GetMap())
        for (const char* prefix : {"", "hover-", "disable-"})
            EXPECT_NE(table.Find(prefix + name), nullptr) << prefix << name;

    // A prefixed entry acts on its own look only.
    SmartComponent target("T");
    table.Find("disable-bg-color")->mSetter(target, AttributeValue(juce::Colours::blue));
    EXPECT_EQ(target.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kDisabledLook),
              juce::Colours::blue);
    EXPECT_NE(target.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook),
              juce::Colours::blue);
}

TEST(SmartComponentAttributePass, LooksFromXmlArePaintedByState)
{
    PassScene scene;
    SmartComponent& component = scene.Build(
        R"(<c title="K" x="0" y="0" w="40" h="30" bg-color="#ff0000" hover-bg-color="#00ff00" disable-bg-color="#0000ff"/>)");
    // Naming a hover colour in the node is enough to turn on repainting for mouse activity.
    EXPECT_TRUE(component.GetRepaintOnMouseActivity());
    EXPECT_EQ(Paint(component, "xml_normal").getPixelAt(20, 15), juce::Colours::red);
    // Paints the hover look without a real mouse over the component. The flag stays on for the
    // last check, which shows that the disabled look wins over hover.
    component.mForcedHover = true;
    // The colour is written as a number because JUCE's named green is the darker 008000.
    EXPECT_EQ(Paint(component, "xml_hover").getPixelAt(20, 15), juce::Colour(0xff00ff00u));
    component.setEnabled(false);
    EXPECT_EQ(Paint(component, "xml_hover_disabled").getPixelAt(20, 15), juce::Colours::blue);
}

TEST(SmartComponentAttributePass, GraphicsDrawablesPaintOverTheLook)
{
    PassScene scene;
    SmartComponent& component = scene.Build(R"(<c title="K" x="0" y="0" w="40" h="30" bg-color="#ff0000">
        <graphics><drawable title="d" bg-color="#00ff00" x="10" y="10" w="10" h="10"/></graphics></c>)");
    ASSERT_EQ(component.GetExtraDrawables().size(), 1u);
    const juce::Image image = Paint(component, "xml_graphics");
    // The drawable covers 10 to 20 both ways, so (15, 15) lies inside it and (5, 5) shows the
    // component's own background.
    EXPECT_EQ(image.getPixelAt(15, 15), juce::Colour(0xff00ff00u));
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colours::red);
    // A variable used while the drawables are placed must not stay behind for the next node.
    EXPECT_FALSE(scene.shared.mDoubleConstants.Contains("PXB"));
}

TEST(SmartComponentDrawables, CopiesKeepTheirClass)
{
    DrawableImage image("pic");
    image.SetImageName("knob.png");
    auto imageCopy = SmartComponent::CopyDrawable(&image);
    auto* typed = dynamic_cast<DrawableImage*>(imageCopy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetImageName(), "knob.png");
    // The source is changed after copying to show that the copy has a name of its own.
    image.SetImageName("other.png");
    EXPECT_EQ(typed->GetImageName(), "knob.png");

    ADrawable composite("c");
    composite.SetBackgroundColour(juce::Colours::red);
    auto compositeCopy = SmartComponent::CopyDrawable(&composite);
    ASSERT_NE(dynamic_cast<ADrawable*>(compositeCopy.get()), nullptr);
    // Checks the class from the other side: a composite must not come back as an image drawable.
    EXPECT_EQ(dynamic_cast<DrawableImage*>(compositeCopy.get()), nullptr);
    EXPECT_EQ(static_cast<ADrawable&>(*compositeCopy).GetBackground().GetColour(), juce::Colours::red);

    DrawableLine line("l");
    EXPECT_NE(dynamic_cast<DrawableLine*>(SmartComponent::CopyDrawable(&line).get()), nullptr);
    EXPECT_EQ(SmartComponent::CopyDrawable(nullptr), nullptr);
    FilledDrawable fill("fill");
    // A class that CopyDrawable does not know is refused by name instead of being copied as
    // something else. A null drawable, by contrast, just gives null.
    EXPECT_EQ(MessageOf([&] { SmartComponent::CopyDrawable(&fill); }),
              "Can't copy drawable fill: Unknown drawable type.");
}

} // namespace

namespace
{
TEST(SmartComponentDrawables, CopyLookFromTakesTheLookOnly)
{
    SmartComponent source("S");
    source.setBounds(5, 6, 70, 80);
    source.SetBackgroundColour(juce::Colours::red);
    source.mTooltipDelayMs = 9;
    SmartComponent target("T");
    // The position differs from the source's so that the result tells them apart: the size 70 x 80
    // is taken over, while 1, 2 stays.
    target.setBounds(1, 2, 0, 0);
    target.CopyLookFrom(source);
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(1, 2, 70, 80));
    EXPECT_EQ(target.GetBackground().GetColour(), juce::Colours::red);
    EXPECT_EQ(target.getName(), "T");
    // The target keeps its default delay instead of the source's 9. CopyAttributesFrom does carry
    // this value over.
    EXPECT_EQ(target.mTooltipDelayMs, 350);
}
} // namespace

namespace
{
// A label of the given size in a 200 x 100 parent that lays it out.
struct LabelInParent
{
    // The label gets its bounds before it is registered, because the parent's record is taken from
    // them. The parent keeps the label, and the pointer is there for the tests to reach it.
    explicit LabelInParent(int inWidth, int inHeight)
    {
        parent.setBounds(0, 0, 200, 100);
        label = new SmartComponent("L");
        label->setBounds(0, 0, inWidth, inHeight);
        parent.addAndMakeVisible(label);
        parent.AddSmartChild(label);
    }
    SmartComponent parent{"P"};
    SmartComponent* label = nullptr;
};

TEST(SmartComponentText, TextSignalsAndFittingThatLayoutKeeps)
{
    LabelInParent scene(50, 20);
    SmartComponent& parent = scene.parent;
    SmartComponent* label = scene.label;
    SignalTrace trace;
    trace.WatchText(*label, "TextChanged");
    trace.WatchVoid(*label, "TextChangedVoid");
    label->mFitWidthToText = true;
    label->mFitToTextMargin = 4;

    label->SetText("Hello");
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"TextChanged(Hello)", "TextChangedVoid"}));
    const int fitted = label->getWidth();
    const int textWidth = static_cast<int>(std::ceil(label->GetTextFont().getStringWidthFloat(" Hello ")));
    // The text is measured with a space on each side and rounded up, then the margin of 4 is added
    // left and right, which makes 8.
    EXPECT_EQ(fitted, textWidth + 8);
    label->SetText("Hello");
    // Setting the same text again is no change, so neither signal is sent.
    EXPECT_TRUE(trace.Take().empty());

    // The parent's next layout starts from the fitted width.
    parent.setSize(400, 100);
    // The parent doubles its width, and so must the fitted label. Had the record kept the first
    // width of 50, the label would fall back to 100. One pixel is allowed for rounding.
    EXPECT_NEAR(label->getWidth(), 2 * fitted, 1);
}

// A multi-line text fits its height to the lines the drawable paints: in a
// narrow box the text wraps to several lines, all of them inside.
TEST(SmartComponentText, AMultiLineTextFitsItsHeightToTheLinesItPaints)
{
    LabelInParent scene(60, 10);
    SmartComponent* label = scene.label;
    // The mode and the fitting options are set before the text, since it is SetText that measures
    // and resizes.
    label->GetTextDrawable().SetLayoutMode(TextDrawable::kMultiLine);
    label->mFitHeightToText = true;
    label->mFitToTextMargin = 3;
    const std::string text = "one two three four five six seven";
    label->SetText(text);
    const float line = label->GetTextDrawable().GetFont().getHeight();
    const int height = label->getHeight();
    // The 6 is the margin of 3 above and below. The starting height of 10 says nothing about the
    // result, which comes from the wrapped lines.
    EXPECT_GE(height, static_cast<int>(3 * line) + 6) << "the text wraps to at least three lines";
    juce::GlyphArrangement glyphs;
    label->GetTextDrawable().LayoutText(glyphs, text, false);
    // The -1 takes in all glyphs from the first one on, so the box reaches down to the last line.
    const juce::Rectangle<float> painted = glyphs.getBoundingBox(0, -1, true);
    // The text has to end above the lower margin of 3; half a pixel is allowed for rounding.
    EXPECT_LE(painted.getBottom(), static_cast<float>(height - 3) + 0.5f) << "every painted line is inside";
    // An empty text keeps one line of the drawable's font.
    label->SetText("");
    EXPECT_EQ(label->getHeight(), static_cast<int>(std::ceil(line)) + 6);
}

TEST(SmartComponentText, TheAccessibilityPressIsAClick)
{
    std::vector<std::string> journal;
    SmartComponent component("K");
    component.setBounds(0, 0, 10, 10);
    JournalListener listener("L", journal);
    component.AddListener(&listener);
    auto handler = component.createAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    // The press goes through the same listener calls as the mouse, and the click is reported
    // between down and up, not after them.
    EXPECT_EQ(journal, (std::vector<std::string>{"L: down", "L: clicked", "L: up"}));
}
} // namespace
