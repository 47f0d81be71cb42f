/*
 * Binds a debug panel to one chosen component and carries data both ways between that component
 * and a column of text rows. SetComponent registers the panel as the component's listener and then
 * calls the virtual UpdateFields, which fills the rows from the component. In the mover, the
 * component's mouse events, the arrow keys and the Return key change its bounds; in the parameter
 * editor, typed text ends in a map of notes and the controller is only read. The panels share
 * mComponent, a plain pointer they do not own, and mRows, whose entries are looked up by name.
 */
#include "debug/ComponentInspectors.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vorlake::JuceVorlakeLib::Debug
{
using namespace DeclarativeUI;

// The font size is divided by the render scale so that the title keeps its size on screen: at
// scale 2 it is set to 8, at scale 0.5 to 32. The floor of 0.01 keeps a zero scale from dividing
// by zero and caps the size at 1600. The parent does not take ownership of the title, so the
// caller keeps it as a member.
void SetupDebugTitle(SmartComponent& ioTitle, juce::Component& ioParent, const std::string& inText)
{
    ioTitle.SetTextColour(AColour::GetInstance()->GetColour("popupmenu-text"));
    // Sizes are given in screen pixels.
    ioTitle.GetTextDrawable().SetFontSize(16.0f / std::max(0.01f, ioTitle.GetRenderScale()));
    ioTitle.SetText(inText);
    ioParent.addAndMakeVisible(ioTitle);
}

// -- Rows -----------------------------------------------------------------------------------------

ComponentAttributeEditor::ComponentAttributeEditor(const std::string& inAttribute)
    : SmartComponent(inAttribute), mLabel(inAttribute + "_label")
{
    mLabel.SetText(inAttribute);
    mLabel.SetTextColour(AColour::GetInstance()->GetColour("popupmenu-text"));
    mLabel.setBounds(0, 0, 100, 40);
    // Starts where the label ends and reaches x 350, the minimum row width that LayoutRows grants.
    mField.setBounds(100, 10, 250, 20);
    addAndMakeVisible(mLabel);
    addAndMakeVisible(mField);
}

// An empty message clears the error. The text is drawn only in paintOverChildren, hence the
// repaint.
void ComponentAttributeEditor::SetError(const std::string& inMessage)
{
    mError = inMessage;
    repaint();
}

void ComponentAttributeEditor::paintOverChildren(juce::Graphics& ioGraphics)
{
    SmartComponent::paintOverChildren(ioGraphics);
    if (mError.empty())
        return;
    ioGraphics.setColour(juce::Colour(0xFFFF5050u));
    ioGraphics.setFont(12.0f);
    const int x = mField.getRight() + 6;
    ioGraphics.drawFittedText(mError, x, 0, std::max(0, getWidth() - x), getHeight(), juce::Justification::centredLeft,
                              2);
}

// -- Base -----------------------------------------------------------------------------------------

DebugComponentEditor::DebugComponentEditor(const std::string& inName)
    : ISmartComponentListener(inName), SmartComponent(inName)
{
}

// Unregisters through mComponent, so the component must still exist here. An owner that destroys
// the component first has to call SetComponent with null before doing so.
DebugComponentEditor::~DebugComponentEditor()
{
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

void DebugComponentEditor::SetComponent(SmartComponent* inComponent)
{
    if (inComponent != nullptr)
    {
        // A component replaced without a null first stops sending its
        // events here: left registered, it would call a panel that may be
        // gone before it (a crash) and its Shift+drags would move the new one.
        if (mComponent != nullptr && mComponent != inComponent)
            mComponent->RemoveListener(this);
        mComponent = inComponent;
        mComponent->AddListener(this);
    }
    else if (mComponent != nullptr)
    {
        mComponent->RemoveListener(this);
        mComponent = nullptr;
    }
    // Runs after a detach too, so each UpdateFields must cope with a null mComponent; both panels
    // then blank their rows.
    UpdateFields();
}

// Returns the first row whose component name matches exactly, or null. The name is the one given
// to AddRow.
ComponentAttributeEditor* DebugComponentEditor::FindAttributeEditor(const std::string& inName) const
{
    for (const auto& row : mRows)
        if (row->getName().toStdString() == inName)
            return row.get();
    return nullptr;
}

int DebugComponentEditor::GetAttributeInt(const std::string& inName) const
{
    const ComponentAttributeEditor* row = FindAttributeEditor(inName);
    if (row == nullptr)
        return 0;
    const std::string text = row->GetFieldText();
    if (text.empty())
        return 0;
    const double value = ArithmeticExpression::Evaluate(text, ConstantTable());
    // A value no int holds (1e20, inf, nan) is refused: casting it would be
    // undefined behaviour and give the component garbage bounds.
    if (!std::isfinite(value) || value > 1.0e9 || value < -1.0e9)
        KYV_THROW("Value out of range: ", text);
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. The limits checked above lie
    // within a 32-bit int.
    return static_cast<int>(value);
}

// The reference stays valid when later rows are added, because the vector moves only the pointers.
// The row is not yet a child of the panel: the caller has to make it visible.
ComponentAttributeEditor& DebugComponentEditor::AddRow(const std::string& inName)
{
    mRows.push_back(std::make_unique<ComponentAttributeEditor>(inName));
    return *mRows.back();
}

void DebugComponentEditor::LayoutRows()
{
    int y = 50;
    for (const auto& row : mRows)
    {
        // A row that is already wider than 350 keeps its width. Five rows land at y 50, 90, 130,
        // 170 and 210.
        row->setBounds(50, y, std::max(row->getWidth(), 350), 40);
        y += row->getHeight();
    }
}

// -- Mover ----------------------------------------------------------------------------------------

SmartComponentMover::SmartComponentMover(const std::string& inName)
    : DebugComponentEditor(inName), mTitle(inName + "_title")
{
    // These names are both the labels shown and the keys that UpdateFields and GetAttributeInt
    // look up, so a rename has to be made in all of them.
    for (const char* name : {"title", "x", "y", "w", "h"})
    {
        ComponentAttributeEditor& row = AddRow(name);
        row.GetField().addListener(this);
        addAndMakeVisible(row);
    }
    SetupDebugTitle(mTitle, *this, "Component Mover");
}

SmartComponentMover::~SmartComponentMover()
{
    // The rows belong to the base class and are still alive while this body runs.
    for (const auto& row : mRows)
        row->GetField().removeListener(this);
}

void SmartComponentMover::UpdateFields()
{
    const auto set = [this](const char* inRow, const juce::String& inText) {
        // The change notification does not write back to the component: the panel acts on the
        // Return key and does not override the text-changed callback.
        if (ComponentAttributeEditor* row = FindAttributeEditor(inRow))
            row->GetField().setText(inText, true);
    };
    if (mComponent == nullptr)
    {
        for (const char* name : {"title", "x", "y", "w", "h"})
            set(name, {});
        return;
    }
    set("title", mComponent->getName());
    set("x", juce::String(mComponent->getX()));
    set("y", juce::String(mComponent->getY()));
    set("w", juce::String(mComponent->getWidth()));
    set("h", juce::String(mComponent->getHeight()));
}

void SmartComponentMover::OnMouseDown(SmartComponent* /*inComponent*/, const juce::MouseEvent& inEvent)
{
    if (mComponent != nullptr)
    {
        if (inEvent.mods.isShiftDown())
        {
            // The wish for focus has to be set before the grab, or the focus would go to a field
            // instead of the panel and the arrow keys would not reach keyPressed.
            setWantsKeyboardFocus(true);
            grabKeyboardFocus();
            // Drags are measured from this position, not from the last step, so rounding does not
            // add up.
            mDragStart = mComponent->getPosition();
        }
        else
        {
            // Asked by a mover that no longer wants it, the focus goes on to
            // its first field (or up to its parent): the arrow keys stop
            // moving the component.
            setWantsKeyboardFocus(false);
            grabKeyboardFocus();
        }
    }
    // Replaces text that was typed but not confirmed with Return.
    UpdateFields();
}

void SmartComponentMover::OnMouseDrag(SmartComponent* /*inComponent*/, const juce::MouseEvent& inEvent)
{
    if (mComponent == nullptr || !inEvent.mods.isShiftDown())
        return;
    if (auto* parent = dynamic_cast<SmartComponent*>(mComponent->getParentComponent()))
    {
        const juce::Point<float> delta = inEvent.position - inEvent.mouseDownPosition;
        const int dx = juce::roundToInt(delta.x);
        const int dy = juce::roundToInt(delta.y);
        // With a parent 400 wide and a component 100 wide, a start at 250 dragged by 80 gives 330,
        // held at 300. The lower limit is applied last, so a component wider than its parent ends
        // at 0 and not at a negative x.
        int x = std::min(mDragStart.x + dx, parent->getWidth() - mComponent->getWidth());
        x = std::max(x, 0);
        int y = std::min(mDragStart.y + dy, parent->getHeight() - mComponent->getHeight());
        y = std::max(y, 0);
        MoveTo(*parent, x, y);
    }
    UpdateFields();
}

bool SmartComponentMover::keyPressed(const juce::KeyPress& inKey)
{
    if (mComponent == nullptr)
        return false;
    // A component taken out of its parent has no edges to stop at: reading
    // them would dereference a null parent (a crash).
    juce::Component* parent = mComponent->getParentComponent();
    if (parent == nullptr)
        return false;
    int x = mComponent->getX();
    int y = mComponent->getY();
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        y = std::max(
            0, std::min(y + (code == juce::KeyPress::upKey ? -1 : 1), parent->getHeight() - mComponent->getHeight()));
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        x = std::max(
            0, std::min(x + (code == juce::KeyPress::leftKey ? -1 : 1), parent->getWidth() - mComponent->getWidth()));
    else
        return false;
    // A parent of another type has no RepaintChildArea, so there the component is just moved.
    if (auto* smartParent = dynamic_cast<SmartComponent*>(parent))
        MoveTo(*smartParent, x, y);
    else
        mComponent->setTopLeftPosition(x, y);
    // The key counts as used even when the component already stands at the edge and does not move.
    return true;
}

void SmartComponentMover::MoveTo(SmartComponent& ioParent, int inX, int inY)
{
    // Taken before the move, as the repaint must also cover the place left behind: a 50 by 50
    // component going from x 10 to x 30 repaints an area 70 wide from x 10.
    const juce::Rectangle<int> before = mComponent->getBounds();
    mComponent->setTopLeftPosition(inX, inY);
    const juce::Rectangle<int> area = before.getUnion(mComponent->getBounds());
    ioParent.RepaintChildArea(*mComponent, area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

// Return in any row applies all four bounds together. An error appears on the row where Return was
// pressed, whichever text caused it.
void SmartComponentMover::textEditorReturnKeyPressed(juce::TextEditor& ioField)
{
    ComponentAttributeEditor* owner = nullptr;
    for (const auto& row : mRows)
        if (&row->GetField() == &ioField)
            owner = row.get();
    if (owner == nullptr || mComponent == nullptr)
        return;
    // A text that is no expression leaves the bounds as they are; the row
    // says why.
    for (const auto& row : mRows)
        row->SetError({});
    try
    {
        // All four texts are evaluated before setBounds, so a throw from the last one leaves the
        // component untouched. An empty text counts as 0, and the result is not held inside the
        // parent as drags and arrow keys are.
        const int x = GetAttributeInt("x");
        const int y = GetAttributeInt("y");
        const int w = GetAttributeInt("w");
        const int h = GetAttributeInt("h");
        mComponent->setBounds(x, y, w, h);
    }
    catch (const std::exception& error)
    {
        owner->SetError(error.what());
    }
}

void SmartComponentMover::LayoutChildren()
{
    mTitle.setBounds(25, 0, getWidth(), 50);
    LayoutRows();
}

// -- Parameter editor -----------------------------------------------------------------------------

SmartComponentParamEditor::SmartComponentParamEditor(const std::string& inName)
    : DebugComponentEditor(inName), mTitle(inName + "_title")
{
    AddRow("param");
    AddRow("val");
    // Only this row is listened to; text typed into the other two has no effect.
    AddRow("display_name").GetField().addListener(this);
    SetupDebugTitle(mTitle, *this, "Param Editor");
}

SmartComponentParamEditor::~SmartComponentParamEditor()
{
    if (ComponentAttributeEditor* row = FindAttributeEditor("display_name"))
        row->GetField().removeListener(this);
}

void SmartComponentParamEditor::UpdateFields()
{
    std::string param;
    std::string value;
    std::string displayName;
    // The cast yields null for a detached panel as well as for a component without controllers,
    // and both end with empty fields.
    auto* bound = dynamic_cast<IViewControlled*>(mComponent);
    if (bound != nullptr && bound->HasController())
    {
        // The main controller is the one -1 names. When its entry is unbound
        // while a later one is bound, asking for it would throw out of the
        // mouse callback (ending the program), and empty fields would tell
        // the developer that a bound widget has no parameter: the controller
        // the widget shows stands in.
        int id = -1;
        IBoundParameterController* controller = bound->FindParameterController(-1, id);
        if (controller == nullptr)
            controller = bound->GetShownController();
        if (controller != nullptr)
        {
            param = controller->GetName();
            const auto noted = mDisplayNames.find(param);
            // A name noted earlier takes precedence over the controller's own.
            displayName = noted != mDisplayNames.end() ? noted->second : controller->GetDisplayName();
            char text[48];
            std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(controller->GetNormalizedValue()));
            value = text;
            // Remembered as the key under which StoreDisplayName files the next note.
            mCurrentParam = param;
        }
    }
    const auto set = [this](const char* inRow, const std::string& inText) {
        if (ComponentAttributeEditor* row = FindAttributeEditor(inRow))
            row->GetField().setText(inText, true);
    };
    set("param", param);
    set("val", value);
    set("display_name", displayName);
}

void SmartComponentParamEditor::textEditorReturnKeyPressed(juce::TextEditor& ioField)
{
    StoreDisplayName(ioField.getText().toStdString());
}

// Leaving the field stores the text as Return does. When both happen in turn, the second call
// finds an entry and changes nothing.
void SmartComponentParamEditor::textEditorFocusLost(juce::TextEditor& ioField)
{
    StoreDisplayName(ioField.getText().toStdString());
}

void SmartComponentParamEditor::StoreDisplayName(const std::string& inText)
{
    if (mComponent == nullptr || mCurrentParam.empty())
        return;
    // emplace does not overwrite: after "Cutoff" has been noted, "Freq" for the same parameter is
    // dropped.
    mDisplayNames.emplace(mCurrentParam, inText);
}

void SmartComponentParamEditor::LayoutChildren()
{
    mTitle.setBounds(25, 0, getWidth(), 50);
    // The rows become children here, not in the constructor. Adding a row that is already a child
    // does not add it twice, so repeated layouts are harmless.
    for (const auto& row : mRows)
        addAndMakeVisible(*row);
    LayoutRows();
}

} // namespace Vorlake::JuceVorlakeLib::Debug
