// A concrete list and header over generated text rows, for tests, the UI
// probe and benchmarks: the base list and header are never built by a tag of
// their own. "textresultlist" has "rows" rows of two cells ("Row k", "k");
// "textresultlistheader" has two columns labelled "Name" and "Index", the
// second with the options "Index" and "Reverse". Both read the list
// attribute record; the ratios are 0.7 and 0.3.
#pragma once

#include "DeclarativeUI/Builder/ParameterModel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/ResultList.h"

#include <memory>
#include <string>

namespace kyvtest
{
using Vorlake::JuceVorlakeLib::ISRows;
using Vorlake::JuceVorlakeLib::ResultList;
using Vorlake::JuceVorlakeLib::ResultListAttributes;
using Vorlake::JuceVorlakeLib::ResultListColumn;
using Vorlake::JuceVorlakeLib::ResultListHeader;

inline void FillTextColumns(std::vector<ResultListColumn>& ioColumns)
{
    ioColumns.resize(2);
    ioColumns[0].mLabel = "Name";
    ioColumns[0].mWidthRatio = 0.7f;
    ioColumns[0].mMarginRatio = 0.02f;
    ioColumns[1].mLabel = "Index";
    ioColumns[1].mOptions = {"Index", "Reverse"};
    ioColumns[1].mWidthRatio = 0.3f;
    ioColumns[1].mMarginRatio = 0.02f;
}

class TextRows : public ISRows
{
public:
    std::size_t GetRowCount() const override { return mCount; }
    std::string GetCellText(int inRow, int inColumn) const override
    {
        if (inRow < 0 || inRow >= static_cast<int>(mCount))
            return {};
        if (inRow < static_cast<int>(mOverrides.size()) && !mOverrides[static_cast<std::size_t>(inRow)].empty())
            return inColumn == 0 ? mOverrides[static_cast<std::size_t>(inRow)] : std::to_string(inRow);
        return inColumn == 0 ? "Row " + std::to_string(inRow) : std::to_string(inRow);
    }
    void OnRowsChanged() override {}

    std::size_t mCount = 0;
    // First cells that replace "Row k" ("-" for an empty first cell).
    std::vector<std::string> mOverrides;
};

// Each list and header shows its last event as its text ("click 2,1",
// "sort 1,0,1"), for the probe's "show".
class TextResultList : private TextRows, public ResultList, private ResultList::IListener
{
public:
    TextResultList(const std::string& inName, const ResultListAttributes& inAttributes, std::size_t inCount)
        : ResultList(inName, inAttributes, static_cast<TextRows&>(*this), {})
    {
        mCount = inCount;
        FillTextColumns(mColumns);
        AddResultListListener(this);
    }
    void OnItemClicked(int inRow, int inType) override
    {
        SetText("click " + std::to_string(inRow) + "," + std::to_string(inType));
    }
    void OnSelectionChanged(const std::vector<int>& inRows) override
    {
        std::string text = "sel";
        for (const int row : inRows)
            text += " " + std::to_string(row);
        SetText(text);
    }
    // Replaces the row count, as a derived list does after a new search.
    void SetRowCount(std::size_t inCount)
    {
        mCount = inCount;
        RowsChanged();
    }
    TextRows& Rows() { return *this; }
    std::string GetCellText(int inRow, int inColumn) const override
    {
        const std::string text = TextRows::GetCellText(inRow, inColumn);
        return text == "-" ? std::string() : text;
    }

    static std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
           const std::string& inName)
    {
        auto& shared = ioBuilder.GetShared();
        const ResultListAttributes attributes = GetResultListAttribute(inNode, shared);
        const auto rows = Vorlake::JuceVorlakeLib::DeclarativeUI::XMLUtils::GetAttributeWithMax<int>(
            "rows", &inNode, nullptr, 0, shared.mDoubleConstants);
        return std::make_unique<TextResultList>(inName, attributes, static_cast<std::size_t>(std::max(rows, 0)));
    }
};

class TextResultListHeader : public ResultListHeader, private ResultListHeader::IListener
{
public:
    TextResultListHeader(const std::string& inName, const ResultListAttributes& inAttributes)
        : ResultListHeader(inName, inAttributes)
    {
        FillTextColumns(mColumns);
        AddHeaderListener(this);
    }
    void OnSortChanged(int inColumn, int inOption, bool inDescending) override
    {
        SetText("sort " + std::to_string(inColumn) + "," + std::to_string(inOption) + "," + (inDescending ? "1" : "0"));
    }
    void SetTitles(const std::string& inTitle, const std::string& inSubtitle) { SetTitleTexts(inTitle, inSubtitle); }
};

// A builder that also knows the two tags.
class TextListsBuilder : public Vorlake::JuceVorlakeLib::DeclarativeUI::ModelUIBuilder
{
public:
    using ModelUIBuilder::ModelUIBuilder;

protected:
    std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override;
};

// The two tags, for a builder's custom-component hook; null for other tags.
inline std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>
CreateTextResultListWidget(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                           const std::string& inTitle)
{
    const std::string tag(XmlName(&inNode));
    if (tag == "textresultlist")
        return TextResultList::Create(ioBuilder, inNode, inTitle);
    if (tag == "textresultlistheader")
        return std::make_unique<TextResultListHeader>(
            inTitle, ResultList::GetResultListAttribute(inNode, ioBuilder.GetShared()));
    return nullptr;
}

inline std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>
TextListsBuilder::CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle)
{
    return CreateTextResultListWidget(*this, inNode, inTitle);
}

} // namespace kyvtest
