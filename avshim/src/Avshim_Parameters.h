// The shell's AAX effect parameters: one per effect instance. It owns the
// instance's fake host, publishes the wrapped plug-in's parameters as AAX
// parameters beside the master bypass, keeps values in step both ways, passes
// offline rendering on and prepares the render callback's private data.
#pragma once

#include "IFakeHost.h"
#include "platform/aax/AAX_EffectParameters.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

class Avshim_Parameters : public AAX_CEffectParameters
{
public:
    // Makes the instance's fake host (null: none).
    using FakeHostMaker = std::function<std::unique_ptr<IFakeHost>(Avshim_Parameters&)>;

    // The parameters factory the description registers (procedure 0). Null,
    // after logging why, when the object cannot be made: no exception crosses
    // into the host.
    static AAX_IEffectParameters* Create();

    Avshim_Parameters();
    // With the fake host a maker gives (tests, other kinds of hosts).
    explicit Avshim_Parameters(const FakeHostMaker& inMakeFakeHost);

    AAX_Result Initialize(AAX_IController* inController) override;
    AAX_Result NotificationReceived(AAX_CTypeID inType, const void* inData, std::uint32_t inSize) override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID inIdentifier, double inValue,
                                              AAX_EUpdateSource inSource) override;
    AAX_Result ResetFieldData(AAX_CFieldIndex inField, void* outData, std::uint32_t inSize) const override;
    AAX_Result EffectInit() override;

    // Chunks: 'elck' (the AAX parameter values) and the plug-in's own state.
    AAX_Result GetNumberOfChunks(std::int32_t* outCount) const override;
    AAX_Result GetChunkIDFromIndex(std::int32_t inIndex, AAX_CTypeID* outID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID inID, std::uint32_t* outSize) const override;
    AAX_Result GetChunk(AAX_CTypeID inID, AAX_SPlugInChunk* outChunk) const override;
    // Skips blocks while the chunk is applied: the blocks already running end first.
    AAX_Result SetChunk(AAX_CTypeID inID, const AAX_SPlugInChunk* inChunk) override;

    // Gives the AAX parameters the plug-in's current names (after the plug-in
    // reported changed titles).
    AAX_Result RefreshParameterNames();

    IFakeHost* GetFakeHost() const { return mFakeHost.get(); }
    // True while a chunk is applied: the render callback skips the instance.
    bool IsRestoring() const { return mRestoring.load(std::memory_order_seq_cst); }
    // The render callback around one block of the instance (audio thread):
    // false, with nothing counted, while a chunk is applied; otherwise the
    // block is counted in flight until EndBlock.
    bool BeginBlock() noexcept;
    void EndBlock() noexcept { mBlocksInFlight.fetch_sub(1, std::memory_order_seq_cst); }
    // How long SetChunk waits for running blocks before it gives up.
    static constexpr int kRestoreWaitMs = 2000;
    // Cleared between the plug-in editor's begin-edit and end-edit of a
    // parameter (UI thread): host changes are then not echoed to the plug-in.
    void SetHostEditsForwarded(bool inForwarded) { mHostEditsForwarded.store(inForwarded, std::memory_order_release); }
    bool AreHostEditsForwarded() const { return mHostEditsForwarded.load(std::memory_order_acquire); }

    // The output channels of the instance's stem format (2 until the host says otherwise).
    int GetOutputChannelCount() const { return mOutputChannels.load(std::memory_order_acquire); }
    // A render that failed (audio thread): logged the first time only.
    void ReportRenderFailure() noexcept;

    // The number of these objects alive in the module.
    static int GetLiveCount();

protected:
    ~Avshim_Parameters() override;

    std::atomic<bool> mRestoring{false};
    std::atomic<int> mBlocksInFlight{0};

private:
    // The index an identifier stands for: the decimal text of a published
    // index, 0 to GetParameterCount() - 1, exactly as "%d" writes it; -1 otherwise.
    std::int32_t ParameterIndex(std::string_view inIdentifier) const;
    void ForwardHostChange(std::string_view inIdentifier, double inValue);
    void FollowBypass(std::string_view inIdentifier, double inValue);
    // With the restoring flag set: waits until no block runs; false when one
    // still runs after kRestoreWaitMs.
    bool WaitForRunningBlocks();
    AAX_Result SetPluginChunk(const AAX_SPlugInChunk& inChunk);

    // The size of the plug-in's chunk that GetChunkSize last reported.
    mutable std::uint32_t mPluginChunkSize = 0;

    std::unique_ptr<IFakeHost> mFakeHost;
    std::atomic<bool> mHostEditsForwarded{true};
    std::atomic<int> mOutputChannels{2};
    std::atomic<bool> mRenderFailureLogged{false};
};
