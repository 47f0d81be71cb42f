// The "layout" action: stacks the children of one container along one axis,
// with fixed, ratio-keeping and weighted items, and wraps the container
// around them unless its main length is fixed. The animated layouts reuse its
// reading and its passes.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Slots.h"
#include "DeclarativeUI/XMLUtils.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SmartComponent;
class SShared;
class TabbedGroup;
class UIBuilder;
} // namespace DeclarativeUI

struct LayoutItem
{
    DeclarativeUI::SmartComponent* mComponent = nullptr;
    bool mFixed = false;
    bool mKeepRatio = false;
    bool mForceUpdate = false;
    bool mNeverResize = false;
    std::int32_t mMinimum = 0;
    std::int32_t mMaximum = INT_MAX;
    // Main length in pixels; for flexible items also their weight.
    float mSize = 0.0f;
};

struct LayoutConfig
{
    DeclarativeUI::SmartComponent* mContainer = nullptr;
    std::vector<LayoutItem> mItems;
    DeclarativeUI::TabbedGroup* mTabbedGroup = nullptr;
    bool mHorizontal = false;
    bool mListenComps = true;
    std::int32_t mFixedHeight = -1;
    std::int32_t mFixedWidth = -1;
};

class Layout : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    // Reads a "layout" element; inDefaultContainer serves when it names no
    // "component". Throws CException on any error of the element.
    static LayoutConfig ReadConfig(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                   DeclarativeUI::SmartComponent* inDefaultContainer);
    // Appends the item of one child element of the layout to ioConfig.
    static void ReadItem(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, LayoutConfig& ioConfig);

    Layout(const std::string& inTitle, LayoutConfig inConfig);
    ~Layout() override;

    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    bool CanChangeVisibility(DeclarativeUI::SmartComponent* inComponent, bool inVisible) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnAllGUILoaded() override;

    virtual void PerformLayout(bool inFillCross);
    virtual void ResizeLayout(DeclarativeUI::SmartComponent* inComponent);
    virtual void SetComponentBounds(DeclarativeUI::SmartComponent* inChild, int inX, int inY, int inWidth,
                                    int inHeight);
    virtual void SetContainerSize(int inWidth, int inHeight);
    virtual std::int32_t GetTotalHeight();
    virtual std::int32_t GetTotalWidth();

    const std::vector<LayoutItem>& GetItems() const { return mItems; }
    DeclarativeUI::SmartComponent* GetContainer() const { return mContainer; }
    bool IsHorizontal() const { return mHorizontal; }

protected:
    int MainLength(const DeclarativeUI::SmartComponent& inComponent) const;
    int CrossLength(const DeclarativeUI::SmartComponent& inComponent) const;
    // The fixed length of the main axis, -1 when none.
    std::int32_t FixedMain() const { return mHorizontal ? mFixedWidth : mFixedHeight; }
    // A fixed item's length: its current one, or its declared one at its scale.
    float FixedItemLength(const LayoutItem& inItem) const;
    float VisibleSizeSum() const;
    // The fixed length of that dimension, else the children's extent in it.
    std::int32_t TotalLength(bool inWidth) const;
    // Sets the container's main length, keeping its cross length.
    void SetContainerMainLength(int inLength);

    bool mInitialPlacement = false;
    bool mHorizontal = false;
    std::int32_t mFixedHeight = -1;
    std::int32_t mFixedWidth = -1;
    bool mListenComps = true;
    bool mPlacing = false;
    bool mSelfResizing = false;
    DeclarativeUI::SmartComponent* mContainer = nullptr;
    std::vector<LayoutItem> mItems;
    DeclarativeUI::TabbedGroup* mTabbedGroup = nullptr;
};

// Registers the creators of the layout and animation actions with the UI
// builder's action factory.
void RegisterLayoutActions();

} // namespace Vorlake::JuceVorlakeLib
