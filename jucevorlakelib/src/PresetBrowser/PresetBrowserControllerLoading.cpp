// Loading presets from the browser and keeping its selection in step: loads
// by path or result row go to the preset manager as requests, encoder and
// button steps move a pending selection, and after any load (the host's too)
// the current row follows the preset really loaded.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLoader.h"
#include "Preset/PresetLocations.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{

// Brings the selection in line after every change of the manager's current preset.
class PresetBrowserController::LoadFollower : public IPresetManager::IListener
{
public:
    LoadFollower(PresetBrowserController& inController, IPresetManager& inManager)
        : mController(inController), mManager(inManager)
    {
        mManager.AddListener(this);
    }
    ~LoadFollower() override { mManager.RemoveListener(this); }
    LoadFollower(const LoadFollower&) = delete;
    LoadFollower& operator=(const LoadFollower&) = delete;
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override { mController.NotifyPresetLoaded(false); }

private:
    PresetBrowserController& mController;
    IPresetManager& mManager;
};

namespace
{
constexpr const char* kPresetCategory = "preset";

bool NothingAt(const std::string& inPath)
{
    std::error_code error;
    const auto status = std::filesystem::status(PresetPathFromUtf8(inPath), error);
    return error || status.type() == std::filesystem::file_type::not_found;
}

// The paths of a row and of a loaded preset name one file when they are equal
// or resolve to the same place.
bool SamePresetPath(const std::string& inRowPath, const std::string& inLoadedPath)
{
    if (inRowPath == inLoadedPath)
        return true;
    if (inRowPath.empty() || inLoadedPath.empty())
        return false;
    return NormalizePresetPath(PresetPathFromUtf8(inRowPath), false) ==
           NormalizePresetPath(PresetPathFromUtf8(inLoadedPath), false);
}
} // namespace

void PresetBrowserController::AttachPresetManager(IPresetManager* inManager)
{
    mLoadFollower.reset();
    SetPresetManager(inManager);
    if (inManager != nullptr)
        mLoadFollower = std::make_shared<LoadFollower>(*this, *inManager);
}

bool PresetBrowserController::LoadPresetFromPath(bool inAsync, int inPart, const std::string& inPath, int inReadOptions)
{
    if (inPart == 0 && inPath.empty())
        return false;
    CTiming timing("Vorlake::JuceVorlakeLib::PresetBrowserController::LoadPresetFromPath", kLogInfo, "timing");
    if (mPresetManager == nullptr)
        return false;
    // The info panel is rewriting the current preset's file and rows: a load
    // now would read a file being replaced and lose the edited information.
    if (mPresetManager->IsInfoUpdate())
    {
        CLog::Write(kPresetCategory, kLogWarning,
                    "Do not load the preset when we changed its info through the info panel");
        return false;
    }
    std::string path = inPath;
    // An empty path (a part emptied) stays empty: with the folder put in
    // front, the request would load the presets folder itself as the part's
    // preset, which fails, and the part the user emptied keeps playing.
    if (!path.empty() && NothingAt(path))
    {
        // A path relative to the presets folder: the database's, else the root.
        const std::string folder = mModel != nullptr
                                       ? PresetPathToUtf8(std::filesystem::path(mModel->GetDatabaseFolder()))
                                       : GetPresetsRootFolder();
        path = folder + path;
    }
    PresetLoadRequest request;
    request.mPath = PresetPathToWide(PresetPathFromUtf8(path));
    request.mSlot = inPart;
    request.mInstrumentId = mInstrumentId;
    request.mReadOption = inReadOptions & ~2;
    request.mMarkModified = false;
    request.mAsync = inAsync ? 1 : 0;
    // A synchronous load has its outcome by now, and it is passed on: true
    // for a load the manager refused (a file it cannot read, a newer version)
    // told the caller a preset was in place that was not.
    const bool posted = PostLoadRequest(request, path);
    return inAsync || posted;
}

bool PresetBrowserController::PostLoadRequest(const PresetToLoad& inRequest, const std::string& inPath)
{
    OnPresetLoadRequested(inPath);
    if (!mPresetManager->PostLoad(inRequest))
        return false;
    // A whole preset from elsewhere replaces the playlist's entry: none is
    // current any more. The playlist's own entry loads come through here
    // too, inside its LoadEntry, which refuses this nested call.
    if (inRequest.mSlot == 0 && mPlaylistController != nullptr)
        mPlaylistController->LoadEntry(-1, false);
    return true;
}

bool PresetBrowserController::LoadResultAtIndex(int inIndex, bool inAsync)
{
    if (mModel == nullptr)
        return false;
    const std::vector<ResultEntry>& results = mModel->GetResults();
    if (results.empty() || inIndex < 0 || static_cast<std::size_t>(inIndex) >= results.size())
        return false;
    const ResultEntry entry = results[static_cast<std::size_t>(inIndex)];
    if (entry.mPath.empty())
        return false;
    if (entry.mId.mInstrumentId != 0)
        mModel->SetCurrentPreset(entry.mId, entry.mPath, inIndex);
    if (mPresetManager == nullptr)
        return false;
    PresetLoadRequest request;
    request.mPath = PresetPathFromUtf8(entry.mPath).wstring();
    request.mSlot = 0;
    request.mInstrumentId = mInstrumentId;
    request.mReadOption = 1;
    request.mMarkModified = false;
    request.mAsync = inAsync ? 1 : 0;
    // The undo point of this load is taken by the manager when the loaded
    // values are about to become live (its preset-loading state): a point
    // taken here would stay open, and undo off, after a load that is refused.
    // A synchronous load's outcome is passed on, as LoadPresetFromPath does.
    const bool posted = PostLoadRequest(request, entry.mPath);
    return inAsync || posted;
}

int PresetBrowserController::FindCurrentPresetRow(bool inInSelectedBanks) const
{
    if (mModel == nullptr || mPresetManager == nullptr)
        return -1;
    const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
    const std::string path = PresetPathToUtf8(mPresetManager->GetCurrentFilePath());
    // A playlist's preset, or one that no file holds, has no row of its own.
    if (current.mPlaylistPreset != 0 || path.empty())
        return -1;
    if (inInSelectedBanks)
    {
        const std::vector<std::string> banks = mPacksFilter.GetSelectedNames();
        if (!banks.empty() && std::find(banks.begin(), banks.end(), current.mPack) == banks.end())
            return -1;
    }
    const std::vector<ResultEntry>& results = mModel->GetResults();
    for (std::size_t row = 0; row < results.size(); ++row)
        if (SamePresetPath(results[row].mPath, path))
            return static_cast<int>(row);
    return -1;
}

bool PresetBrowserController::IsCurrentPresetRow(int inRow) const
{
    if (mModel == nullptr || mPresetManager == nullptr || inRow < 0 ||
        inRow >= static_cast<int>(mModel->GetResults().size()))
        return false;
    return SamePresetPath(mModel->GetResults()[static_cast<std::size_t>(inRow)].mPath,
                          PresetPathToUtf8(mPresetManager->GetCurrentFilePath()));
}

void PresetBrowserController::NotifyPresetLoaded(bool inKeepSelection)
{
    CTiming timing("Vorlake::JuceVorlakeLib::PresetBrowserController::NotifyPresetLoaded", kLogInfo, "timing");
    if (!inKeepSelection && mModel != nullptr && mPresetManager != nullptr)
    {
        const PresetDataId& current = mPresetManager->GetCurrentPreset().mId;
        const int found = FindCurrentPresetRow(false);
        if (found < 0)
        {
            // A preset outside the results (a playlist's, the host's): no current row.
            mModel->ClearCurrentPreset();
            mModel->SetPendingRow(-1);
        }
        else if (current.mInstrumentId != 0)
            mModel->SetCurrentPreset(current, mModel->GetResults()[static_cast<std::size_t>(found)].mPath, found);
    }
    // The preset toolbar listens to the manager itself: it shows the new name
    // on the same change, without a second refresh (and announcement) here.
    if (mBrowser != nullptr)
        mBrowser->SelectCurrentPresetRow();
}

int PresetBrowserController::TakeWholeSteps(struct BrowseStep inStep)
{
    int steps = inStep.mSteps;
    const float x = inStep.mDelta + mStepRemainder;
    if (x >= 0.55f)
    {
        mStepRemainder = x - 1.f;
        ++steps;
    }
    else if (x <= -0.55f)
    {
        mStepRemainder = x + 1.f;
        --steps;
    }
    else
        mStepRemainder = x;
    return steps;
}

PresetDataId PresetBrowserController::SelectByStep(struct BrowseStep inStep)
{
    if (IsPlaylistMode())
        return SelectPlaylistStep(inStep.mSteps);
    PresetDataId selected;
    if (mModel == nullptr)
        return selected;
    const int steps = TakeWholeSteps(inStep);

    const std::vector<ResultEntry>& results = mModel->GetResults();
    int start = mModel->GetPendingRow();
    if (start < 0)
        start = std::max(0, mModel->FindResultIndex(mModel->GetCurrentPreset(), mModel->GetCurrentRow()));
    const auto count = static_cast<long long>(results.size());
    if (count == 0)
        return selected;
    for (long long i = 1; i <= count && selected.mInstrumentId == 0; ++i)
    {
        const long long row = ((start + i * steps) % count + count) % count;
        mModel->SetPendingRow(static_cast<int>(row));
        selected = results[static_cast<std::size_t>(row)].mId;
    }
    if (mBrowser != nullptr)
    {
        // A step taken on the home page shows the results it moves in.
        if (mBrowser->IsHomePageActive())
            mBrowser->OpenExplorePage();
        mBrowser->SetSelectedRow(mModel->GetPendingRow(), true, mStepRemainder);
        // The hardware's browsing state: a preset is chosen again, not a category.
        if (mPresetManager != nullptr)
            mPresetManager->SetHardwareFilterMode(1.f);
        RefreshPresetToolbar();
    }
    if (mModel->GetPendingRow() != start)
        OnSelectionChanged();
    return selected;
}

void PresetBrowserController::LoadSelected()
{
    try
    {
        if (IsPlaylistMode())
        {
            mPlaylistController->LoadHighlightedEntry();
            return;
        }
        if (mModel == nullptr)
            return;
        const int row = mModel->TakePendingSelection();
        if (row != -1)
            LoadResultAtIndex(row);
        // The editor turns to the instrument page after the user's own load;
        // the first result loaded on entering a category stays in the browser.
        if (!mLoadingFirst && mBrowser != nullptr)
            mBrowser->mOpenGuiPageInstrument();
    }
    catch (const std::exception& error)
    {
        CLog::Write(kPresetCategory, kLogError, "Error during preset loading ! ", error.what());
        if (mPresetManager != nullptr)
            mPresetManager->SetPresetLoadingParam(false, 0);
    }
    catch (...)
    {
        CLog::Write(kPresetCategory, kLogError, "Error during preset loading !");
        if (mPresetManager != nullptr)
            mPresetManager->SetPresetLoadingParam(false, 0);
    }
}

void PresetBrowserController::SelectAndLoadByStep(int inSteps)
{
    mStepRemainder = 0.f;
    SelectByStep({inSteps, 0.f});
    LoadSelected();
}

PresetDataId PresetBrowserController::GetSelectedPresetInfo()
{
    if (IsPlaylistMode())
        return GetSelectedPlaylistPresetInfo();
    if (mModel == nullptr)
        return {};
    int row = mModel->GetPendingRow();
    if (row < 0)
        row = std::max(0, mModel->FindResultIndex(mModel->GetCurrentPreset(), mModel->GetCurrentRow()));
    const std::vector<ResultEntry>& results = mModel->GetResults();
    return static_cast<std::size_t>(row) < results.size() ? results[static_cast<std::size_t>(row)].mId : PresetDataId();
}

void PresetBrowserController::SelectPrevious(bool inForcePresets)
{
    SelectAdjacent(-1, inForcePresets);
}

void PresetBrowserController::SelectNext(bool inForcePresets)
{
    SelectAdjacent(1, inForcePresets);
}

void PresetBrowserController::SelectAdjacent(int inDirection, bool inForcePresets)
{
    if (IsPlaylistMode())
    {
        StepPlaylist(inDirection, inForcePresets);
        return;
    }
    if (mPresetManager != nullptr)
        mPresetManager->NotifyNavigation();
    if (!mHardwareBrowsing || inForcePresets)
    {
        SelectAndLoadByStep(inDirection);
        return;
    }
    // The hardware walks its tree: the buttons move in it as the encoder does.
    MoveInNode(inDirection, 1, true);
    SendBrowseDisplay(GetBrowseDisplay());
}

PresetDataId PresetBrowserController::GetCurrentPresetInfo() const
{
    return mPresetManager != nullptr ? mPresetManager->GetCurrentPreset().mId : PresetDataId();
}

std::string PresetBrowserController::GetInstrumentName(const PresetDataId& inId)
{
    return InstrumentCatalog::GetDisplayName(static_cast<std::uint32_t>(inId.mInstrumentId));
}

std::string PresetBrowserController::GetInstrumentName(int inInstrumentId)
{
    return InstrumentCatalog::GetDisplayName(static_cast<std::uint32_t>(inInstrumentId));
}

std::string PresetBrowserController::GetInstrumentSplashName(int inInstrumentId) const
{
    if (inInstrumentId < 0 || inInstrumentId >= kAnyInstrument)
        return {};
    return InstrumentCatalog::GetName(static_cast<std::uint32_t>(inInstrumentId));
}

std::string PresetBrowserController::GetPresetFullPath(const PresetDataId& inId) const
{
    const std::filesystem::path folder =
        (mModel != nullptr ? std::filesystem::path(mModel->GetDatabaseFolder())
                           : PresetPathFromUtf8(GetPresetsRootFolder())) /
        PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(inId.mInstrumentId), true));
    std::string text = PresetPathToUtf8(folder);
    std::replace(text.begin(), text.end(), '\\', '/');
    return PresetPathToUtf8(inId.GetFilePath(PresetPathFromUtf8(text), inId.mFactory));
}

} // namespace Vorlake::JuceVorlakeLib
