// A container of copies of one template child: copies are named after their
// index, the connections declared once for an item are made again inside
// every copy, and the copies stand in a column (flex layout) or in a grid
// that wraps at the container's width. Slots grow and shrink the list.
#pragma once

#include "widgets/Flex.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

struct DynaListAttributes
{
    struct Connection
    {
        std::string mSource;
        std::string mSignal;
        std::string mDestination;
        std::string mSlot;
    };
    enum DisplayMode
    {
        kVertical = 0,
        kGrid = 1
    };
    int mDisplayMode = kVertical;
    int mPadding = 0;
    std::string mTemplateName;
    int mInitialCount = 0;
    std::vector<Connection> mConnections;
};

class DynaList : public DeclarativeUI::Flex, public DynaListAttributes
{
public:
    DynaList(const std::string& inName, const DynaListAttributes& inAttributes);
    ~DynaList() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    // A grid places its copies itself: the flex pass runs for columns only.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    // A copy of a template of a kind this list does not know; none by default.
    virtual std::unique_ptr<DeclarativeUI::SmartComponent> CreateCustomClone(DeclarativeUI::SmartComponent& inTemplate,
                                                                             const std::string& inName);

    void SetItemCount(int inCount);
    void AddItem();
    void DeleteBack();
    void Relayout(int inFrom);
    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    DeclarativeUI::SmartComponent* GetItem(int inIndex) const;
    DeclarativeUI::SmartComponent* GetTemplate() const { return mTemplate; }

private:
    std::unique_ptr<DeclarativeUI::SmartComponent> Clone(DeclarativeUI::SmartComponent& inTemplate,
                                                         const std::string& inPrefix);
    DeclarativeUI::SmartComponent* FindPrefixed(DeclarativeUI::SmartComponent& inCopy, const std::string& inName) const;
    void RemoveLast();
    void RelayoutFromLast();

    DeclarativeUI::SmartComponent* mTemplate = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mItems;
    bool mRelayouting = false;
};

// The "sclist" and "dynalist" tags.
void RegisterListWidgets();

} // namespace Vorlake::JuceVorlakeLib
