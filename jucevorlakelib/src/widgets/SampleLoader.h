// A button that puts a user's audio file into one sample slot of the samples
// manager: paths arrive through slots connected to a file browser's signals,
// the file's duration is checked against optional limits, the short file name
// can be written into a data parameter, and failures are shown in the
// editor's message popup. It also empties its slot when the file or folder
// it refers to is deleted or moved.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "Samples/ISamplesManager.h"
#include "widgets/Button.h"

#include "basictools/XmlTools.h"
#include "sndfile_wrapper.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
class MessagePopup;
} // namespace DeclarativeUI

class ISampleLoader : public Button, public ISamplesManager::IListener
{
public:
    // Throws "[SAMPLE LOADER] Unable to find samples manager" without one.
    ISampleLoader(const std::string& inName, IEditorSamplesManager* inManager);
    ~ISampleLoader() override;

    // Loads the file when its duration is within the limits; otherwise the
    // popup tells why and nothing loads. True when the manager took it.
    virtual bool LoadSample(const std::string& inPath);
    // Loads without any check (an empty path empties the slot).
    virtual void LoadSampleFile(const std::string& inPath) = 0;
    // 0 and 9 clear the error state; other codes set "Error" and log the manager's text.
    virtual void OnLoadError(int inResultCode, const std::string& inPath);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void SamplesManagerDeleted(ISamplesManager* inManager) override;
    void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inNew) override;

    const std::string& GetLastErrorText() const { return mLastErrorText; }
    IEditorSamplesManager* GetSamplesManager() const { return mSamplesManager; }
    std::uint64_t GetMaxDuration() const { return mMaxDuration; }
    std::uint64_t GetMinDuration() const { return mMinDuration; }

    // min x 0.001 with six decimals, trailing zeros and point removed ("0.5", "2").
    static std::string FormatSeconds(std::uint64_t inMilliseconds);

protected:
    void ShowError(const std::string& inText);

    Vorlake::SndfileWrapper mSoundFile;
    std::uint64_t mMaxDuration = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t mMinDuration = 0;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    bool mShowMessagePopup = true;
    IEditorSamplesManager* mSamplesManager;
    std::string mLastErrorText;
    DeclarativeUI::SignalOf<void()> mSampleLoaded;

    friend class SampleLoader;
};

class SampleLoader : public ISampleLoader, public DeclarativeUI::ViewControlledWithParamList
{
public:
    enum Role
    {
        kSampleObject = 0,
        kSampleShortName = 1
    };

    SampleLoader(const std::string& inName, IEditorSamplesManager* inManager,
                 DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const DeclarativeUI::ParametersAttributes& inRecord);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void LoadSampleFile(const std::string& inPath) override;
    void LoadIntoSlot(const std::string& inPath, int inSlot);
    void WriteShortName(const std::string& inPath);
    // Empties slot inSlot when the path (or, with inFolder, its folder) and
    // inPath contain one another.
    void ClearIfMatch(const std::string& inPath, bool inFolder, int inSlot);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int /*inParamId*/) override {}
    // How a sample resolved, with the ids and codes as the loader keeps them.
    void OnSampleStatus(int inParamId, int inResultCode, const std::string& inPath);
    void SampleResolved(std::uint32_t inParamId, std::uint32_t inResultCode, const std::string& inFullPath) override
    {
        OnSampleStatus(static_cast<int>(inParamId), static_cast<int>(inResultCode), inFullPath);
    }

    int GetSlot() const { return mParameterIds[kSampleObject]; }

private:
    DeclarativeUI::SignalOf<void(const std::string&)> mSampleNameLoaded;
    DeclarativeUI::SignalOf<void(const std::string&)> mSampleNameLoadedNoExt;
};

void RegisterSampleLoaderWidget();

} // namespace Vorlake::JuceVorlakeLib
