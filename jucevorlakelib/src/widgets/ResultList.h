// A scrolling list of text rows with single selection, and an LED image bound
// to one parameter: as far as the undo history list and the dispersion panel
// use them (rows from a rows model, a selected row, row colours, a row's y,
// listeners told of the selection; an LED with two colours).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// The rows a list shows.
class IResultRows
{
public:
    virtual ~IResultRows() = default;
    virtual std::size_t GetRowCount() const = 0;
    // Empty for an index out of range.
    virtual std::string GetRowText(std::size_t inRow) const = 0;
};

template <class Row>
class SRows : public IResultRows
{
};

// The look of a list's rows.
struct ResultListStyle
{
    int mRowHeight = 20;
    float mFontSize = 14.0f;
    int mTextMargin = 4;
    juce::Colour mTextColour{0xFFE0E0E0u};
    juce::Colour mSecondColour{0xFFA0A0A0u};
    juce::Colour mSelectedRowColour{0xFF2F5F8Fu};
    juce::Colour mSelectedTextColour{0xFFFFFFFFu};
    juce::Colour mHoverRowColour{0x30FFFFFFu};
};

class ResultList : public DeclarativeUI::SmartComponent
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void ResultListSelectionChanged(ResultList& ioList, const std::vector<int>& inRows) = 0;
    };

    ResultList(const std::string& inName, const ResultListStyle& inStyle, IResultRows& inRows);
    // "row-height", "row-font-size", "row-text-margin", "row-text-color",
    // "row-second-color", "selected-row-color", "selected-row-text-color",
    // "hover-row-color" of the node or its style.
    static ResultListStyle GetResultListAttribute(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    void SetColumn(float inFirst, float inSecond, juce::Justification inJustification);
    // Selects the rows (indices out of range dropped); with inNotify the
    // selection change runs.
    void SetSelectedRows(const std::vector<int>& inRows, bool inNotify);
    const std::vector<int>& GetSelectedRows() const { return mSelected; }
    // Re-reads the rows, repaints and emits "ListChanged".
    void UpdateContent();
    int GetRowY(int inRow) const;
    void ScrollToY(int inY);
    int GetScrollY() const { return mScrollY; }
    int GetRowAt(int inY) const;
    void AddResultListListener(IListener* inListener) { mListeners.push_back(inListener); }
    const ResultListStyle& GetStyle() const { return mStyle; }
    // The colours a row is painted with (after the hook and the selection).
    void GetRowColours(int inRow, juce::Colour& outText, juce::Colour& outSecond, juce::Colour& outBackground);

    void PaintContent(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;

protected:
    // Called for each row before it is painted; selected and hovered rows
    // get their own colours afterwards.
    virtual void ColourRow(juce::Colour& /*ioText*/, juce::Colour& /*ioSecond*/, int /*inRow*/) {}
    // Tells the listeners; derived lists act on the selection after it.
    virtual void SelectionChanged(const std::vector<int>& inRows);

    IResultRows& mRows;

private:
    int MaxScroll() const;

    ResultListStyle mStyle;
    std::vector<int> mSelected;
    int mHovered = -1;
    int mScrollY = 0;
    juce::Justification mJustification = juce::Justification::centredLeft;
    std::vector<IListener*> mListeners;
    DeclarativeUI::SignalOf<void()> mListChanged;
};

// A light bound to one parameter: an image faded by the value, or two
// ellipses whose inner one takes the value as its opacity. Nothing is drawn
// until the parameter has been read once.
class Led : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Led(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The outer (background) and inner (foreground) colours.
    void SetColours(juce::Colour inOff, juce::Colour inOn);
    bool IsOn() const { return mValueReceived && Value() > 0.5f; }
    bool HasValue() const { return mValueReceived; }
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    float Value();
    float Value() const { return const_cast<Led*>(this)->Value(); }

    int mParamId;
    bool mValueReceived = false;
    bool mHasImage = false;
};

} // namespace Vorlake::JuceVorlakeLib
