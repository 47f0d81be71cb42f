// The samples of one slot: each sample has a sample parameter holding a
// serialised AudioSample record (what presets and undo keep) and a processor
// parameter holding the full path text for the engine. The manager keeps the
// two in step, resolves records against its samples folders and tells its
// listeners how each sample resolved.
#pragma once

#include "Params/BaseParameter.h"
#include "Samples/FilePathIndexer.h"
#include "Samples/ISamplesManager.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

// What the manager needs of its controller.
class ISamplesManagerHost
{
public:
    virtual ~ISamplesManagerHost() = default;
    // The parameter's bytes; empty when it holds none.
    virtual std::string GetParamData(std::uint32_t inParamId) = 0;
    virtual void SetParamValue(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue) = 0;
    virtual void RegisterParamListener(std::uint32_t inParamId, IParamListener* inListener) = 0;
    virtual std::string GetParamName(std::uint32_t inParamId) = 0;
    virtual std::uint32_t TakeEditSourceId() = 0;
};

// The sample settings that the bank export and import work from.
struct SampleExportInfo
{
    std::vector<std::string> mSampleParamNames;
    std::vector<std::string> mProcessorParamNames;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    std::vector<std::string> mExportSubfolders;
    std::string mSamplesRootFolder;
};

// The catalogue ids of the instruments that play samples.
bool UsesSamples(std::uint32_t inInstrumentId);

class SamplesManager final : public JuceVorlakeLib::IEditorSamplesManager, public ISlotAction, public IParamListener
{
public:
    using AudioSample = JuceVorlakeLib::ISamplesManager::AudioSample;
    static constexpr std::uint32_t kSourceProcessorRewrite = 3;

    // The settings of a "samplesmanager" node.
    struct NodeSettings
    {
        std::vector<std::uint32_t> mSampleParamIds;
        std::vector<std::int32_t> mProcessorParamIds;
        std::vector<std::string> mExtensions;
        std::vector<std::string> mExportSubfolders;
        std::vector<std::string> mIgnoredExportExtensions;
        std::vector<std::string> mIgnoredExportFolders;
        // The parameter names as the node gives them (constants substituted).
        std::vector<std::string> mSampleParamNames;
        std::vector<std::string> mProcessorParamNames;
    };

    // Reads a "samplesmanager" node (text constants substituted, names
    // resolved through the context unless inResolveIds is false); throws
    // CException on a bad node.
    static NodeSettings ReadNode(const XmlNode* inNode, ActionBuildContext& ioContext, bool inResolveIds = true);
    // The export settings of another instrument's node, by parameter name;
    // its sample extensions go to outExtensions when given.
    static SampleExportInfo ReadExportInfo(const XmlNode* inNode, ActionBuildContext& ioContext,
                                           const std::string& inInstrumentFullName,
                                           std::vector<std::string>* outExtensions = nullptr);
    static std::unique_ptr<SamplesManager> Create(const XmlNode* inNode, ActionBuildContext& ioContext,
                                                  std::shared_ptr<ISamplesManagerHost> inHost,
                                                  std::uint32_t inInstrumentId, const std::string& inSamplesRoot);
    // The manager of a controller's slot, its samples root being the
    // instrument's samples folder.
    static std::unique_ptr<SamplesManager> Create(const XmlNode* inNode, ActionBuildContext& ioContext);

    SamplesManager(std::shared_ptr<ISamplesManagerHost> inHost, std::uint32_t inInstrumentId,
                   const std::string& inSamplesRoot, NodeSettings inSettings);
    ~SamplesManager() override;

    bool AddSamplesFolder(const std::string& inFolder, int& outSlot);
    int GetSampleFullPath(const AudioSample& inSample, std::string& outFullPath) const;
    bool SetSamplesFolder(int inSlot, const std::string& inFolder);
    int LoadSample(const AudioSample& inSample, std::uint32_t inSampleParamId, bool inStoreRecord,
                   std::string& outFullPath);
    int LoadSampleFromPath(const std::string& inPath, std::uint32_t inSampleParamId, bool inWriteProcessor);
    int SetProcessorSamplePath(const std::string& inPath, std::uint32_t inProcessorParamId);
    std::string GetSamplesRootFolder() const override { return mSamplesRoot; }
    AudioSample GetAudioSample(std::uint32_t inSampleParamId) const;
    const std::vector<std::uint32_t>& GetSampleParamIdList() const { return mSettings.mSampleParamIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mSettings.mExtensions; }
    void ReloadAllSamples();
    // Tells every listener how each sample parameter resolves now (result
    // code and full path), without loading anything: a listener that joins
    // after the samples were loaded (the missing-sample popup of a new
    // editor) learns what is missing.
    void ReportSampleStatuses();
    void GetExportInfo(SampleExportInfo& outInfo) const;
    // Appends the sample files (of the manager's extensions) of its Factory
    // and User folders, each folder's sorted; with inRecursive their
    // subfolders too.
    void ScanSampleFolders(std::vector<std::string>& ioFiles, bool inRecursive) const;
    bool HasSampleExtension(const std::string& inPath) const;
    void SetDataParam(std::uint32_t inParamId, const void* inBytes, std::size_t inCount);
    int GetFolderText(int inSlot, std::string& outText) const;
    // The registered folder that starts a canonical path: its slot (-1 when
    // none), the canonical folder and the rest of the path after it.
    int FindFolderOfPath(const std::string& inPath, std::string& outFolder, std::string& outRest) const;

    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;
    const std::string& GetKind() const override;
    std::uint32_t GetListenerId() const { return mListenerId; }

    // The manager's operations, under the names the rest of the plug-in uses.
    bool AddSampleFolder(const std::string& inFolder, int& outIndex) override
    {
        return AddSamplesFolder(inFolder, outIndex);
    }
    Result ResolveSamplePath(const AudioSample& inSample, std::string& outFullPath) const override
    {
        return static_cast<Result>(GetSampleFullPath(inSample, outFullPath));
    }
    bool SetSampleFolder(int inIndex, const std::string& inFolder) override
    {
        return SetSamplesFolder(inIndex, inFolder);
    }
    Result SetSample(const AudioSample& inSample, std::uint32_t inParamId, bool inStoreRecord,
                     std::string& outFullPath) override
    {
        return static_cast<Result>(LoadSample(inSample, inParamId, inStoreRecord, outFullPath));
    }
    Result SetSampleFromPath(const std::string& inFullPath, std::uint32_t inParamId, bool inAlsoSetPath) override
    {
        return static_cast<Result>(LoadSampleFromPath(inFullPath, inParamId, inAlsoSetPath));
    }
    Result SetSamplePath(const std::string& inPath, std::uint32_t inParamId) override
    {
        return static_cast<Result>(SetProcessorSamplePath(inPath, inParamId));
    }
    std::string GetSamplesFolder() const override { return mSamplesRoot; }
    AudioSample GetSample(std::uint32_t inParamId) const override { return GetAudioSample(inParamId); }
    const std::vector<std::uint32_t>& GetSampleParameters() const override { return mSettings.mSampleParamIds; }

    // The editor's view of the manager.
    int SetSamplePath(const std::string& inPath, int inParamId, bool inNotify) override;
    std::vector<int> GetSampleParamIds() const override;
    std::vector<std::string> GetSampleFilePatterns() const override;
    std::vector<std::string> GetUserSampleFolders() const override;
    std::string GetSamplePath(int inParamId) const override;
    int FindSample(const std::string& inStoredPath, std::string& outResolvedPath) const override;

private:
    int IndexOfSample(std::uint32_t inParamId) const;
    void LoadAndReport(std::uint32_t inSampleParamId);
    void OnProcessorParam(std::size_t inIndex);

    std::shared_ptr<ISamplesManagerHost> mHost;
    std::uint32_t mListenerId = 0;
    std::unique_ptr<FilePathIndexer> mIndexer;
    NodeSettings mSettings;
    std::string mSamplesRoot;
    std::uint32_t mInstrumentId = 0;
    bool mBusy = false;
};

} // namespace Vorlake::WrapperLib
