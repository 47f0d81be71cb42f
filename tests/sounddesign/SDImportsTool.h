// kyv-sdtool's commands of the imports and the parameter table: fixture
// presets and banks (zips written by the bank export), the browser view whose
// result-list selection the table reads, and the import tasks run through the
// controller's worker as the Export tab starts them.
//
//   make-params-fixture            pack "Compare": Alpha and Beta differ in Cutoff, Blob and the save time
//   damage NAME                    a Compare preset's file overwritten with garbage
//   export-params FILE [--diff] --select N,N
//   make-bank FILE COUNT [--name N] [--bad-slot2] [--sample PATH]
//                                  COUNT presets "Bank Preset 1".. (the first named N), or one
//                                  multi preset whose slot 2 cannot be converted; with --sample
//                                  each holds PATH in "Osc SampleObject" and in its preview slot
//   make-comments-fixture          pack "Pads": Warm (user) and Cold (factory)
//   import-default BANK
//   import-factory BANK PACK [--cancel-at N]
//   import-comments FILE
#pragma once

#include "Preset/PresetBank.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "Samples/ISamplesManager.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sounddesigntest
{

namespace sd = Vorlake::JuceVorlakeLib::SoundDesignManager;

class ImportCommands
{
public:
    using Next = std::function<std::string(const char*)>;
    using Print = std::function<void(const std::string&)>;

    ImportCommands(ToolManager& ioManager, PresetBrowserController& ioBrowser, std::filesystem::path inRoot,
                   std::function<sd::SoundDesignerModeController&()> inController, std::function<void()> inWait,
                   Print inPrint)
        : mManager(ioManager), mBrowser(ioBrowser), mRoot(std::move(inRoot)), mController(std::move(inController)),
          mWait(std::move(inWait)), mPrint(std::move(inPrint))
    {
    }
    // False when the command is not one of these; inPeek tells the next argument without taking it.
    bool Run(const std::string& inCommand, const Next& inNext, const std::function<std::string()>& inPeek)
    {
        if (inCommand == "make-params-fixture")
            MakeParamsFixture();
        else if (inCommand == "damage")
            std::ofstream(mRoot / "KYV V" / "Factory" / "Compare" / inNext("name"), std::ios::trunc) << "damaged\n";
        else if (inCommand == "export-params")
        {
            const std::string file = inNext("file");
            bool diff = false;
            std::vector<int> rows;
            while (inPeek() == "--diff" || inPeek() == "--select")
                if (inNext("option") == "--diff")
                    diff = true;
                else
                    rows = ParseRows(inNext("rows"));
            Select(rows);
            RunTask(
                [&](sd::SoundDesignerModeController& ioController) { ioController.ExportSelectionCsv(file, diff); });
        }
        else if (inCommand == "make-bank")
        {
            const std::string file = inNext("file");
            const int count = std::stoi(inNext("count"));
            std::string first;
            std::string sample;
            bool badSlot = false;
            while (inPeek() == "--name" || inPeek() == "--bad-slot2" || inPeek() == "--sample")
            {
                const std::string option = inNext("option");
                if (option == "--name")
                    first = inNext("name");
                else if (option == "--sample")
                    sample = inNext("path");
                else
                    badSlot = true;
            }
            MakeBank(file, count, first, badSlot, sample);
        }
        else if (inCommand == "make-comments-fixture")
        {
            // Warm a user preset, Cold a factory one.
            mManager.mSoundDesign = false;
            Save(MakePreset("Pads", "Warm", "A warm pad."));
            mManager.mSoundDesign = true;
            Save(MakePreset("Pads", "Cold", "A cold pad."));
        }
        else if (inCommand == "import-default" || inCommand == "import-comments")
        {
            const std::string file = inNext("file");
            const bool isDefault = inCommand == "import-default";
            RunTask([&](sd::SoundDesignerModeController& ioController) {
                ioController.SetImportFile(file);
                if (isDefault)
                    ioController.ImportAsDefault();
                else
                    ioController.ImportComments();
            });
        }
        else if (inCommand == "import-factory")
        {
            const std::string file = inNext("bank");
            const std::string pack = inNext("pack");
            int cancelAt = -1;
            if (inPeek() == "--cancel-at")
            {
                inNext("option");
                cancelAt = std::stoi(inNext("index"));
            }
            sd::SoundDesignerModeController& controller = mController();
            // CANCEL pressed while the preset of that index is being imported.
            controller.SetItemHook([&controller, cancelAt](std::size_t inIndex) {
                if (cancelAt >= 0 && inIndex == static_cast<std::size_t>(cancelAt))
                    controller.RequestCancel();
            });
            RunTask([&](sd::SoundDesignerModeController& ioController) {
                ioController.SetImportFile(file);
                ioController.SetImportBank(pack);
                ioController.ImportAsFactory();
            });
            controller.SetItemHook(nullptr);
            mPrint("progress: " + std::to_string(controller.GetProgress()));
        }
        else
            return false;
        return true;
    }

private:
    static std::vector<int> ParseRows(const std::string& inText)
    {
        std::vector<int> rows;
        std::stringstream stream(inText);
        for (std::string item; std::getline(stream, item, ',');)
            rows.push_back(std::stoi(item));
        return rows;
    }

    void RunTask(const std::function<void(sd::SoundDesignerModeController&)>& inTask)
    {
        sd::SoundDesignerModeController& controller = mController();
        controller.RunTask([&controller, inTask]() { inTask(controller); }, true);
        mWait();
    }

    void Save(const PresetData& inPreset)
    {
        if (!mManager.SavePresetFileAndUpdatePresetList(inPreset, 0, false, false).mOk)
            throw std::runtime_error("could not write the fixture preset " + inPreset.mId.mName);
    }

    void MakeParamsFixture()
    {
        PresetData alpha = MakePreset("Compare", "Alpha", "Two presets to compare.");
        alpha.mValues = {{"Cutoff", 0.5f}, {"Resonance", 0.25f}};
        alpha.mData = {{"Blob", std::string("\x01\x41", 2)}, {"Label", std::string("A\0\0B\0", 5)}};
        alpha.mId.mSaveTime = 1000;
        PresetData beta = alpha;
        beta.mId.mName = "Beta";
        beta.mValues = {{"Cutoff", 0.75f}, {"Resonance", 0.25f}};
        beta.mData = {{"Blob", std::string("\x01\x42", 2)}, {"Label", std::string("A\0\0B\0", 5)}};
        beta.mId.mSaveTime = 2000;
        Save(alpha);
        Save(beta);
        // The save stamps its own time: the files keep the fixture's.
        for (PresetData* preset : {&alpha, &beta})
        {
            preset->mId.mFactory = true;
            PresetData::WritePresetFile(preset->mId.GetFilePath(mRoot / "KYV V", true), *preset);
        }
    }

    void MakeBank(const std::string& inFile, int inCount, const std::string& inFirst, bool inBadSlot,
                  const std::string& inSample)
    {
        std::vector<PresetData> presets;
        if (inBadSlot)
        {
            // A companion multi preset made of one part: no second slot to convert.
            PresetData multi = MakePreset("Bank", "Lonely Part", "A multi preset of one part.");
            multi.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi);
            multi.mId.mName = "Lonely Part";
            multi.mId.mPack = "Bank";
            multi.mSlotIds.resize(1);
            presets.push_back(multi);
        }
        for (int i = 0; i < inCount; ++i)
        {
            PresetData preset =
                MakePreset("Bank", i == 0 && !inFirst.empty() ? inFirst : "Bank Preset " + std::to_string(i + 1),
                           "A preset from a bank.");
            preset.mValues = {{"Cutoff", static_cast<float>(i) / 100.0f}};
            if (!inSample.empty())
                for (const char* slot : {"Osc SampleObject", "Preview SampleObject"})
                    preset.SetStringValue(
                        slot, ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample(inSample, 0)));
            presets.push_back(preset);
        }
        const auto [ok, message] = Export(PresetPathFromUtf8(inFile), presets, ExportFilesCallback());
        mPrint(std::string("bank: ") + (ok ? "written " : "failed ") + message);
    }

    // The browser shown with its result list; the rows selected as a sound designer would.
    void Select(const std::vector<int>& inRows)
    {
        if (mView == nullptr)
        {
            mView = std::make_unique<PresetBrowser>("Browser", &mManager);
            mList = new PresetBrowserResultList(
                "PRL Body", std::make_unique<PresetsResultListController>(&mBrowser, mBrowser.GetModel()),
                ResultListAttributes{}, 2, std::string());
            mView->AddSmartChild(mList);
            mView->AddSmartChild(new SmartFilledComponent("Grid Packs Filter", {}));
            mView->AddSmartChild(new SmartFilledComponent("Grid Types Filter", {}));
            mView->UpdateAfterChildrenLoading();
            mBrowser.setBrowserComponent(mView.get());
        }
        mBrowser.RefreshPresetList(true, false);
        const PresetBrowserModel* model = mBrowser.GetUsableModel();
        if (model != nullptr)
            for (std::size_t row = 0; row < model->GetResults().size(); ++row)
                mPrint("row: " + std::to_string(row) + " " + model->GetResults()[row].mPath);
        mList->SetSelectedRows(inRows, true);
    }

    ToolManager& mManager;
    PresetBrowserController& mBrowser;
    std::filesystem::path mRoot;
    std::function<sd::SoundDesignerModeController&()> mController;
    std::function<void()> mWait;
    Print mPrint;
    std::unique_ptr<PresetBrowser> mView;
    PresetBrowserResultList* mList = nullptr;
};

} // namespace sounddesigntest
