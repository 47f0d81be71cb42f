// The discrete converters: an index from a signal, a discrete parameter or a
// constant turned into one declared item and sent to a widget slot.
#include "ActionTestSupport.h"

#include "actions/DiscreteParamConverter.h"
#include "actions/ParamBehaviourActions.h"

namespace
{
using namespace actiontest;
using Vorlake::JuceVorlakeLib::DiscreteSignalConverter;

// A widget whose slots write what they receive into one list.
class Recorder : public SmartComponent
{
public:
    // The list is held by reference and must outlive the recorder. The names and signatures
    // registered here are the ones the XML of the tests connects to.
    Recorder(const std::string& inTitle, std::vector<std::string>& ioEvents)
        : SmartComponent(inTitle), mEvents(ioEvents)
    {
        // The registry gets the address of the member, so firing mPing or mIndex from a test
        // reaches whatever the XML connected by name.
        RegisterSignal<void()>("Ping", &mPing);
        RegisterSignal<void(int)>("Index", &mIndex);
        // Each slot writes its own prefix, so an item that arrives through the wrong slot shows up
        // in the compared text.
        RegisterSlot<void(const std::string&)>("Text", [this](const std::string& inText) { Add("text " + inText); });
        RegisterSlot<void(int)>("Int", [this](int inValue) { Add("int " + std::to_string(inValue)); });
        RegisterSlot<void(int, int)>(
            "IntInt", [this](int inA, int inB) { Add("int_int " + std::to_string(inA) + " " + std::to_string(inB)); });
        RegisterSlot<void(int, int, int)>("IntIntInt", [this](int inA, int inB, int inC) {
            Add("int_int_int " + std::to_string(inA) + " " + std::to_string(inB) + " " + std::to_string(inC));
        });
        RegisterSlot<void(double)>("Double", [this](double inValue) { Add("double " + Number(inValue)); });
        RegisterSlot<void(double, double)>("DoubleDouble", [this](double inA, double inB) {
            Add("double_double " + Number(inA) + " " + Number(inB));
        });
        RegisterSlot<void(const std::string&, int)>("TextInt", [this](const std::string& inText, int inValue) {
            Add("text_int " + inText + " " + std::to_string(inValue));
        });
    }
    // Stream formatting leaves out trailing zeros: 2.5 becomes "2.5", where std::to_string would
    // give "2.500000" and break the expected texts.
    static std::string Number(double inValue)
    {
        std::ostringstream text;
        text << inValue;
        return text.str();
    }
    void Add(const std::string& inEvent) { mEvents.push_back(inEvent); }

    SignalOf<void()> mPing;
    SignalOf<void(int)> mIndex;
    std::vector<std::string>& mEvents;
};

// Makes the recorder element known to the build and gives each recorder the fixture's list, so
// events can be read without looking up the widget.
class RecorderBuilder : public TestBuilder
{
public:
    RecorderBuilder(SmartComponent* inRoot, ParameterModel& ioModel, std::vector<std::string>& ioEvents)
        : TestBuilder(inRoot, ioModel, 0), mEvents(ioEvents)
    {
    }

protected:
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        if (XmlName(&inNode) == "recorder")
            return std::make_unique<Recorder>(inTitle, mEvents);
        // Other elements stay with the base builder, so the usual test widgets can still be
        // declared.
        return TestBuilder::CreateCustomComponent(inNode, inTitle);
    }

private:
    std::vector<std::string>& mEvents;
};

// Builds a small interface from XML for each declaration under test and compares what reached the
// recorder. A test may build several times: each build replaces the root and the builder but keeps
// the model, so parameter values carry over from one build to the next within a test.
class DiscreteConverterTest : public UIBuilderTest
{
protected:
    DiscreteConverterTest() { Vorlake::JuceVorlakeLib::RegisterParamBehaviourActions(); }

    // Builds a recorder "R" and the given actions.
    bool BuildActions(const std::string& inActions)
    {
        NewRoot();
        // Cleared before the build and not after it, because parameter and constant converters
        // already send while building and the tests check those events.
        mEvents.clear();
        const std::string path =
            Write("gui.xml",
                  "<rootnode syntax_version=\"2\"><components x=\"0\" y=\"0\"><recorder title=\"R\" x=\"0\" y=\"0\" "
                  "w=\"10\" h=\"10\"/></components><actions>" +
                      inActions + "</actions></rootnode>");
        // The builder is kept after the build because actions and their slots are looked up
        // through it.
        mBuilder = std::make_unique<RecorderBuilder>(mRoot.get(), mModel, mEvents);
        return mBuilder->BuildUI(path, {}, {}, true, nullptr);
    }
    // Looked up again on each call, since a reference kept across BuildActions would point into
    // the replaced builder. The cast also accepts the parameter converter, which is reached
    // through this base type. A missing title throws.
    DiscreteSignalConverter& Converter() { return FindAction<DiscreteSignalConverter>(*mBuilder, "C"); }
    // Sig has to be the signature the slot was registered with, reference and const included,
    // because CallSlot casts the stored function to it. An unknown slot fails the test, but the
    // assertion returns from CallSlot only and the test body goes on.
    template <class Sig, class... Args>
    void Call(const std::string& inSlot, Args... inArgs)
    {
        CallSlot<Sig>(Converter(), inSlot, inArgs...);
    }
    Recorder& GetRecorder() { return Get<Recorder>("R"); }
    // Empties the list as it returns it, so each check sees only what was sent since the previous
    // one.
    std::vector<std::string> Take() { return std::exchange(mEvents, {}); }
    // The result of Find is dereferenced directly, so the name must be one of the model's
    // parameters.
    float Value(const std::string& inName) { return mModel.Find(mModel.FindId(inName))->mValue; }

    std::vector<std::string> mEvents;
};

using Events = std::vector<std::string>;

// The type decides which attributes a child must have and which slot signature fits. Colours and
// gradients travel as text in upper-case hex: "ff336699" arrives as "FF336699".
TEST_F(DiscreteConverterTest, EveryTypeSendsItsItemThroughItsOwnSignal)
{
    const struct
    {
        std::string mType;
        std::string mChild;
        std::string mSlot;
        std::string mExpected;
    } cases[] = {
        {"string", "string=\"hello\"", "Text", "text hello"},
        {"color", "color=\"ff336699\"", "Text", "text FF336699"},
        {"int", "int=\"-12\"", "Int", "int -12"},
        {"double", "double=\"2.5\"", "Double", "double 2.5"},
        {"string_int", "string=\"a\" int=\"4\"", "TextInt", "text_int a 4"},
        {"int_int", "int1=\"1\" int2=\"2\"", "IntInt", "int_int 1 2"},
        {"int_int_int", "int1=\"1\" int2=\"2\" int3=\"3\"", "IntIntInt", "int_int_int 1 2 3"},
        {"double_double", "double1=\"0.5\" double2=\"1.5\"", "DoubleDouble", "double_double 0.5 1.5"},
        {"gradient", "gradient=\"ff000000\"", "Text", "text FF000000"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(BuildActions("<discrete_signal_converter title=\"C\" type=\"" + c.mType +
                                 "\" src=\"R\" signal=\"Index\" dest=\"R\" slot=\"" + c.mSlot + "\"><child " +
                                 c.mChild + "/></discrete_signal_converter>"))
            << c.mType << ": " << Error();
        GetRecorder().mIndex(0);
        GetRecorder().mIndex(1); // past the items: nothing
        // One check covers both emissions: a list of exactly one event also shows that index 1
        // sent nothing.
        EXPECT_EQ(Take(), Events{c.mExpected}) << c.mType;
    }
}

TEST_F(DiscreteConverterTest, SignalConverterEmitsDeclaredItemsOnly)
{
    // No children: a string converter sends the index itself, even disabled.
    ASSERT_TRUE(BuildActions(
        "<discrete_signal_converter title=\"C\" type=\"string\" src=\"R\" signal=\"Index\" dest=\"R\" slot=\"Text\"/>"))
        << Error();
    GetRecorder().mIndex(7);
    GetRecorder().mIndex(-1);
    Call<void(int)>("SetDisabled", 1);
    GetRecorder().mIndex(3);
    // Adds no event: without children there are no items to go through, so the list below holds
    // just the three indices.
    Call<void()>("ConvertVoid");
    EXPECT_EQ(Take(), (Events{"text 7", "text -1", "text 3"}));

    // A void signal sends every item in order, skipping ignored ones.
    ASSERT_TRUE(BuildActions("<discrete_signal_converter title=\"C\" type=\"string\" src=\"R\" signal=\"Ping\" "
                             "dest=\"R\" slot=\"Text\"><child string=\"a\"/><child ignore=\"true\"/><child "
                             "string=\"c\"/></discrete_signal_converter>"))
        << Error();
    GetRecorder().mPing();
    EXPECT_EQ(Take(), (Events{"text a", "text c"}));
    // Three rounds give two events: 1 blocks the conversion, while 0 and -5 both let it through,
    // so a negative value does not count as disabled.
    for (const int disabled : {1, 0, -5})
    {
        Call<void(int)>("SetDisabled", disabled);
        // The ignored child keeps its place in the numbering, so "c" is index 2 and not 1.
        Call<void(int)>("Convert", 2);
    }
    EXPECT_EQ(Take(), (Events{"text c", "text c"}));

    // A changed item goes out at the next conversion; an index outside the
    // items is ignored.
    Call<void(const std::string&, int)>("ChangeChildValue", std::string("z"), 0);
    // The three children have indices 0 to 2, so 3 and -1 are the nearest values outside on either
    // side.
    Call<void(const std::string&, int)>("ChangeChildValue", std::string("bad"), 3);
    Call<void(const std::string&, int)>("ChangeChildValue", std::string("bad"), -1);
    EXPECT_TRUE(Take().empty());
    Call<void()>("ConvertVoid");
    EXPECT_EQ(Take(), (Events{"text z", "text c"}));
}

TEST_F(DiscreteConverterTest, ParamConverterFollowsAndSetsItsParameter)
{
    const int size4 = mModel.FindId("Size4");
    ASSERT_TRUE(BuildActions("<discrete_param_converter title=\"C\" param=\"Size4\" type=\"int\" dest=\"R\" "
                             "slot=\"Int\"><child int=\"10\"/><child int=\"11\"/><child int=\"12\"/><child "
                             "int=\"13\"/></discrete_param_converter>"))
        << Error();
    EXPECT_EQ(Take(), Events{"int 10"}); // the end of the build
    // The range is cut into four equal bands, index = min(3, floor(value * 4)): 0.75 gives 3, 0.74
    // gives 2.96 and so 2, and 1.0 gives 4, held at 3. Rounding value * 3 instead would put 0.75
    // at index 2. A new value sends even when the item stays the same, as from 0.74 to 0.5.
    for (const auto& [value, item] : std::vector<std::pair<float, int>>{
             {1.0f, 13}, {0.75f, 13}, {0.74f, 12}, {0.5f, 12}, {1.0f / 3.0f, 11}, {0.0f, 10}})
    {
        mModel.SetValue(size4, value, true);
        EXPECT_EQ(Take(), Events{"int " + std::to_string(item)}) << value;
    }
    Call<void(int)>("SetParamValue", 2);
    // Setting goes by index / (count - 1), here 2 / 3. Read back through the bands, 2 / 3 * 4 is
    // 2.67, which is index 2 again and sends 12.
    EXPECT_FLOAT_EQ(Value("Size4"), 2.0f / 3.0f);
    EXPECT_EQ(Take(), Events{"int 12"});
    // Valid indices are 0 to 3. Both calls are ignored and the parameter keeps 2 / 3.
    Call<void(int)>("SetParamValue", 4);
    Call<void(int)>("SetParamValue", -1);
    EXPECT_FLOAT_EQ(Value("Size4"), 2.0f / 3.0f);
    // This slot takes no argument and has the index in its name: 3 / 3 sets 1.0.
    Call<void()>("SetParamValue_3");
    EXPECT_FLOAT_EQ(Value("Size4"), 1.0f);

    // Without children an int or string converter gets one item per value.
    ASSERT_TRUE(BuildActions("<discrete_param_converter title=\"C\" param=\"Size\" type=\"string\" dest=\"R\" "
                             "slot=\"Text\"/>"))
        << Error();
    // The generated items hold the parameter's display texts, and the build sends the one for the
    // current value.
    EXPECT_EQ(Take(), Events{"text 100%"});
    ASSERT_EQ(Converter().GetItems().size(), 3u);
    EXPECT_EQ(Converter().GetItems()[2].stringValue, "125%");

    // Quiet on changes, but an explicit request still sends.
    ASSERT_TRUE(BuildActions("<discrete_param_converter title=\"C\" param=\"Size\" type=\"int\" "
                             "signal_on_param_changed=\"false\" dest=\"R\" slot=\"Int\"/>"))
        << Error();
    mModel.SetValue(mModel.FindId("Size"), 1.0f, true);
    // Nothing was taken since the build, so this also shows that the build itself sent nothing
    // with the signal turned off.
    EXPECT_TRUE(Take().empty());
    Call<void()>("ConvertAndSignalParam");
    // A generated int item equals its index: 1.0 over three values is held at the last one, 2.
    EXPECT_EQ(Take(), Events{"int 2"});
}

TEST_F(DiscreteConverterTest, ConstantConverterSendsWhenConnected)
{
    ASSERT_TRUE(BuildActions("<discrete_constant_converter title=\"C\" type=\"string\" constant=\"0\" dest=\"R\" "
                             "slot=\"Text\"><child string=\"first\"/><child string=\"second\"/>"
                             "</discrete_constant_converter>"))
        << Error();
    EXPECT_EQ(Take(), Events{"text first"});
    ASSERT_TRUE(BuildActions("<discrete_constant_converter title=\"C\" type=\"string\" constant=\"2\" dest=\"R\" "
                             "slot=\"Text\"><child string=\"first\"/><child string=\"second\"/>"
                             "</discrete_constant_converter>"))
        << Error();
    // A constant equal to the number of children still builds but selects no item, so nothing is
    // sent. One further is refused: the table of bad declarations has 2 over a single child.
    EXPECT_TRUE(Take().empty());
}

// The build has to fail and name its cause. Type names are case-sensitive, 2147483648 is one more
// than a 32-bit int holds, and an int converter cannot be connected to a text slot. A parameter
// converter needs as many children as the parameter has values; double gets no generated items, so
// it counts 0 against 3.
TEST_F(DiscreteConverterTest, BadDeclarationsAreRefusedWithTheirCause)
{
    const struct
    {
        std::string mActions;
        std::string mError;
    } cases[] = {
        {"<discrete_signal_converter title=\"C\"/>", "Attribute (type) required not defined"},
        {"<discrete_signal_converter title=\"C\" type=\"String\"/>",
         "[discrete_<signal/param>_converter] Unknown type String"},
        {"<discrete_param_converter title=\"C\" param=\"Mode\" type=\"text\"/>",
         "[discrete_<signal/param>_converter] Unknown type text"},
        {"<discrete_signal_converter title=\"C\" type=\"int\"><child ignore=\"1\" "
         "int=\"3\"/></discrete_signal_converter>",
         "[discrete_<signal/param>_converter] ignored child can't have a value."},
        {"<discrete_signal_converter title=\"C\" type=\"int_int\"><child int1=\"3\"/></discrete_signal_converter>",
         "Attribute (int2) required not defined"},
        {"<discrete_signal_converter title=\"C\" type=\"int\"><child int=\"2147483648\"/></discrete_signal_converter>",
         "attribute int too big"},
        {"<discrete_constant_converter title=\"C\" type=\"int\" constant=\"-1\"><child int=\"1\"/>"
         "</discrete_constant_converter>",
         "C: attribute constant must be positive."},
        {"<discrete_constant_converter title=\"C\" type=\"int\" constant=\"2\"><child int=\"1\"/>"
         "</discrete_constant_converter>",
         "C: attribute constant too big"},
        {"<discrete_signal_converter title=\"C\" type=\"int\" src=\"R\" signal=\"Nothing\"/>",
         "this signal is not registered: Nothing"},
        {"<discrete_signal_converter title=\"C\" type=\"int\" dest=\"R\" slot=\"Text\"/>",
         "Cannot connect discrete converter (C) to slot Text for component (R)"},
        {"<discrete_param_converter title=\"C\" param=\"P0\" type=\"int\"/>",
         "IViewControlled - The parameter P0(attached to None) should be discrete but isn't"},
        {"<discrete_param_converter title=\"C\" param=\"Size\" type=\"color\"><child color=\"ff000000\"/><child "
         "color=\"ff000000\"/><child color=\"ff000000\"/><child color=\"ff000000\"/></discrete_param_converter>",
         "The parameter Size(attached to None) have 3 discrete values but this not match to the component nb "
         "values (4)"},
        {"<discrete_param_converter title=\"C\" param=\"Size\" type=\"double\"/>",
         "The parameter Size(attached to None) have 3 discrete values but this not match to the component nb "
         "values (0)"},
    };
    for (const auto& c : cases)
    {
        // Expectations and not assertions, so one wrong case does not hide those after it.
        EXPECT_FALSE(BuildActions(c.mActions)) << c.mActions;
        // The cause is searched for inside the error, so the builder may put other text around it.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << c.mActions << "\n" << Error();
    }
}

} // namespace
