#include "MultiColumnBrowser/MCBSeparator.h"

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

void MCBSeparator::Place(const MCBSeparator& inTemplate, int inItemHeight, int inItemWidth, std::uint32_t inItemsPerRow)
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
        const std::int64_t row = (i + 1) / c;
        px = static_cast<int>((x + itemWidth) * ((i + 1) % c));
        py = static_cast<int>((row - 1) * a + row * y);
    }
    else if (c > 1)
        py = static_cast<int>((y + a) * ((i + 1) / c));
    else if (c == 1)
        py = static_cast<int>((i + 1) * a + i * h);
    setBounds(px, py, inTemplate.getWidth(), inTemplate.getHeight());
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
