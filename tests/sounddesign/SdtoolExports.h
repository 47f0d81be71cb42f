// kyv-sdtool's commands for the Export tab, the pack description, the In-App
// bundle and the recommendation data. Included by kyv_sdtool.cpp after
// SdtoolUtilities.h.
//
//   make-exports-fixture          Pads: Alpha (Ann, Bass), Bravo (Ann, Bass) of this product,
//                                 Charlie (Anna, bass) of instrument 22, Alpha using one sample;
//                                 Many: five presets
//   export yaml|inapp [PACK]      the task, waiting for its end (prints the progress)
//   recommendation DIR [--check] [--all]
//                                 the recommendation step on the target DIR as a task
//                                 (prints its result); cancel-after N cancels before preset N
//   zip-bundle DIR ZIP            the bundle's zip step (prints its result)
//   tab [--answer TEXT|--cancel] [--bank N] [--busy] [--png FILE] [--click NAME] [--reopen]...
//                                 the Export tab: the choosers answer TEXT (or are dismissed),
//                                 the bank menu answers item N (0: dismissed); the picture of
//                                 the tab at 600 x 480 with its layout; a click on a button
//                                 (with --busy while another task runs);
//                                 the window closed and opened again; --dialog TEXT: the
//                                 toolkit's own chooser opens, and TEXT is typed into it
//                                 from inside its modal loop
#pragma once

inline fs::path ExportSampleOf(Tool& ioTool)
{
    return ioTool.mRoot / "sample-source" / "KYV V" / "pad.wav";
}

// Alpha's samples: one of the user's own (no instrument sample folder) and
// one from the sample folder of another instrument, which owns it.
inline IPresetManager::ExportFileList AlphaFiles(Tool& ioTool)
{
    const fs::path bells = ioTool.mRoot / "sample-source" / "Ulvane Grand V" / "bells.wav";
    fs::create_directories(bells.parent_path());
    if (!fs::exists(bells))
        std::ofstream(bells, std::ios::binary) << "RIFF bells";
    return {{ExportSampleOf(ioTool), fs::path("Samples") / "KYV V" / "pad.wav", {}},
            {bells, fs::path("Samples") / "Ulvane Grand V" / "bells.wav", bells.parent_path()}};
}

inline void MakeExportsFixture(Tool& ioTool)
{
    const auto save = [&ioTool](PresetData inPreset) {
        ioTool.mManager.mSoundDesign = true;
        if (!ioTool.mManager.SavePresetFileAndUpdatePresetList(inPreset, 0, false, false).mOk)
            throw std::runtime_error("could not write the fixture preset " + inPreset.mId.mName);
    };
    const std::string good = "A warm and slowly evolving pad for quiet scenes.";
    const std::vector<std::tuple<const char*, const char*, const char*, std::int32_t>> pads = {
        {"Alpha", "Ann", "Bass", kProductInstrumentId},
        {"Bravo", "Ann", "Bass", kProductInstrumentId},
        {"Charlie", "Anna", "bass", 22}};
    for (const auto& [name, designer, type, instrument] : pads)
    {
        PresetData preset = MakePreset("Pads", name, good);
        preset.mId.mSoundDesigner = designer;
        preset.mId.mType = type;
        preset.mId.mInstrumentId = instrument;
        save(preset);
    }
    for (int k = 1; k <= 5; ++k)
        save(MakePreset("Many", "Many " + std::to_string(k), good));
    const fs::path sample = ExportSampleOf(ioTool);
    fs::create_directories(sample.parent_path());
    std::ofstream(sample, std::ios::binary) << "RIFF a sample";
    ioTool.mManager.mPresetFiles["Alpha"] = AlphaFiles(ioTool);
    Print("fixture: " + PresetPathToGenericUtf8(ioTool.mRoot));
}

inline TabExport& ExportTab(Tool& ioTool)
{
    TabExport* tab = ioTool.mWindow->GetTabs()->GetExport();
    if (tab == nullptr)
        throw std::runtime_error("no Export tab");
    return *tab;
}

// Answers the toolkit's chooser dialog from inside its modal loop: it prints
// what the dialog blocks, types the answer and closes it with OK.
class DialogAnswerer : public juce::Timer
{
public:
    DialogAnswerer(TabExport& inTab, std::string inAnswer) : mTab(inTab), mAnswer(std::move(inAnswer))
    {
        startTimer(20);
    }
    void timerCallback() override
    {
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
        if (dialog == nullptr)
            return;
        stopTimer();
        juce::TextButton* other = mTab.FindButton("Import Comments");
        Print("dialog: \"" + dialog->getName().toStdString() + "\" modal " +
              std::to_string(juce::ModalComponentManager::getInstance()->getNumModalComponents()) +
              ", other buttons blocked: " +
              (other != nullptr && other->isCurrentlyBlockedByAnotherModalComponent() ? "yes" : "no"));
        if (juce::FileBrowserComponent* browser = FindBrowser(*dialog))
            browser->setFileName(juce::String::fromUTF8(mAnswer.c_str()));
        dialog->exitModalState(1);
    }

private:
    static juce::FileBrowserComponent* FindBrowser(juce::Component& inParent)
    {
        for (juce::Component* child : inParent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*>(child))
                return browser;
            if (juce::FileBrowserComponent* inner = FindBrowser(*child))
                return inner;
        }
        return nullptr;
    }
    TabExport& mTab;
    std::string mAnswer;
};

inline void PrintExportTab(Tool& ioTool, const std::string& inPng)
{
    ioTool.mWindow->GetTabs()->setCurrentTabIndex(2);
    ioTool.Pump(10);
    TabExport& tab = ExportTab(ioTool);
    tab.setSize(600, 480);
    ioTool.Pump(10);
    const auto bounds = [](juce::Component& inPart) {
        const juce::Rectangle<int> r = inPart.getBounds();
        return std::to_string(r.getX()) + "," + std::to_string(r.getY()) + "," + std::to_string(r.getWidth()) + "," +
               std::to_string(r.getHeight());
    };
    Print("caption: " + bounds(tab.GetCaption()) + " \"" + tab.GetCaption().getText().toStdString() + "\"");
    Print("params: " + bounds(tab.GetParamsButton()));
    Print("diff: " + bounds(tab.GetDiffButton()));
    for (const char* name : {"Export to Yaml", "Export to InApp", "Export to .CSV", "Import Comments", "Select Folder"})
    {
        juce::TextButton* button = tab.FindButton(name);
        Print(std::string("button \"") + name + "\": " +
              (button == nullptr                      ? "missing"
               : button->getParentComponent() != &tab ? "not a child"
               : button->isVisible()                  ? "shown " + bounds(*button)
                                                      : "hidden"));
    }
    Print("folder label: " + tab.GetFolderLabel().getText().toStdString());
    if (inPng.empty())
        return;
    const juce::Image image = tab.createComponentSnapshot(tab.getLocalBounds(), true, 1.0f);
    juce::File file(juce::String::fromUTF8(inPng.c_str()));
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    const auto probe = [&image](const std::string& inWhat, int inX, int inY) {
        Print("probe " + inWhat + " " + image.getPixelAt(inX, inY).toDisplayString(true).toStdString());
    };
    probe("background", 590, 470);
    probe("params-button", 3, 165);
    probe("column-2c", 250, 100);
    Print("png: " + inPng + " " + std::to_string(image.getWidth()) + "x" + std::to_string(image.getHeight()));
}

inline bool RunExportsCommand(Tool& ioTool, const std::string& inCommand, std::vector<std::string>& ioArgs,
                              std::size_t& ioIndex)
{
    const auto has = [&](std::size_t inOffset) { return ioIndex + inOffset < ioArgs.size(); };
    const auto next = [&](const char* inWhat) -> std::string {
        if (!has(1))
            throw std::invalid_argument(std::string("missing ") + inWhat);
        return ioArgs[++ioIndex];
    };
    SoundDesignerModeController& controller = ioTool.Controller();
    SoundDesignerModeController* c = &controller;
    const auto maybePack = [&]() {
        if (!has(1))
            return;
        const std::vector<std::string> packs = controller.GetPackList();
        if (std::find(packs.begin(), packs.end(), ioArgs[ioIndex + 1]) != packs.end())
            controller.SelectPack(ioArgs[++ioIndex]);
    };
    // The item hook presses CANCEL (through the UI thread) before preset N.
    const auto armCancel = [&]() {
        if (ioTool.mCancelAfter < 0)
            return;
        controller.SetItemHook([&ioTool, c](std::size_t inIndex) {
            if (inIndex != static_cast<std::size_t>(ioTool.mCancelAfter))
                return;
            ioTool.mPressCancel = true;
            for (int i = 0; i < 5000 && !c->IsCancelRequested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    };
    const auto runAndWait = [&](SoundDesignerModeController::Task inTask) {
        armCancel();
        controller.RunTask(std::move(inTask), true);
        ioTool.Pump(5);
        ioTool.WaitForTask();
        controller.SetItemHook(nullptr);
        ioTool.mCancelAfter = -1;
        const double progress = controller.GetProgress();
        Print("progress: " + std::to_string(progress) + (progress == 1.0 ? " exactly 1" : ""));
    };
    if (inCommand == "make-exports-fixture")
        MakeExportsFixture(ioTool);
    else if (inCommand == "export" && has(1) && (ioArgs[ioIndex + 1] == "yaml" || ioArgs[ioIndex + 1] == "inapp"))
    {
        const bool yaml = next("yaml or inapp") == "yaml";
        maybePack();
        if (!yaml && ioTool.mManager.mPresetFiles.empty())
            ioTool.mManager.mPresetFiles["Alpha"] = AlphaFiles(ioTool);
        runAndWait([c, yaml]() { yaml ? c->ExportYaml() : c->ExportInApp(); });
        std::size_t findings = 0;
        for (const auto& [type, list] : controller.GetErrors().entries)
            for (const Finding& finding : list)
            {
                Print("finding: error " + std::to_string(type) + " " + finding.message);
                ++findings;
            }
    }
    else if (inCommand == "recommendation")
    {
        const fs::path target = next("target");
        bool check = false;
        bool all = false;
        while (has(1) && (ioArgs[ioIndex + 1] == "--check" || ioArgs[ioIndex + 1] == "--all"))
            (ioArgs[++ioIndex] == "--check" ? check : all) = true;
        maybePack();
        auto result = std::make_shared<bool>(false);
        runAndWait([c, target, check, all, result]() {
            *result = c->GenerateRecommendationData(target, all, check, true, false);
        });
        Print(std::string("recommendation result: ") + (*result ? "true" : "false"));
    }
    else if (inCommand == "zip-bundle")
    {
        const fs::path folder = next("folder");
        const auto [ok, message] = ZipBundleFolder(folder, next("zip"));
        Print(std::string("zip: ") + (ok ? "ok" : "failed " + message));
    }
    else if (inCommand == "tab" && has(1) && ioArgs[ioIndex + 1].rfind("--", 0) == 0)
    {
        std::optional<std::string> answer;
        std::optional<std::string> dialogAnswer;
        int bank = 0;
        bool busy = false;
        TabExport::SetFileChooserProvider([&answer](const TabExport::ChooserRequest& inRequest) {
            Print("chooser: \"" + inRequest.title + "\"" + (inRequest.directories ? " folders" : " files") +
                  (inRequest.save ? " save " + inRequest.initialFile : " open") + (answer ? "" : " -> dismissed"));
            return answer;
        });
        SetPopupMenuProvider([&bank](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
            std::string items;
            for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
                items += (items.empty() ? "" : "|") + it.getItem().text.toStdString();
            Print("bank menu: " + items);
            return bank;
        });
        while (has(1) && ioArgs[ioIndex + 1].rfind("--", 0) == 0)
        {
            const std::string option = ioArgs[++ioIndex];
            if (option == "--answer")
                answer = next("answer");
            else if (option == "--cancel")
                answer.reset();
            else if (option == "--dialog")
            {
                dialogAnswer = next("answer");
                TabExport::SetFileChooserProvider(nullptr);
            }
            else if (option == "--bank")
                bank = std::stoi(next("item"));
            else if (option == "--busy")
                busy = true;
            else if (option == "--reopen")
            {
                // A new window reads the export folder from the preference again.
                CloseSoundDesignWindow();
                ioTool.mWindow = nullptr;
                ioTool.Open();
            }
            else if (option == "--png")
                PrintExportTab(ioTool, next("file"));
            else if (option == "--click")
            {
                const std::string name = next("button");
                ioTool.mWindow->GetTabs()->setCurrentTabIndex(2);
                TabExport& tab = ExportTab(ioTool);
                // "\n" in the name stands for the line break of the two-line captions.
                juce::String text = juce::String::fromUTF8(name.c_str()).replace("\\n", "\n");
                juce::TextButton* button = tab.FindButton(text);
                if (button == nullptr)
                    throw std::invalid_argument("no button \"" + name + "\"");
                // A click as the toolkit delivers it, also on a hidden button.
                SoundDesignerModeController& now = ioTool.Controller();
                // --busy: the click comes while another task runs.
                if (busy)
                    now.SetTaskState(TaskState::Running);
                std::optional<DialogAnswerer> dialog;
                if (dialogAnswer)
                    dialog.emplace(tab, *dialogAnswer);
                tab.buttonClicked(button);
                dialog.reset();
                const bool started = !busy && now.GetTaskState() != TaskState::Idle;
                if (busy)
                    now.SetTaskState(TaskState::Idle);
                busy = false;
                ioTool.Pump(5);
                ioTool.WaitForTask();
                Print("clicked \"" + name + "\": task " + (started ? "started" : "none") + ", import file \"" +
                      now.GetImportFile() + "\", bank \"" + now.GetImportBank() + "\", folder \"" +
                      now.GetExportFolder() + "\", label \"" + tab.GetFolderLabel().getText().toStdString() + "\"");
            }
            else
                throw std::invalid_argument("unknown tab option " + option);
        }
        TabExport::SetFileChooserProvider(nullptr);
        SetPopupMenuProvider(nullptr);
    }
    else
        return false;
    return true;
}
