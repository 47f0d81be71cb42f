// The line drawn between two rows of the columns it names ("MCBItemseparator"):
// after a row, or, with "is-vertical", between the rows of one line of a
// column with several rows per line. The declared separator is a template;
// the columns clone it after each row.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

class MCBSeparator : public DeclarativeUI::SmartComponent
{
public:
    MCBSeparator(const std::string& inName, DeclarativeUI::SShared* inShared);
    ~MCBSeparator() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // "list-names" (logged when missing) and "is-vertical".
    void InitFromXml(const XmlNode& inNode);

    virtual std::unique_ptr<MCBSeparator> Clone(const std::string& inName) const;
    // Takes the declared separator's look and name ("<name>_<index>" for an index).
    void CopyStyleFrom(const MCBSeparator& inTemplate, bool inWithIndex);
    // Places the separator after its item: inItemHeight and inItemWidth are
    // scaled, inItemsPerRow the column's items per row; inItemLeft and inGaps
    // are what the column places its items with (a line between the items
    // of a row lies in the gap they leave).
    void Place(const MCBSeparator& inTemplate, int inItemHeight, int inItemWidth, std::uint32_t inItemsPerRow,
               double inItemLeft, std::uint64_t inGaps);

    const std::vector<std::string>& GetListNames() const { return mListNames; }
    bool IsVertical() const { return mIsVertical; }
    void SetItemIndex(std::uint64_t inIndex) { mItemIndex = inIndex; }
    std::uint64_t GetItemIndex() const { return mItemIndex; }

private:
    std::vector<std::string> mListNames;
    std::uint64_t mItemIndex = 0;
    bool mIsVertical = false;
    DeclarativeUI::SShared* mShared;
};

} // namespace Vorlake::JuceVorlakeLib
