// One instance of the shell over the recording plug-in loaded in this
// process, with the algorithm context the render callback gets.
#pragma once

#include "Avshim_Describe.h"
#include "Avshim_Parameters.h"
#include "platform/aax/probe/ProbeHost.h"
#include "vst3/CFakeHostVST3.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace avshimtest
{
inline constexpr std::int32_t kBlock = 256;

class PacketNode final : public AAX_IMIDINode
{
public:
    AAX_CMidiStream* GetNodeBuffer() override { return &mStream; }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket*) override { return AAX_SUCCESS; }
    AAX_ITransport* GetTransport() override { return nullptr; }
    // A note, a mapped controller and a pitch bend in every block.
    void Fill(int inBlock)
    {
        const unsigned char pitch = static_cast<unsigned char>(48 + inBlock % 24);
        mPackets[0] = {0, 3, {0x90, pitch, 100, 0}, false};
        mPackets[1] = {100, 3, {0xB0, 7, static_cast<unsigned char>(inBlock % 128), 0}, false};
        mPackets[2] = {150, 3, {0xE0, 0, static_cast<unsigned char>(inBlock % 128), 0}, false};
        mPackets[3] = {200, 3, {0x80, pitch, 0, 0}, false};
        mStream.mBufferSize = 4;
        mStream.mBuffer = mPackets;
    }

private:
    AAX_CMidiPacket mPackets[4];
    AAX_CMidiStream mStream;
};

// The recording plug-in's log in a file named after the test (inTag) and
// this process, read by kind of line; removed at the end.
class RecordingLog
{
public:
    explicit RecordingLog(const std::string& inTag)
        : mPath(std::filesystem::temp_directory_path() / (inTag + "_" + std::to_string(::getpid()) + ".log"))
    {
        std::filesystem::remove(mPath);
        ::setenv("KYV_RECORDING_LOG", mPath.c_str(), 1);
    }
    ~RecordingLog()
    {
        ::unsetenv("KYV_RECORDING_LOG");
        std::filesystem::remove(mPath);
    }
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;
    // The lines that begin with inPrefix, in order.
    std::vector<std::string> Lines(const std::string& inPrefix) const
    {
        std::vector<std::string> lines;
        std::ifstream file(mPath);
        for (std::string line; std::getline(file, line);)
            if (line.rfind(inPrefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    void Clear() { std::filesystem::remove(mPath); }

private:
    std::filesystem::path mPath;
};

// A switch of the recording plug-in's, set for the scope.
struct ScopedSwitch
{
    explicit ScopedSwitch(const char* inName) : mName(inName) { ::setenv(inName, "1", 1); }
    ~ScopedSwitch() { ::unsetenv(mName); }
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;
    const char* mName;
};

// One instance of the shell over the recording plug-in, and its context.
class RecordingSession
{
public:
    RecordingSession() : mController(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo)
    {
        // The module stays mapped when the shell frees it, so that what it
        // allocated for good stays reachable for the leak check.
        static void* const pinned =
            ::dlopen(RECORDING_BUNDLE "/Contents/x86_64-linux/KYV V.so", RTLD_NOW | RTLD_NODELETE);
        (void)pinned;
        ::unsetenv("KYV_RECORDING_LOG");
        ::unsetenv("KYV_RECORDING_VENDOR");
        mParameters = new Avshim_Parameters([](Avshim_Parameters& inOwner) {
            auto host = std::make_unique<CFakeHostVST3>(&inOwner, RECORDING_BUNDLE);
            host->Init();
            return host;
        });
        mController.SetEffectParameters(mParameters);
        mParameters->Initialize(&mController);
        mController.Pump();
        mParameters->ResetFieldData(kField_PrivateData, mPrivate, sizeof mPrivate);
        for (int c = 0; c < 2; ++c)
        {
            mIn[c].assign(kBlock, 0.25f);
            mOut[c].assign(kBlock, 0.0f);
            mInputs[c] = mIn[c].data();
            mOutputs[c] = mOut[c].data();
        }
        mContext.mBypass = &mBypass;
        mContext.mSampleRate = &mRate;
        mContext.mMidiInput = &mNode;
        mContext.mInputs = mInputs;
        mContext.mOutputs = mOutputs;
        mContext.mSideChain = &mSideChain;
        mContext.mBufferLength = &mLength;
        mContext.mPrivateData = reinterpret_cast<Avshim_PrivateData*>(mPrivate);
    }
    ~RecordingSession() { mParameters->Release(); }

    void Render(int inBlock)
    {
        mNode.Fill(inBlock);
        mContext.mSideChain = &mSideChain;
        void* instances[1] = {&mContext};
        Avshim_RenderCallback(instances, instances + 1);
    }
    // The length of the blocks given (256 by default).
    void SetBlockLength(std::int32_t inLength) { mLength = inLength; }
    // A block handed to the fake host itself, as the render callback hands
    // it one (which gives no block of fewer than one sample).
    void ProcessInHost() { Host().Process(&mContext); }
    Avshim_Parameters& Parameters() { return *mParameters; }
    // Answers the automation requests the instance made, as the host does.
    void Pump() { mController.Pump(); }
    // Fills the host's output buffers, so that a block that leaves them shows.
    void FillOutputs(float inValue)
    {
        for (auto& channel : mOut)
            std::fill(channel.begin(), channel.end(), inValue);
    }
    CFakeHostVST3& Host() { return *static_cast<CFakeHostVST3*>(mParameters->GetFakeHost()); }
    void DropInput(int inChannel) { mInputs[inChannel] = nullptr; }
    // The node whose transport the blocks read (none by default).
    void SetTransportNode(AAX_IMIDINode* inNode) { mContext.mTransportNode = inNode; }
    const std::vector<float>& Output(int inChannel) const { return mOut[inChannel]; }

private:
    AaxProbe::Controller mController;
    Avshim_Parameters* mParameters = nullptr;
    alignas(8) unsigned char mPrivate[8] = {};
    std::int32_t mBypass = 0;
    float mRate = 48000.0f;
    std::int32_t mLength = kBlock;
    std::int32_t mSideChain = 0;
    PacketNode mNode;
    std::vector<float> mIn[2], mOut[2];
    float* mInputs[2] = {};
    float* mOutputs[2] = {};
    Avshim_AlgorithmContext mContext{};
};
} // namespace avshimtest
