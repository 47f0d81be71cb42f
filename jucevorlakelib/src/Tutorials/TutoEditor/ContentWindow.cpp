#include "Tutorials/TutoEditor/ContentWindow.h"

#include "basictools/XmlTools.h"

#include <iterator>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{

namespace
{
// Exchanges two elements of one parent, every other child staying in place.
void SwapElements(XmlNode* ioFirst, XmlNode* ioSecond)
{
    XmlNode* parent = ioFirst->parent();
    if (parent == nullptr || parent != ioSecond->parent() || ioFirst == ioSecond)
        return;
    XmlNode* afterSecond = ioSecond->next_sibling();
    if (ioFirst->next_sibling() == ioSecond)
    {
        parent->remove_node(ioFirst);
        parent->insert_node(afterSecond, ioFirst);
        return;
    }
    XmlNode* afterFirst = ioFirst->next_sibling();
    parent->remove_node(ioFirst);
    parent->remove_node(ioSecond);
    parent->insert_node(afterFirst, ioSecond);
    parent->insert_node(afterSecond, ioFirst);
}
} // namespace

ContentWindow::ContentWindow(TutoEditorController& inController)
    : mController(&inController), mToolbar(std::make_unique<TutoEditorToolbar>(inController, *this)),
      mStepEditor(std::make_unique<TutoStepEditor>(inController))
{
    const juce::Colour button = mLookAndFeel.findColour(juce::TextButton::buttonColourId);
    mNewStepButton.setColour(juce::TextButton::buttonColourId, button);
    mNewStepButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(kNewStepOn));
    for (juce::TextButton* move : {&mMoveUpButton, &mMoveDownButton})
        move->setColour(juce::TextButton::buttonColourId, juce::Colour(kMoveColour));
    for (juce::TextButton* each : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
    {
        each->setLookAndFeel(&mLookAndFeel);
        each->addListener(this);
    }
    mViewport.setViewedComponent(&mStepList, false);
    mViewport.setScrollBarThickness(5);
    addAndMakeVisible(*mToolbar);
    addAndMakeVisible(*mStepEditor);
    addAndMakeVisible(mViewport);
    for (juce::TextButton* each : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        addAndMakeVisible(*each);
    mController->AddObserver(this);
    Update();
}

ContentWindow::~ContentWindow()
{
    // The controller goes right after this window and notifies nobody then;
    // leaving its list keeps a later notification from reaching a freed panel.
    mController->RemoveObserver(this);
    mController->RemoveObserver(mStepEditor.get());
    mViewport.setViewedComponent(nullptr, false);
    mRows.clear();
    for (juce::TextButton* each : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        each->setLookAndFeel(nullptr);
}

void ContentWindow::Update()
{
    mRows.clear();
    auto& steps = mController->GetSteps();
    const auto current = mController->GetCurrentStep();
    int number = 1;
    for (auto it = steps.begin(); it != steps.end(); ++it, ++number)
    {
        auto row = std::make_unique<TutoStepItem>(*mController, number, it->mTitle, it->GetId(), it == current);
        mStepList.addAndMakeVisible(*row);
        mRows.push_back(std::move(row));
    }
    mRowCount = static_cast<int>(mRows.size());
    const bool loaded = mController->IsLoaded();
    for (juce::Component* each :
         std::initializer_list<juce::Component*>{&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        each->setVisible(loaded);
    // While the toolbar asks for a name or a confirmation, the step editor
    // stays hidden behind it.
    mStepEditor->setVisible(loaded && mToolbar->GetState() == TutoEditorToolbar::kNormal);
    resized();
    repaint();
}

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mToolbar->setBounds(0, 0, w / 3, kToolbarHeight);
    mViewport.setBounds(0, kToolbarHeight, w / 3 - 20, h - 60);
    mStepList.setBounds(0, kToolbarHeight, w / 3 - 40, kRowHeight * mRowCount);
    for (int i = 0; i < static_cast<int>(mRows.size()); ++i)
        mRows[static_cast<std::size_t>(i)]->setBounds(20, kRowHeight * i, w / 3 - 60, kRowHeight);
    const int buttonWidth = w / 9 - 20;
    mNewStepButton.setBounds(20, h - kButtonHeight, buttonWidth, kButtonHeight);
    mMoveUpButton.setBounds(20 + buttonWidth, h - kButtonHeight, buttonWidth, kButtonHeight);
    mMoveDownButton.setBounds(20 + 2 * buttonWidth, h - kButtonHeight, buttonWidth, kButtonHeight);
    mStepEditor->setBounds(w / 3, 0, 2 * w / 3, h);
}

void ContentWindow::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackground);
}

void ContentWindow::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mNewStepButton)
    {
        mController->NewStep();
        Update();
    }
    else if (inButton == &mMoveUpButton)
        MoveCurrentStep(false);
    else if (inButton == &mMoveDownButton)
        MoveCurrentStep(true);
}

// The two steps' screen elements change places, not a screen and whatever
// element follows it in the document: with a `set` between two screens the
// latter would swap the screen with the `set`, so the file would keep the old
// step order while the list shows the new one, and the tutorial would reopen
// in an order the author never saw.
void ContentWindow::MoveCurrentStep(bool inDown)
{
    if (!mController->HasCurrentStep())
        return;
    auto& steps = mController->GetSteps();
    const auto current = mController->GetCurrentStep();
    if (inDown)
    {
        const auto next = std::next(current);
        if (next == steps.end())
            return;
        SwapElements(current->GetElement(), next->GetElement());
        // The current step goes after the next one; the iterator stays valid.
        steps.splice(std::next(next), steps, current);
    }
    else
    {
        if (current == steps.begin())
            return;
        const auto previous = std::prev(current);
        SwapElements(previous->GetElement(), current->GetElement());
        steps.splice(previous, steps, current);
    }
    mController->NotifyObservers();
    mController->RefreshStepComponents();
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
