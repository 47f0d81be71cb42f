// What the editor says of a parameter, read in the built editor over the
// bundle's resources and checked against what the host lists and what a render
// through the bundle plays: the names its hover help gives, the fine tuning's
// cents and the delays' times.
#include "ControllerTestSupport.h"
#include "SoundMeasures.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "GUI/JucedUIBuilder.h"
#include "HostTestSupport.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/host/ComponentHandler.h"
#include "platform/host/WavFile.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/stringconvert.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Steinberg;
using Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControlled;
using Vorlake::JuceVorlakeLib::DeclarativeUI::ParamTooltipInfo;
using Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent;

namespace
{

class TextsController : public Vorlake::KYV::KYVController
{
public:
    TextsController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

class ParameterTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new TextsController());
        mHost = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mHandler = owned(new kyvhost::ComponentHandler());
        mController->setComponentHandler(mHandler);
        mView = owned(mController->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(mView);
        Builder().BuildAllDeferredPages();
        ASSERT_EQ(Builder().GetLastError(), "");
    }
    void TearDown() override
    {
        mView = nullptr;
        mController->setComponentHandler(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
    }
    Vorlake::WrapperLib::JucedUIBuilder& Builder() { return *mController->GetUIBuilder(); }

    // Every parameter the host lists, by id: its title.
    std::map<Vst::ParamID, std::string> HostTitles()
    {
        std::map<Vst::ParamID, std::string> titles;
        Vst::ParameterInfo info{};
        for (int32 i = 0; i < mController->getParameterCount(); ++i)
            if (mController->getParameterInfo(i, info) == kResultOk)
                titles[info.id] = VST3::StringConvert::convert(info.title, 128);
        return titles;
    }
    Vst::ParamID Id(const std::string& inTitle)
    {
        for (const auto& [id, title] : HostTitles())
            if (title == inTitle)
                return id;
        ADD_FAILURE() << "no parameter " << inTitle;
        return 0;
    }
    // Sets a parameter as a host does and lets the editor follow.
    void Set(const std::string& inTitle, double inNormalized)
    {
        ASSERT_EQ(mController->setParamNormalized(Id(inTitle), inNormalized), kResultOk);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    // The text a component of the editor shows.
    std::string Shown(const std::string& inTitle)
    {
        const SmartComponent* component = Builder().FindComponent(inTitle);
        EXPECT_NE(component, nullptr) << inTitle;
        return component != nullptr ? component->GetTextDrawable().GetText() : std::string();
    }
    // In view on its page: it and every view around it up to the page.
    bool InView(const std::string& inTitle)
    {
        const juce::Component* component = Builder().FindComponent(inTitle);
        EXPECT_NE(component, nullptr) << inTitle;
        for (; component != nullptr && !component->getName().endsWith(" Page");
             component = component->getParentComponent())
            if (!component->isVisible())
                return false;
        return component != nullptr;
    }

    IPtr<TextsController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<kyvhost::ComponentHandler> mHandler;
    IPtr<IPlugView> mView;
};

void ForEachComponent(juce::Component& inRoot, const std::function<void(juce::Component&)>& inVisit)
{
    inVisit(inRoot);
    for (int i = 0; i < inRoot.getNumChildComponents(); ++i)
        ForEachComponent(*inRoot.getChildComponent(i), inVisit);
}

// The leading number of a shown text ("11.719 ct" -> 11.719).
double Number(const std::string& inText)
{
    return std::strtod(inText.c_str(), nullptr);
}

// A render of one note through the bundle with the host's parameter settings,
// the host's transport at inBpm.
kyvhost::WavData Render(const std::vector<std::string>& inParams, const std::string& inNote, double inSeconds,
                        double inBpm = 120.0)
{
    const std::string path = hosttest::tempDir() + "/texts.wav";
    std::vector<std::string> args = {
        "render",  KYV_BUNDLE,           "--out", path, "--seconds", std::to_string(inSeconds), "--note", inNote,
        "--tempo", std::to_string(inBpm)};
    for (const std::string& p : inParams)
        args.insert(args.end(), {"--param", p});
    const hosttest::RunResult run = hosttest::runHost(args, controllertest::HostEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return kyvhost::readWav(path);
}

// Every control of the shipped editor names its parameter, in its hover
// help, by the title the host lists it by; and no hover text names a
// parameter by its internal name ("Dry/Wet (Fx2DryWet)").
TEST_F(ParameterTextsTest, EveryTooltipNamesItsParameterAsTheHostListsIt)
{
    const std::map<Vst::ParamID, std::string> titles = HostTitles();
    std::set<std::string> checked;
    std::vector<std::string> texts;
    ForEachComponent(*Builder().GetRootComponent(), [&](juce::Component& inComponent) {
        const std::string title = inComponent.getName().toStdString();
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*>(&inComponent))
            if (!tip->getTooltip().isEmpty())
                texts.push_back(title + ": " + tip->getTooltip().toStdString());
        auto* view = dynamic_cast<IViewControlled*>(&inComponent);
        if (view == nullptr || !view->HasController())
            return;
        std::vector<ParamTooltipInfo> lines;
        view->GetParamsInfo(lines);
        if (lines.empty() || lines.front().mParamId < 0)
            return;
        const auto id = static_cast<Vst::ParamID>(lines.front().mParamId);
        const auto listed = titles.find(id);
        // A parameter the host does not list (the editor's own, such as the
        // MIDI learn switch) goes by the title the plug-in gives it.
        const auto& descriptor = mController->GetDescriptorOfId(id);
        const std::string expected = listed != titles.end()            ? listed->second
                                     : descriptor.mDisplayName.empty() ? descriptor.mName
                                                                       : descriptor.mDisplayName;
        EXPECT_EQ(lines.front().mName, expected) << title << " (" << descriptor.mName << ")";
        checked.insert(descriptor.mName);
    });
    for (const char* name : {"Fx2DryWet", "MTS_Retuning_Mode", "Op 2 Output Level", "Master Tuning", "MasterVol",
                             "Fx1DigiDelayTime", "Macro1"})
        EXPECT_EQ(checked.count(name), 1u) << name << " has no control";
    // The internal names that differ from the titles appear in no hover text.
    for (const auto& [id, title] : titles)
    {
        const std::string& name = mController->GetDescriptorOfId(id).mName;
        if (name == title)
            continue;
        for (const std::string& text : texts)
            EXPECT_EQ(text.find("(" + name + ")"), std::string::npos) << text;
    }
}

// The fine tuning reads as the cents it tunes by, its label names the unit,
// and a note
// rendered through the bundle at that setting sounds that many cents from
// the note at the middle setting (which is the standard pitch).
TEST_F(ParameterTextsTest, TheFineTuningReadsAsTheCentsHeard)
{
    const auto a4 = [](const std::vector<std::string>& inParams) {
        const kyvhost::WavData wav = Render(inParams, "69:0:1:100", 1.1);
        return hosttest::measureFrequency(wav.samples.at(0), wav.sampleRate, soundtest::At(wav, 0.1),
                                          soundtest::At(wav, 0.95));
    };
    const double middle = a4({});
    EXPECT_NEAR(1200.0 * std::log2(middle / 440.0), 0.0, 1.0) << middle << " Hz";
    const struct
    {
        int mStep; // -64 .. 63
        const char* mShown;
    } cases[] = {{0, "0.000"}, {10, "11.719"}, {-64, "-75.000"}, {63, "73.828"}};
    EXPECT_EQ(Shown("Master Tuning Label"), "Tuning (ct)");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mStep);
        const double normalized = (c.mStep + 64) / 127.0;
        Set("Fine Tuning", normalized);
        const std::string shown = Shown("Master Tuning Value");
        EXPECT_EQ(shown, c.mShown);
        char setting[64];
        std::snprintf(setting, sizeof setting, "Fine Tuning=%.9f", normalized);
        const double heard = 1200.0 * std::log2(a4({setting}) / middle);
        // The engine forms an operator's pitch in steps of 1/2048 octave
        // (0.59 ct): a note lands within half a step of the tuning asked for.
        EXPECT_NEAR(heard, Number(shown), 0.35) << "shown " << shown;
    }
}

// When a sound starts: its first sample above a twentieth of its peak.
double Onset(const kyvhost::WavData& inWav)
{
    const std::vector<float>& left = inWav.samples.at(0);
    const float peak = hosttest::peak(left, 0, left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::fabs(left[i]) > 0.05f * peak)
            return double(i) / inWav.sampleRate;
    return -1.0;
}

// The seconds of a note value ("3/16") at inBpm beats per minute, a beat
// being a quarter note (1/8 at 90 BPM: 333.3 ms).
double NoteSeconds(const std::string& inValue, double inBpm)
{
    int numerator = 0, denominator = 0;
    if (std::sscanf(inValue.c_str(), "%d/%d", &numerator, &denominator) != 2 || denominator == 0)
        return -1.0;
    return 4.0 * numerator / denominator * 60.0 / inBpm;
}

// A delay shows the one control that sets its time, and the time it reads
// is the time its repeats come after the note: the digital delay's free time
// in milliseconds with Sync off (its note value hidden), its note value with
// Sync on (its free time hidden), the analog delay's time in milliseconds.
// Rendered fully wet through the bundle, the first repeat starts that long
// after the note does; a note value at each tempo the host reports.
TEST_F(ParameterTextsTest, ADelayShowsTheTimeItsRepeatsComeAfter)
{
    const std::vector<std::string> note = {"Master Volume=0.437598"};
    const double dry = Onset(Render(note, "60:0.1:0.05:100", 0.6));
    ASSERT_GT(dry, 0.09);
    const struct
    {
        const char* mName;
        std::vector<std::pair<std::string, double>> mSettings;
        const char* mShownControl; // in view, the other one not
        const char* mHiddenControl;
        const char* mShown;
    } cases[] = {
        {"digital free",
         {{"Fx 1 Type", 3.0 / 11}, {"Fx 1 DigiDelaySync", 0}, {"Fx 1 DigiDelayTime", 0.3}},
         "Fx1DigiDelayTime Value",
         "Fx1DigiDelayRatio Control",
         "84.9"},
        {"digital free long",
         {{"Fx 1 Type", 3.0 / 11}, {"Fx 1 DigiDelaySync", 0}, {"Fx 1 DigiDelayTime", 0.8}},
         "Fx1DigiDelayTime Value",
         "Fx1DigiDelayRatio Control",
         "529"},
        {"digital eighth",
         {{"Fx 1 Type", 3.0 / 11}, {"Fx 1 DigiDelaySync", 1}, {"Fx 1 DigiDelayRatio", 8.0 / 16}},
         "Fx1DigiDelayRatio Control",
         "Fx1DigiDelayTime Value",
         "1/8"},
        {"digital dotted eighth",
         {{"Fx 1 Type", 3.0 / 11}, {"Fx 1 DigiDelaySync", 1}, {"Fx 1 DigiDelayRatio", 10.0 / 16}},
         "Fx1DigiDelayRatio Control",
         "Fx1DigiDelayTime Value",
         "3/16"},
        {"analog",
         {{"Fx 1 Type", 1.0 / 11}, {"Fx 1 AnalogDelayDepth", 0}, {"Fx 1 AnalogDelayTime", 0.5}},
         "Fx1AnalogDelayTime Value",
         nullptr,
         "259"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<std::string> params = note;
        for (const std::string& fixed :
             {"Fx 1 Bypass=0", "Fx 1 Dry/Wet=1", "Fx 1 DigiDelayFeedback=0", "Fx 1 AnalogDelayFeedback=0"})
            params.push_back(fixed);
        for (const auto& [title, value] : c.mSettings)
        {
            Set(title, value);
            char setting[96];
            std::snprintf(setting, sizeof setting, "%s=%.9f", title.c_str(), value);
            params.emplace_back(setting);
        }
        Set("Fx 1 Bypass", 0.0);
        ASSERT_TRUE(InView(c.mShownControl));
        if (c.mHiddenControl != nullptr)
            EXPECT_FALSE(InView(c.mHiddenControl)) << "the control that does not act is in view";
        const std::string shown = Shown(c.mShownControl);
        EXPECT_EQ(shown, c.mShown);
        const bool synced = shown.find('/') != std::string::npos;
        // A free time is in milliseconds, as its label says.
        if (!synced)
        {
            std::string label = c.mShownControl;
            label.replace(label.rfind(" Value"), 6, " Label");
            EXPECT_EQ(Shown(label), "Time (ms)");
        }
        for (const double bpm : synced ? std::vector<double>{120.0, 90.0, 140.0} : std::vector<double>{120.0})
        {
            const double expected = synced ? NoteSeconds(shown, bpm) : Number(shown) / 1000.0;
            const double heard = Onset(Render(params, "60:0.1:0.05:100", 0.6 + expected, bpm)) - dry;
            EXPECT_NEAR(heard, expected, 0.001 + 0.01 * expected) << "shown " << shown << " at " << bpm << " BPM";
        }
    }
}

} // namespace
