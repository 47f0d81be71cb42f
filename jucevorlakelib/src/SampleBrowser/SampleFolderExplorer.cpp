#include "SampleBrowser/SampleFolderExplorer.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Log.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

SampleFolderExplorer::SampleFolderExplorer(const std::string& inName) : NewSampleList(inName) {}

std::unique_ptr<SmartComponent> SampleFolderExplorer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    auto explorer = std::make_unique<SampleFolderExplorer>(inName);
    explorer->mIndent = static_cast<float>(
        XMLUtils::GetAttributeWithMax<double>("folder-item-offsetx", &inNode, style, 20.0, shared.mDoubleConstants));
    explorer->ReadSampleListAttributes(inNode, shared);
    return explorer;
}

bool SampleFolderExplorer::ListFolderInto(const std::string& inFolder, std::int64_t inIndex, std::int64_t inDepth,
                                          bool inFactory)
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::error_code error;
    fs::directory_iterator it(fs::path(inFolder), error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error))
    {
        std::error_code typeError;
        if (it->is_directory(typeError))
            folders.push_back(it->path().generic_string());
        else if (IsAcceptedFile(it->path()))
            files.push_back(it->path().generic_string());
    }
    if (error)
    {
        // A folder removed or unreadable since its row was made: nothing of
        // it is shown, and its row stays closed.
        CLog::Write("sample", kLogError, "[SampleFolderExplorer] Cannot list folder ", inFolder, ": ", error.message());
        return false;
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    std::int64_t position = inIndex;
    for (const std::string& name : folders)
        InsertRow(name, position++, true, inDepth, inFactory);
    for (const std::string& name : files)
        InsertRow(name, position++, false, inDepth, inFactory);
    return true;
}

void SampleFolderExplorer::InsertRow(const std::string& inName, std::int64_t inIndex, bool inFolder,
                                     std::int64_t inDepth, bool inFactory)
{
    auto row = std::make_unique<NewSampleBrowserItem>(inName, inFactory, !mExplorerIcons, mItemStyle, false, inFolder,
                                                      mExplorerIcons);
    row->mDepth = inDepth;
    row->mContainer = this;
    InsertItem(std::move(row), inIndex);
}

void SampleFolderExplorer::FillItems(bool inFactory, bool /*inWithDefault*/)
{
    ListFolderInto(mFolder, 0, 0, inFactory);
    RestoreOpenFolders();
}

void SampleFolderExplorer::RestoreOpenFolders()
{
    std::size_t k = 0;
    for (std::size_t i = 0; i < mItems.size() && k < mOpenPath.size(); ++i)
    {
        NewSampleBrowserItem& row = *mItems[i];
        if (fs::path(row.GetItemName()).filename().string() != mOpenPath[k])
            continue;
        if (row.mIsFolder && ListFolderInto(row.GetItemName(), static_cast<std::int64_t>(i) + 1, row.mDepth + 1, false))
        {
            row.mExpanded = true;
            row.SetExpandedGlyph(true);
        }
        ++k;
    }
}

void SampleFolderExplorer::ApplyToggles()
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        NewSampleBrowserItem& row = *mItems[i];
        if (row.mExpandRequested)
        {
            row.mExpandRequested = false;
            if (ListFolderInto(row.GetItemName(), static_cast<std::int64_t>(i) + 1, row.mDepth + 1, false))
            {
                row.mExpanded = true;
                row.SetExpandedGlyph(true);
            }
        }
        else if (row.mCollapseRequested)
        {
            while (i + 1 < mItems.size() && mItems[i + 1]->mDepth > row.mDepth)
                DeleteItemAt(i + 1);
            row.mCollapseRequested = false;
            row.mExpanded = false;
            row.SetExpandedGlyph(false);
        }
    }
}

void SampleFolderExplorer::SetCursorToRow(NewSampleBrowserItem* inItem)
{
    if (inItem == nullptr)
        return;
    const std::int64_t index = IndexOfName(inItem->GetItemName());
    if (index >= 0)
        mCursor = index;
}

void SampleFolderExplorer::RememberOpenPath(NewSampleBrowserItem* inItem)
{
    mOpenPath.clear();
    const std::string name = inItem->GetItemName();
    const std::string rest = name.size() > mFolder.size() ? name.substr(mFolder.size()) : std::string();
    for (const fs::path& element : fs::path(rest))
    {
        const std::string text = element.string();
        if (text.empty() || text == "/" || text == "\\" || text == ".")
            continue;
        mOpenPath.push_back(text);
    }
}

void SampleFolderExplorer::ItemClicked(NewSampleBrowserItem* inItem, bool inNotify)
{
    if (inItem == nullptr)
        return;
    SetCursorToRow(inItem);
    if (!inItem->mIsFolder)
    {
        NewSampleList::ItemClicked(inItem, inNotify);
        return;
    }
    RememberOpenPath(inItem);
    if (inItem->mExpanded)
    {
        inItem->mCollapseRequested = true;
        if (!mOpenPath.empty())
            mOpenPath.pop_back();
    }
    else
    {
        inItem->mExpandRequested = true;
    }
    ApplyToggles();
    ResizeToContent();
    if (!hasKeyboardFocus(false))
    {
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

int SampleFolderExplorer::LayoutItems()
{
    return PlaceRows(SampleRowMetrics(), mIndent);
}

void SampleFolderExplorer::ChooseCueRow(bool inFlag)
{
    std::int64_t cue = GetSelectedIndex(false);
    if (cue < 0)
        cue = 0;
    if (NewSampleBrowserItem* row = GetItem(cue))
    {
        ItemClicked(row, inFlag);
        SetSelectedIndex(cue, inFlag);
    }
}

bool SampleFolderExplorer::keyPressed(const juce::KeyPress& inKey)
{
    NewSampleBrowserItem* row = GetItem(mCursor);
    if (row == nullptr)
        return false;
    const std::int64_t before = mCursor;
    const int code = inKey.getKeyCode();
    const auto cue = [this] {
        NewSampleBrowserItem* now = GetItem(mCursor);
        if (now != nullptr && !now->mIsFolder && mOwner != nullptr)
            mOwner->SampleCued(now->GetItemName(), now->mDepth);
    };
    if (code == juce::KeyPress::returnKey)
    {
        if (row->mIsFolder)
            ItemClicked(row, false);
        else
            ChooseCueRow(true);
    }
    else if (code == juce::KeyPress::leftKey)
    {
        if (row->mDepth == 0)
        {
            if (mOwner != nullptr)
                mOwner->FocusBankList();
        }
        else if (row->mIsFolder && row->mExpanded)
        {
            ItemClicked(row, false);
        }
    }
    else if (code == juce::KeyPress::upKey)
    {
        if (mCursor > 0)
        {
            --mCursor;
            cue();
        }
    }
    else if (code == juce::KeyPress::rightKey)
    {
        if (!row->mIsFolder)
            ChooseCueRow(false);
        else if (!row->mExpanded)
            ItemClicked(row, false);
    }
    else if (code == juce::KeyPress::downKey)
    {
        if (mCursor + 1 < static_cast<std::int64_t>(mItems.size()))
        {
            ++mCursor;
            cue();
        }
    }
    else
    {
        return false;
    }
    NewSampleBrowserItem* now = GetItem(mCursor);
    if (mCursor != before)
    {
        if (NewSampleBrowserItem* previous = GetItem(before))
        {
            previous->SetBorderColour(mItemStyle.borderColour);
            previous->repaint();
        }
        if (now != nullptr)
            now->SetBorderColour(mItemStyle.selectedBorderColour);
    }
    if (now != nullptr)
    {
        if (mZoomable != nullptr)
            mZoomable->AutoScroll(now->getX(), now->getY() + now->getHeight() / 2, now->getHeight() / 2, getHeight());
        now->repaint();
    }
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
