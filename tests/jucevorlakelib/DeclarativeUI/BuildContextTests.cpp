/*
 * Checks the shared context that GUI XML is built with: constants and their substitution, values
 * that depend on a parameter, lookup of components, actions and sample memories by name, and
 * styles. Each test makes its own context with MakeShared, whose argument selects the constant
 * syntax, 1 for bare names and 2 for names in ${}. Tests then fill the context's maps directly or
 * through its Add and Read methods and look at what the lookups return. The maps hold plain
 * pointers to local objects and XML nodes, so those must live as long as the context is used.
 * Refusals are compared by exact message.
 */
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/ReferencePosition.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "GuiXmlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace guitest;

TEST(XmlConstants, RegistrationRulesOfBothSyntaxes)
{
    // Bare names are replaced wherever their text occurs, so a name contained in another would be
    // ambiguous. GAIN is refused once GAIN_MAX exists.
    SShared first = MakeShared(1);
    first.AddStringConstant("GAIN_MAX", "1", false);
    EXPECT_EQ(MessageOf([&] { first.AddStringConstant("GAIN", "2", false); }),
              "Conflict in constant names (one is a substring of the other): GAIN vs GAIN_MAX ");
    EXPECT_EQ(MessageOf([&] { first.AddStringConstant("GAIN_MAX", "2", false); }),
              "String constant GAIN_MAX already exists !");
    // With true as the last argument a duplicate is ignored without an error, and the first value
    // stays.
    first.AddStringConstant("GAIN_MAX", "2", true);
    EXPECT_EQ(first.mStringConstants.at("GAIN_MAX"), "1");

    // The braces mark where a name ends, so here GAIN and GAIN_MAX can exist side by side.
    SShared braced = MakeShared(2);
    braced.AddStringConstant("GAIN_MAX", "1", false);
    braced.AddStringConstant("GAIN", "2", false);
    EXPECT_EQ(braced.ExpandConstants("${GAIN}/${GAIN_MAX}"), "2/1");

    first.AddDoubleConstant("X", 1.0, false);
    EXPECT_EQ(MessageOf([&] { first.AddDoubleConstant("X", 2.0, false); }), "Double constant Xalready exists !");
    first.AddColourConstant("C", 1u, false);
    EXPECT_EQ(MessageOf([&] { first.AddColourConstant("C", 2u, false); }), "Color constant C already exists !");
    // Colours follow the same rule as strings: the later value 2 is dropped and 1 stays.
    first.AddColourConstant("C", 2u, true);
    EXPECT_EQ(first.mColourConstants.at("C"), 1u);
}

TEST(XmlConstants, SubstitutionInBothSyntaxes)
{
    SShared first = MakeShared(1);
    first.mStringConstants = {{"W", "10"}, {"SIZE", "BIG"}, {"BIG_X", "7"}};
    EXPECT_EQ(first.ExpandConstants("W"), "10");
    EXPECT_EQ(first.ExpandConstants("W+W"), "10+10");
    // Bare names know no word boundaries: the first letter of "Wave" is replaced as well.
    EXPECT_EQ(first.ExpandConstants("Wave"), "10ave");
    // The result of a replacement is searched again: SIZE_X becomes BIG_X, and that becomes 7.
    EXPECT_EQ(first.ExpandConstants("SIZE_X"), "7");

    SShared braced = MakeShared(2);
    braced.mStringConstants = {{"A", "x"}, {"N", "1"}, {"C1", "z"}};
    EXPECT_EQ(braced.ExpandConstants("${A}${A}"), "xx");
    // The inner braces are resolved first: ${C${N}} turns into ${C1}, which gives "z". A constant
    // can thus select another one.
    EXPECT_EQ(braced.ExpandConstants("${C${N}}"), "z");
    EXPECT_EQ(MessageOf([&] { braced.ExpandConstants("${A"); }), "Brackets mismatch in string: ${A");
    EXPECT_EQ(MessageOf([&] { braced.ExpandConstants("${B}"); }), "In string \"${B}\", constant not found: B");
    // The lenient form leaves an unknown name as it was written and still replaces the known ones,
    // where ExpandConstants would throw.
    EXPECT_EQ(braced.ExpandLenient("${B}-${A}"), "${B}-x");

    // Without the constant the answer is true, so playlists are on unless the XML says otherwise.
    EXPECT_TRUE(braced.IsUsingPlaylists());
    // Once it is set, only 1 means true. It is not a test for non-zero, as 2 gives false.
    for (const auto& [value, using_] : {std::pair{1.0, true}, {0.0, false}, {2.0, false}})
    {
        braced.mDoubleConstants.Assign("IS_USING_PLAYLISTS", value);
        EXPECT_EQ(braced.IsUsingPlaylists(), using_) << value;
    }
}

// Parameters by id: 1 is discrete (A, B, C), 2 continuous.
class FakeParameters : public IParameterControllerGenerator
{
public:
    // The number of names decides the kind: an empty list gives a discrete count of 0, which
    // stands for a continuous parameter.
    struct Controller : IParameterController
    {
        std::vector<std::string> mNames;
        int mIndex = 0;
        std::string GetName() const override { return "P"; }
        int GetDiscreteValueCount() const override { return static_cast<int>(mNames.size()); }
        int GetDiscreteIndex() const override { return mIndex; }
        std::vector<std::string> GetDiscreteValueNames() const override { return mNames; }
    };
    // Id 1 gets four names, and any other id keeps the list empty.
    std::unique_ptr<IParameterController> CreateParameterController(unsigned inId) override
    {
        auto controller = std::make_unique<Controller>();
        if (inId == 1)
            controller->mNames = {"A", "B", "C", "D"};
        // Index 2 selects the third entry, "C" in the list above, and the third value of a
        // constant in the tests below.
        controller->mIndex = 2;
        ++mCreated;
        return controller;
    }
    // Counts the controllers made, so a test can tell whether a text led to a parameter lookup at
    // all.
    int mCreated = 0;
};

// The context keeps a pointer to ioParameters, so the caller's object must outlive the returned
// context.
SShared SharedWithParameters(FakeParameters& ioParameters)
{
    SShared shared = MakeShared(2);
    shared.mUIBuilder = &ioParameters;
    // Every name other than Mode resolves to 2, the continuous parameter. The expectation inside
    // also fails the running test if a lookup passes any other context text.
    shared.mParameterIdResolver = [](std::string_view inContext, std::string_view inName, bool&) -> unsigned {
        EXPECT_TRUE(inContext == "with" || inContext == "LABEL");
        return inName == "Mode" ? 1u : 2u;
    };
    return shared;
}

TEST(BuildContext, ItemListsOfDiscreteParameters)
{
    FakeParameters parameters;
    SShared shared = SharedWithParameters(parameters);
    shared.mStringConstants = {{"P", "Mode"}};
    // Constants are replaced before the list is made, so ${P} becomes Mode and then its four
    // names.
    EXPECT_EQ(shared.ExpandConstants("item_list(${P})"), "A,B,C,D");
    EXPECT_EQ(MessageOf([&] { shared.ExpandConstants("item_list(Cutoff)"); }),
              "item_list(param) needs a discrete parameter. Cutoff is not discrete.");
    // item_list counts only when the text begins with it; after other text it stays as written.
    EXPECT_EQ(shared.ExpandConstants("x item_list(Mode)"), "x item_list(Mode)");
    // ExpandBase does not handle item lists and returns the text unchanged.
    EXPECT_EQ(shared.ExpandBase("item_list(Mode)"), "item_list(Mode)");
    // One controller for the list and one for the refusal, which has to ask the parameter for its
    // count. The two texts that were left alone made none.
    EXPECT_EQ(parameters.mCreated, 2);
}

TEST(BuildContext, DiscreteConstantsFollowTheParameterIndex)
{
    FakeParameters parameters;
    SShared shared = SharedWithParameters(parameters);
    // One v element for each of the four discrete values, in index order.
    Xml good(
        "<string name=\"LABEL\" param=\"Mode\"><v val=\"a\"/><v val=\"b\"/><v val=\"c + 1\"/><v val=\"d\"/></string>");
    // The string form returns the chosen text as it stands, without calculating it.
    EXPECT_EQ(UIBuilderConstants::GetDiscreteStringConstant(good.Root(), "LABEL", parameters, shared), "c + 1");
    // The double form evaluates the same text: with c = 2, "c + 1" gives 3.
    shared.mDoubleConstants.Assign("c", 2.0);
    EXPECT_EQ(UIBuilderConstants::GetDiscreteDoubleConstant(good.Root(), "LABEL", parameters, shared), 3.0);
    // Three values for four discrete states would leave an index without a value, so the counts
    // must agree exactly.
    Xml three("<string param=\"Mode\"><v val=\"a\"/><v val=\"b\"/><v val=\"c\"/></string>");
    EXPECT_EQ(
        MessageOf([&] { UIBuilderConstants::GetDiscreteStringConstant(three.Root(), "LABEL", parameters, shared); }),
        "Number of values node of constant LABEL doesn't match with nb of discrete values of param P : 3 vs 4 ");
    // This node also has too few values, but the missing val attribute is what gets reported.
    Xml missing("<string param=\"Mode\"><v/></string>");
    EXPECT_EQ(
        MessageOf([&] { UIBuilderConstants::GetDiscreteStringConstant(missing.Root(), "LABEL", parameters, shared); }),
        "Attribute (val) required not defined");
}

// Neither Signals nor Slots, so it can be registered as an action but must be refused as either
// end of a connection.
class Action : public ISmartComponentListener
{
};
// Can be both ends of a connection, as it derives from Signals and Slots as well as the listener
// interface.
class SignallingAction : public ISmartComponentListener, public Signals, public Slots
{
};
// Offers its signals through a member instead of a base class, so the lookup has to return
// mSignals and not the object itself.
class Memory : public ISharedSampleMemory
{
public:
    const std::string& GetName() const override { return mName; }
    Signals& GetSignals() override { return mSignals; }
    std::string mName = "mem";
    Signals mSignals;
};

TEST(BuildContext, RegistriesAndComponentsByName)
{
    SShared shared = MakeShared(2);
    SmartComponent knob("knob");
    Action mute;
    SignallingAction tabs;
    Memory memory;
    shared.mComponents["knob"] = &knob;
    // A name registered with a null pointer must be reported as not found, just like an unknown
    // one.
    shared.mComponents["gone"] = nullptr;
    shared.mActions["mute"] = &mute;
    shared.mActions["tabs"] = &tabs;
    // This action takes the name of the sample memory on purpose, to show which of the two is
    // searched first.
    shared.mActions["mem"] = &mute;
    shared.mSampleMemories.push_back(&memory);

    // The casts matter: with several base classes, the address of the Signals part can differ from
    // that of the whole object.
    EXPECT_EQ(&shared.GetSignalsByName("knob"), static_cast<Signals*>(&knob));
    EXPECT_EQ(&shared.GetSlotsByName("tabs"), static_cast<Slots*>(&tabs));
    EXPECT_EQ(MessageOf([&] { shared.GetSignalsByName("mem"); }), "Action 'mem' can't send signals.");
    EXPECT_EQ(MessageOf([&] { shared.GetSlotsByName("mute"); }), "Action 'mute' can't receive signals.");
    EXPECT_EQ(MessageOf([&] { shared.GetSignalsByName("nothing"); }), "'nothing' not found in components and actions.");
    // Actions come before sample memories, and a found action that cannot send ends the search
    // with an error. Only after it is removed does "mem" reach the memory.
    shared.mActions.erase("mem");
    EXPECT_EQ(&shared.GetSignalsByName("mem"), &memory.mSignals);

    EXPECT_EQ(&shared.GetRequiredComponent("knob", "", ""), &knob);
    // The title goes in brackets in front and the description at the end; when empty, both are
    // left out along with their spacing.
    EXPECT_EQ(MessageOf([&] { shared.GetRequiredComponent("K", "T", "D"); }), "[T] Mandatory component K not found. D");
    EXPECT_EQ(MessageOf([&] { shared.GetRequiredComponent("gone", "", ""); }), "Mandatory component gone not found.");
    // A component that exists but has another type gets its own message, so it is not mistaken for
    // a missing one.
    EXPECT_EQ(MessageOf([&] { shared.GetRequiredComponentAs<ReferencePositionHandler>("knob", "Init", ""); }),
              "[Init] Mandatory component knob has wrong type.");
    EXPECT_EQ(&shared.GetRequiredComponentAs<juce::Component>("knob", "", ""), &knob);

    // Three cases in one document: both ends complete, a source without a signal, and no
    // attributes at all.
    Xml connect("<r><connect signal=\"Clicked\" src=\"knob\" slot=\"Set\" dest=\"tabs\"/><connect src=\"knob\"/>"
                "<connect/></r>");
    std::string name, title;
    EXPECT_EQ(shared.ReadSignalAttributes(connect.Child("connect"), name, title), static_cast<Signals*>(&knob));
    // The signal's name and the source's name are handed back through the two string arguments.
    EXPECT_EQ(name + "/" + title, "Clicked/knob");
    EXPECT_EQ(shared.ReadSlotAttributes(connect.Child("connect"), name, title), static_cast<Slots*>(&tabs));
    const XmlNode* lone = connect.Child("connect")->next_sibling();
    EXPECT_EQ(MessageOf([&] { shared.ReadSignalAttributes(lone, name, title); }),
              "connect: can't have attribute src without attribute signal.");
    // An element without slot attributes is no error. It returns null, so the caller must check
    // the pointer before using it.
    EXPECT_EQ(shared.ReadSlotAttributes(lone->next_sibling(), name, title), nullptr);

    // An end that names nothing is reported with the element that names it; an
    // action without the registry keeps its own refusal.
    Xml unresolved("<r><action signal=\"Clicked\" src=\"Knob9\"/><connect slot=\"Set\" dest=\"Tab9\"/>"
                   "<connect slot=\"Set\" dest=\"mute\"/></r>");
    EXPECT_EQ(MessageOf([&] { shared.ReadSignalAttributes(unresolved.Child("action"), name, title); }),
              "action: Connector src (Knob9) not found on component or listener");
    const XmlNode* toNothing = unresolved.Child("connect");
    EXPECT_EQ(MessageOf([&] { shared.ReadSlotAttributes(toNothing, name, title); }),
              "connect: Connector dest (Tab9) not found on component or listener");
    EXPECT_EQ(MessageOf([&] { shared.ReadSlotAttributes(toNothing->next_sibling(), name, title); }),
              "Action 'mute' can't receive signals.");
}

TEST(BuildContext, StylesAndListAttributes)
{
    SShared shared = MakeShared(2);
    // The first style list has an empty item, and the other elements refer to a style through a
    // constant, by an unknown name and by its plain name.
    Xml xml("<r><style list=\"a,,b\" colours=\"red;#00ff00\"/><n predefined-style=\"${S}\"/><m predefined-style=\"x\"/>"
            "<k predefined-style=\"Big\"/></r>");
    // The map keeps the node's address, so the document must stay alive while styles are looked
    // up.
    shared.mStyles["Big"] = xml.Child("style");
    shared.mStringConstants["S"] = "Big";
    // GetStyleNode replaces constants in the style name first, so ${S} finds Big.
    EXPECT_EQ(shared.GetStyleNode(xml.Child("n")), xml.Child("style"));
    EXPECT_EQ(MessageOf([&] {
                  // FindStyle takes the attribute text literally, so the same node fails here.
                  UIBuilderUtils::FindStyle(FindXmlAttribute(xml.Child("n"), "predefined-style"), shared.mStyles);
              }),
              "Style ${S} not existing");
    EXPECT_EQ(UIBuilderUtils::FindStyle(FindXmlAttribute(xml.Child("k"), "predefined-style"), shared.mStyles),
              xml.Child("style"));
    EXPECT_EQ(MessageOf([&] { shared.GetStyleNode(xml.Child("m")); }), "Style x not existing");
    // No node means no style, and null is returned without an error. The cast tells the compiler
    // which pointer type is meant.
    EXPECT_EQ(shared.GetStyleNode(static_cast<const XmlNode*>(nullptr)), nullptr);
    // The element has no list of its own, so the one from its style is used. The empty piece
    // between the two commas is dropped.
    EXPECT_EQ(shared.GetStringListAttribute("list", xml.Child("k"), xml.Child("style"), ","),
              (std::vector<std::string>{"a", "b"}));
    // Colour names and hex values can be mixed; six hex digits get full alpha, so #00ff00 becomes
    // 0xFF00FF00.
    EXPECT_EQ(shared.GetColourListAttribute("colours", xml.Child("k"), xml.Child("style"), ";"),
              (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u}));
    EXPECT_TRUE(shared.GetStringListAttribute("none", xml.Child("k"), nullptr, ",").empty());

    // A style is stored under its title. The predef-xml-file element is accepted here without
    // adding a style.
    Xml styles("<predefined-styles><predefined-style title=\"Knob\" w=\"3\"/><predef-xml-file/>"
               "</predefined-styles>");
    shared.ReadPredefinedStyles(styles.Root());
    EXPECT_EQ(shared.mStyles.at("Knob"), styles.Root()->first_node());
    // Any other element name is refused, and the message gives both the parent and the unexpected
    // child.
    Xml wrong("<predefined-styles><style/></predefined-styles>");
    EXPECT_EQ(MessageOf([&] { shared.ReadPredefinedStyles(wrong.Root()); }),
              "predefined-styles    - Node not existing    style");
}

} // namespace
