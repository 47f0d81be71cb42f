// The undo history in the editor: a container of "Undo", "Redo" and
// "ShowHistory" buttons whose tooltips name the change they act on, and a
// list of every state of the history with the current one selected, where a
// click moves the history to that state. Both follow the history through its
// listener.
#pragma once

#include "IUndoSystem.h"
#include "widgets/ResultList.h"

#include "DeclarativeUI/ISmartComponentListener.h"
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
class Button;

class UndoSystemDisplay : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IUndoSystem::Listener
{
public:
    UndoSystemDisplay(const std::string& inName, IUndoSystemGetter* inUndo);
    ~UndoSystemDisplay() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SetTooltipMaxLength(std::size_t inLength);
    // Cut at the cut length and "..." when the text is the maximum length or longer.
    std::string FitTooltip(const std::string& inText) const;

    void UpdateAfterChildrenLoading() override;
    void UpdateFromUndoSystem();
    void UndoSystemChanged() override { UpdateFromUndoSystem(); }
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    Button* GetUndoButton() const { return mUndoButton; }
    Button* GetRedoButton() const { return mRedoButton; }

private:
    IUndoSystemGetter* mUndo;
    bool mRegistered = false;
    Button* mUndoButton = nullptr;
    Button* mRedoButton = nullptr;
    Button* mHistoryButton = nullptr;
    std::size_t mTooltipMaxLength = 150;
    std::size_t mCutLength = 147;
};

struct SUndoSystemDisplayListRow
{
    std::string mName;
};

class UndoSystemDisplayList : public ResultList, public SRows<SUndoSystemDisplayListRow>, public IUndoSystem::Listener
{
public:
    UndoSystemDisplayList(const std::string& inName, const ResultListStyle& inStyle, IUndoSystemGetter* inUndo);
    ~UndoSystemDisplayList() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The name of the state at that row; empty off the rows.
    std::string GetRowText(std::size_t inRow) const { return GetCellText(static_cast<int>(inRow), 0); }
    void UpdateRows();
    void UndoSystemChanged() override { UpdateRows(); }
    void SetTextGradient(bool inOn) { mTextGradient = inOn; }

protected:
    void AdjustRowColours(juce::Colour& ioText, juce::Colour& ioSecond, int inRow) override;
    void NotifySelectionChanged(const std::vector<int>& inRows) override;
    std::string GetRecordText(const SUndoSystemDisplayListRow& inRow, int inColumn) const override
    {
        return inColumn == 0 ? inRow.mName : std::string();
    }

private:
    bool mTextGradient = true;
    IUndoSystemGetter* mUndo;
    bool mUpdating = false;
};

void RegisterUndoDisplayWidgets();

} // namespace Vorlake::JuceVorlakeLib
