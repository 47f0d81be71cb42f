// The preset multi-loader built from GUI XML: voice groups from the current
// preset's entries, the signals of the current group, loading into a group,
// the "Assign To" menu, stepping, saving, resetting and renaming voices.
#include "PresetWidgetsSupport.h"
#include "Undo/UndoSystem.h"
#include "tests/support/MessagePopupParts.h"

namespace presetwidgets
{
namespace
{

// Checks how a multi-loader spreads its voices over groups and keeps the current preset's entries,
// its signals and the undo history in step. A test sets the manager's entries first, because the
// groups are formed from them during the build; BuildVoices then builds the GUI XML with its
// popups and records the group signals. Clicks go straight to the loader's handler, while
// MenuAnswers and the two popups give the user's replies. Voices and groups count from 0 in code,
// but from 1 in widget titles, group displays and undo texts.
juce::MouseEvent ClickOn(juce::Component& inComponent)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, now, {2.0f, 2.0f}, now, 1,
                            false);
}

// Which child widgets every voice gets.
struct VoiceParts
{
    // Tests fill these by position, as in {true, true, false, true} for group, buttons and reset,
    // so the order of the fields must stay.
    bool mGroup = true;
    bool mButtons = true;
    bool mSingle = false;
    // Reset buttons make a MessagePopup mandatory in the GUI; without them the build does not ask
    // for one.
    bool mReset = false;
};

// inExtra is pasted into the opening tag as further attributes. The loader finds its children by
// title, so the number at the end of each title ties a widget to its voice.
std::string VoicesXml(int inCount, const VoiceParts& inParts, const std::string& inExtra = "")
{
    std::string xml = "<presetmultiloader title=\"ML\" x=\"0\" y=\"0\" w=\"420\" h=\"" +
                      std::to_string(30 * inCount + 10) + "\" nb-child=\"" + std::to_string(inCount) + "\" " + inExtra +
                      ">";
    for (int i = 1; i <= inCount; ++i)
    {
        const std::string n = std::to_string(i);
        // Rows are 30 apart and start at 5, with widgets 24 high: voice 1 is at y 5, voice 2 at
        // 35, and three voices need a height of 100.
        const std::string y = std::to_string(30 * (i - 1) + 5);
        xml += "<presetloader title=\"PresetMultiLoader_Preset_Single" + n + "\" x=\"60\" y=\"" + y +
               "\" w=\"200\" h=\"24\" bg-color=\"ff303030\" text-color=\"ffffffff\"/>";
        if (inParts.mGroup)
            xml += "<smartcomponent title=\"PresetMultiLoader_SC_Group" + n + "\" x=\"30\" y=\"" + y +
                   "\" w=\"24\" h=\"24\" bg-color=\"ff5080c0\" text-color=\"ffffffff\"/>";
        if (inParts.mButtons)
            xml += "<button title=\"PresetMultiLoader_Button_previous" + n + "\" x=\"270\" y=\"" + y +
                   "\" w=\"24\" h=\"24\"/><button title=\"PresetMultiLoader_Button_next" + n + "\" x=\"300\" y=\"" + y +
                   "\" w=\"24\" h=\"24\"/><button title=\"PresetMultiLoader_Button_save" + n + "\" x=\"330\" y=\"" + y +
                   "\" w=\"24\" h=\"24\"/>";
        if (inParts.mSingle)
            xml += "<button title=\"PresetMultiLoader_Button_Single" + n + "\" x=\"0\" y=\"" + y +
                   "\" w=\"24\" h=\"24\"/>";
        if (inParts.mReset)
            xml += "<button title=\"PresetMultiLoader_Button_reset" + n + "\" x=\"360\" y=\"" + y +
                   "\" w=\"24\" h=\"24\"/>";
    }
    return xml + "</presetmultiloader>";
}

// Placed after the multi-loader in the XML. The save popup is needed by every multi-loader, the
// message popup only by one with reset buttons, but adding both suits all tests that use
// BuildVoices.
const std::string kPopups = "<test-save-popup title=\"PresetSavePopup\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
                            "<message-popup title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"400\" h=\"200\">" +
                            kyvtest::MessagePopupParts("MessagePopup", 400, 200) + "</message-popup>";

class PresetMultiLoaderTest : public PresetWidgetTest
{
protected:
    // The signals are hooked up after the build, so what the loader sends while it is being built
    // is not in the lists. A test can compare them from its first own action on.
    PresetMultiLoaderComponent& BuildVoices(int inCount, const VoiceParts& inParts = {},
                                            const std::string& inExtra = "")
    {
        if (!Build(VoicesXml(inCount, inParts, inExtra) + kPopups))
            throw std::runtime_error(mBuilder->GetLastError());
        PresetMultiLoaderComponent& loader = Get<PresetMultiLoaderComponent>("ML");
        Record<int, int>(loader, "Children_State_Changed", mStates);
        Record<const std::string&>(loader, "CurrentGroupChanged_PresetName", mNames);
        Record<const std::string&>(loader, "CurrentGroupChanged_Id", mIds);
        return loader;
    }
    // Reads the displayed text, which is the group id plus 1: id 0 reads "1". A voice without a
    // display gives "-", so positions still match the voices.
    std::vector<std::string> Groups(const PresetMultiLoaderComponent& inLoader)
    {
        std::vector<std::string> texts;
        for (const MultiLoaderVoice& voice : inLoader.GetVoices())
            texts.push_back(voice.mGroupDisplay != nullptr ? voice.mGroupDisplay->GetText() : "-");
        return texts;
    }
    // Takes the name from the voice's preset, not from its loader's text; the two can differ, as
    // after a reset or with a "*" marker.
    std::vector<std::string> Names(const PresetMultiLoaderComponent& inLoader)
    {
        std::vector<std::string> names;
        for (const MultiLoaderVoice& voice : inLoader.GetVoices())
            names.push_back(voice.mPreset.mName);
        return names;
    }
    void Click(PresetMultiLoaderComponent& ioLoader, juce::Component* inChild)
    {
        auto* child = dynamic_cast<SmartComponent*>(inChild);
        // A failed ASSERT here only leaves this helper. The calling test is marked as failed but
        // runs on.
        ASSERT_NE(child, nullptr);
        ioLoader.onSmartComponentClicked(child, ClickOn(*child));
    }

    // One text per voice as "index,state": "2,1" says that voice index 2 is on.
    std::vector<std::string> mStates;
    std::vector<std::string> mNames;
    std::vector<std::string> mIds;
};

TEST_F(PresetMultiLoaderTest, EqualNamesShareAGroupAndTheAssignMenuListsTheGroups)
{
    mManager.SetMultiEntries({"A", "B", "A"});
    PresetMultiLoaderComponent& loader = BuildVoices(3);
    // Groups are numbered in order of first appearance: "A" opens group 1, "B" group 2, and the
    // second "A" joins group 1.
    EXPECT_EQ(Groups(loader), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(loader.GetCurrentGroup(), 0);
    EXPECT_EQ(loader.GetVoices()[1].mLoader->GetText(), "B");

    // The state of the first group as the signals tell it.
    loader.SelectGroup(0);
    // SelectGroup takes a step, so 0 stays on the current group and sends its state again. Voices
    // 0 and 2 belong to it and are on, voice 1 is off.
    EXPECT_EQ(mStates, (std::vector<std::string>{"0,1", "1,0", "2,1"}));
    EXPECT_EQ(mNames, std::vector<std::string>{"A"});
    EXPECT_EQ(mIds, std::vector<std::string>{"1"});

    MenuAnswers answers;
    Click(loader, loader.GetVoices()[1].mGroupDisplay);
    // Each group is listed once under its number and preset name, although two voices share "A".
    // New groups come after the separator.
    EXPECT_EQ(answers.mLastTexts, (std::vector<std::string>{"#Assign To", "G1: A", "G2: B", "-", "Create New group"}));
    // Dismissing it changes nothing and records nothing.
    RecordingUndo undo;
    // Attached only now, so the list of changes covers just the second click.
    mManager.mUndo = &undo;
    Click(loader, loader.GetVoices()[1].mGroupDisplay);
    EXPECT_EQ(Groups(loader), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_TRUE(undo.mChanges.empty());
}

TEST_F(PresetMultiLoaderTest, BuildErrorsNameWhatIsMissing)
{
    mManager.SetMultiEntries({"A", "B"});
    struct Case
    {
        std::string mXml;
        std::string mError;
    };
    // Announces two children but defines only one loader, so the build fails at number 2 and names
    // the title it looked for.
    const std::string noLoader = "<presetmultiloader title=\"ML\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" nb-child=\"2\">"
                                 "<presetloader title=\"PresetMultiLoader_Preset_Single1\" x=\"0\" y=\"0\" w=\"5\" "
                                 "h=\"5\"/></presetmultiloader>";
    // The first case has no popups, yet only the save popup is reported, as its voices have no
    // reset buttons. The last one has them and the save popup, which leaves the message popup as
    // the missing part.
    for (const Case& c :
         {Case{VoicesXml(2, {}), "Mandatory component PresetSavePopup not found."},
          Case{noLoader + kPopups, "The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single2"},
          Case{"<presetmultiloader title=\"ML\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>" + kPopups,
               "Attribute (nb-child) required not defined"},
          Case{VoicesXml(2, {true, true, false, true}) +
                   "<test-save-popup title=\"PresetSavePopup\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>",
               "[PresetMultiLoaderComponent] Mandatory component MessagePopup not found. Required if you have Reset "
               "buttons."}})
    {
        EXPECT_FALSE(Build(c.mXml));
        // A search, not an equality, so the builder may put more text around the message.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(PresetMultiLoaderTest, SinglePresetPutsEveryVoiceInOneGroupAndOnlyVoiceZeroOn)
{
    mManager.GetCurrentPresetForEdit().mId = Preset("Plain", "Bank", "Keys");
    // The entries have different names and would form two groups in a multi; for a single preset
    // they are not used for grouping.
    mManager.GetCurrentPresetForEdit().mSlotIds = {Preset("A", "Bank", "Keys"), Preset("B", "Bank", "Keys")};
    PresetMultiLoaderComponent& loader = BuildVoices(2);
    mStates.clear();
    loader.SelectGroup(0);
    EXPECT_EQ(Groups(loader), (std::vector<std::string>{"1", "1"}));
    // Both voices are in the current group, but sharing it is not enough here: voice 1 is still
    // reported as off.
    EXPECT_EQ(mStates, (std::vector<std::string>{"0,1", "1,0"}));
}

TEST_F(PresetMultiLoaderTest, VoiceWithoutGroupDisplayAlwaysOpensAGroup)
{
    mManager.SetMultiEntries({"A", "A", "A"});
    // Voice 2 has no group display: it opens a group of its own; voice 3 joins voice 1's.
    std::string xml = VoicesXml(3, {});
    // The closing quote belongs to the searched text, so that only the title ending in exactly 2
    // matches. With another title the widget still exists, but voice 2 no longer finds it.
    const std::string display = "<smartcomponent title=\"PresetMultiLoader_SC_Group2\"";
    xml.replace(xml.find(display), display.size(), "<smartcomponent title=\"Other\"");
    ASSERT_TRUE(Build(xml + kPopups)) << Error();
    const auto& voices = Get<PresetMultiLoaderComponent>("ML").GetVoices();
    // Equal names would put all three in group 0. Voice index 1 gets id 1 instead, and index 2
    // still finds group 0 through the first voice.
    EXPECT_EQ(voices[0].mGroupId, 0);
    EXPECT_EQ(voices[1].mGroupId, 1);
    EXPECT_EQ(voices[2].mGroupId, 0);
}

TEST_F(PresetMultiLoaderTest, EmptyEntryListDisablesTheLoadersAndHidesTheButtons)
{
    // Only the id is set and no entries, so the voices have nothing of their own and take the
    // current preset's id.
    mManager.GetCurrentPresetForEdit().mId = Preset("Current", "Bank", "Keys");
    PresetMultiLoaderComponent& loader = BuildVoices(2);
    for (const MultiLoaderVoice& voice : loader.GetVoices())
    {
        EXPECT_FALSE(voice.mLoader->isEnabled());
        EXPECT_FALSE(voice.mNextButton->isVisible());
        EXPECT_FALSE(voice.mGroupDisplay->isVisible());
        EXPECT_EQ(voice.mPreset.mName, "Current");
    }
}

TEST_F(PresetMultiLoaderTest, PickInOneVoiceLoadsTheWholeGroupInOneTransaction)
{
    RecordingUndo undo;
    mManager.mUndo = &undo;
    mQueries.mPresets = {Preset("New", "Alpha", "Keys")};
    mManager.SetMultiEntries({"A", "B", "A"});
    PresetMultiLoaderComponent& loader = BuildVoices(3);
    MenuAnswers answers;
    // The query list holds one preset, so answer 1 picks "New".
    answers.mAnswer = 1;
    PresetLoaderComponent& third = *loader.GetVoices()[2].mLoader;
    third.mouseDown(ClickOn(third));
    // The pick was made in voice 3 only. Voice 1 follows because both are in group 1, while voice
    // 2 keeps "B".
    EXPECT_EQ(Names(loader), (std::vector<std::string>{"New", "B", "New"}));
    EXPECT_EQ(loader.GetVoices()[0].mLoader->GetText(), "New");
    EXPECT_EQ(undo.mTransactions, std::vector<std::string>{"Group 1 Load : New"});
    // The transaction has to be closed again, or later changes would be recorded as part of this
    // load.
    EXPECT_FALSE(undo.mOpen);
    // The manager's entries are checked as well as the voices: the load has to reach the current
    // preset, not just the display.
    const std::vector<PresetDataId>& entries = mManager.GetCurrentPreset().mSlotIds;
    EXPECT_EQ(entries[0].mName, "New");
    EXPECT_EQ(entries[2].mName, "New");
    EXPECT_TRUE(mManager.IsModified());

    // A whole multi preset cannot go into a voice.
    PresetDataId multi = Preset("Duo", "Alpha", "Keys");
    multi.mMode = PresetDataId::eMode_Multi;
    third.GetPopupMenu().mSelectedPreset = multi;
    // Part -1 means the whole multi rather than one of its parts, and that is what the load
    // refuses.
    third.GetPopupMenu().mSelectedPart = -1;
    // The voice is found by its loader's component name, which is why the name is passed and not
    // an index.
    loader.LoadPresetIntoGroup(third.getName().toStdString());
    EXPECT_NE(mLog.Find("Cannot copy a complete multi into a part of a multi"), "");
    EXPECT_EQ(Names(loader)[2], "New");
}

TEST_F(PresetMultiLoaderTest, GroupSteppingSkipsDisabledGroupsAndWrapsAround)
{
    mManager.SetMultiEntries({"A", "B", "C"});
    PresetMultiLoaderComponent& loader = BuildVoices(3, {true, true, true, false});
    for (const MultiLoaderVoice& voice : loader.GetVoices())
        voice.mSingleButton->SetToggleState(true);
    // Leaves groups 0 and 2 enabled, with the disabled one between them.
    loader.GetVoices()[1].mSingleButton->SetToggleState(false);
    struct Step
    {
        const char* mSlot;
        int mGroup;
    };
    // From group 0, next passes over 1 to 2, and next again wraps to 0. Backwards the same happens
    // in reverse: wrap to 2, then over 1 to 0.
    for (const Step& step : {Step{"EditNextGroup", 2}, Step{"EditNextGroup", 0}, Step{"EditPreviousGroup", 2},
                             Step{"EditPreviousGroup", 0}})
    {
        RegistryEntry slot;
        ASSERT_TRUE(loader.GetSlot(step.mSlot, slot));
        // The slot takes a string because of its signature; an empty one is enough to make the
        // step.
        boost::any_cast<SlotFunction<void(const std::string&)>>(slot.mValue)("");
        EXPECT_EQ(loader.GetCurrentGroup(), step.mGroup) << step.mSlot;
    }
    // With one enabled group the current group stays and the state is sent again.
    loader.GetVoices()[2].mSingleButton->SetToggleState(false);
    mIds.clear();
    loader.SelectGroup(+1);
    loader.SelectGroup(-1);
    EXPECT_EQ(loader.GetCurrentGroup(), 0);
    // The current group's id comes once per call, even though neither step found another enabled
    // group.
    EXPECT_EQ(mIds, (std::vector<std::string>{"1", "1"}));
}

TEST_F(PresetMultiLoaderTest, AssigningCopiesIntoAnExistingGroupOrRenamesIntoANewOne)
{
    RecordingUndo undo;
    mManager.mUndo = &undo;
    mManager.SetMultiEntries({"A", "B", "A"});
    PresetMultiLoaderComponent& loader = BuildVoices(3);
    MenuAnswers answers;

    // Voice 3 joins group 2 (voice 2's): its preset and values are voice 2's.
    answers.mAnswer = 2;
    Click(loader, loader.GetVoices()[2].mGroupDisplay);
    // Answer 2 was the entry "G2: B" of the menu opened on voice 3.
    EXPECT_EQ(Groups(loader), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(Names(loader), (std::vector<std::string>{"A", "B", "B"}));
    EXPECT_EQ(undo.mChanges, std::vector<std::string>{"Assign Voice 3 to Group : 1 --> 2"});
    // Joining a group copies parameter values through the wrapper, not just the preset's name.
    EXPECT_FALSE(mManager.Wrapper().mCalls.empty());

    // Voice 2 leaves for the free group 3 while voice 3 keeps "B": renamed.
    answers.mAnswer = 3;
    // With two groups in the menu, answer 3 is "Create New group".
    Click(loader, loader.GetVoices()[1].mGroupDisplay);
    EXPECT_EQ(Groups(loader), (std::vector<std::string>{"1", "3", "2"}));
    // Equal names form one group when the voices are read from the entries, so a voice that leaves
    // "B" behind needs a name of its own. The suffix is the new group's id counted from 0: display
    // "3" is id 2.
    EXPECT_EQ(Names(loader), (std::vector<std::string>{"A", "B (2)", "B"}));
    EXPECT_EQ(loader.GetVoices()[1].mLoader->GetText(), "B (2)");
    EXPECT_EQ(mManager.GetCurrentPreset().mSlotIds[1].mName, "B (2)");

    // The recorded undo step moves the voice back.
    undo.mUndos.back()();
    // Run by hand, the undo function returns the voice to group 2, where voice 3 still is.
    EXPECT_EQ(Groups(loader)[1], "2");
}

TEST_F(PresetMultiLoaderTest, MovingIntoGroupTenThenElevenKeepsOneSuffix)
{
    // The parentheses build twelve copies of "Pad", so all voices start in group 0.
    mManager.SetMultiEntries(std::vector<std::string>(12, "Pad"));
    PresetMultiLoaderComponent& loader = BuildVoices(12, {true, false, false, false});
    // Both arguments count from 0: voice index 5 goes to group id 10, and the suffix shows that
    // same 10.
    loader.AssignVoiceToGroup(5, 10);
    EXPECT_EQ(Names(loader)[5], "Pad (10)");
    // Voice 7 joins voice 6 in group 10, so "Pad (10)" is shared when voice 6 moves on.
    loader.AssignVoiceToGroup(6, 10);
    loader.AssignVoiceToGroup(5, 11);
    // The old suffix is replaced as a whole, both digits included; appending would give "Pad (10)
    // (11)".
    EXPECT_EQ(Names(loader)[5], "Pad (11)");
    EXPECT_EQ(Names(loader)[6], "Pad (10)");
    // A name the user gave with its own parentheses keeps them when suffixed.
    loader.RenameGroup("Pad (x)", 0);
    loader.OnCurrentPresetChanged();
    loader.AssignVoiceToGroup(1, 3);
    loader.AssignVoiceToGroup(2, 3);
    loader.AssignVoiceToGroup(1, 4);
    // Only a number in parentheses counts as a suffix. The move to group 3 added "(3)", the move
    // to 4 replaces it, and "(x)" stays as part of the name.
    EXPECT_EQ(Names(loader)[1], "Pad (x) (4)");
}

TEST_F(PresetMultiLoaderTest, StepsThroughTheMenuItemsWithoutWrapping)
{
    mQueries.mPresets = {Preset("One", "Alpha", "Keys"), Preset("Two", "Alpha", "Keys")};
    mManager.SetMultiEntries({"One"});
    // The entry becomes the very preset the query returns, since stepping starts from the place of
    // the voice's preset in the menu. It has to be set before the build, which reads the entries.
    mManager.GetCurrentPresetForEdit().mSlotIds[0] = mQueries.mPresets[0];
    PresetMultiLoaderComponent& loader = BuildVoices(1);
    const MultiLoaderVoice& voice = loader.GetVoices()[0];
    Click(loader, voice.mNextButton);
    EXPECT_EQ(Names(loader)[0], "Two");
    // A step is a real load: the manager's entry changes together with the voice.
    EXPECT_EQ(mManager.GetCurrentPreset().mSlotIds[0].mName, "Two");
    Click(loader, voice.mPreviousButton);
    EXPECT_EQ(Names(loader)[0], "One");
    // "One" is the menu's first item: no wrap-around to the last.
    Click(loader, voice.mPreviousButton);
    EXPECT_EQ(Names(loader)[0], "One");
    // A preset that the menu does not list has no neighbour.
    voice.mLoader->ShowPreset(Preset("Elsewhere", "Other", "Keys"));
    Click(loader, voice.mNextButton);
    // Without a place in the menu there is nothing to step from, so the selection stays as it was.
    EXPECT_EQ(voice.mLoader->GetPopupMenu().mSelectedPreset.mName, "Elsewhere");
}

TEST_F(PresetMultiLoaderTest, StepWithoutBrowserControllerIsLoggedNotThrown)
{
    mManager.SetMultiEntries({"One"});
    PresetMultiLoaderComponent& loader = BuildVoices(1);
    // Removed after the build, so that it is the step that finds no controller.
    mManager.SetPresetBrowserQueries(nullptr);
    EXPECT_NO_THROW(Click(loader, loader.GetVoices()[0].mNextButton));
    EXPECT_NE(mLog.Find("The preset Browser Controller hasn't been created yet"), "");
}

TEST_F(PresetMultiLoaderTest, SavedVoiceIsLoadedBackAndAFailedSaveIsShownAndChangesNothing)
{
    mManager.SetMultiEntries({"A", "B"});
    PresetMultiLoaderComponent& loader = BuildVoices(2);
    PresetSavePopup& popup = Get<PresetSavePopup>("PresetSavePopup");
    MessagePopup& message = Get<MessagePopup>("MessagePopup");
    // Hidden at the start, so that its being visible later can only come from the failed save.
    message.setVisible(false);

    Click(loader, loader.GetVoices()[1].mSaveButton);
    EXPECT_EQ(loader.GetSavingVoice(), 1);
    EXPECT_EQ(popup.GetListener(), &loader);
    // The popup gets the number as the user sees it, 2, while GetSavingVoice keeps the index 1.
    EXPECT_EQ(popup.GetNumber(), 2);
    EXPECT_EQ(popup.GetPreset().mName, "B");

    // Saving into a folder that cannot be written.
    mManager.SetInstrumentFolderBase("/proc/kyv-no-such-folder");
    popup.Confirm(Preset("Saved B", "Mine", "Keys", false));
    EXPECT_EQ(Names(loader), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(message.isVisible());
    EXPECT_EQ(message.GetMessageText(), "The preset \"Saved B\" could not be saved in the bank \"Mine\".");
    // The save popup closes on failure too, so the second attempt below has to begin with a new
    // click on the save button.
    EXPECT_FALSE(popup.isVisible());

    // A writable folder: the file is written and the voice shows the saved preset.
    mManager.SetInstrumentFolderBase(mFolder / "presets");
    Click(loader, loader.GetVoices()[1].mSaveButton);
    popup.Confirm(Preset("Saved B", "Mine", "Keys", false));
    // The file lies under the folder base by instrument, "User", bank and preset name.
    EXPECT_TRUE(fs::exists(mFolder / "presets" / "KYV V" / "User" / "Mine" / "Saved B"));
    EXPECT_EQ(loader.GetVoices()[1].mLoader->GetPopupMenu().mSelectedPreset.mName, "Saved B");
}

TEST_F(PresetMultiLoaderTest, ResetAsksFirstThenAppliesEmptyValuesOrTheResetPreset)
{
    mManager.SetMultiEntries({"A", "B"});
    // single-type supplies the word in the question: "layer" gives "reset this layer?".
    PresetMultiLoaderComponent& loader = BuildVoices(2, {true, true, false, true}, "single-type=\"layer\"");
    std::vector<std::string> resets;
    Record<int>(loader, "SingleWasReset", resets);
    MessagePopup& message = Get<MessagePopup>("MessagePopup");
    Click(loader, loader.GetVoices()[1].mResetButton);
    EXPECT_EQ(message.GetTitleText(), "Reset");
    EXPECT_EQ(message.GetMessageText(), "Are you sure you want to reset this layer?");
    // The click only asks. Nothing is reset until the popup's button 0 is pressed.
    EXPECT_TRUE(resets.empty());
    message.ClickButton(0);
    EXPECT_EQ(resets, std::vector<std::string>{"1"});
    // Group 1's parameters (ids 11 and 12) take the empty preset's values.
    EXPECT_EQ(mManager.Wrapper().mCalls, (std::vector<std::string>{"apply 11 empty", "apply 12 empty"}));
    EXPECT_EQ(loader.GetVoices()[1].mLoader->GetText(), "");
    // The reset empties the loader's text, but the voice's preset keeps its name, so the two
    // differ on purpose here.
    EXPECT_EQ(Names(loader)[1], "B");
}

TEST_F(PresetMultiLoaderTest, RenamingAGroupRenamesEveryVoiceWithOneUndoStepEach)
{
    RecordingUndo undo;
    mManager.mUndo = &undo;
    mManager.SetMultiEntries({"A", "A", "B", "A"});
    PresetMultiLoaderComponent& loader = BuildVoices(4);
    RegistryEntry slot;
    ASSERT_TRUE(loader.GetSlot("SetSingleName", slot));
    // The number is a voice index, not a group: voice 1 is in group 0, so voices 0, 1 and 3 are
    // renamed and "B" is left alone.
    boost::any_cast<SlotFunction<void(const std::string&, int)>>(slot.mValue)("Warm", 1);
    const std::vector<PresetDataId>& entries = mManager.GetCurrentPreset().mSlotIds;
    EXPECT_EQ(entries[0].mName, "Warm");
    EXPECT_EQ(entries[1].mName, "Warm");
    EXPECT_EQ(entries[2].mName, "B");
    EXPECT_EQ(entries[3].mName, "Warm");
    // The three texts are equal because each names the voice the rename was asked for, index 1
    // shown as 2, and not the voice being changed.
    EXPECT_EQ(undo.mChanges, (std::vector<std::string>{"Single 2 rename : A --> Warm", "Single 2 rename : A --> Warm",
                                                       "Single 2 rename : A --> Warm"}));
    // The rename marks the preset as modified, so the loader shows the new name with the marker.
    EXPECT_EQ(loader.GetVoices()[3].mLoader->GetText(), "Warm*");
}

TEST_F(PresetMultiLoaderTest, RenamingAGroupMakesOneEntryPerVoiceInTheHistory)
{
    // One clock reading throughout: every change falls within the history's
    // merge window, as those of one rename do.
    const std::int64_t now = 10'000'000'000;
    // The first function is the history's clock. A fixed reading puts the changes at the same
    // moment, where equal texts could most easily be merged into one entry.
    Vorlake::WrapperLib::UndoSystem undo([now] { return now; }, [](std::function<void()>) { return false; });
    mManager.mUndo = &undo;
    mManager.SetMultiEntries({"A", "A", "B", "A"});
    PresetMultiLoaderComponent& loader = BuildVoices(4);
    // An unrelated change goes first, to see that the renames do not merge into what is already
    // there.
    undo.AddLambdaChange([] { return true; }, [] { return true; }, "Cutoff");
    RegistryEntry slot;
    ASSERT_TRUE(loader.GetSlot("SetSingleName", slot));
    boost::any_cast<SlotFunction<void(const std::string&, int)>>(slot.mValue)("Warm", 1);

    // The edit before stays an entry of its own, and each renamed voice has one.
    ASSERT_EQ(undo.GetNumTransactions(), 4);
    // Entries count from 1: "Cutoff" is 1, and the three renames are 2 to 4.
    EXPECT_EQ(undo.GetEntryName(1), "Cutoff");
    for (int entry = 2; entry <= 4; ++entry)
        EXPECT_EQ(undo.GetEntryName(entry), "Single 2 rename : A --> Warm") << entry;
    // Reads the manager afresh on each call, so the same lambda serves after the rename, the undo
    // and the redo.
    const auto names = [this] {
        std::vector<std::string> out;
        for (const PresetDataId& id : mManager.GetCurrentPreset().mSlotIds)
            out.push_back(id.mName);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Warm", "Warm", "B", "Warm"}));

    // One undo step gives the group its old name back; redo renames it again,
    // and the walk records nothing of its own.
    undo.Undo();
    EXPECT_EQ(undo.GetCurrentIndex(), 3);
    // Only the last of the three rename entries was taken back, from index 4 to 3, yet all three
    // voices have their old name: that entry's undo covers the whole group.
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "A", "B", "A"}));
    undo.Redo();
    EXPECT_EQ(names(), (std::vector<std::string>{"Warm", "Warm", "B", "Warm"}));
    EXPECT_EQ(undo.GetNumTransactions(), 4);
}

TEST_F(PresetMultiLoaderTest, PaintsTheVoicesWithTheirGroups)
{
    mManager.SetMultiEntries({"Warm Pad", "Bright Keys", "Warm Pad"});
    BuildVoices(3);
    // The popup is 400 by 200 at the origin and would cover the voices in the picture.
    Get<MessagePopup>("MessagePopup").setVisible(false);
    // The size is that of the multi-loader with three voices: 420 wide and 30 * 3 + 10 = 100 high.
    juce::Image image = mRoot->createComponentSnapshot({0, 0, 420, 100});
    if (const char* folder = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(folder) + "/presetmultiloader.png");
        // The stream would add to an existing file, so the old image is removed first.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    // The group displays and the loaders' backgrounds are where the GUI put them.
    EXPECT_EQ(image.getPixelAt(31, 6).getARGB(), 0xff5080c0u);
    // Voice 2's loader spans x 60 to 260 from y 35 down, so this point is just inside its right
    // end, clear of the name.
    EXPECT_EQ(image.getPixelAt(255, 36).getARGB(), 0xff303030u);
}

} // namespace
} // namespace presetwidgets
