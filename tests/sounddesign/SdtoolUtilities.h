// kyv-sdtool's commands for the Utilities tab, the batch edits, the filters
// and the preset-list exports. Included by kyv_sdtool.cpp after its Tool.
//
//   make-utilities-fixture        packs Pads (3), Filter (5), Many (10), Names, Keys, Mixed and a user pack
//   select PACK                   the working set (a pack, "Full Result List" or "From Selection");
//                                 the editing, filter and export commands also take it after their arguments
//   affix --prefix|--suffix --add|--remove TEXT   the affix row's OK, waiting for the end
//   format-names                  "AAA -> Aaa"
//   set-instrument NAME           the instrument row's SET
//   macros reset|rename|reformat [all|1-4]
//   check                         the Check button (prints the same-instrument result)
//   reset-while-busy              the macro reset "All" pressed while a task runs
//   filter-designer NAME          chooses the designer box's entry
//   op TEXT                       chooses the operator (prints the button and the value filter)
//   filter-param NAME OP VALUE    the parameter row's GET with that operator
//   set-param NAME VALUE [--new]  the parameter row's SET ("=" or "New")
//   export csv|comments|artists|spell
//   export-folder DIR             the folder the exports write into
//   params N                      the plug-in offers N parameter names "Param 01".."Param N"
//   typeahead TEXT [PNG]          a click in the parameter field, then TEXT typed (prints the popup)
//   results                       prints the browser's result list
//   png-utilities FILE            the window's picture on the Utilities tab
#pragma once

// Drives the Utilities tab from command words, so its edits, filters and exports can be checked
// through printed lines. The dispatcher matches one word, reads its arguments by moving the
// caller's index forward, sets the tab's controls and presses the button. Some commands skip the
// controls and give the controller a task or a setting directly. Window, fake manager and pending
// cancel all live in the shared Tool, so an earlier command's pack and settings carry over to the
// next. Messages must be pumped after a click before its effect can be read, and a started task
// must be waited for.
inline void PrintResults(Tool& ioTool)
{
    // A missing model prints the same "results: 0" as an empty list.
    const PresetBrowserModel* model = ioTool.mBrowser->GetUsableModel();
    const std::size_t count = model != nullptr ? model->GetResults().size() : 0;
    Print("results: " + std::to_string(count));
    if (model != nullptr)
        for (const ResultEntry& entry : model->GetResults())
            Print("result: " + entry.mId.mName + " | " + entry.mPath);
}

// The match is exact, including letter case, and the first equal entry wins. A text that is not
// offered throws, so a command cannot go on with the old choice.
inline void SelectItem(juce::ComboBox& ioBox, const std::string& inText)
{
    for (int index = 0; index < ioBox.getNumItems(); ++index)
        if (ioBox.getItemText(index).toStdString() == inText)
        {
            // The id is not the row index, hence the lookup. Synchronous notification runs the
            // box's listeners before this returns, so later steps see the new choice. Choosing the
            // entry that is already selected sends no notification.
            ioBox.setSelectedId(ioBox.getItemId(index), juce::sendNotificationSync);
            return;
        }
    throw std::invalid_argument("no item \"" + inText + "\"");
}

inline void MakeUtilitiesFixture(Tool& ioTool)
{
    // Takes the preset by value, so callers can reuse theirs. It sets the manager's mode before
    // each save and leaves it set, which the end of the fixture has to undo.
    const auto save = [&ioTool](PresetData inPreset, bool inFactory) {
        ioTool.mManager.mSoundDesign = inFactory;
        if (!ioTool.mManager.SavePresetFileAndUpdatePresetList(inPreset, 0, false, false).mOk)
            throw std::runtime_error("could not write the fixture preset " + inPreset.mId.mName);
    };
    const std::string good = "A warm and slowly evolving pad for quiet scenes.";
    for (const char* name : {"Alpha", "Bravo", "Charlie"})
        save(MakePreset("Pads", name, good), true);
    // A negative number is a marker, not a cutoff: F5 gets no Cutoff at all. A filter on Cutoff
    // therefore also meets a preset that lacks the parameter.
    const std::vector<std::pair<std::string, float>> cutoffs = {
        {"F1", 0.1f}, {"F2", 0.2f}, {"F3", 0.3f}, {"F4", 0.8f}, {"F5", -1.f}};
    for (const auto& [name, cutoff] : cutoffs)
    {
        PresetData preset = MakePreset("Filter", name, good);
        if (cutoff < 0.f)
            preset.mValues = {{"Resonance", 0.2f}};
        else
            preset.mValues = {{"Cutoff", cutoff}};
        // These two are added after the branch because assigning mValues above replaces the whole
        // map. F1 ends with Cutoff 0.1, Volume 0.5 and Drive+ 0.5; F5 with Resonance 0.2 and the
        // same two.
        preset.mValues["Volume"] = 0.5f;
        preset.mValues["Drive+"] = 0.5f;
        save(preset, true);
    }
    for (int i = 0; i < 10; ++i)
        save(MakePreset("Many", "Many " + std::to_string(i), good), true);
    // X stands at both ends, so prefix and suffix edits can be told apart. The next name mixes an
    // underscore and a space as word breaks.
    save(MakePreset("Names", "XmasX", good), true);
    save(MakePreset("Names", "ALL_IN ONE", good), true);
    // The semicolons and the line break here, the semicolon in the artist and the line break in
    // the next preset's name give the text exports separators inside their values.
    PresetData bell = MakePreset("Keys", "Bell", "Bright; glassy\nbell, with a long tail.");
    bell.mId.mSoundDesigner = "Bo Ek";
    bell.mId.mArtist = "Tribute; Band";
    save(bell, true);
    PresetData line = MakePreset("Keys", "Two\nLines", good);
    save(line, true);
    for (const char* name : {"Broken", "One", "Two"})
        save(MakePreset("Mixed", name, good), true);
    save(MakePreset("Mine", "Sketch", good), false);
    // The user preset above switched this off; later commands expect the sound design mode.
    ioTool.mManager.mSoundDesign = true;
    // This must follow the save, which would write a valid file again. The preset stays in the
    // list while its content can no longer be read as one.
    std::ofstream(ioTool.mRoot / "KYV V" / "Factory" / "Mixed" / "Broken", std::ios::trunc) << "not a preset\n";
    Print("fixture: " + PresetPathToGenericUtf8(ioTool.mRoot));
}

// Throws instead of returning null, so callers can use the reference without a check.
inline TabUtils& Utilities(Tool& ioTool)
{
    TabUtils* tab = ioTool.mWindow->GetTabs()->GetUtilities();
    if (tab == nullptr)
        throw std::runtime_error("no Utilities tab");
    return *tab;
}

inline void ShowUtilities(Tool& ioTool)
{
    ioTool.mWindow->GetTabs()->setCurrentTabIndex(1);
    ioTool.Pump(10);
}

// triggerClick only posts the click. Pumping delivers it and lets the handler start its task;
// waiting before that could find no task and return too early.
inline void Press(Tool& ioTool, juce::Button& ioButton)
{
    ioButton.triggerClick();
    ioTool.Pump(5);
    ioTool.WaitForTask();
}

// Hands a made-up single click at (3, 3) straight to the field's mouseDown. The event names the
// inner text editor as its component, as if the click had landed there, but the editor's own mouse
// handling does not run.
inline void ClickParameterField(Tool& ioTool)
{
    TypeaheadEditor& field = Utilities(ioTool).GetParameterField();
    juce::TextEditor& editor = field.GetTextEditor();
    const juce::Point<float> at(3.f, 3.f);
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, 0.f, 0.f, 0.f, 0.f, &editor, &editor,
                                 juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    field.mouseDown(event);
}

// Follows the order of a user: focus, click, then text. It prints the counts first, so they appear
// even when no popup opens.
inline void Typeahead(Tool& ioTool, const std::string& inText, const std::string& inPng)
{
    ShowUtilities(ioTool);
    TypeaheadEditor& field = Utilities(ioTool).GetParameterField();
    field.GetTextEditor().grabKeyboardFocus();
    ClickParameterField(ioTool);
    // With true the editor posts a change message, which arrives only during the pump below.
    // Without it the field would not learn of the new text.
    field.GetTextEditor().setText(juce::String::fromUTF8(inText.c_str()), true);
    ioTool.Pump(20);
    Print("candidates: " + std::to_string(field.GetCandidates().size()) +
          " matches: " + std::to_string(field.GetMatches().size()));
    TypeaheadPopupMenu* popup = field.GetPopup();
    if (popup == nullptr)
    {
        Print("popup: none");
        return;
    }
    Print("popup: " + std::to_string(popup->getWidth()) + "x" + std::to_string(popup->getHeight()) + " rows " +
          std::to_string(popup->getNumRows()) + " visible " + std::to_string(popup->GetList().getNumRowsOnScreen()) +
          " field width " + std::to_string(field.getWidth()));
    for (int row = 0; row < std::min(popup->getNumRows(), 3); ++row)
        Print("popup row: " + popup->mItems[static_cast<std::size_t>(row)]);
    if (!inPng.empty())
    {
        const juce::Image image = popup->createComponentSnapshot(popup->getLocalBounds(), true, 1.0f);
        juce::File file(juce::String::fromUTF8(inPng.c_str()));
        // A JUCE file stream opens an existing file at its end, so an old picture has to go first
        // or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        Print("probe popup-row0 " + image.getPixelAt(2, 2).toDisplayString(true).toStdString());
        Print("png: " + inPng);
    }
    // A click on a row of the message offers nothing to choose.
    if (popup->getNumRows() > 0)
    {
        const juce::MouseEvent none(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, 0.f, 0.f, 0.f, 0.f, popup, popup,
                                    juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        // The click may close the popup, so the pointer is not used after this; the field is asked
        // again for its popup.
        popup->listBoxItemClicked(0, none);
        ioTool.Pump(20);
        Print("after a click on row 0: field \"" + field.GetTextEditor().getText().toStdString() + "\" popup " +
              (field.GetPopup() != nullptr ? "shown" : "gone"));
    }
}

// On entry ioIndex stands on the command word, on return on the last argument used. For "affix
// --prefix --add X Pads" it moves four places when Pads is a pack. An unknown command returns
// false and leaves it alone.
inline bool RunUtilitiesCommand(Tool& ioTool, const std::string& inCommand, std::vector<std::string>& ioArgs,
                                std::size_t& ioIndex)
{
    // A missing argument throws before the index moves.
    const auto next = [&](const char* inWhat) -> std::string {
        if (ioIndex + 1 >= ioArgs.size())
            throw std::invalid_argument(std::string("missing ") + inWhat);
        return ioArgs[++ioIndex];
    };
    // Consumes the next word only when it equals inText; otherwise the word stays for whoever
    // reads next.
    const auto peek = [&](const char* inText) {
        if (ioIndex + 1 < ioArgs.size() && ioArgs[ioIndex + 1] == inText)
        {
            ++ioIndex;
            return true;
        }
        return false;
    };
    SoundDesignerModeController& controller = ioTool.Controller();
    // An optional working set after a command's own arguments ("affix --prefix --add X Pads").
    const auto maybePack = [&]() {
        if (ioIndex + 1 >= ioArgs.size())
            return;
        // The word is consumed only if it is a known pack or one of the two special lists. In
        // "format-names check" the second word stays in place as the next command, unless a pack
        // is called "check". Without a match the current working set stays.
        const std::string& candidate = ioArgs[ioIndex + 1];
        const std::vector<std::string> packs = controller.GetPackList();
        if (candidate == kFullResultList || candidate == kFromSelection ||
            std::find(packs.begin(), packs.end(), candidate) != packs.end())
            controller.SelectPack(ioArgs[++ioIndex]);
    };
    if (inCommand == "make-utilities-fixture")
        MakeUtilitiesFixture(ioTool);
    else if (inCommand == "select")
        controller.SelectPack(next("pack"));
    else if (inCommand == "affix")
    {
        ShowUtilities(ioTool);
        TabUtils& tab = Utilities(ioTool);
        const std::string position = next("--prefix or --suffix");
        const std::string action = next("--add or --remove");
        SelectItem(tab.GetPositionBox(), position == "--suffix" ? "Suffix" : "Prefix");
        SelectItem(tab.GetActionBox(), action == "--remove" ? "Remove" : "Add");
        // The affix is read before the optional pack, so an affix that equals a pack name is still
        // taken as the affix.
        tab.GetAffixField().setText(juce::String::fromUTF8(next("affix").c_str()), false);
        maybePack();
        // A negative count means no cancel. With 2 the hook acts when it is called with index 2
        // and ignores the other indexes.
        if (ioTool.mCancelAfter >= 0)
        {
            SoundDesignerModeController* cancelled = &controller;
            controller.SetItemHook([&ioTool, cancelled](std::size_t inIndex) {
                if (inIndex != static_cast<std::size_t>(ioTool.mCancelAfter))
                    return;
                // The hook does not cancel by itself: it raises a flag and holds the task until
                // the controller reports the request. Without the wait the task could pass more
                // presets before the press arrives. The 5000 rounds of at least 1 ms keep a lost
                // press from blocking for good.
                ioTool.mPressCancel = true;
                for (int i = 0; i < 5000 && !cancelled->IsCancelRequested(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        }
        Press(ioTool, tab.GetAffixButton());
        // Cleared only after Press has waited for the task, so the hook is not removed while in
        // use. Resetting the count keeps the next command from being cancelled too.
        controller.SetItemHook(nullptr);
        ioTool.mCancelAfter = -1;
        Print("progress: " + std::to_string(controller.GetProgress()));
    }
    else if (inCommand == "format-names")
    {
        maybePack();
        ShowUtilities(ioTool);
        Press(ioTool, Utilities(ioTool).GetFormatButton());
    }
    else if (inCommand == "set-instrument")
    {
        ShowUtilities(ioTool);
        SelectItem(Utilities(ioTool).GetInstrumentBox(), next("instrument"));
        maybePack();
        Press(ioTool, Utilities(ioTool).GetInstrumentButton());
    }
    else if (inCommand == "macros")
    {
        ShowUtilities(ioTool);
        TabUtils& tab = Utilities(ioTool);
        const std::string what = next("reset, rename or reformat");
        if (what == "reformat")
            Press(ioTool, tab.GetMacroFormatButton());
        else
        {
            const std::string which = next("all or 1-4");
            // Button 0 is "All" and 1 to 4 match their macro numbers, so "macros reset 3" presses
            // element 3. A number outside the row makes at() throw, and text that is no number
            // makes stoi throw.
            const std::size_t k = which == "all" ? 0 : static_cast<std::size_t>(std::stoi(which));
            Press(ioTool, what == "reset" ? tab.GetMacroResetButtons().at(k) : tab.GetMacroRenameButtons().at(k));
        }
    }
    else if (inCommand == "reset-while-busy")
    {
        // A macro reset pressed while another task runs starts nothing.
        ShowUtilities(ioTool);
        maybePack();
        // No task stands behind this state, so nothing would end it: the command only pumps, does
        // not wait, and sets Idle again itself.
        controller.SetTaskState(TaskState::Running);
        Utilities(ioTool).GetMacroResetButtons().at(0).triggerClick();
        ioTool.Pump(5);
        controller.SetTaskState(TaskState::Idle);
    }
    else if (inCommand == "check")
    {
        ShowUtilities(ioTool);
        Utilities(ioTool).GetCheckButton().triggerClick();
        // The results below are read from the controller, so the posted click has to be delivered
        // first.
        ioTool.Pump(5);
        Print(std::string("same instrument: ") + (controller.IsAllSameInstrument() ? "true" : "false") +
              " multi: " + (controller.IsSharedInstrumentMulti() ? "true" : "false"));
    }
    else if (inCommand == "filter-designer")
    {
        ShowUtilities(ioTool);
        juce::ComboBox& box = Utilities(ioTool).GetDesignerBox();
        const std::string name = next("designer");
        std::string items;
        for (int index = 0; index < box.getNumItems(); ++index)
            items += (index == 0 ? "" : "|") + box.getItemText(index).toStdString();
        Print("designers: " + items);
        // Looked up beforehand because SelectItem throws on an unknown name, while this command
        // has another way for it.
        bool listed = false;
        for (int index = 0; index < box.getNumItems(); ++index)
            listed = listed || box.getItemText(index).toStdString() == name;
        if (listed)
            SelectItem(box, name);
        else
        {
            // A name the box does not offer (another letter case): the filter itself.
            SoundDesignerModeController* c = &controller;
            // The pointer and the name are captured by value, so the task does not depend on this
            // block's variables.
            controller.RunTask([c, name]() { c->FilterBySoundDesigner(name); }, true);
        }
        ioTool.Pump(5);
        ioTool.WaitForTask();
    }
    else if (inCommand == "op")
    {
        ShowUtilities(ioTool);
        TabUtils& tab = Utilities(ioTool);
        SelectItem(tab.GetOperatorBox(), next("operator"));
        tab.GetValueField().setText({}, false);
        // Inserted text passes through the field's input filter, which setText would bypass. The
        // mixed string shows which characters, and how many, the chosen operator lets through.
        tab.GetValueField().insertTextAtCaret("abc0.5123456789x");
        Print("button: " + tab.GetGetSetButton().getButtonText().toStdString() + " value field takes \"" +
              tab.GetValueField().getText().toStdString() + "\"");
    }
    else if (inCommand == "filter-param" || inCommand == "set-param")
    {
        ShowUtilities(ioTool);
        TabUtils& tab = Utilities(ioTool);
        const std::string name = next("parameter");
        const std::string op = inCommand == "set-param" ? "=" : next("operator");
        const std::string value = next("value");
        // The flag is looked for right after the value, so it must come before the pack:
        // "set-param Cutoff 0.5 --new Pads".
        const bool allowNew = peek("--new");
        maybePack();
        // One button serves both GET and SET, so the operator must be chosen before the press. The
        // flag replaces whatever operator was given.
        SelectItem(tab.GetOperatorBox(), allowNew ? "New" : op);
        tab.GetParameterField().GetTextEditor().setText(juce::String::fromUTF8(name.c_str()), false);
        // setText bypasses the input filter, so the value reaches the row exactly as typed on the
        // command line.
        tab.GetValueField().setText(juce::String::fromUTF8(value.c_str()), false);
        Press(ioTool, tab.GetGetSetButton());
    }
    else if (inCommand == "export")
    {
        const std::string what = next("csv, comments, artists or spell");
        SoundDesignerModeController* c = &controller;
        // The task is only stored here and starts after the pack is chosen. An unknown kind throws
        // before the working set changes.
        std::function<void()> task;
        if (what == "csv")
            task = [c]() { c->ExportCsv(); };
        else if (what == "comments")
            task = [c]() { c->ExportComments(); };
        else if (what == "artists")
            task = [c]() { c->ExportArtists(); };
        else if (what == "spell")
            task = [c]() { c->ExportSpellIssues(); };
        else
            throw std::invalid_argument("unknown export " + what);
        maybePack();
        controller.RunTask(task, true);
        ioTool.Pump(5);
        ioTool.WaitForTask();
    }
    else if (inCommand == "export-folder")
        controller.SetExportFolder(next("folder"));
    else if (inCommand == "all-presets")
    {
        // Lists what the controller returns for all presets, each marked as factory or user.
        for (const PresetDataId& id : controller.GetAllPresets())
            Print("all: " + id.mPack + "/" + id.mName + (id.mFactory ? " factory" : " user"));
    }
    else if (inCommand == "params")
    {
        const int count = std::stoi(next("count"));
        // Replaces the earlier names instead of adding to them; a count of 0 leaves the plug-in
        // with none. Numbers below 10 get a leading zero: 7 gives "Param 07", 12 gives "Param 12".
        ioTool.mManager.mWrapper->mNames.clear();
        for (int n = 1; n <= count; ++n)
            ioTool.mManager.mWrapper->mNames.push_back("Param " + std::string(n < 10 ? "0" : "") + std::to_string(n));
    }
    else if (inCommand == "typeahead")
    {
        const std::string text = next("text");
        // The picture is optional, so the next word is taken only if it ends in lower-case ".png"
        // with something before it: "a.png" is used, ".png" is left for the next command.
        const std::string png = ioIndex + 1 < ioArgs.size() && ioArgs[ioIndex + 1].size() > 4 &&
                                        ioArgs[ioIndex + 1].compare(ioArgs[ioIndex + 1].size() - 4, 4, ".png") == 0
                                    ? next("png")
                                    : std::string();
        Typeahead(ioTool, text, png);
    }
    else if (inCommand == "results")
        PrintResults(ioTool);
    else if (inCommand == "png-utilities")
    {
        ShowUtilities(ioTool);
        const std::string file = next("file");
        ioTool.Png(file);
        TabUtils& tab = Utilities(ioTool);
        juce::Component* content = ioTool.mWindow->getContentComponent();
        // The probes read this separate picture of the content component, not the file written
        // above.
        const juce::Image image = content->createComponentSnapshot(content->getLocalBounds(), true, 1.0f);
        const auto probe = [&](const std::string& inWhat, juce::Component& inPart, int inX, int inY) {
            // Probe points are given inside a part, but the picture covers the whole content, so
            // they are converted first. A button at (100, 40) in the content turns (3, 10) into
            // (103, 50).
            const juce::Point<int> at = content->getLocalPoint(&inPart, juce::Point<int>(inX, inY));
            Print("probe " + inWhat + " " + image.getPixelAt(at.x, at.y).toDisplayString(true).toStdString());
        };
        probe("ok-button", tab.GetAffixButton(), 3, tab.GetAffixButton().getHeight() / 2);
        probe("reset-rl", tab.GetResetButton(), 3, tab.GetResetButton().getHeight() / 2);
        probe("check", tab.GetCheckButton(), 3, tab.GetCheckButton().getHeight() / 2);
        // Samples the middle of the tab's width at one eighth of its height; at 480 high that is y
        // = 60. A layout change that moves the line also has to move this point.
        probe("line", tab, tab.getWidth() / 2, tab.getHeight() / 8);
        probe("background", tab, tab.getWidth() - 3, tab.getHeight() - 3);
    }
    else
        return false;
    return true;
}
