/*
 * Two widgets show one undo history, reached through an IUndoSystemGetter that they keep and query
 * at each use. A change in the history arrives as UndoSystemChanged and rebuilds the tooltips or
 * the rows; a click goes the other way as Undo, Redo or GoTo. In the list, mUpdating separates a
 * selection made to show the position from one made by the user. Without a getter or a history
 * both widgets still work, with disabled buttons or a single row.
 */
#include "widgets/display/UndoSystemDisplay.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/Button.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The builder's lasting getter: the displays stay registered until they are
// destroyed, which in the editor is after the builder.
IUndoSystemGetter* LastingGetterOf(DeclarativeUI::UIBuilder& ioBuilder)
{
    // A builder that does not implement IUndoSystemGetter gives null, which the displays accept as
    // having no history.
    auto* getter = dynamic_cast<IUndoSystemGetter*>(&ioBuilder);
    return getter != nullptr ? getter->GetLastingGetter() : nullptr;
}

// Covers both a missing getter and a getter without a history, so callers have a single null to
// test.
IUndoSystem* HistoryOf(IUndoSystemGetter* inUndo)
{
    return inUndo != nullptr ? inUndo->GetUndoSystem() : nullptr;
}
} // namespace

// -- Buttons ----------------------------------------------------------------------------------

UndoSystemDisplay::UndoSystemDisplay(const std::string& inName, IUndoSystemGetter* inUndo)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mUndo(inUndo)
{
}

// The button pointers are still null when UpdateAfterChildrenLoading did not run or threw part
// way, and mRegistered tells whether there is a listener to take back.
UndoSystemDisplay::~UndoSystemDisplay()
{
    for (Button* button : {mUndoButton, mRedoButton, mHistoryButton})
        if (button != nullptr)
            button->RemoveListener(this);
    if (mRegistered && mUndo != nullptr)
        mUndo->RemoveUndoListener(this);
}

std::unique_ptr<SmartComponent> UndoSystemDisplay::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    auto display = std::make_unique<UndoSystemDisplay>(inName, LastingGetterOf(ioBuilder));
    const int length = XMLUtils::GetAttributeWithMax<int>("tooltip-max-length", &inNode, shared.GetStyleNode(inNode),
                                                          150, shared.mDoubleConstants);
    // A negative length becomes 0 here; cast directly it would wrap to a huge size and no tooltip
    // would be cut.
    display->SetTooltipMaxLength(static_cast<std::size_t>(std::max(length, 0)));
    return display;
}

void UndoSystemDisplay::SetTooltipMaxLength(std::size_t inLength)
{
    mTooltipMaxLength = inLength;
    // Leaves room for the three dots: 150 gives 147. The cut length does not go below 3, and the
    // test before the subtraction keeps an unsigned value from wrapping.
    mCutLength = std::max<std::size_t>(inLength >= 3 ? inLength - 3 : 0, 3);
}

std::string UndoSystemDisplay::FitTooltip(const std::string& inText) const
{
    if (inText.size() < mTooltipMaxLength)
        return inText;
    // With the maximum at 150, a text of 150 bytes or more becomes 147 plus the dots. With a
    // maximum of 4 the cut length is 3, and "Redo" becomes "Red...".
    return inText.substr(0, std::min(inText.size(), mCutLength)) + "...";
}

void UndoSystemDisplay::UpdateAfterChildrenLoading()
{
    // The display is made of its three buttons; one that is missing or is
    // no button leaves nothing to show the history with.
    auto find = [this](const char* inName) {
        auto* button = dynamic_cast<Button*>(FindChild(inName, false));
        if (button == nullptr)
            KYV_THROW("UndoSystemDisplay ", getName().toStdString(), ": a Button child named ", inName, " is required");
        button->AddListener(this);
        return button;
    };
    // Each pointer is stored before the next lookup, so when a later one throws the destructor
    // still detaches from the buttons already found.
    mUndoButton = find("Undo");
    mRedoButton = find("Redo");
    mHistoryButton = find("ShowHistory");
    // The flag keeps a repeated call from adding this listener twice, as the destructor removes it
    // once.
    if (mUndo != nullptr && !mRegistered)
    {
        mUndo->AddUndoListener(this);
        mRegistered = true;
    }
    UpdateFromUndoSystem();
}

void UndoSystemDisplay::UpdateFromUndoSystem()
{
    // Nothing can be shown until the buttons have been found.
    if (mUndoButton == nullptr || mRedoButton == nullptr)
        return;
    IUndoSystem* history = HistoryOf(mUndo);
    const bool canUndo = history != nullptr && history->CanUndo();
    const bool canRedo = history != nullptr && history->CanRedo();
    mUndoButton->setEnabled(canUndo);
    mRedoButton->setEnabled(canRedo);
    const int position = history != nullptr ? history->GetCurrentIndex() : 0;
    std::string undo = "Undo";
    // The entry at the current index is the change that undo takes back, and the one after it is
    // what redo brings: at index 3 the tooltips name entries 3 and 4. The name is asked for only
    // when the step is possible, so the index is not used past either end.
    if (canUndo && !mUndoButton->mTooltipOnlyParamName)
        undo += " \"" + history->GetEntryName(position) + "\"";
    std::string redo = "Redo";
    if (canRedo && !mRedoButton->mTooltipOnlyParamName)
        redo += " \"" + history->GetEntryName(position + 1) + "\"";
    mUndoButton->mTooltip = FitTooltip(undo);
    mRedoButton->mTooltip = FitTooltip(redo);
}

void UndoSystemDisplay::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    IUndoSystem* history = HistoryOf(mUndo);
    if (history == nullptr)
        return;
    if (inComponent == mUndoButton)
    {
        history->Undo();
        // The button acts once per click, so it is switched back off and does not stay lit.
        mUndoButton->SetToggleState(false);
    }
    else if (inComponent == mRedoButton)
    {
        history->Redo();
        mRedoButton->SetToggleState(false);
    }
}

void UndoSystemDisplay::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The tooltips are rebuilt on entering a button, so their text is current when it is about to
    // be shown.
    if (inComponent == mUndoButton || inComponent == mRedoButton || inComponent == mHistoryButton)
        UpdateFromUndoSystem();
}

// -- History list ---------------------------------------------------------------------------------

UndoSystemDisplayList::UndoSystemDisplayList(const std::string& inName, const ResultListStyle& inStyle,
                                             IUndoSystemGetter* inUndo)
    : ResultList(inName, inStyle, *this), mUndo(inUndo)
{
    if (mUndo != nullptr)
        mUndo->AddUndoListener(this);
    SetColumn(1.0f, 0.005f, juce::Justification::centredLeft);
    // One row per state and no blank row after the newest.
    mExtraRows = 0;
}

UndoSystemDisplayList::~UndoSystemDisplayList()
{
    if (mUndo != nullptr)
        mUndo->RemoveUndoListener(this);
}

std::unique_ptr<SmartComponent> UndoSystemDisplayList::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ResultListStyle style = GetResultListAttribute(inNode, inName, shared);
    auto list = std::make_unique<UndoSystemDisplayList>(inName, style, LastingGetterOf(ioBuilder));
    // The listener reports only later changes, so the first filling is done here.
    list->UpdateRows();
    list->SetTextGradient(XMLUtils::GetBoolAttribute("text-gradient", &inNode, shared.GetStyleNode(inNode), true));
    return list;
}

void UndoSystemDisplayList::UpdateRows()
{
    IUndoSystem* history = HistoryOf(mUndo);
    const int position = history != nullptr ? history->GetCurrentIndex() : 0;
    const int size = history != nullptr ? history->GetNumTransactions() : 0;
    // A history of 3 transactions has 4 states, row 0 being the one before the first change.
    // Without a history one row remains.
    mRowRecords.resize(static_cast<std::size_t>(size) + 1);
    for (int k = 0; k <= size; ++k)
        mRowRecords[static_cast<std::size_t>(k)].mName =
            history != nullptr ? history->GetEntryName(k) : "Initial State";
    // Showing the history's position is no request to move it.
    mUpdating = true;
    SetSelectedRows({position}, true);
    mUpdating = false;
    UpdateContent();
    // Leaves two rows of context above the current one: position 7 scrolls to row 5, and positions
    // up to 2 scroll to the top.
    ScrollToY(GetRowY(std::max(position - 2, 0)));
}

void UndoSystemDisplayList::NotifySelectionChanged(const std::vector<int>& inRows)
{
    ResultList::NotifySelectionChanged(inRows);
    IUndoSystem* history = HistoryOf(mUndo);
    // Only a single row chosen by the user moves the history. An empty or multiple selection names
    // no one state, and the selection made by UpdateRows would send the history where it already
    // is.
    if (mUpdating || history == nullptr || inRows.size() != 1)
        return;
    // Row and state index are the same, since UpdateRows names row k after entry k.
    history->GoTo(static_cast<std::uint32_t>(inRows.front()));
}

void UndoSystemDisplayList::AdjustRowColours(juce::Colour& ioText, juce::Colour& /*ioSecond*/, int inRow)
{
    if (!mTextGradient)
        return;
    const auto rows = static_cast<float>(mRowRecords.size());
    // Brightness rises from 0.6 at the oldest row to full at the newest: with 5 rows, row 2 gets
    // 0.8. A single row keeps its colour, which also avoids dividing by zero.
    const float factor = rows > 1.0f ? 0.6f + 0.4f * static_cast<float>(inRow) / (rows - 1.0f) : 1.0f;
    ioText = ioText.withBrightness(std::min(1.0f, ioText.getBrightness() * factor));
}

void RegisterUndoDisplayWidgets()
{
    UIBuilder::RegisterWidgetCreator("undosystemdisplay", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle, bool& /*ioChildren*/) {
        return UndoSystemDisplay::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("undosystemdisplaylist", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inTitle, bool& /*ioChildren*/) {
        return UndoSystemDisplayList::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
