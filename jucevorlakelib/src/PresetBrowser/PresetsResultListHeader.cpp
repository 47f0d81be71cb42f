/*
 * Drives the header above the preset result list: it defines the columns, places the two filter
 * buttons inside the first one, and reports clicks and counts to the rest of the browser.
 * SetColumns fills mColumns, which layout, sort reset and button placement then read, so nothing
 * is placed until it has run. The buttons are looked up by name once the children are loaded.
 * Clicks on them go to the listeners in mPresetListeners, and any other click falls through to
 * ResultListHeader.
 */
#include "PresetBrowser/PresetsResultList.h"

#include "widgets/Button.h"

#include "basictools/Exception.h"

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

PresetsResultListHeader::PresetsResultListHeader(const std::string& inName, const ResultListAttributes& inAttributes)
    : ResultListHeader(inName, inAttributes)
{
    // Both texts are published as named signals; SetPresetCounts fires them with the new strings.
    RegisterSignal<void(const std::string&)>("NumSelectedText", &mNumSelectedText);
    RegisterSignal<void(const std::string&)>("NumSelectedShowResultsText", &mNumSelectedShowResultsText);
}

PresetsResultListHeader::~PresetsResultListHeader()
{
    // The pointers stay null if the children were never loaded, hence the check. A button must not
    // keep this header as a listener once it is gone.
    for (Button* button : {mFavoritesButton, mFeaturedButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

void PresetsResultListHeader::SetColumns(bool inTwoColumns)
{
    // The columns are rebuilt from nothing, so whatever the old entries held, such as a chosen
    // option or a sort button pointer, is dropped.
    mTwoColumns = inTwoColumns;
    mColumns.clear();
    const auto add = [this](std::vector<std::string> inLabels, float inWidth, float inMargin, int inJustification) {
        ResultListColumn column;
        column.mOptions = std::move(inLabels);
        // The first label is the one shown at the start, so every call must pass at least one.
        column.mLabel = column.mOptions.front();
        column.mWidthRatio = inWidth;
        column.mMarginRatio = inMargin;
        column.mJustification = inJustification;
        mColumns.push_back(column);
    };
    const int left = juce::Justification::centredLeft;
    if (inTwoColumns)
    {
        add({"NAME"}, 0.61f, 0.07f, left);
        add({"TYPE"}, 0.42f, 0.08f, juce::Justification::centredRight);
    }
    else
    {
        add({"NAME"}, 0.36f, 0.067f, left);
        add({"TYPE"}, 0.3f, 0.021f, left);
        // The only column with a choice: option 0 shows DESIGNER and option 1 shows BANK.
        // GetThirdColumnType returns that index.
        add({"DESIGNER", "BANK"}, 0.3f, 0.046f, left);
    }
}

void PresetsResultListHeader::AddPresetHeaderListener(IListener* inListener)
{
    // The listener is held here for the filter events and in the base class for the general header
    // events. Both must be undone together, through RemovePresetHeaderListener, before the
    // listener dies.
    mPresetListeners.insert(inListener);
    AddHeaderListener(inListener);
}

void PresetsResultListHeader::RemovePresetHeaderListener(IListener* inListener)
{
    mPresetListeners.erase(inListener);
    RemoveHeaderListener(inListener);
}

int PresetsResultListHeader::GetThirdColumnType()
{
    // With two columns there is no third option to read, and the answer is 0, the same as for the
    // first option.
    return mColumns.size() >= 3 ? static_cast<int>(mColumns[2].mOptionIndex) : 0;
}

void PresetsResultListHeader::UpdateAfterChildrenLoading()
{
    ResultListHeader::UpdateAfterChildrenLoading();
    // The buttons are found by the header's own name: a header called "List" needs children "List
    // Favorites Button" and "List Featured Button". A missing one throws, while the random button
    // may be absent.
    const std::string name = getName().toStdString();
    mFavoritesButton = dynamic_cast<Button*>(FindChild(name + " Favorites Button", true));
    if (mFavoritesButton == nullptr)
        KYV_THROW("PRL component is missing : PRL Header Favorites Button");
    mFavoritesButton->AddListener(this);
    mFeaturedButton = dynamic_cast<Button*>(FindChild(name + " Featured Button", true));
    if (mFeaturedButton == nullptr)
        KYV_THROW("PRL component is missing : PRL Header Featured Button");
    mFeaturedButton->AddListener(this);
    PlaceFilterButtons();
    mRandomButton = dynamic_cast<Button*>(FindChild(name + " Random", true));
}

void PresetsResultListHeader::LayoutChildren()
{
    ResultListHeader::LayoutChildren();
    PlaceFilterButtons();
}

// Moves the buttons sideways only and keeps their y. With mX 10, mWidth 200, scale 1, offset 20
// and a button 16 wide, the featured button lands at 10 + 200 - 20 - 8 = 182, so its centre is 20
// left of the column's right edge.
void PresetsResultListHeader::PlaceFilterButtons()
{
    if (mColumns.empty())
        return;
    const ResultListColumn& c0 = mColumns.front();
    const int m = c0.mX;
    if (mFeaturedButton != nullptr)
    {
        const int w = mFeaturedButton->getWidth();
        mFeaturedButton->setTopLeftPosition(
            m + c0.mWidth - static_cast<int>(GetRenderScale() * static_cast<float>(mFeaturedIconOffset)) - w / 2,
            mFeaturedButton->getY());
    }
    if (mFavoritesButton != nullptr)
    {
        const int w = mFavoritesButton->getWidth();
        // Centres the button in the gap before the column text: with mX 10, mTextX 40 and width 16
        // the result is 10 + 15 - 8 = 17.
        mFavoritesButton->setTopLeftPosition(m + (c0.mTextX - c0.mX) / 2 - w / 2, mFavoritesButton->getY());
    }
}

void PresetsResultListHeader::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // The null test matters because a null component would equal a button pointer that has not
    // been set yet, and the call below would dereference it.
    if (inComponent != nullptr && inComponent == mFavoritesButton)
        NotifyFavoritesFirstToggled(mFavoritesButton->GetToggleState(), true);
    else if (inComponent != nullptr && inComponent == mFeaturedButton)
        NotifyFeaturedToggled(mFeaturedButton->GetToggleState(), true);
    else
        ResultListHeader::onSmartComponentClicked(inComponent, inEvent);
}

void PresetsResultListHeader::NotifyFavoritesFirstToggled(bool inOn, bool inRefresh)
{
    // The loop runs over a copy, so a listener may add or remove listeners during the call without
    // breaking the iteration.
    for (IListener* listener : std::set<IListener*>(mPresetListeners))
        listener->OnFavoritesFirstToggled(inOn, inRefresh);
}

void PresetsResultListHeader::NotifyFeaturedToggled(bool inOn, bool inRefresh)
{
    for (IListener* listener : std::set<IListener*>(mPresetListeners))
        listener->OnFeaturedToggled(inOn, inRefresh);
}

void PresetsResultListHeader::SetPresetCounts(int inSelected, int inTotal)
{
    mTitle = FormatPresetCounts(inSelected, inTotal);
    mNumSelectedText(mTitle);
    // This text depends on the total alone: for 12 selected of 240 it reads "Show results (240)".
    mNumSelectedShowResultsText("Show results (" + std::to_string(inTotal) + ")");
    repaint();
}

// Puts the name and type columns back to their first option and makes column 0 the sort column. An
// argument of -1 leaves the third column's option alone and sends no notification; 1 selects
// "BANK" there.
void PresetsResultListHeader::ResetSort(int inThirdColumnLabel)
{
    for (std::size_t i = 0; i < std::min<std::size_t>(2, mColumns.size()); ++i)
    {
        ResultListColumn& column = mColumns[i];
        column.mOptionIndex = 0;
        column.mLabel = column.mOptions.empty() ? std::string() : column.mOptions.front();
        if (column.mSortButton != nullptr)
            column.mSortButton->SetToggleState(false);
    }
    if (inThirdColumnLabel != -1)
    {
        if (mColumns.size() >= 3)
        {
            ResultListColumn& third = mColumns[2];
            if (inThirdColumnLabel >= 0 && inThirdColumnLabel < static_cast<int>(third.mOptions.size()))
            {
                third.mOptionIndex = static_cast<unsigned>(inThirdColumnLabel);
                third.mLabel = third.mOptions[third.mOptionIndex];
            }
            else
                third.mOptionIndex = 0;
        }
        NotifyColumnSelected(2, inThirdColumnLabel, false);
    }
    if (!mTwoColumns && mColumns.size() >= 3 && mColumns[2].mSortButton != nullptr)
        mColumns[2].mSortButton->SetToggleState(false);
    SetSortColumn(0);
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
