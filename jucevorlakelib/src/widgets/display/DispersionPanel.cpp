#include "widgets/display/DispersionPanel.h"
#include "widgets/display/DispersionText.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/Button.h"
#include "widgets/Combobox.h"
#include "widgets/ResultList.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlTools.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
DispersionPanel::FileChooserProvider& ChooserProvider()
{
    static DispersionPanel::FileChooserProvider provider;
    return provider;
}

std::optional<std::string> ChooseFile(const std::string& inTitle, bool inSave)
{
    if (const DispersionPanel::FileChooserProvider& provider = ChooserProvider())
        return provider(inTitle, inSave);
    juce::FileChooser chooser(inTitle, juce::File::getCurrentWorkingDirectory(), "*", true);
    const bool chosen = inSave ? chooser.browseForFileToSave(true) : chooser.browseForFileToOpen();
    if (!chosen)
        return std::nullopt;
    return chooser.getResult().getFullPathName().toStdString();
}

std::string SixDecimals(float inValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(inValue));
    return text;
}

// The user sees why a file was not taken (or not written), naming it: the
// log alone would leave a dismissed chooser and a failed one looking alike.
void ShowFileError(juce::Component& inPanel, const std::string& inText)
{
    if (auto* view = inPanel.findParentComponentOfClass<ViewComp>())
        if (auto* popup = dynamic_cast<MessagePopup*>(view->FindChild("MessagePopup", true)))
        {
            popup->SetType(MessagePopup::kErrorType);
            popup->SetMessageText(inText);
            popup->Open();
        }
}

std::unique_ptr<Button> MakeButton(const std::string& inName, const std::string& inText)
{
    auto button = std::make_unique<Button>(inName, false);
    button->SetInactiveText(inText);
    button->SetActiveText(inText);
    button->SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, juce::Colour(0xFF000000u));
    button->SetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook, juce::Colour(0xFFFFFFFFu));
    return button;
}
} // namespace

// -- Slider ---------------------------------------------------------------------------------------

DispersionSlider::DispersionSlider(const std::string& inName, DispersionPanel& ioPanel)
    : IUncontrolledSlider(inName), mPanel(ioPanel)
{
    mVertical = 1;
    mBarColour = juce::Colour(0xFF555555u);
    SetLookColour(kBackgroundColour, kNormalLook, juce::Colour(0xFF000000u));
    SetLookColour(kTextColour, kNormalLook, juce::Colour(0xFFFFFFFFu));
    GetLook(kNormalLook).GetTextDrawable().SetFontSize(25.0f);
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void DispersionSlider::SetValue(float inValue)
{
    mStored = inValue;
    mValue = inValue;
    SetText(SixDecimals(inValue));
    repaint();
    if (!mPanel.IsApplying())
        mPanel.SliderChanged();
}

void DispersionSlider::mouseDoubleClick(const juce::MouseEvent& /*inEvent*/)
{
    SetValue(0.0f);
}

// -- Panel ----------------------------------------------------------------------------------------

void DispersionPanel::SetFileChooserProvider(FileChooserProvider inProvider)
{
    ChooserProvider() = std::move(inProvider);
}

DispersionPanel::DispersionPanel(const std::string& inName, IViewControllerGenerator* inGenerator,
                                 const std::vector<int>& inParamIds, int inVoices)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this),
      ISmartComponentListener(inName + "_Listener"), mParamIds(inParamIds),
      // A negative count would let a parameter list shorter than the targets
      // pass the count check below, and the last target be read past its end.
      mVoices(std::max(0, inVoices))
{
    for (const int id : mParamIds)
        mParamNames.push_back(id >= 0 ? GetParameterController(id).GetName() : std::string());
    IBoundParameterController* selection =
        mParamIds.empty() || mParamIds[0] < 0 ? nullptr : &GetParameterController(mParamIds[0]);
    if (selection == nullptr || mParamNames[0] != kSelectionName || selection->GetDiscreteValueCount() <= 0)
        KYV_THROW("[DispersionPanel] Dispersion panel must define a discrete parameter named "
                  "Dispersion_ParameterSelection");
    mTargetCount = selection->GetDiscreteValueCount();
    const auto count = static_cast<int>(mParamIds.size());
    if (count != mTargetCount + 1 && count != mTargetCount + 1 + mVoices)
        KYV_THROW("[DispersionPanel] Dispersion panel must define as many parameter as the number of discrete value "
                  "of Dispersion_ParameterSelection + 1. It can also defines nb-voices extra parameters for voice "
                  "led feedbacks");
    mSelection =
        std::make_unique<Combobox>(inName + "_ParameterSelection", inGenerator, std::vector<int>{mParamIds[0]});
    mSelection->setBounds(0, 0, 300, 75);
    mSelection->GetLook(kNormalLook).GetTextDrawable().SetFontSize(30.0f);
    mSelection->SetLookColour(kTextColour, kNormalLook, juce::Colour(0xFFFFFFFFu));
    addAndMakeVisible(*mSelection);
    mResetButton = MakeButton(inName + "_ResetButton", "RST");
    mExportButton = MakeButton(inName + "_ExportButton", "EXP");
    mImportButton = MakeButton(inName + "_ImportButton", "IMP");
    int x = 0;
    for (Button* button : {mResetButton.get(), mExportButton.get(), mImportButton.get()})
    {
        button->setBounds(x, 120, 100, 70);
        addAndMakeVisible(*button);
        x += 100;
    }
    const bool leds = count == mTargetCount + 1 + mVoices && mVoices > 0;
    for (int j = 0; j < mVoices; ++j)
    {
        auto slider = std::make_unique<DispersionSlider>("Dispersion_Voice_" + std::to_string(j), *this);
        slider->setBounds(j * 90 + 320, 0, 70, 100);
        addAndMakeVisible(*slider);
        mSliders.push_back(slider.get());
        mUnadopted.push_back(std::move(slider));
        if (leds)
        {
            auto led = std::make_unique<Led>(inName + "_VoiceLed_" + std::to_string(j), inGenerator,
                                             mParamIds[static_cast<std::size_t>(mTargetCount + 1 + j)]);
            led->SetColours(juce::Colour(0xFF000000u), juce::Colour(0xFFFF0000u));
            led->setBounds(j * 90 + 320, 120, 70, 70);
            addAndMakeVisible(*led);
            mLeds.push_back(led.get());
            mUnadopted.push_back(std::move(led));
        }
    }
}

DispersionPanel::~DispersionPanel()
{
    for (Button* button : {mResetButton.get(), mExportButton.get(), mImportButton.get()})
        if (button != nullptr)
            button->RemoveListener(this);
}

std::unique_ptr<SmartComponent> DispersionPanel::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const int voices = XMLUtils::GetRequiredAttributeWithMax<int>("nb-voices", &inNode, shared.GetStyleNode(inNode),
                                                                  shared.mDoubleConstants);
    return std::make_unique<DispersionPanel>(inName, &ioBuilder, record.mParamIds, voices);
}

void DispersionPanel::UpdateAfterChildrenLoading()
{
    RenderContext* context = GetRenderContext();
    for (SmartComponent* child : std::initializer_list<SmartComponent*>{mSelection.get(), mResetButton.get(),
                                                                        mExportButton.get(), mImportButton.get()})
    {
        if (context != nullptr)
            child->SetRenderContext(context);
    }
    // The voices' sliders and LEDs are found by name, follow the panel's
    // notifications and draw at the editor's scale.
    for (auto& child : mUnadopted)
    {
        if (context != nullptr)
            child->SetRenderContext(context);
        AddSmartChild(child.release());
    }
    mUnadopted.clear();
    for (Button* button : {mResetButton.get(), mExportButton.get(), mImportButton.get()})
        button->AddListener(this);
    mSelection->UpdateViewFromModel(mParamIds[0]);
    for (auto& led : mLeds)
        led->UpdateViewFromModel(-1);
    UpdateViewFromModel(mParamIds[0]);
}

int DispersionPanel::GetSelectedTarget()
{
    IBoundParameterController& selection = GetParameterController(mParamIds[0]);
    const int count = std::max(1, selection.GetDiscreteValueCount());
    const float value = selection.GetNormalizedValue();
    return NearestItemOfNormalised(count, value);
}

// The values are copied as they lie in memory, which is their little-endian
// layout on every target of this tree. A big-endian build would read and
// write blocks no other build shares (every saved spread garbled): it is
// refused here rather than shipped.
static_assert(std::endian::native == std::endian::little, "the dispersion blocks are little-endian floats");

std::vector<float> DispersionPanel::ReadTarget(int inPosition)
{
    const std::vector<std::uint8_t> block =
        Envelopes::GetParamData(*this, mParamIds[static_cast<std::size_t>(inPosition)]);
    std::vector<float> values(block.size() / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), block.data(), values.size() * sizeof(float));
    return values;
}

void DispersionPanel::WriteTarget(int inPosition, const std::vector<float>& inValues)
{
    Envelopes::SetParamData(*this, mParamIds[static_cast<std::size_t>(inPosition)], inValues.data(),
                            inValues.size() * sizeof(float), true);
}

void DispersionPanel::UpdateViewFromModel(int /*inParamId*/)
{
    // The notification of the panel's own write (or of a load in progress)
    // carries what the sliders already show: reloading them from inside
    // that write would run SetValue on the sliders being collected.
    if (mApplying)
        return;
    const std::vector<float> values = ReadTarget(GetSelectedTarget() + 1);
    mApplying = true;
    for (std::size_t i = 0; i < values.size() && i < mSliders.size(); ++i)
        mSliders[i]->SetValue(values[i]);
    mApplying = false;
}

void DispersionPanel::SliderChanged()
{
    if (mApplying)
        return;
    std::vector<float> values;
    for (auto& slider : mSliders)
        values.push_back(slider->GetValue());
    mApplying = true;
    WriteTarget(GetSelectedTarget() + 1, values);
    mApplying = false;
}

void DispersionPanel::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == mResetButton.get())
    {
        for (auto& slider : mSliders)
            slider->SetValue(0.0f);
    }
    else if (inComponent == mExportButton.get())
        ExportValues();
    else if (inComponent == mImportButton.get())
        ImportValues();
}

// -- Export and import ------------------------------------------------------------------------------

std::string DispersionPanel::ExportText()
{
    std::string text;
    for (int i = 1; i <= mTargetCount; ++i)
        text += DispersionText::FormatLine(mParamNames[static_cast<std::size_t>(i)], ReadTarget(i)) + "\n";
    return text;
}

bool DispersionPanel::ImportText(const std::string& inText, std::string& outError)
{
    // Every line is read before any target is written: a file refused at a
    // line leaves all the targets as they were.
    std::vector<std::pair<int, std::vector<float>>> writes;
    int number = 0;
    for (const std::string& text : DispersionText::SplitLines(inText))
    {
        ++number;
        // A line naming any of the panel's parameters is read; lines of other
        // names are skipped. A parameter without a byte block (the selection)
        // takes no bytes. The empty name of an unbound entry matches no line.
        const std::string name(DispersionText::NameOf(text));
        const auto found = std::find(mParamNames.begin(), mParamNames.end(), name);
        if (name.empty() || found == mParamNames.end())
            continue;
        std::string error;
        const std::optional<DispersionText::Line> line = DispersionText::ParseLine(text, error);
        // A piece that is no (finite) number ends the import at this line.
        if (!line)
        {
            outError = "line " + std::to_string(number) + ": " + error;
            return false;
        }
        // A target named without values takes an empty list, as an empty
        // target is exported: the panel reads back every file it writes.
        writes.emplace_back(static_cast<int>(found - mParamNames.begin()), line->mValues);
    }
    for (const auto& [target, values] : writes)
        WriteTarget(target, values);
    outError.clear();
    return true;
}

void DispersionPanel::ExportValues()
{
    const std::optional<std::string> path = ChooseFile("Export", true);
    if (!path)
        return;
    if (!WriteFileAtomically(std::filesystem::u8path(*path), ExportText()))
    {
        CLog::Write("gui", kLogError, "[DispersionPanel] cannot write ", *path);
        ShowFileError(*this, "Export failed: " + *path + " cannot be written.");
    }
}

void DispersionPanel::ImportValues()
{
    const std::optional<std::string> path = ChooseFile("Import", false);
    if (!path)
        return;
    const std::optional<std::string> text = ReadDataFile(std::filesystem::u8path(*path), kMaxDataFileBytes, "gui");
    if (!text)
    {
        mLastImportError = *path + ": cannot be read";
        CLog::Write("gui", kLogError, "[DispersionPanel] ", mLastImportError);
        ShowFileError(*this, "Import failed: " + mLastImportError + ". Nothing was changed.");
        return;
    }
    std::string error;
    if (ImportText(*text, error))
    {
        mLastImportError.clear();
        return;
    }
    mLastImportError = *path + " " + error;
    CLog::Write("gui", kLogError, "[DispersionPanel] import stopped at ", mLastImportError);
    // Every line is read before any is written: nothing of the file was applied.
    ShowFileError(*this, "Import stopped at " + mLastImportError + ". Nothing was changed.");
}

void RegisterDispersionPanelWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "dispersion_panel", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                               bool& /*ioChildren*/) { return DispersionPanel::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
