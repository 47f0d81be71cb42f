// A widget bound to several parameters and switched to one of them: the
// named slots write the switched parameter, the tooltip names it, and the
// list operations (active reads, resets, rebinding, learn selection) serve
// the right entries. Over real widgets built from GUI XML.
#include "UIBuilderFixture.h"
#include "UiLogCapture.h"
#include "widgets/Button.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace uibuildertest;

template <class Sig, class... Args>
void CallSlot(Slots& ioTarget, const std::string& inName, Args&&... inArgs)
{
    RegistryEntry entry;
    ASSERT_TRUE(ioTarget.GetSlot(inName, entry)) << inName;
    boost::any_cast<SlotFunction<Sig>>(entry.mValue)(std::forward<Args>(inArgs)...);
}

class SwitchedParameterTest : public UIBuilderTest
{
protected:
    SwitchedParameterTest()
    {
        Vorlake::JuceVorlakeLib::RegisterControlWidgets();
        // Distinct defaults and values, so a write or a reset shows where it went.
        mLevel = mModel.Add({"Level", "Level", {}, 0.2f, 0.1f});
        mCutoff = mModel.Add({"Cutoff", "Cutoff", {}, 0.6f, 0.3f});
        mDrive = mModel.Add({"Drive", "Drive", {}, 0.4f, 0.5f});
        mShape = mModel.Add({"Shape", "Shape", {"A", "B", "C", "D", "E"}, 0.0f, 0.25f});
        mWave = mModel.Add({"Wave", "Wave", {"A", "B", "C", "D", "E"}, 0.5f, 0.75f});
    }

    static std::string ParamList(const std::vector<std::string>& inNames)
    {
        std::string text;
        for (const std::string& name : inNames)
            text += R"(<multiple_params param=")" + name + R"("/>)";
        return text;
    }

    float Value(int inId) { return mModel.Find(inId)->mValue; }

    // A fader "W" bound to the parameters named.
    SmartComponent& BuildFader(const std::vector<std::string>& inNames)
    {
        if (!Build(
                R"(<components x="0" y="0"><softbar title="W" x="0" y="0" w="40" h="40" type="fader" fader-size="4">)" +
                ParamList(inNames) + "</softbar></components>"))
            throw std::runtime_error(Error());
        return Get("W");
    }

    int mLevel = -1;
    int mCutoff = -1;
    int mDrive = -1;
    int mShape = -1;
    int mWave = -1;
};

struct WidgetCase
{
    const char* mTag;
    const char* mAttributes;
    // The titles the widget names its parameters by; none: a plain list.
    const char* mFirstTitle;
    const char* mSecondTitle;
};

// Sliders of both families and the parameter button register the named
// slots themselves; the keyboard selector gets them from its binding on
// first request.
const WidgetCase kWidgets[] = {
    {"softbar", R"(type="fader" fader-size="4")", nullptr, nullptr},
    {"textslider", "", nullptr, nullptr},
    {"knob", "", nullptr, nullptr},
    {"double_knob", "", nullptr, nullptr},
    {"buttoncontrolled", "", nullptr, nullptr},
    {"keyboardselector",
     R"(nb-keys="25" first-key="48" white-inactive="FF808080" white-active="FFFFFFFF" black-inactive="FF000000"
        black-active="FF4040C0")",
     "FirstNote", "LastNote"},
};

// A bare binding of a widget, without parameters.
struct Binding : IViewControlled
{
    using IViewControlled::IViewControlled;
    void UpdateViewFromModel(int) override {}
};

// The widget's named parameter signals and slots go to the binding made last
// for it, and to none once that binding is gone.
TEST(ViewControlledLinkTest, TheLastBindingOfAWidgetAnswersForIt)
{
    SmartComponent widget("W");
    auto first = std::make_unique<Binding>(nullptr, std::vector<int>{}, &widget);
    EXPECT_EQ(widget.mViewControlled, static_cast<ISignalSlotRegistration*>(first.get()));
    auto second = std::make_unique<Binding>(nullptr, std::vector<int>{}, &widget);
    EXPECT_EQ(widget.mViewControlled, static_cast<ISignalSlotRegistration*>(second.get()));
    first.reset();
    EXPECT_EQ(widget.mViewControlled, static_cast<ISignalSlotRegistration*>(second.get()));
    second.reset();
    EXPECT_EQ(widget.mViewControlled, nullptr);
}

// The binding answers its own nine slots and three signals and no other name,
// so a GUI file connecting to a name it does not have fails at build time.
TEST(ViewControlledLinkTest, TheBindingAnswersOnlyItsOwnSlotAndSignalNames)
{
    SmartComponent widget("W");
    Binding binding(nullptr, std::vector<int>{}, &widget);
    const struct
    {
        const char* mName;
        bool mSlot;
        bool mSignal;
    } cases[] = {
        {"SwitchParam", true, false},
        {"ResetParam", true, false},
        {"SetParamValue", true, false},
        {"Parameter_NotifyAll", true, false},
        {"Parameter_NotifyFirst", true, false},
        {"Parameter_NotifyIdx", true, false},
        {"SetParamIdForIndex", true, false},
        {"UnselectControllerForAssignment", true, false},
        {"SelectControllerForAssignment", true, false},
        {"ParameterValueChanged", false, true},
        {"ParameterValueChangedWithParamId", false, true},
        {"DiscreteParameterValueChanged", false, true},
        // A widget's own index slot (a combobox's "SwitchToIdx"), not the binding's.
        {"SetParamDiscreteIndex", false, false},
        {"switchparam", false, false},
        {"", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(binding.CreateSlot(widget, c.mName), c.mSlot);
        EXPECT_EQ(binding.CreateSignal(widget, c.mName), c.mSignal);
    }

    // Without a widget it answers none.
    Binding detached(nullptr, std::vector<int>{}, nullptr);
    EXPECT_FALSE(detached.CreateSlot(widget, "SwitchParam"));
    EXPECT_FALSE(detached.CreateSignal(widget, "ParameterValueChanged"));
}

// A signal asked for again stays the one the widget's registry holds, with
// its connections: a new object would leave the registry's pointer dangling.
TEST(ViewControlledLinkTest, ASignalAskedForAgainKeepsItsConnections)
{
    SmartComponent widget("W");
    Binding binding(nullptr, std::vector<int>{}, &widget);
    RegistryEntry entry;
    ASSERT_TRUE(widget.GetSignal("ParameterValueChanged", entry));
    std::vector<double> received;
    boost::any_cast<SignalOf<void(double)>*>(entry.mValue)->connect([&](double inValue) {
        received.push_back(inValue);
    });
    ASSERT_TRUE(binding.CreateSignal(widget, "ParameterValueChanged"));
    RegistryEntry again;
    ASSERT_TRUE(widget.GetSignal("ParameterValueChanged", again));
    EXPECT_EQ(boost::any_cast<SignalOf<void(double)>*>(again.mValue),
              boost::any_cast<SignalOf<void(double)>*>(entry.mValue));
    binding.EmitShownValue(0.25f);
    EXPECT_EQ(received, std::vector<double>{0.25});
}

// A widget that writes and reads its parameters its own way overrides the
// binding's operations, and the named slots and the index write go through
// its versions.
TEST(ViewControlledLinkTest, TheNamedSlotsAndTheIndexWriteReachAWidgetsOwnOperations)
{
    struct OwnWrites : Binding
    {
        using Binding::Binding;
        void SetActiveParamsValue(float inValue, bool inNotify) override { mWrites.push_back({-2, inValue, inNotify}); }
        bool SetParamNormalizedValue(int inParamId, float inValue, bool inNotify) override
        {
            mWrites.push_back({inParamId, inValue, inNotify});
            return true;
        }
        float GetParamDefaultValue(int) override { return 0.25f; }
        int GetParamNbItems(int) override { return 5; }
        struct Write
        {
            int mId;
            float mValue;
            bool mNotify;
        };
        std::vector<Write> mWrites;
    };
    SmartComponent widget("W");
    OwnWrites binding(nullptr, std::vector<int>{}, &widget);
    CallSlot<void(double)>(widget, "SetParamValue", 0.5);
    CallSlot<void(const std::string&)>(widget, "ResetParam", std::string("ignored"));
    EXPECT_TRUE(binding.SetParamDiscreteIndex(7, 3, false));
    ASSERT_EQ(binding.mWrites.size(), 3u);
    const struct
    {
        int mId;
        float mValue;
        bool mNotify;
    } expected[] = {{-2, 0.5f, true}, {-2, 0.25f, true}, {7, 0.75f, false}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(binding.mWrites[i].mId, expected[i].mId);
        EXPECT_FLOAT_EQ(binding.mWrites[i].mValue, expected[i].mValue);
        EXPECT_EQ(binding.mWrites[i].mNotify, expected[i].mNotify);
    }
}

// An index outside the list, signed or unsigned, names no parameter and says
// so in the log.
TEST(ViewControlledLinkTest, AnIndexOutsideTheListGivesNoParameterAndAnErrorLine)
{
    uitest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogInfo);
    struct NoControllers : IViewControllerGenerator
    {
        std::unique_ptr<IBoundParameterController> CreateViewController(int, SmartComponent*, IViewControlled*) override
        {
            return nullptr;
        }
    } generator;
    Binding binding(&generator, std::vector<int>{-1, -1}, nullptr);
    const struct
    {
        std::function<int()> mRead;
        const char* mIndexText;
    } cases[] = {
        {[&] { return binding.GetParamIdFromIdx(2); }, "2"},
        {[&] { return binding.GetParamIdFromIdx(-1); }, "-1"},
        {[&] { return binding.GetParamIdFromIdx(std::size_t{2}); }, "2"},
        {[&] { return binding.GetParamIdFromIdx(std::size_t{1} << 40); }, "1099511627776"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mIndexText);
        log.TakeLines();
        EXPECT_EQ(c.mRead(), -1);
        const std::vector<uitest::LogLine> lines = log.TakeLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].mCategory, "gui");
        EXPECT_NE(lines[0].mText.find(std::string("Cannot find index ") + c.mIndexText +
                                      " on the parameter controller list (size:2)"),
                  std::string::npos)
            << lines[0].mText;
    }
    EXPECT_EQ(binding.GetParamIdFromIdx(std::size_t{1}), -1) << "an unbound entry";
    EXPECT_TRUE(log.TakeLines().empty()) << "an unbound entry inside the list is no error";
}

// A parameter that journals its gesture calls; parameter 1 refuses a begin.
class GestureJournal : public IBoundParameterController
{
public:
    GestureJournal(int inId, std::vector<std::string>& ioJournal) : mId(inId), mJournal(ioJournal) {}
    std::string GetName() const override { return std::to_string(mId); }
    int GetDiscreteValueCount() const override { return 0; }
    int GetDiscreteIndex() const override { return 0; }
    std::vector<std::string> GetDiscreteValueNames() const override { return {}; }
    std::string GetTitle() const override { return GetName(); }
    float GetNormalizedValue() const override { return 0.f; }
    float GetDefaultNormalizedValue() const override { return 0.f; }
    bool SetNormalizedValue(float, bool) override { return true; }
    std::string GetValueText() const override { return {}; }
    bool BeginEdit() override
    {
        mJournal.push_back("begin " + GetName());
        return mId != 1;
    }
    bool EndEdit() override
    {
        mJournal.push_back("end " + GetName());
        return true;
    }

private:
    int mId;
    std::vector<std::string>& mJournal;
};

class GestureGenerator : public IViewControllerGenerator
{
public:
    std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent*,
                                                                    IViewControlled*) override
    {
        return std::make_unique<GestureJournal>(inParamId, mJournal);
    }
    std::vector<std::string> mJournal;
};

// A gesture ends only on the parameters that took its begin: one that
// refused it is sent no end it never opened.
TEST(ViewControlledLinkTest, AGestureEndsOnlyWhereItsBeginWasTaken)
{
    struct Case
    {
        const char* mName;
        std::function<void(IViewControlled&)> mBegin;
        std::vector<std::string> mJournal;
    };
    const Case cases[] = {
        {"all bound", [](IViewControlled& v) { v.BeginEditOfActiveParams(true); }, {"begin 1", "begin 2", "end 2"}},
        {"the refusing one", [](IViewControlled& v) { v.BeginEditOfParam(1); }, {"begin 1"}},
        {"the taking one", [](IViewControlled& v) { v.BeginEditOfParam(2); }, {"begin 2", "end 2"}},
    };
    for (const Case& c : cases)
    {
        GestureGenerator generator;
        Binding binding(&generator, std::vector<int>{1, 2}, nullptr);
        c.mBegin(binding);
        binding.EndEditOfActiveParams();
        EXPECT_EQ(generator.mJournal, c.mJournal) << c.mName;
    }
}

TEST_F(SwitchedParameterTest, SlotsWriteTheSwitchedParameter)
{
    for (const WidgetCase& c : kWidgets)
    {
        SCOPED_TRACE(c.mTag);
        const int first = mLevel;
        const int second = mCutoff;
        const float firstBefore = Value(first);
        std::string params = ParamList({"Level", "Cutoff"});
        if (c.mFirstTitle != nullptr)
            params = std::string(R"(<multiple_params param="Level" title=")") + c.mFirstTitle +
                     R"("/><multiple_params param="Cutoff" title=")" + c.mSecondTitle + R"("/>)";
        NewRoot();
        ASSERT_TRUE(Build(std::string("<components x=\"0\" y=\"0\"><") + c.mTag +
                          R"( title="W" x="0" y="0" w="300" h="40" )" + c.mAttributes + ">" + params + "</" + c.mTag +
                          "></components>"))
            << Error();
        SmartComponent& widget = Get("W");
        auto& view = dynamic_cast<IViewControlled&>(widget);
        ASSERT_GE(view.GetEntries().size(), 2u);

        CallSlot<void(int)>(widget, "SwitchParam", 1);
        EXPECT_FALSE(view.GetEntries()[0].mActive);
        EXPECT_TRUE(view.GetEntries()[1].mActive);
        CallSlot<void(double)>(widget, "SetParamValue", 1.0);
        EXPECT_FLOAT_EQ(Value(second), 1.0f);
        EXPECT_FLOAT_EQ(Value(first), firstBefore);
        CallSlot<void(const std::string&)>(widget, "ResetParam", std::string());
        EXPECT_FLOAT_EQ(Value(second), mModel.Find(second)->mDefault);
        EXPECT_FLOAT_EQ(Value(first), firstBefore);

        // The tooltip and the active reads describe the switched parameter.
        std::vector<ParamTooltipInfo> info;
        view.GetParamsInfo(info);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info.front().mParamId, second);
        EXPECT_EQ(view.GetActiveParamNames(), std::vector<std::string>{"Cutoff"});

        // Back to the first: the writes follow.
        CallSlot<void(int)>(widget, "SwitchParam", 0);
        CallSlot<void(double)>(widget, "SetParamValue", 0.0);
        EXPECT_FLOAT_EQ(Value(first), 0.0f);
        EXPECT_FLOAT_EQ(Value(second), mModel.Find(second)->mDefault);
        mModel.SetValue(first, firstBefore, false);
        mModel.SetValue(second, 0.3f, false);
    }
}

// A parameter widget's tooltip lines name the parameter by its title when
// the widget gives no tooltip name, by that name when it does; the long line
// also carries the internal name, and no line starts highlighted. A widget
// without a value display of its own gives the normalised value as text.
TEST_F(SwitchedParameterTest, TooltipLinesNameTheParameterByItsTitle)
{
    mModel.Add({"Feedback", "Global Feedback", {}, 0.5f, 0.5f});
    for (const char* extra : {"", R"( param-tooltip-name="Tip")"})
    {
        SCOPED_TRACE(extra);
        NewRoot();
        ASSERT_TRUE(
            Build(std::string(R"(<components x="0" y="0"><knob title="W" x="0" y="0" w="40" h="40" param="Feedback")") +
                  extra + "/></components>"))
            << Error();
        auto& view = dynamic_cast<IViewControlled&>(Get("W"));
        const std::string expected = *extra == 0 ? "Global Feedback" : "Tip";
        std::vector<ParamTooltipInfo> info;
        view.GetParamsInfo(info);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info.front().mName, expected);
        EXPECT_EQ(info.front().mParamName, "Feedback");
        EXPECT_FALSE(info.front().mHighlighted);
        view.GetShortParamsInfo(info);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info.front().mName, expected);
        // The short line names the tooltip's own parameter: none for a knob.
        EXPECT_EQ(info.front().mParamId, view.GetTooltipParamId());
        EXPECT_EQ(info.front().mParamId, -1);
        EXPECT_FALSE(info.front().mHighlighted);
    }
    NewRoot();
    ASSERT_TRUE(Build(
        R"(<components x="0" y="0"><cpumeter title="M" x="0" y="0" w="40" h="10" param="Feedback"/></components>)"))
        << Error();
    EXPECT_EQ(dynamic_cast<IViewControlled&>(Get("M")).GetValueText(-1), "0.500000");
}

TEST_F(SwitchedParameterTest, SwitchingClampsAndTheActiveEntryBecomesCurrent)
{
    SmartComponent& widget = BuildFader({"Level", "Cutoff", "Drive"});
    auto& view = dynamic_cast<IViewControlled&>(widget);
    const auto actives = [&] {
        std::string flags;
        for (const ParamControllerEntry& entry : view.GetEntries())
            flags += entry.mActive ? '1' : '0';
        return flags;
    };
    EXPECT_EQ(actives(), "100");
    // Before any switch the active flags alone choose: Level and Drive.
    CallSlot<void(int, int)>(widget, "Parameter_NotifyIdx", 2, 1);
    EXPECT_EQ(view.GetParameterController(-1).GetName(), "Level");
    EXPECT_EQ(actives(), "101");

    struct Case
    {
        int mIndex;
        const char* mActives;
        const char* mCurrent;
    };
    const Case cases[] = {
        {2, "001", "Drive"},
        {5, "000", "Drive"}, // past the end: the last entry, none active
        {-3, "000", "Level"},
        {1, "010", "Cutoff"},
    };
    for (const Case& c : cases)
    {
        CallSlot<void(int)>(widget, "SwitchParam", c.mIndex);
        EXPECT_EQ(actives(), c.mActives) << c.mIndex;
        // Whatever id is asked for, the current entry answers.
        EXPECT_EQ(view.GetParameterController(mLevel).GetName(), c.mCurrent) << c.mIndex;
    }
    // Once switched, activating an entry makes the first active one current;
    // a value of 0 or below deactivates.
    CallSlot<void(int, int)>(widget, "Parameter_NotifyIdx", 0, 1);
    EXPECT_EQ(view.GetParameterController(-1).GetName(), "Level");
    CallSlot<void(int, int)>(widget, "Parameter_NotifyIdx", 0, -1);
    EXPECT_EQ(actives(), "010");
    EXPECT_EQ(view.GetParameterController(-1).GetName(), "Cutoff");
}

TEST_F(SwitchedParameterTest, ListOperations)
{
    SmartComponent& widget = BuildFader({"Level", "Cutoff", "Shape"});
    auto& view = dynamic_cast<IViewControlled&>(widget);

    EXPECT_EQ(view.GetParamIdxFromId(mShape), 2);
    EXPECT_EQ(view.GetParamIdxFromId(mDrive), -1);
    EXPECT_EQ(view.GetParamIdFromIdx(3), -1);
    EXPECT_EQ(&view.GetParameterControllerChecked(2), view.GetEntries()[2].mController.get());
    EXPECT_EQ(MessageOf([&] { view.GetParameterControllerChecked(3); }),
              "IViewControlled: out of range ParameterController index 3");

    EXPECT_EQ(view.CheckDiscreteValueCount(mShape, 5), 5);
    CallSlot<void(int)>(widget, "SwitchParam", 2);
    EXPECT_EQ(MessageOf([&] { view.CheckDiscreteValueCount(mShape, 4); }),
              "IViewControlled - The parameter Shape(attached to W) have 5 discrete values but this not match to the "
              "component nb values (4)");
    // Switched to Level, a read of Shape is served by Level.
    CallSlot<void(int)>(widget, "SwitchParam", 0);
    EXPECT_EQ(MessageOf([&] { view.CheckDiscreteParameter(mShape); }),
              "IViewControlled - The parameter Level(attached to W) should be discrete but isn't, maybe you forgot "
              "to assign an item list for this parameter.");

    // Every entry to its own default, active or not.
    view.ResetAllParamsToDefault(true);
    for (const int id : {mLevel, mCutoff, mShape})
        EXPECT_FLOAT_EQ(Value(id), mModel.Find(id)->mDefault) << id;

    // Rebinding an entry by slot; unbinding it makes its reads throw.
    CallSlot<void(int, int)>(widget, "SetParamIdForIndex", 1, mDrive);
    EXPECT_EQ(view.GetParamIdFromIdx(1), mDrive);
    EXPECT_EQ(view.GetParameterControllerChecked(1).GetName(), "Drive");
    CallSlot<void(int, int)>(widget, "SetParamIdForIndex", 1, -1);
    EXPECT_EQ(MessageOf([&] { view.GetParameterControllerChecked(1); }),
              "IViewControlled: does not have a IParameterController at index 1");
    EXPECT_TRUE(view.HasController());

    // Learn selection goes to the model's last selected parameter.
    CallSlot<void()>(widget, "SelectControllerForAssignment");
    EXPECT_NE(mModel.GetLearnSelection(), -1);
    CallSlot<void()>(widget, "UnselectControllerForAssignment");
    EXPECT_EQ(mModel.GetLearnSelection(), -1);
}

// The learn records: by parameter id the first entry bound to it, else the
// first entry; without an id the entry the widget shows.
TEST_F(SwitchedParameterTest, LearnRecordsAreFoundByParameterIdOrByTheShownEntry)
{
    SmartComponent& widget = BuildFader({"Level", "Cutoff", "Shape"});
    auto& view = dynamic_cast<IViewControlled&>(widget);
    const struct
    {
        int mAsked;
        int mFound;
    } cases[] = {{mCutoff, mCutoff}, {mShape, mShape}, {mLevel, mLevel}, {mDrive, mLevel}, {-1, mLevel}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAsked);
        const MidiAssignable* assignable = view.GetMidiAssignable(c.mAsked);
        ASSERT_NE(assignable, nullptr);
        EXPECT_EQ(assignable->mParamId, c.mFound);
    }
    CallSlot<void(int)>(widget, "SwitchParam", 2);
    ASSERT_NE(view.GetMidiAssignable(), nullptr);
    EXPECT_EQ(view.GetMidiAssignable()->mParamId, mShape);
    EXPECT_EQ(view.GetMidiAssignableAt(1), view.GetMidiAssignable(mCutoff));
    EXPECT_EQ(view.GetMidiAssignableAt(3), nullptr);
}

// A widget that describes its parameter its own way (a title, a value text,
// an item count of its own): the tooltip lines, the discrete checks and
// writes and "ResetParam" read what it describes.
TEST_F(SwitchedParameterTest, TheBindingsOwnAlgorithmsReadTheWidgetsDescription)
{
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    struct Described : IViewControlled
    {
        Described(IViewControllerGenerator* inGenerator, int inParamId, SmartComponent* inComponent)
            : IViewControlled(inGenerator, inParamId, inComponent)
        {
        }
        void UpdateViewFromModel(int) override {}
        std::string GetParamName(int) override { return "own name"; }
        std::string GetParamTitle(int) override { return "own title"; }
        std::string GetParamValueText(int) override { return "own value"; }
        std::string GetParamAuxText(int) override { return "own aux"; }
        float GetParamDefaultValue(int) override { return 0.9f; }
        int GetParamNbItems(int) override { return 3; }
    };
    SmartComponent widget("W");
    Described view(mBuilder.get(), mCutoff, &widget);
    ASSERT_EQ(view.GetEntries().size(), 1u);
    EXPECT_EQ(view.GetEntries()[0].mParamId, mCutoff);
    EXPECT_TRUE(view.GetEntries()[0].mActive);

    std::vector<ParamTooltipInfo> lines;
    view.GetParamsInfo(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mParamId, mCutoff);
    EXPECT_EQ(lines[0].mName, "own title");
    EXPECT_EQ(lines[0].mValueText, "own value");
    EXPECT_EQ(lines[0].mParamName, "own name");
    view.GetShortParamsInfo(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mName, "own title");
    EXPECT_EQ(lines[0].mValueText, "own aux");

    // Cutoff has no items of its own: the widget's three count.
    EXPECT_EQ(view.CheckDiscreteValueCount(-1, 3), 3);
    EXPECT_TRUE(view.SetParamDiscreteIndex(-1, 1, true));
    EXPECT_FLOAT_EQ(Value(mCutoff), 0.5f);
    ASSERT_TRUE(view.CreateSlot(widget, "ResetParam"));
    CallSlot<void(const std::string&)>(widget, "ResetParam", std::string());
    EXPECT_FLOAT_EQ(Value(mCutoff), 0.9f);
}

// A caller rebinding entries one by one has the widget told nothing until
// it tells it itself; the slot rebinds one entry and tells the widget once.
TEST_F(SwitchedParameterTest, ARebindTellsTheWidgetOnlyThroughTheSlot)
{
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    struct Counting : IViewControlled
    {
        using IViewControlled::IViewControlled;
        void UpdateViewFromModel(int inParamId) override { mJournal.push_back("view " + std::to_string(inParamId)); }
        void OnParameterMappingChanged(int inIndex, int inParamId) override
        {
            mJournal.push_back("map " + std::to_string(inIndex) + " " + std::to_string(inParamId));
        }
        std::vector<std::string> mJournal;
    };
    SmartComponent widget("W");
    Counting view(mBuilder.get(), std::vector<int>{-1, mLevel}, &widget);
    EXPECT_FALSE(view.GetEntries()[0].mController);

    view.SetParamIdAtIndex(0, mDrive);
    view.SetParamIdAtIndex(1, mCutoff);
    view.SetParamIdAtIndex(2, mShape); // past the end
    EXPECT_TRUE(view.mJournal.empty());
    ASSERT_EQ(view.GetEntries().size(), 2u);
    EXPECT_EQ(view.GetParameterControllerChecked(0).GetName(), "Drive");
    EXPECT_EQ(view.GetParameterControllerChecked(1).GetName(), "Cutoff");
    view.RefreshAllParams();
    const std::vector<std::string> all = {"map 0 " + std::to_string(mDrive), "map 1 " + std::to_string(mCutoff),
                                          "view " + std::to_string(std::min(mDrive, mCutoff)),
                                          "view " + std::to_string(std::max(mDrive, mCutoff))};
    EXPECT_EQ(view.mJournal, all);

    view.mJournal.clear();
    ASSERT_TRUE(view.CreateSlot(widget, "SetParamIdForIndex"));
    CallSlot<void(int, int)>(widget, "SetParamIdForIndex", 0, mWave);
    EXPECT_EQ(view.mJournal,
              (std::vector<std::string>{"map 0 " + std::to_string(mWave), "view " + std::to_string(mWave)}));
    EXPECT_EQ(view.GetParameterControllerChecked(0).GetName(), "Wave");

    // Unbound by the slot: the binding knows it has no controller left.
    Counting single(mBuilder.get(), mLevel, &widget);
    ASSERT_TRUE(single.HasController());
    single.SetParamIdForIndex(0, -1);
    EXPECT_FALSE(single.HasController());
    single.SetParamIdForIndex(0, mLevel);
    EXPECT_TRUE(single.HasController());
}

TEST_F(SwitchedParameterTest, ATextFillsTheFixedBlockExactly)
{
    const int name = mModel.Add({"Name", "Name", {}, 0.0f, 0.0f});
    mModel.SetDataSize(name, 4);
    ASSERT_TRUE(
        Build(R"(<components x="0" y="0"><softbar title="W" x="0" y="0" w="40" h="40" type="fader" fader-size="4"
        param="Name"/></components>)"))
        << Error();
    auto& view = Get<IViewControlled>("W");
    view.SetParamString(-1, "abcdef", true);
    EXPECT_EQ(mModel.GetData(name), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
    view.SetParamString(-1, "x", true);
    EXPECT_EQ(mModel.GetData(name), (std::vector<std::uint8_t>{'x', 0, 0, 0}));
}

// A byte write reports what it did: a parameter without a block takes nothing.
TEST_F(SwitchedParameterTest, AByteWriteIsReportedOnlyWhenTheParameterTookIt)
{
    const int name = mModel.Add({"Name", "Name", {}, 0.0f, 0.0f});
    mModel.SetDataSize(name, 2);
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <softbar title="N" x="0" y="0" w="40" h="40" type="fader" fader-size="4" param="Name"/>
        <softbar title="L" x="0" y="0" w="40" h="40" type="fader" fader-size="4" param="Level"/>
        </components>)"))
        << Error();
    EXPECT_TRUE(Get<IViewControlled>("N").SetParamBytes(-1, "ab", 2, true));
    EXPECT_EQ(mModel.GetData(name), (std::vector<std::uint8_t>{'a', 'b'}));
    EXPECT_FALSE(Get<IViewControlled>("L").SetParamBytes(-1, "ab", 2, true));
    EXPECT_FLOAT_EQ(Value(mLevel), 0.1f);
}

} // namespace
