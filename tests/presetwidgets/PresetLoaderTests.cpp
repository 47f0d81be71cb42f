// The preset loader widget built from GUI XML: its attributes, the pick from
// the menu, hover texts, the modified marker, and what a press does when it
// is disabled or when no browser controller exists.
#include "PresetWidgetsSupport.h"

#include "PresetBrowser/DropPresetComponent.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "widgets/TextBox.h"

namespace presetwidgets
{
namespace
{

// Drives preset loaders and drop zones built from GUI XML by calling their mouse and drag handlers
// directly with hand-made events, so no real pointer is needed. For a loader, a press opens a menu
// whose pick MenuAnswers fixes in advance; the tests then read the loader's text and the signals
// that Watch collected. For a drop zone, one drag object points at a DraggingList whose count and
// path change between calls. The fade is stepped by hand through RunFadeStep instead of waiting
// for a timer.
juce::MouseEvent PressAt(juce::Component& inComponent)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, now, {5.0f, 5.0f}, now, 1,
                            false);
}

class PresetLoaderTest : public PresetWidgetTest
{
protected:
    PresetLoaderTest()
    {
        mManager.GetCurrentPresetForEdit().mId.mInstrumentId = kProductInstrumentId;
        // The order matters to the menu tests: answer 1 stands for "Deep" and answer 2 for
        // "Shine".
        mQueries.mPresets = {Preset("Deep", "Alpha", "Bass"), Preset("Shine", "Alpha", "Keys")};
    }
    // A failed build throws, so the test ends with the builder's error instead of going on without
    // a loader. inAttributes is pasted into the tag and must hold complete name="value" pairs.
    PresetLoaderComponent& BuildLoader(const std::string& inAttributes)
    {
        if (!Build("<presetloader title=\"L\" x=\"0\" y=\"0\" w=\"160\" h=\"24\" " + inAttributes + "/>"))
            throw std::runtime_error(mBuilder->GetLastError());
        return Get<PresetLoaderComponent>("L");
    }
    // Records a text signal of the loader.
    std::vector<std::string>& Watch(PresetLoaderComponent& ioLoader, const std::string& inSignal)
    {
        // One list per signal name. References to std::map elements stay valid when further keys
        // are added, so a test can hold the lists of two signals at once.
        auto& received = mReceived[inSignal];
        Record<const std::string&>(ioLoader, inSignal, received);
        return received;
    }
    std::map<std::string, std::vector<std::string>> mReceived;
};

TEST_F(PresetLoaderTest, ModeAttributeTable)
{
    struct Case
    {
        std::string mAttributes;
        int mMode;
        bool mMultiChild;
        bool mShowsName;
    };
    // The match is exact: "Single" with a capital is not "single" and ends at 2, the mode used
    // without the attribute. The last case spells false in two ways, "0" and "false".
    for (const Case& c :
         {Case{"", 2, true, true}, Case{"mode=\"single\"", 0, true, true}, Case{"mode=\"multi\"", 1, true, true},
          Case{"mode=\"all\"", 2, true, true}, Case{"mode=\"Single\"", 2, true, true},
          Case{"display-multi-child=\"0\" display-preset-name=\"false\"", 2, false, false}})
    {
        PresetLoaderComponent& loader = BuildLoader(c.mAttributes);
        EXPECT_EQ(loader.GetPopupMenu().mLoadMode, c.mMode) << c.mAttributes;
        EXPECT_EQ(loader.GetPopupMenu().mDisplayMultiChild, c.mMultiChild) << c.mAttributes;
        EXPECT_EQ(loader.GetDisplayPresetName(), c.mShowsName) << c.mAttributes;
    }
}

TEST_F(PresetLoaderTest, PressOpensTheBanksMenuAndShowsAndAnnouncesThePick)
{
    MenuAnswers answers;
    PresetLoaderComponent& loader = BuildLoader("");
    std::vector<std::string>& opened = Watch(loader, "PresetLoader_OpenPopup");
    std::vector<std::string>& changed = Watch(loader, "ComponentChanged");

    // Answer 0 dismisses the menu: its opening is announced, but no change follows.
    answers.mAnswer = 0;
    loader.mouseDown(PressAt(loader));
    EXPECT_EQ(opened, std::vector<std::string>{"L"});
    EXPECT_TRUE(changed.empty());
    ASSERT_FALSE(answers.mLastTexts.empty());
    EXPECT_EQ(answers.mLastTexts.front(), "All Packs");

    // Answers count the presets, not the texts: "All Packs" is the first text, yet 2 still picks
    // the second preset, "Shine".
    answers.mAnswer = 2;
    loader.mouseDown(PressAt(loader));
    EXPECT_EQ(loader.GetText(), "Shine");
    EXPECT_EQ(changed, std::vector<std::string>{"L"});

    // Without notification the text changes and nothing goes out.
    loader.SetPreset({Preset("Deep", "Alpha", "Bass"), 0}, false);
    EXPECT_EQ(loader.GetText(), "Deep");
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(PresetLoaderTest, DisabledLoaderOpensNothingUnlessItReactsWhenDisabled)
{
    MenuAnswers answers;
    for (const bool react : {false, true})
    {
        // Each pass needs a new loader, since the reaction is chosen by an attribute in the XML.
        PresetLoaderComponent& loader = BuildLoader(react ? "react-to-mouse-when-disabled=\"1\"" : "");
        loader.setEnabled(false);
        // The counter runs on over both passes, so it is set back for the comparison with 0 or 1.
        answers.mShown = 0;
        loader.mouseDown(PressAt(loader));
        EXPECT_EQ(answers.mShown, react ? 1 : 0) << react;
    }
}

TEST_F(PresetLoaderTest, HoverNamesThePresetAndForAMultiItsPart)
{
    PresetLoaderComponent& loader = BuildLoader("");
    std::vector<std::string>& hovered = Watch(loader, "CurrentPresetNameHovered");
    PresetDataId multi = Preset("Duo", "Alpha", "Keys", true, 60);
    // This mode is what makes the hover text name a part; "Deep" further down is no multi and is
    // named alone.
    multi.mMode = PresetDataId::eMode_Multi;
    loader.SetPreset({multi, 0}, false);
    // Set after SetPreset, so that the hover reads this value and not one left by the selection: 1
    // shows as "Part 1".
    loader.GetPopupMenu().mSelectedPart = 1;
    loader.mouseEnter(PressAt(loader));
    loader.mouseExit(PressAt(loader));
    loader.SetPreset({Preset("Deep", "Alpha", "Bass"), 0}, false);
    loader.mouseEnter(PressAt(loader));
    // The empty text in the middle comes from mouseExit, which clears the name for whoever shows
    // it.
    EXPECT_EQ(hovered, (std::vector<std::string>{"Duo Part 1", "", "Deep"}));
}

TEST_F(PresetLoaderTest, RefreshNameAddsOneMarkerWhileModified)
{
    PresetLoaderComponent& loader = BuildLoader("");
    loader.SetPreset({Preset("Deep", "Alpha", "Bass"), 0}, false);
    mManager.SetModified(true);
    loader.RefreshName();
    EXPECT_EQ(loader.GetText(), "Deep*");
    // A second refresh finds the marker already there and must not turn the text into "Deep**".
    loader.RefreshName();
    EXPECT_EQ(loader.GetText(), "Deep*");
    mManager.SetModified(false);
    loader.RefreshName();
    // RefreshName adds the marker but does not take it off. With the modified state gone, "Deep*"
    // stays until the text itself is replaced.
    EXPECT_EQ(loader.GetText(), "Deep*");
    // An empty text takes the shown preset's name.
    loader.SetText("");
    loader.RefreshName();
    EXPECT_EQ(loader.GetText(), "Deep");
}

TEST_F(PresetLoaderTest, PressWithoutBrowserControllerIsLoggedAndGoesNoFurther)
{
    MenuAnswers answers;
    PresetLoaderComponent& loader = BuildLoader("");
    // Taken away only after the build, so that the press, not the construction, meets the missing
    // controller.
    mManager.SetPresetBrowserQueries(nullptr);
    EXPECT_NO_THROW(loader.mouseDown(PressAt(loader)));
    EXPECT_EQ(answers.mShown, 0);
    EXPECT_NE(mLog.Find("The preset Browser Controller hasn't been created yet"), "");
}

TEST_F(PresetLoaderTest, PaintsTheNameAndTheDisabledColour)
{
    PresetLoaderComponent& loader = BuildLoader("bg-color=\"ff202020\" text-color=\"ffffffff\"");
    loader.SetPreset({Preset("Deep Bass Pad", "Alpha", "Bass"), 0}, false);
    juce::Image enabled = loader.createComponentSnapshot(loader.getLocalBounds());
    loader.setEnabled(false);
    // Same loader, text and size as in the first snapshot, so a difference between the two comes
    // from the enabled state.
    juce::Image disabled = loader.createComponentSnapshot(loader.getLocalBounds());
    // The images are written only when KYV_PNG_DIR is set; the checks below work on the snapshots
    // in memory.
    if (const char* folder = std::getenv("KYV_PNG_DIR"))
        for (const auto& [name, image] :
             {std::pair{"presetloader_enabled.png", enabled}, std::pair{"presetloader_disabled.png", disabled}})
        {
            juce::File file(juce::String(folder) + "/" + name);
            // A juce::FileOutputStream continues at the end of an existing file, so an older image
            // has to go first.
            file.deleteFile();
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(image, stream);
        }
    // Some text pixels are light on the dark background.
    int light = 0;
    // The background 0x20 has a brightness of 32/255, about 0.13, and full white has 1.0, so a
    // threshold of 0.6 counts glyph pixels only.
    for (int y = 0; y < enabled.getHeight(); ++y)
        for (int x = 0; x < enabled.getWidth(); ++x)
            if (enabled.getPixelAt(x, y).getBrightness() > 0.6f)
                ++light;
    EXPECT_GT(light, 10);
    // This point is near the top right corner of the 160 by 24 loader, where the short name leaves
    // the plain background.
    EXPECT_EQ(enabled.getPixelAt(150, 2).getARGB(), 0xff202020u);
    EXPECT_NE(disabled.getPixelAt(150, 2).getARGB(), 0xff202020u);
}

// -- Drop zones -------------------------------------------------------------------------------

// A preset list that drags a given number of presets.
class DraggingList : public juce::Component, public IPresetDragSource
{
public:
    // With a count of 0 the path is empty whatever mPath holds. Clearing mPath at a count of 1
    // gives the other case, one preset without a path.
    std::string GetDraggedPresetPath() override { return mCount > 0 ? mPath : std::string(); }
    // The zones' behaviour in the test below rests on the count and the path, so an empty list is
    // enough here.
    DraggedPresets GetDraggedPresets() override { return {}; }
    int GetDraggedPresetCount() override { return mCount; }
    int mCount = 1;
    std::string mPath = "/presets/Deep";
};

// A zone takes exactly one dragged preset and announces it with its slot; it
// shows the drag colour while one is over it, fades it in when a list starts
// a drag, and does nothing while drops are disabled. A drag-only zone reacts
// to any drag but never takes the drop.
TEST_F(PresetWidgetTest, DropZonesHighlightFadeAndAnnounceOnePresetWithTheirSlot)
{
    ASSERT_TRUE(Build(R"(<droppresetcomponent title="Zone" x="0" y="0" w="100" h="40" slot="2"
                              fg_drag_color="FF00FF00" fg-color="FF102030"/>
                         <droppresetcomponent title="Only" x="0" y="50" w="100" h="40" drag_only="0"
                              fg_drag_color="FF00FF00"/>
                         <droppresetcomponent title="Plain" x="0" y="100" w="100" h="40"/>)"))
        << Error();
    auto& zone = Get<DropPresetComponent>("Zone");
    auto& only = Get<DropPresetComponent>("Only");
    EXPECT_EQ(zone.GetSlot(), 2);
    EXPECT_EQ(Get<DropPresetComponent>("Plain").GetSlot(), 0);
    EXPECT_TRUE(only.IsDragOnly()) << "drag_only counts whatever its value";
    EXPECT_EQ(zone.GetNormalColour().getARGB(), 0xFF102030u);
    // A zone without fg-color rests at kNoHighlight, just as one without a slot attribute has slot
    // 0.
    EXPECT_EQ(Get<DropPresetComponent>("Plain").GetCurrentColour().getARGB(), DropPresetComponent::kNoHighlight);

    std::vector<std::string> loads, over, enter, exit, onlyOver, onlyLoads;
    // Record joins the arguments of one signal with a comma, so a drop on this zone reads
    // "/presets/Deep,2": path first, then slot.
    Record<const std::string&, int>(zone, "SlotToLoad", loads);
    Record<int>(zone, "DragIsOver", over);
    Record<>(zone, "DragEnter", enter);
    Record<>(zone, "DragExit", exit);
    Record<int>(only, "DragEnteredOnDragOnly", onlyOver);
    Record<const std::string&, int>(only, "SlotToLoad", onlyLoads);
    DraggingList list;
    // The same drag object serves every call. The zones ask list anew each time, so changing
    // mCount or mPath changes what this drag offers.
    const juce::DragAndDropTarget::SourceDetails drag(juce::var(kRowPresetDrag), &list, {5, 5});

    // Two presets are no drop for a zone of one.
    list.mCount = 2;
    EXPECT_FALSE(zone.isInterestedInDragSource(drag));
    // Called although the zone has just declined the drag: the handlers have to check the count
    // themselves and stay silent.
    zone.itemDragEnter(drag);
    zone.itemDropped(drag);
    EXPECT_TRUE(enter.empty());
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(only.isInterestedInDragSource(drag)) << "a drag-only zone takes any count";

    list.mCount = 1;
    zone.itemDragEnter(drag);
    EXPECT_EQ(enter.size(), 1u);
    EXPECT_EQ(over, std::vector<std::string>{"1"});
    EXPECT_EQ(zone.GetCurrentColour().getARGB(), 0xFF00FF00u) << "the drag colour while over";
    zone.itemDragExit(drag);
    EXPECT_EQ(exit.size(), 1u);
    EXPECT_EQ(over.back(), "0");
    EXPECT_EQ(zone.GetCurrentColour().getARGB(), 0xFF102030u) << "back to its own colour";
    // The drag has already left, yet the drop counts: it goes by the dragged count and path, not
    // by the highlight.
    zone.itemDropped(drag);
    EXPECT_EQ(loads, std::vector<std::string>{"/presets/Deep,2"});
    list.mPath.clear();
    list.mCount = 1;
    zone.itemDropped(drag);
    EXPECT_EQ(loads.size(), 1u) << "an empty path is logged, not announced";
    // Put back so that the missing loads below come from the drag-only and disabled states and not
    // from an empty path.
    list.mPath = "/presets/Deep";

    only.itemDragEnter(drag);
    only.itemDropped(drag);
    EXPECT_EQ(onlyOver, std::vector<std::string>{"1"});
    EXPECT_TRUE(onlyLoads.empty()) << "a drag-only zone never takes the drop";
    // The refused drop still leaves the zone without a highlight.
    EXPECT_EQ(only.GetCurrentColour().getARGB(), DropPresetComponent::kNoHighlight);

    // Disabled: no reaction; 0 or below enables again.
    CallSlot<void(int)>(zone, "DisableDropPreset", 1);
    EXPECT_FALSE(zone.IsDropEnabled());
    zone.itemDragEnter(drag);
    zone.itemDropped(drag);
    // Both counts are the ones reached before the zone was disabled.
    EXPECT_EQ(enter.size(), 1u);
    EXPECT_EQ(loads.size(), 1u);
    CallSlot<void()>(zone, "StartDraggingPreset");
    EXPECT_FALSE(zone.IsFading()) << "no fade while disabled";
    CallSlot<void(int)>(zone, "DisableDropPreset", -3);
    EXPECT_TRUE(zone.IsDropEnabled());

    // The fade: eleven steps from the drag colour's alpha down to 0, then the timer stops.
    CallSlot<void()>(zone, "StartDraggingPreset");
    EXPECT_TRUE(zone.IsFading());
    std::vector<int> alphas;
    for (int i = 0; i < 11; ++i)
    {
        // One call is one timer tick. The alpha falls in tenths of 255: the first step gives 255,
        // the sixth 127.5, rounded to 128, and the eleventh 0.
        zone.RunFadeStep();
        alphas.push_back(zone.GetCurrentColour().getAlpha());
        // This also holds after the eleventh step: reaching alpha 0 does not end the fade, only
        // the tick after it does.
        EXPECT_TRUE(zone.IsFading());
    }
    EXPECT_EQ(alphas.front(), 255);
    EXPECT_EQ(alphas[5], 128);
    EXPECT_EQ(alphas.back(), 0);
    zone.RunFadeStep();
    EXPECT_FALSE(zone.IsFading()) << "the tick after the last step ends the fade";
    CallSlot<void()>(only, "StartDraggingPreset");
    EXPECT_FALSE(only.IsFading()) << "a drag-only zone does not fade";
}

} // namespace
} // namespace presetwidgets
