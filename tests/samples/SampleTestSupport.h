// Helpers of the sample widget tests: a samples manager that records what it
// is asked, GUI files with shared components and a message popup built
// against a small parameter model, WAV files written in the test's folder,
// and signal journals.
#pragma once

#include "WidgetTestSupport.h"
#include "tests/support/MessagePopupParts.h"
#include "tests/support/NoFolderSamplesManager.h"

#include "tests/support/TestWavFile.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "Samples/ISamplesManager.h"

#include <boost/signals2.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sampletest
{
using namespace widgettest;

// Accepts every path (or answers mAnswer) and keeps it per parameter.
class FakeSamplesManager : public kyvtest::NoFolderSamplesManager
{
public:
    int SetSamplePath(const std::string& inPath, int inParamId, bool /*inNotify*/) override
    {
        mSet.emplace_back(inParamId, inPath);
        if (mAnswer == kSuccess || mAnswer == kEmptySample)
            mPaths[inParamId] = inPath;
        return inPath.empty() ? kEmptySample : mAnswer;
    }
    std::vector<int> GetSampleParamIds() const override { return mIds; }
    std::vector<std::string> GetSampleFilePatterns() const override { return {"*.wav"}; }
    std::vector<std::string> GetUserSampleFolders() const override { return {}; }
    std::string GetSamplePath(int inParamId) const override
    {
        const auto it = mPaths.find(inParamId);
        return it != mPaths.end() ? it->second : std::string();
    }

    std::vector<int> mIds;
    std::map<int, std::string> mPaths;
    std::vector<std::pair<int, std::string>> mSet;
    int mAnswer = kSuccess;
};

class SampleBuildTest : public WidgetBuildTest
{
protected:
    // Builds a GUI file of shared components and components (with a message
    // popup unless inPopup is false), the samples manager set in the build
    // context (null: none).
    bool BuildGui(const std::string& inShared, const std::string& inComponents, bool inPopup = true,
                  ISamplesManager* inManager = nullptr)
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(600, 400);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode><sharedcomponents>" << inShared
                            << "</sharedcomponents><components x=\"0\" y=\"0\">" << inComponents
                            << (inPopup
                                    ? R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                                          kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>)"
                                    : "")
                            << "</components></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        mBuilder->SetBuildFlags(mBuilderFlags);
        mBuilder->GetShared().mSamplesManager = inManager;
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }

    int AddDataParam(const std::string& inName, std::size_t inSize = 256)
    {
        const int id = mModel.Add({inName, inName, {}, 0.0f, 0.0f});
        mModel.SetDataSize(id, inSize);
        return id;
    }
    int AddParam(const std::string& inName, std::vector<std::string> inItems = {})
    {
        return mModel.Add({inName, inName, std::move(inItems), 0.0f, 0.0f});
    }
    // Writes the path into the data parameter as the plug-in does (views told).
    void SetPath(int inId, const std::string& inPath) { mModel.SetData(inId, inPath.data(), inPath.size(), true); }

    // A 16-bit WAV file in the test's folder; the path is returned.
    std::string Wav(const std::string& inName, int inChannels, int inRate, std::uint64_t inFrames)
    {
        const std::string path = (mFolder / inName).string();
        kyvtest::WriteWav(path, inChannels, inRate, inFrames, &SampleValue);
        return path;
    }
    static float SampleValue(std::uint64_t inFrame, int inChannel)
    {
        const float v = static_cast<float>(inFrame % 977) / 977.0f - 0.5f;
        return inChannel == 0 ? v : -v;
    }

    MessagePopup& Popup() { return Get<MessagePopup>("MessagePopup"); }
};

// Records every emission of a named signal of a registry.
template <class Sig, class Value>
class SignalJournal
{
public:
    template <class Convert>
    SignalJournal(Signals& ioSource, const std::string& inName, Convert inConvert)
    {
        RegistryEntry entry;
        if (!ioSource.GetSignal(inName, entry))
            throw std::runtime_error("no signal " + inName);
        mConnection = boost::any_cast<SignalOf<Sig>*>(entry.mValue)->connect([this, inConvert](auto&&... inArgs) {
            mValues.push_back(inConvert(inArgs...));
        });
    }
    std::vector<Value> mValues;

private:
    boost::signals2::scoped_connection mConnection;
};

} // namespace sampletest
