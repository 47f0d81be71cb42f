// The inspection panels of the debug tool window: the component mover (name
// and bounds of the selected component, moved by Shift+drag, arrow keys or
// typed bounds) and the parameter editor (the bound parameter, its value and
// a display name the developer notes down), built from rows of a label and a
// one-line text field.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Debug
{

// Turns a plain component into a panel title.
void SetupDebugTitle(DeclarativeUI::SmartComponent& ioTitle, juce::Component& ioParent, const std::string& inText);

class ComponentAttributeEditor : public DeclarativeUI::SmartComponent
{
public:
    explicit ComponentAttributeEditor(const std::string& inAttribute);

    DeclarativeUI::SmartComponent& GetLabel() { return mLabel; }
    juce::TextEditor& GetField() { return mField; }
    std::string GetFieldText() const { return mField.getText().toStdString(); }
    // The row's error (a bounds text that is no expression) shows in red
    // beside the field until the next accepted text.
    void SetError(const std::string& inMessage);
    const std::string& GetError() const { return mError; }
    void paintOverChildren(juce::Graphics& ioGraphics) override;

private:
    DeclarativeUI::SmartComponent mLabel;
    juce::TextEditor mField;
    std::string mError;
};

class DebugComponentEditor : public DeclarativeUI::ISmartComponentListener,
                             public DeclarativeUI::SmartComponent,
                             public juce::TextEditor::Listener
{
public:
    explicit DebugComponentEditor(const std::string& inName);
    ~DebugComponentEditor() override;

    // Attaches the panel to a component (null: detaches it) and shows its fields.
    void SetComponent(DeclarativeUI::SmartComponent* inComponent);
    DeclarativeUI::SmartComponent* GetComponent() const { return mComponent; }
    ComponentAttributeEditor* FindAttributeEditor(const std::string& inName) const;
    // The row's text as an arithmetic expression, truncated toward zero; 0 for
    // a missing row or an empty text. Throws CException for a text that is
    // not an expression.
    int GetAttributeInt(const std::string& inName) const;
    const std::vector<std::unique_ptr<ComponentAttributeEditor>>& GetRows() const { return mRows; }
    virtual void UpdateFields() = 0;

protected:
    ComponentAttributeEditor& AddRow(const std::string& inName);
    // Rows under the title, from y 50, 40 high, at least 350 wide.
    void LayoutRows();

    DeclarativeUI::SmartComponent* mComponent = nullptr;
    std::vector<std::unique_ptr<ComponentAttributeEditor>> mRows;
};

class SmartComponentMover : public DebugComponentEditor
{
public:
    explicit SmartComponentMover(const std::string& inName);
    ~SmartComponentMover() override;

    void UpdateFields() override;
    void OnMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioField) override;
    void LayoutChildren() override;

private:
    // Places the component and repaints its old and new place through the
    // parent (at the render scale, with the component's effect margins).
    void MoveTo(DeclarativeUI::SmartComponent& ioParent, int inX, int inY);

    DeclarativeUI::SmartComponent mTitle;
    juce::Point<int> mDragStart;
};

class SmartComponentParamEditor : public DebugComponentEditor
{
public:
    explicit SmartComponentParamEditor(const std::string& inName);
    ~SmartComponentParamEditor() override;

    void UpdateFields() override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioField) override;
    void textEditorFocusLost(juce::TextEditor& ioField) override;
    void LayoutChildren() override;
    // Notes the text as the current parameter's display name; the first note
    // of a parameter stays.
    void StoreDisplayName(const std::string& inText);
    const std::map<std::string, std::string>& GetDisplayNames() const { return mDisplayNames; }

private:
    std::string mCurrentParam;
    std::map<std::string, std::string> mDisplayNames;
    DeclarativeUI::SmartComponent mTitle;
};

} // namespace Vorlake::JuceVorlakeLib::Debug
