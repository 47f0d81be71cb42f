// The tutorial runtime of the editor ("tuto_action"): reads the tutorial
// files, offers the welcome and update prompts, launches a tutorial (after a
// warning when the preset has unsaved edits), shows its steps through the
// focus overlay and the panels, applies each step's preset, parameter values
// and slot signals, and closes it.
#pragma once

#include "Tutorials/TutorialFile.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
class ZoomableComponent;
class MultipleStepComponentAnimator;

namespace DeclarativeUI
{
class SShared;
class SmartComponent;
class UIBuilder;
} // namespace DeclarativeUI

namespace Tutorials
{
class TutoFocusComponent;
class TutoListComponent;
class TutoTextDisplay;

class TutorialAction : public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::Slots,
                       public DeclarativeUI::Signals
{
public:
    // Whether the current preset was restored from the host's saved state
    // (set by the plug-in controller; without it no preset counts as restored).
    using RestoredStateQuery = std::function<bool(IPresetManager*)>;
    static void SetRestoredStateQuery(RestoredStateQuery inQuery);
    // Loads a step's preset; the default goes through the preset browser
    // controller of the manager.
    using PresetLoadFunction = std::function<bool(IPresetManager*, const std::string&)>;

    struct CreateOptions
    {
        std::string mTutorialsFolder;
        std::string mPresetsRoot;
        bool mIsEffect = false;
    };

    TutorialAction(const std::string& inTitle, DeclarativeUI::UIBuilder* inBuilder, DeclarativeUI::SShared* inShared,
                   IPresetManager* inPresetManager, const std::vector<int>& inParamIds, TutorialSet inSet,
                   std::string inNewsName, CreateOptions inOptions);
    ~TutorialAction() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle);

    // The preset toolbar's entry point (also the slot "OpenTutoList"): opens
    // the tutorial list, by default the "Tutorial List" popup that holds it.
    void OpenTutorialList();
    using ListOpener = std::function<void()>;
    void SetListOpener(ListOpener inOpener) { mListOpener = std::move(inOpener); }

    int GetTutoIdFromName(const std::string& inName) const;
    void RequestLaunchByName(const std::string& inName);
    void RequestLaunch(int inIndex);
    bool LoadTuto(int inIndex);
    bool CloseTuto();
    bool ChangeStep(int inDirection);
    bool ExecuteAction(const TutoStep* inStep);
    void ReloadTutos(DeclarativeUI::SShared& ioShared);
    // Reads the named tutorial's file again and takes its steps, keeping its
    // place in the list and its category. A file that no longer reads leaves
    // the tutorial as it was held, still listed (and running, if it runs).
    // True when the steps were replaced.
    bool RereadTutorial(const std::string& inName, DeclarativeUI::SShared& ioShared);
    std::vector<std::string> GetTutoNames() const;
    std::vector<std::pair<std::string, std::vector<std::string>>> GetCategories() const;
    bool SendPreSignal(const TutoSignal& inSignal);

    void OnAllGUILoaded() override;
    void UpdateViewFromModel(int inParamId) override;

    const std::vector<Tutorial>& GetTutorials() const { return mTutorials; }
    const std::string& GetExploreTitle() const { return mExploreTitle; }
    const std::string& GetHostName() const { return mHostName; }
    void SetHostName(const std::string& inName) { mHostName = inName; }
    bool GetCategoriesPresent() const { return mCategoriesPresent; }
    int GetCurrentTutorialIndex() const { return mCurrentTutorialIndex; }
    std::size_t GetCurrentStepIndex() const { return mCurrentStepIndex; }
    const TutoStep* GetCurrentStep() const { return mCurrentStep; }
    const std::string& GetNewsTutorialName() const { return mNewsTutorialName; }
    const std::string& GetTutorialsFolder() const { return mTutorialsFolder; }
    void SetPresetLoader(PresetLoadFunction inLoader) { mPresetLoader = std::move(inLoader); }

    static constexpr const char* kPreSignalPrefix = "__Internal_PreAction";

protected:
    bool RegisterSignalImpl(const std::string& inName) override;

private:
    bool LoadPreset(const std::string& inPath);
    bool ApplyParamSet(const TutoParamSet& inSet);
    void ShowPrompt();
    // The Yes of a prompt: the list opens, and for the update prompt the news
    // tutorial starts.
    void AnswerYes(bool inUpdate);
    DeclarativeUI::SmartComponent* FindComponent(const std::string& inName) const;
    // The step's panel where it hides none of the step's highlighted areas:
    // where the GUI file puts it, else mirrored left, up or both. Left over
    // an area, the panel took the clicks meant for the control the step asks
    // for, and a user could neither see nor do the step.
    void PlacePanel();
    template <class Sig, class... Args>
    bool Deliver(DeclarativeUI::Slots& ioSlots, const std::string& inType, const TutoSignal& inSignal,
                 Args&&... inArgs);

    std::vector<Tutorial> mTutorials;
    const Tutorial* mCurrentTutorial = nullptr;
    std::string mExploreTitle;
    std::string mName;
    std::vector<TutoStep> mSteps;
    const TutoStep* mCurrentStep = nullptr;
    std::uint64_t mCurrentStepIndex = 0;
    int mCurrentTutorialIndex = -1;
    std::string mNewsTutorialName;
    DeclarativeUI::UIBuilder* mBuilder = nullptr;
    DeclarativeUI::SShared* mContext = nullptr;
    TutoFocusComponent* mFocus = nullptr;
    DeclarativeUI::SmartComponent* mMain = nullptr;
    // Where the GUI file puts the panel, in parts of its parent's size.
    juce::Rectangle<float> mPanelHome;
    TutoListComponent* mList = nullptr;
    TutoTextDisplay* mTextDisplay = nullptr;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    ZoomableComponent* mTextViewport = nullptr;
    std::vector<MultipleStepComponentAnimator*> mAnimators;
    IPresetManager* mPresetManager = nullptr;
    DeclarativeUI::SignalOf<void(int)> mTutoLaunched;
    DeclarativeUI::SignalOf<void()> mTutoLaunchedVoid;
    DeclarativeUI::SignalOf<void()> mTutoClosedVoid;
    DeclarativeUI::SignalOf<void()> mTutoHelpLaunched;
    // The typed pre-signals, created on first use.
    std::vector<std::pair<std::string, std::shared_ptr<void>>> mPreSignals;
    std::string mTutorialsFolder;
    std::string mPresetsRoot;
    std::string mHostName;
    bool mCategoriesPresent = false;
    ListOpener mListOpener;
    PresetLoadFunction mPresetLoader;
};

void RegisterTutorialWidgets();

} // namespace Tutorials
} // namespace Vorlake::JuceVorlakeLib
