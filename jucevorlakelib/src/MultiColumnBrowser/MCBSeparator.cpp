#include "MultiColumnBrowser/MCBSeparator.h"

#include "MultiColumnBrowser/IMCBBrowserItem.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Log.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

MCBSeparator::MCBSeparator(const std::string& inName, SShared* inShared)
    : SmartComponent(juce::String::fromUTF8(inName.c_str())), mShared(inShared)
{
}

MCBSeparator::~MCBSeparator() = default;

std::unique_ptr<SmartComponent> MCBSeparator::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    auto separator = std::make_unique<MCBSeparator>(inName, &ioBuilder.GetShared());
    separator->InitFromXml(inNode);
    return separator;
}

void MCBSeparator::InitFromXml(const XmlNode& inNode)
{
    if (mShared == nullptr)
        return;
    mListNames = mShared->GetStringListAttribute("list-names", &inNode, nullptr, ";");
    if (mListNames.empty())
        CLog::Write("GUI", kLogDebug, "Mandatory attribute ", "list-names",
                    " not found or is empty for component : ", getName().toStdString());
    mIsVertical = XMLUtils::GetBoolAttribute("is-vertical", &inNode, nullptr, false);
}

std::unique_ptr<MCBSeparator> MCBSeparator::Clone(const std::string& inName) const
{
    auto copy = std::make_unique<MCBSeparator>(inName, mShared);
    copy->mListNames = mListNames;
    copy->mIsVertical = mIsVertical;
    copy->setBounds(getBounds());
    copy->mXmlBounds = mXmlBounds;
    return copy;
}

void MCBSeparator::CopyStyleFrom(const MCBSeparator& inTemplate, bool inWithIndex)
{
    mIsVertical = inTemplate.mIsVertical;
    CopyLookFrom(inTemplate);
    const std::string name = inTemplate.getName().toStdString();
    setName(juce::String::fromUTF8((inWithIndex ? name + "_" + std::to_string(mItemIndex) : name).c_str()));
}

void MCBSeparator::Place(const MCBSeparator& inTemplate, int inItemHeight, int inItemWidth, std::uint32_t inItemsPerRow,
                         double inItemLeft, std::uint64_t inGaps)
{
    const double s = GetRenderScale();
    const auto b = inTemplate.getBounds().toDouble();
    const int x = static_cast<int>(std::floor(b.getX() * s));
    const int y = static_cast<int>(std::floor(b.getY() * s));
    const int h = static_cast<int>(std::floor(b.getHeight() * s));
    const int a = std::max(0, inItemHeight);
    const int itemWidth = std::max(0, inItemWidth);
    const auto i = static_cast<std::int64_t>(mItemIndex);
    const auto c = static_cast<std::int64_t>(inItemsPerRow);
    int px = x;
    int py = y;
    if (c > 1 && mIsVertical)
    {
        // In the gap right of its item, on that item's row, the template's
        // position an offset inside it. Taken from the items' own places:
        // x = (x + w) * ((i + 1) mod C) and y = (row - 1) * h + row * y put the
        // first row's lines one item height above the content (never seen)
        // and every later row's beside the row above, on items spaced
        // without the line's own width.
        const juce::Point<double> cell =
            IMCBBrowserItem::CellOrigin(inItemLeft, itemWidth, a, static_cast<std::int64_t>(i), inItemsPerRow, inGaps);
        px = static_cast<int>(cell.x) + itemWidth + x;
        py = static_cast<int>(cell.y) + y;
    }
    else if (c > 1)
    {
        // Below its row, in the gap the row separator's height leaves before
        // the next row: y = (y + h) * ((i + 1) div C) spaces the rows without
        // that gap, so from the second row on each line lies over the items
        // above it.
        const std::int64_t rowStart = i - i % c;
        const juce::Point<double> cell =
            IMCBBrowserItem::CellOrigin(inItemLeft, itemWidth, a, rowStart, inItemsPerRow, inGaps);
        py = static_cast<int>(cell.y) + a + y;
    }
    else if (c == 1)
        py = static_cast<int>((i + 1) * a + i * h);
    setBounds(px, py, inTemplate.getWidth(), inTemplate.getHeight());
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
