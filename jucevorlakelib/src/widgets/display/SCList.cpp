#include "widgets/display/SCList.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kPageStep = 4;
}

SCList::SCList(const std::string& inName) : SmartComponent(inName)
{
    RegisterSignal<void(const std::string&, int)>("ItemSelected", &mItemSelected);
    setWantsKeyboardFocus(true);
}

SCList::~SCList()
{
    for (SmartComponent* item : mItems)
        item->RemoveListener(this);
}

void SCList::UpdateAfterChildrenLoading()
{
    for (SmartComponent* item : mItems)
        item->RemoveListener(this);
    mItems.clear();
    for (const LayoutRecord& record : GetChildRecords())
        if (record.mChild != nullptr)
        {
            mItems.push_back(record.mChild.get());
            record.mChild->AddListener(this);
        }
}

SmartComponent* SCList::GetItem(int inIndex) const
{
    return inIndex >= 0 && inIndex < GetItemCount() ? mItems[static_cast<std::size_t>(inIndex)] : nullptr;
}

int SCList::IndexOf(const SmartComponent* inItem) const
{
    const auto found = std::find(mItems.begin(), mItems.end(), inItem);
    return found == mItems.end() ? -1 : static_cast<int>(found - mItems.begin());
}

bool SCList::IsSelected(int inIndex) const
{
    return std::find(mSelected.begin(), mSelected.end(), inIndex) != mSelected.end();
}

void SCList::Notify(int inIndex, bool inNotify)
{
    if (inNotify)
        if (SmartComponent* item = GetItem(inIndex))
            mItemSelected(item->getName().toStdString(), inIndex);
    OnSelectionChanged();
}

void SCList::SelectItem(int inIndex, bool inNotify)
{
    if (GetItem(inIndex) == nullptr)
    {
        if (mAllowEmptySelection)
        {
            mSelected.clear();
            mKeyboardItem = -1;
            Notify(-1, inNotify);
        }
        return;
    }
    mSelected = {inIndex};
    mKeyboardItem = inIndex;
    Notify(inIndex, inNotify);
}

void SCList::ToggleItem(int inIndex, bool inNotify)
{
    if (!mAllowMultipleSelection || GetItem(inIndex) == nullptr)
    {
        SelectItem(inIndex, inNotify);
        return;
    }
    const auto found = std::find(mSelected.begin(), mSelected.end(), inIndex);
    if (found != mSelected.end())
    {
        if (mSelected.size() == 1 && !mAllowEmptySelection)
            return;
        mSelected.erase(found);
    }
    else
    {
        mSelected.push_back(inIndex);
        if (!mMultiSelectOrder)
            std::sort(mSelected.begin(), mSelected.end());
    }
    mKeyboardItem = inIndex;
    Notify(inIndex, inNotify);
}

bool SCList::keyPressed(const juce::KeyPress& inKey)
{
    int step = 0;
    if (inKey.isKeyCode(juce::KeyPress::upKey))
        step = -1;
    else if (inKey.isKeyCode(juce::KeyPress::downKey))
        step = 1;
    else if (inKey.isKeyCode(juce::KeyPress::pageUpKey))
        step = -kPageStep;
    else if (inKey.isKeyCode(juce::KeyPress::pageDownKey))
        step = kPageStep;
    if (step == 0 || mItems.empty())
        return SmartComponent::keyPressed(inKey);
    SelectItem(std::clamp(mKeyboardItem + step, 0, GetItemCount() - 1), true);
    return true;
}

void SCList::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    const int index = IndexOf(inComponent);
    if (index < 0)
        return;
    if (inEvent.mods.isCommandDown() || inEvent.mods.isCtrlDown())
        ToggleItem(index, true);
    else
        SelectItem(index, true);
}

} // namespace Vorlake::JuceVorlakeLib
