// An operator's frequency as a musician reads it: the ratio to the note
// ("x 2.00", coarse times fine) or, in fixed mode, the frequency ("440 Hz").
// Bound by title to four parameters: "mode" (ratio or fixed), "coarse",
// "fine" and "fixed"; the text follows each of them. It edits them as the
// value fields do: a drag up or down steps the coarse ratio (Shift: the fine
// ratio) or, in fixed mode, the frequency, the whole range in 200 px (Shift
// ten times finer; the coarse list one item per few pixels near the press);
// a click takes the keyboard and a typed number opens a field in which a
// ratio ("2.5") or a frequency in Hz is typed, Return applies it.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class UIBuilder;
}

namespace Vorlake::KYV
{

class OperatorFrequency : public JuceVorlakeLib::DeclarativeUI::SmartComponent,
                          public JuceVorlakeLib::DeclarativeUI::IViewControlled,
                          private juce::TextEditor::Listener
{
public:
    enum Role
    {
        kMode,
        kCoarse,
        kFine,
        kFixed,
        kRoleCount
    };

    OperatorFrequency(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles);
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName);

    // "x 2.00" for a ratio of coarse times fine; the frequency with as many
    // decimals as keep three figures ("0.37 Hz", "55.0 Hz", "440 Hz").
    static std::string Text(bool inFixed, double inCoarse, double inFine, double inHertz);

    // A ratio as a coarse item (the largest at or under it, the smallest
    // else) times a fine factor in inFineMin..inFineMax.
    struct RatioParts
    {
        int mCoarseIndex = 0;
        double mFine = 1.0;
    };
    static RatioParts SplitRatio(double inRatio, const std::vector<double>& inCoarse, double inFineMin,
                                 double inFineMax);

    void UpdateViewFromModel(int inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusLost(FocusChangeType inCause) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void resized() override;
    // Applies a typed ratio (ratio mode) or frequency (fixed mode) as one
    // edit; false when the text holds no number.
    bool ApplyTypedText(const std::string& inText);
    bool IsEditing() const { return mEditor != nullptr && mEditor->isVisible(); }
    void UpdateAfterChildrenLoading() override;
    // The attribute pass rereads the text part of the look: show the value again.
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             JuceVorlakeLib::DeclarativeUI::SShared& ioShared) override;
    const std::string& GetShownText() const { return mShown; }

private:
    bool IsFixed();
    // The parameter a drag moves: coarse, fine (Shift) or fixed.
    int DragRole(bool inShift);
    void SetRoleValue(int inRole, float inNormalized);
    // The typing field, started with the text typed so far.
    void OpenEditor(const juce::String& inText);
    void CloseEditor();
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorFocusLost(juce::TextEditor& inEditor) override;

    // The leading number of the role's value text (its unit after it); 0 when unbound.
    double Number(int inRole);
    void Refresh();

    std::array<int, kRoleCount> mIds{};
    std::string mShown;
    // The drag under way: the role it moves and its value at the press.
    int mDragRole = -1;
    float mDragStart = 0.0f;
    bool mDragged = false;
    // Clicked: the next typed number opens the field.
    bool mFocused = false;
    std::unique_ptr<juce::TextEditor> mEditor;
};

} // namespace Vorlake::KYV
