// One list of the full-screen keyboard: a title, the items, the selection
// and a window of at most seven lines around it. The device keeps its own
// copy of the window: after the first full refresh only the lines that
// enter the window, or a bare selection update, are sent.
#pragma once

#include "Midi/Controllers/Orvex/OrvexFormat.h"

#include "basictools/Log.h"

#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib::OrvexFormat
{

// The visible lines of a list: items mFirst .. mEnd - 1.
struct ListWindow
{
    std::uint64_t mFirst = 0;
    std::uint64_t mEnd = 0;
};

// The selection is the fourth visible line, except near the ends.
inline ListWindow ComputeListWindow(std::uint64_t inCount, std::uint64_t inSelected)
{
    ListWindow window;
    window.mEnd = std::min<std::uint64_t>(inCount, std::max<std::uint64_t>(inSelected, 3) + 4);
    window.mFirst = std::max<std::uint64_t>(window.mEnd, 7) - 7;
    return window;
}

template <class T>
class ListScreen
{
public:
    static constexpr std::uint8_t kTitleId = 20;
    static constexpr std::uint8_t kTitleWithIconsId = 40;
    static constexpr std::uint8_t kAppendId = 21;
    static constexpr std::uint8_t kPrependId = 22;
    static constexpr std::uint64_t kJumpLines = 7;

    struct Item
    {
        std::string mText;
        T mValue{};
        std::optional<std::uint16_t> mIcon;
    };
    using Sender = std::function<void(const Bytes&)>;

    // The sender is given here, so that no message can find it empty.
    ListScreen(std::string inTitle, Sender inSender) : mTitle(std::move(inTitle)), mSender(std::move(inSender)) {}

    Bytes TitleMsg() const
    {
        Message message(HasSideIcons() ? kTitleWithIconsId : kTitleId);
        message.AddField(0, FieldValue::OfText(mTitle))
            .AddField(2, FieldValue::OfWord14(static_cast<std::uint16_t>(mItems.size())));
        return message.Serialize();
    }
    Bytes AppendMsg(const Item& inItem, std::optional<std::uint16_t> inSelection) const
    {
        return LineMsg(kAppendId, inItem, inSelection);
    }
    Bytes PrependMsg(const Item& inItem, std::optional<std::uint16_t> inSelection) const
    {
        return LineMsg(kPrependId, inItem, inSelection);
    }
    Bytes SelectionMsg(std::uint64_t inSelection) const
    {
        Message message(kAppendId);
        message.AddField(3, FieldValue::OfWord14(static_cast<std::uint16_t>(inSelection)));
        return message.Serialize();
    }

    void FullRefresh()
    {
        if (!mActive)
            return;
        const ListWindow window = ComputeListWindow(mItems.size(), mSelected);
        CLog::Write("controllers", kLogDebug, "Visible range [", window.mFirst, ", ", window.mEnd, "[");
        CLog::Write("controllers", kLogDebug, mTitle, " has side icon: ", mDefaultIcon.has_value() ? 1 : 0);
        Send(TitleMsg());
        for (std::uint64_t i = window.mFirst; i < window.mEnd; ++i)
            Send(AppendMsg(mItems[i], static_cast<std::uint16_t>(mSelected)));
    }

    void ScrollMsg(std::uint64_t inOld, std::uint64_t inNew)
    {
        if (inOld == inNew)
            return;
        if ((inOld > inNew ? inOld - inNew : inNew - inOld) >= kJumpLines)
        {
            FullRefresh();
            return;
        }
        const ListWindow before = ComputeListWindow(mItems.size(), inOld);
        const ListWindow after = ComputeListWindow(mItems.size(), inNew);
        std::optional<std::uint16_t> selection = static_cast<std::uint16_t>(inNew);
        if (inNew < inOld)
        {
            if (before.mFirst != after.mFirst && before.mFirst > 0)
            {
                for (std::uint64_t j = before.mFirst; j-- > after.mFirst;)
                {
                    Send(PrependMsg(mItems[j], selection));
                    selection.reset();
                }
                return;
            }
        }
        else if (before.mEnd < after.mEnd)
        {
            for (std::uint64_t i = before.mEnd; i < after.mEnd; ++i)
            {
                Send(AppendMsg(mItems[i], selection));
                selection.reset();
            }
            return;
        }
        Send(SelectionMsg(inNew));
    }

    void SetSelectedIndex(std::uint64_t inIndex)
    {
        if (mItems.empty())
            return;
        const std::uint64_t next = std::min<std::uint64_t>(inIndex, mItems.size() - 1);
        if (next == mSelected)
            return;
        const std::uint64_t old = mSelected;
        mSelected = next;
        ScrollMsg(old, next);
        mSelectionChanged(old, next);
    }

    // Moves the selection by encoder steps, stopping at both ends.
    void MoveSelection(std::int64_t inSteps)
    {
        if (mItems.empty())
            return;
        std::uint64_t target = 0;
        if (inSteps < 0)
            target =
                static_cast<std::uint64_t>(-inSteps) > mSelected ? 0 : mSelected - static_cast<std::uint64_t>(-inSteps);
        else
            target = std::min<std::uint64_t>(mSelected + static_cast<std::uint64_t>(inSteps), mItems.size() - 1);
        SetSelectedIndex(target);
    }

    void AddItem(Item inItem)
    {
        if (inItem.mIcon)
            mItemIconsSeen = true;
        mItems.push_back(std::move(inItem));
        const ListWindow window = ComputeListWindow(mItems.size(), mSelected);
        const std::uint64_t position = mItems.size() - 1;
        if (mActive && position >= window.mFirst && position < window.mEnd)
            FullRefresh();
    }
    // Fills the items without sending anything (a list filled at construction).
    void AddItemQuietly(Item inItem)
    {
        if (inItem.mIcon)
            mItemIconsSeen = true;
        mItems.push_back(std::move(inItem));
    }

    void ClearItems()
    {
        mItems.clear();
        mSelected = 0;
        mItemIconsSeen = false;
        FullRefresh();
    }

    bool HasSideIcons() const { return mItemIconsSeen || mDefaultIcon.has_value(); }
    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(std::string inTitle) { mTitle = std::move(inTitle); }
    const std::optional<std::uint16_t>& GetDefaultIcon() const { return mDefaultIcon; }
    void SetDefaultIcon(std::optional<std::uint16_t> inIcon) { mDefaultIcon = inIcon; }
    const std::vector<Item>& GetItems() const { return mItems; }
    std::uint64_t GetSelectedIndex() const { return mSelected; }
    bool IsActive() const { return mActive; }
    void SetActive(bool inActive) { mActive = inActive; }

    boost::signals2::signal<void(std::uint64_t, std::uint64_t)> mSelectionChanged;

private:
    Bytes LineMsg(std::uint8_t inId, const Item& inItem, std::optional<std::uint16_t> inSelection) const
    {
        Message message(inId);
        message.AddField(0, FieldValue::OfText(inItem.mText));
        if (const std::optional<std::uint16_t> icon = inItem.mIcon ? inItem.mIcon : mDefaultIcon)
            message.AddField(1, FieldValue::OfByte(static_cast<std::uint8_t>(*icon & 0xFF)));
        message.AddField(2, FieldValue::OfByte(0));
        if (inSelection)
            message.AddField(3, FieldValue::OfWord14(*inSelection));
        return message.Serialize();
    }
    void Send(const Bytes& inMessage)
    {
        if (!mActive)
            return;
        // An empty sender would throw std::bad_function_call out of the
        // controller's button or encoder message that asked for the list,
        // through the host's MIDI call, and end the host.
        if (!mSender)
        {
            CLog::Write("controllers", kLogError, "List ", mTitle, ": no sender, message ",
                        inMessage.empty() ? 0 : inMessage.front(), " dropped");
            return;
        }
        mSender(inMessage);
    }

    std::string mTitle;
    std::optional<std::uint16_t> mDefaultIcon;
    std::vector<Item> mItems;
    bool mActive = true;
    bool mItemIconsSeen = false;
    std::uint64_t mSelected = 0;
    Sender mSender;
};

} // namespace Vorlake::WrapperLib::OrvexFormat
