// A samples manager for the UI probe and the gallery: takes every path and keeps it per sample
// parameter, so that GUI files with sample loaders build and load as in the
// plug-in (without its sample folders and indexer).
#pragma once

#include "tests/support/NoFolderSamplesManager.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kyvtest
{

class ProbeSamplesManager : public NoFolderSamplesManager
{
public:
    int SetSamplePath(const std::string& inPath, int inParamId, bool inNotify) override
    {
        mPaths[inParamId] = inPath;
        const int code = inPath.empty() ? kEmptySample : kSuccess;
        if (inNotify)
            NotifySampleResolved(static_cast<std::uint32_t>(inParamId), static_cast<std::uint32_t>(code), inPath);
        return code;
    }
    std::vector<int> GetSampleParamIds() const override
    {
        std::vector<int> ids;
        for (const auto& entry : mPaths)
            ids.push_back(entry.first);
        return ids;
    }
    std::vector<std::string> GetSampleFilePatterns() const override { return {"*.wav", "*.aif", "*.aiff"}; }
    std::vector<std::string> GetUserSampleFolders() const override { return {}; }
    // The instrument's samples folder as the probe is told it (kyvui --samples-root).
    std::string GetSamplesFolder() const override { return mSamplesFolder; }
    std::string mSamplesFolder;
    std::string GetSamplePath(int inParamId) const override
    {
        const auto it = mPaths.find(inParamId);
        return it != mPaths.end() ? it->second : std::string();
    }

private:
    std::map<int, std::string> mPaths;
};

} // namespace kyvtest
