// kyvui build, hash and tags: builds a GUI file against a parameter model made
// from an instrument description and reports what a user would get.
#include "BuildCommand.h"
#include "ProbePresetLoading.h"
#include "ScriptCommand.h"
#include "SignalTrace.h"
#include "TutoEditorVerbs.h"
#include "actions/ActionTrace.h"
#include "tests/support/MidiLearnTestManager.h"
#include "tests/support/ModelUndoHistory.h"
#include "tests/support/ProbeSamplesManager.h"
#include "tests/support/TestMCBBrowser.h"
#include "tests/support/TextResultLists.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/sliders/Sliders.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/FactoryTags.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "DeclarativeUI/SignalConnector.h"
#include "MultiColumnBrowser/MCBToolbarBrowser.h"
#include "Preset/ClassicVoiceConvertor.h"
#include "Preset/ClassicVoiceImport.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/EditableButton.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetsResultList.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "Undo/UndoSystem.h"
#include "UserPresets/UserPresetsWidgets.h"
#include "VorlakeImageManager.h"
#include "actions/Dialogs.h"
#include "dialogs/SampleMissingPopup.h"
#include "widgets/Button.h"

#include "basictools/Resources.h"
#include "controller/gui/KYVUIBuilder.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
nlohmann::json DumpTree(const juce::Component& inComponent)
{
    nlohmann::json node;
    node["name"] = inComponent.getName().toStdString();
    const auto b = inComponent.getBounds();
    node["bounds"] = {b.getX(), b.getY(), b.getWidth(), b.getHeight()};
    node["visible"] = inComponent.isVisible();
    if (const auto* placeholder = dynamic_cast<const PlaceholderComponent*>(&inComponent))
        node["tag"] = placeholder->GetTag();
    if (const auto* smart = dynamic_cast<const SmartComponent*>(&inComponent); smart && !smart->GetText().empty())
        node["text"] = smart->GetText();
    // A filter list's element: what it shows of its name, its state and its
    // text colour.
    if (const auto* element = dynamic_cast<const Vorlake::JuceVorlakeLib::EditableButton*>(&inComponent))
    {
        node["shown"] = element->GetDisplayedText();
        node["on"] = element->GetToggleState();
        node["enabled"] = element->isEnabled();
        char colour[16];
        std::snprintf(colour, sizeof(colour), "%08X",
                      static_cast<unsigned>(
                          element->GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB()));
        node["text_colour"] = colour;
    }
    if (const auto* popup = dynamic_cast<const MessagePopup*>(&inComponent))
        node["message"] = popup->GetMessageText();
    nlohmann::json children = nlohmann::json::array();
    for (const juce::Component* child : inComponent.getChildren())
    {
        if (dynamic_cast<const SmartComponent*>(child) != nullptr)
            children.push_back(DumpTree(*child));
        // What a viewport shows (a zoomable component's content) is listed
        // under the component that holds the viewport.
        else if (const auto* viewport = dynamic_cast<const juce::Viewport*>(child))
            if (const juce::Component* viewed = viewport->getViewedComponent();
                dynamic_cast<const SmartComponent*>(viewed) != nullptr)
                children.push_back(DumpTree(*viewed));
    }
    node["children"] = children;
    return node;
}

// Remembers the parameters that widgets bind, for the tree's "bound" list:
// the check that an editor leaves no parameter out of reach.
class RecordingBuilder : public kyvtest::TextListsBuilder
{
public:
    using TextListsBuilder::TextListsBuilder;

    std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent* inComponent,
                                                                    IViewControlled* inView) override
    {
        if (GetModel().Find(inParamId) != nullptr)
            mBound.insert(inParamId);
        return TextListsBuilder::CreateViewController(inParamId, inComponent, inView);
    }

    // The editor builds its components at the resolution it opens with, so
    // that "__SIZE__" images come from that resolution's folder; the probe
    // applies --resolution only after the build and names the folder first
    // (the first resolution's when none is asked for).
    bool BuildComponentsNode(const XmlNode* inNode, SmartComponent* inParent, int inDepth) override
    {
        const auto& list = GetShared().mResolutions;
        if (inDepth == 0 && inParent == GetRootComponent() && !list.empty())
        {
            const auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.mName == mOpening; });
            Vorlake::JuceVorlakeLib::VorlakeImageManager::GetInstance()->SetSize(
                (it != list.end() ? *it : list.front()).mPath);
            // As in the editor, a file laid out at its last resolution is
            // built at that size (unless --resize gives another): built at the
            // default size, a larger one failed here and opened there.
            if (!GetShared().mZoomsContent && !mSizeGiven && inNode->first_attribute("w") == nullptr &&
                inNode->first_attribute("h") == nullptr)
            {
                GetRootComponent()->SetComponentSize(list.back().mWidth, list.back().mHeight);
                GetShared().mDoubleConstants.Assign("PW", list.back().mWidth);
                GetShared().mDoubleConstants.Assign("PH", list.back().mHeight);
            }
        }
        return TextListsBuilder::BuildComponentsNode(inNode, inParent, inDepth);
    }
    void ApplyResolutionImageSize() override
    {
        TextListsBuilder::ApplyResolutionImageSize();
        if (!GetImageSizeFolder().empty())
            Vorlake::JuceVorlakeLib::VorlakeImageManager::GetInstance()->SetSize(GetImageSizeFolder());
    }

protected:
    // The test lists first, then the product's own widgets and actions, so
    // that the product's editor builds here as in the plug-in.
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        if (auto list = TextListsBuilder::CreateCustomComponent(inNode, inTitle))
            return list;
        if (auto browser = kyvtest::CreateTestMCBBrowserWidget(*this, inNode, inTitle))
            return browser;
        if (auto standIn = MacroWidgetStandIn(inNode, inTitle))
            return standIn;
        return Vorlake::KYV::KYVUIBuilder::CreateProductComponent(*this, inNode);
    }
    bool IsCustomComponentTag(std::string_view inTag) const override
    {
        return MacroWidgetClass(inTag) != nullptr || TextListsBuilder::IsCustomComponentTag(inTag);
    }
    // The macro widgets work with a plug-in controller, which the probe has
    // not: they keep their place in the tree as empty stand-ins.
    static const char* MacroWidgetClass(std::string_view inTag)
    {
        if (inTag == "macro-content-panel")
            return "MacroContentPanel";
        if (inTag == "param-selector")
            return "ParamSelector";
        if (inTag == "macro-name-label")
            return "MacroNameLabel";
        return nullptr;
    }
    static std::unique_ptr<SmartComponent> MacroWidgetStandIn(const XmlNode& inNode, const std::string& inTitle)
    {
        const std::string_view tag(inNode.name(), inNode.name_size());
        const char* widgetClass = MacroWidgetClass(tag);
        if (widgetClass == nullptr)
            return nullptr;
        Vorlake::JuceVorlakeLib::DeclarativeUI::PlaceholderComponent::LogOnce("widget", tag, widgetClass);
        return std::make_unique<Vorlake::JuceVorlakeLib::DeclarativeUI::PlaceholderComponent>(inTitle, tag);
    }
    std::unique_ptr<ISmartComponentListener> CreateCustomAction(const XmlNode& inNode, const std::string&) override
    {
        return Vorlake::KYV::KYVUIBuilder::CreateProductAction(*this, inNode);
    }

public:
    std::set<int> mBound;
    std::string mOpening;
    // --resize was given: the root keeps that size for the build.
    bool mSizeGiven = false;
};

// As "%g", whatever the process locale.
std::string FormatValue(float inValue)
{
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof(text), static_cast<double>(inValue), std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

// The actions that route values themselves report their connections and
// writes the way the builder reports its own connections.
void TraceActions(BuilderShared& ioShared, ParameterModel& ioModel,
                  const Vorlake::JuceVorlakeLib::ITracedAction::ConnectionReport& inObserver)
{
    for (const auto& [name, action] : ioShared.mActions)
        if (auto* traced = dynamic_cast<Vorlake::JuceVorlakeLib::ITracedAction*>(action))
        {
            traced->ReportConnections(inObserver);
            traced->SetWriteReport([&ioModel](const std::string& inAction, const std::string& inWhat, int inParamId,
                                              const std::string& inValue) {
                const ParameterModel::Parameter* parameter = ioModel.Find(inParamId);
                std::cout << "write " << inAction << "." << inWhat << " -> "
                          << (parameter != nullptr ? parameter->mName : std::to_string(inParamId)) << " = " << inValue
                          << "\n";
            });
        }
}

// --set-data NAME=HEX: the data parameter's block from hexadecimal bytes
// (blanks between them allowed), announced to its views.
void SetDataFromHex(ParameterModel& ioModel, const std::string& inAssignment, bool inTrace)
{
    const std::size_t equal = inAssignment.find('=');
    if (equal == std::string::npos)
        throw std::runtime_error("kyvui: --set-data expects NAME=HEX, got " + inAssignment);
    const std::string name = inAssignment.substr(0, equal);
    const int id = ioModel.FindId(name);
    if (id < 0)
        throw std::runtime_error("kyvui: --set-data: no parameter " + name);
    std::string digits;
    for (const char c : inAssignment.substr(equal + 1))
        if (c != ' ')
            digits += c;
    if (digits.size() % 2 != 0)
        throw std::runtime_error("kyvui: --set-data: odd number of hex digits in " + inAssignment);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
    {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        if (error != std::errc() || end != digits.data() + i + 2)
            throw std::runtime_error("kyvui: --set-data: bad hex digits in " + inAssignment);
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    if (inTrace)
        std::cout << "set-data " << name << " (" << bytes.size() << " bytes)\n";
    ioModel.SetData(id, bytes.data(), bytes.size(), true);
}

// Whether the GUI file holds a preset browser page (the product's does).
bool GuiHasBrowserPage(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.find("<presetbrowser ") != std::string::npos;
}

// The editor's root as the plug-in's view makes it: the GUI file's
// connections find its key signals ("KeyPressedEchap", Escape, and
// "UpOrDownArrowKeyPressed", the arrows), and the toolbar's menu the view's
// slots.
class ProbeViewComp : public ViewComp
{
public:
    explicit ProbeViewComp(const std::string& inName) : ViewComp(inName)
    {
        RegisterSignal<void()>("KeyPressedEchap", &mKeyPressedEchap);
        RegisterSignal<void(int)>("UpOrDownArrowKeyPressed", &mUpOrDownArrow);
        // The view's own answers to the preset toolbar's menu, which the probe has no window for.
        for (const char* slot : {"ZoomIn", "ZoomOut", "OpenAbout"})
            RegisterSlot<void()>(slot, [] {});
    }

private:
    SignalOf<void()> mKeyPressedEchap;
    SignalOf<void(int)> mUpOrDownArrow;
};

// The instrument description that goes with a GUI file: "NAME.xml" beside
// "NAME_gui.xml", as the bundle's resources hold them. Without one (a fixture
// of loose widgets) the build runs on an empty parameter model.
std::string DefaultDescriptionOf(const std::string& inGuiPath)
{
    constexpr std::string_view kSuffix = "_gui.xml";
    if (inGuiPath.size() <= kSuffix.size() ||
        inGuiPath.compare(inGuiPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return {};
    const std::string candidate = inGuiPath.substr(0, inGuiPath.size() - kSuffix.size()) + ".xml";
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(candidate), error) ? candidate : std::string();
}

} // namespace

int KyvuiHash(KyvuiArguments& ioArguments)
{
    while (ioArguments.More())
    {
        const std::string& tag = ioArguments.Next();
        char text[32];
        std::snprintf(text, sizeof(text), "0x%016llx", static_cast<unsigned long long>(TagHash(tag)));
        const char* kind = FindWidgetTag(tag) ? " widget" : FindActionTag(tag) ? " action" : "";
        std::cout << text << " " << tag << kind << "\n";
    }
    return 0;
}

int KyvuiTags(KyvuiArguments& /*ioArguments*/)
{
    for (const FactoryTag& tag : FactoryTagTables::kWidgetTags)
        std::cout << "widget " << tag.mText << " " << tag.mClass << (tag.mBuildsChildren ? "" : " (own children)")
                  << "\n";
    for (const FactoryTag& tag : FactoryTagTables::kActionTags)
        std::cout << "action " << tag.mText << " " << tag.mClass << "\n";
    return 0;
}

int KyvuiBuild(KyvuiArguments& ioArguments)
{
    // Absolute: the builder adds the GUI file's folder to the resource search
    // only as an absolute folder.
    const std::string guiPath = [](const std::string& inPath) {
        return inPath.empty() ? inPath : std::filesystem::absolute(std::filesystem::u8path(inPath)).string();
    }(ioArguments.Next());
    std::string description;
    std::vector<std::string> calls;
    std::vector<std::string> scripts;
    std::string treePath;
    std::string pngPath;
    int runMs = 0;
    std::string resolution;
    int width = 0;
    int height = 0;
    int flags = 0;
    int slot = 0;
    float displayScale = 0.0f;
    std::string storedSkin;
    bool hasStoredSkin = false;
    bool traceSignals = false;
    std::vector<std::string> dataWrites;
    int dialogAnswer = -2;
    // Messages shown in named message popups, and sample statuses reported
    // to the missing-sample popup, after the calls.
    std::vector<std::array<std::string, 3>> messages;
    std::vector<std::array<std::string, 3>> sampleStatuses;
    // The MIDI-learn widgets work on a probe MIDI manager: assignments made
    // before the build, learn mode switched on for widgets after it, and
    // menus answered (and printed) in order.
    bool midi = false;
    std::vector<std::array<std::string, 3>> midiAssignments;
    std::vector<std::string> midiLearners;
    std::vector<int> menuAnswers;
    std::vector<std::string> fileAnswers;
    bool attachBrowser = false;
    std::string openPlaylist;
    std::string samplesRoot;
    // The preset database whose filter controllers the filter widgets link to.
    std::string browserDatabase;
    bool resourcesGiven = false;
    while (ioArguments.More())
    {
        const std::string option = ioArguments.Next();
        if (option == "--desc")
            description = ioArguments.Next();
        else if (option == "--call")
            calls.push_back(ioArguments.Next());
        else if (option == "--script")
            scripts.push_back(ioArguments.Next());
        else if (option == "--dump-tree")
            treePath = ioArguments.Next();
        else if (option == "--png")
            pngPath = ioArguments.Next();
        // Runs the message loop that long before the outputs, so that timer
        // driven views (hanging cables) settle as they would on screen.
        else if (option == "--run-ms")
            runMs = std::stoi(ioArguments.Next());
        else if (option == "--resize")
        {
            const std::string size = ioArguments.Next();
            if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2)
                throw std::runtime_error("kyvui: --resize expects WxH, got " + size);
        }
        else if (option == "--flags")
            flags = std::stoi(ioArguments.Next());
        else if (option == "--slot")
            slot = std::stoi(ioArguments.Next());
        else if (option == "--message")
        {
            std::array<std::string, 3> message;
            for (std::string& part : message)
                part = ioArguments.Next();
            messages.push_back(message);
        }
        else if (option == "--sample-status")
        {
            std::array<std::string, 3> status;
            for (std::string& part : status)
                part = ioArguments.Next();
            sampleStatuses.push_back(status);
        }
        else if (option == "--dialog-answer")
            dialogAnswer = std::stoi(ioArguments.Next());
        else if (option == "--trace-signals")
            traceSignals = true;
        else if (option == "--midi")
            midi = true;
        else if (option == "--midi-assign")
        {
            std::array<std::string, 3> assignment;
            for (std::string& part : assignment)
                part = ioArguments.Next();
            midiAssignments.push_back(assignment);
            midi = true;
        }
        else if (option == "--midi-learn")
        {
            midiLearners.push_back(ioArguments.Next());
            midi = true;
        }
        else if (option == "--menu-answer")
            menuAnswers.push_back(std::stoi(ioArguments.Next()));
        // The preset toolbar's file dialogs, answered in order ("-": cancelled;
        // several files joined by "|"); the last answer repeats.
        else if (option == "--file-answer")
            fileAnswers.push_back(ioArguments.Next());
        else if (option == "--browser-db")
            browserDatabase = ioArguments.Next();
        // Every preset widget gets the manager that owns that database's
        // controller (the save popup, the browser combo boxes).
        else if (option == "--attach-browser")
            attachBrowser = true;
        // The browser controller's playlists, with that playlist made current.
        else if (option == "--open-playlist")
            openPlaylist = ioArguments.Next();
        else if (option == "--set-data")
            dataWrites.push_back(ioArguments.Next());
        // The samples folder the probe samples manager gives (sample browsers).
        else if (option == "--samples-root")
            samplesRoot = ioArguments.Next();
        else if (option == "--resources")
        {
            // A further resources folder, searched after the GUI file's own
            // (fonts, images), and the one the built actions write under, as
            // the product's resources folder is for the editor.
            Vorlake::Resources::GetInstance()->AddNewResourcesPath(ioArguments.Next());
            resourcesGiven = true;
        }
        // A folder only read from (a fixture takes the product's glyph font
        // from it), searched last: nothing is ever written there.
        else if (option == "--search-resources")
            Vorlake::Resources::GetInstance()->AddSearchFolder(ioArguments.Next());
        else if (option == "--resolution")
            resolution = ioArguments.Next();
        else if (option == "--display-scale")
            displayScale = std::stof(ioArguments.Next());
        else if (option == "--stored-skin")
        {
            storedSkin = ioArguments.Next();
            hasStoredSkin = true;
        }
        else
            throw std::runtime_error("kyvui: unknown build option " + option);
    }
    if (description.empty())
        description = DefaultDescriptionOf(guiPath);
    juce::ScopedJuceInitialiser_GUI juce;
    // The probe builds the real control widgets, as the editor does.
    Vorlake::JuceVorlakeLib::RegisterControlWidgets();
    ParameterModel model = description.empty() ? ParameterModel() : ParameterModel::FromDescription(description);
    testsupport::ProbeHistory history(model);
    kyvtest::ProbeSamplesManager samplesManager;
    samplesManager.mSamplesFolder = samplesRoot;
    midilearntest::TestMidiManager midiManager;
    for (const auto& [name, controller, channel] : midiAssignments)
        midiManager.Assign(model.FindId(name), std::stoi(controller), std::stoi(channel));
    struct MenuScope
    {
        ~MenuScope() { Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr); }
    } menuScope;
    if (!menuAnswers.empty())
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider(
            [&menuAnswers](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
                std::cout << "menu";
                for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
                {
                    const auto& item = it.getItem();
                    if (item.isSeparator)
                        continue;
                    std::cout << " | " << item.text << (item.isTicked ? "[x]" : "") << (item.isEnabled ? "" : "(off)");
                    // A submenu's items with their ids, for the answers, and
                    // the items of its own submenus in brackets.
                    const auto listItem = [](const juce::PopupMenu::Item& inItem) {
                        std::cout << inItem.itemID << ":" << inItem.text << (inItem.isEnabled ? "" : "(off)");
                    };
                    if (item.subMenu != nullptr)
                        for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next();)
                        {
                            std::cout << " > ";
                            listItem(sub.getItem());
                            if (sub.getItem().subMenu == nullptr)
                                continue;
                            std::cout << " [";
                            bool first = true;
                            for (juce::PopupMenu::MenuItemIterator deeper(*sub.getItem().subMenu); deeper.next();)
                            {
                                std::cout << (first ? "" : ", ");
                                listItem(deeper.getItem());
                                first = false;
                            }
                            std::cout << "]";
                        }
                }
                std::cout << "\n";
                const int answer = menuAnswers.front();
                if (menuAnswers.size() > 1)
                    menuAnswers.erase(menuAnswers.begin());
                return answer;
            });
    struct FileChooserScope
    {
        ~FileChooserScope() { Vorlake::JuceVorlakeLib::BrowserToolbarPreset::SetFileChooserProvider(nullptr); }
    } fileChooserScope;
    if (!fileAnswers.empty())
        Vorlake::JuceVorlakeLib::BrowserToolbarPreset::SetFileChooserProvider(
            [&fileAnswers](const std::string& inTitle, const std::string& inStart, const std::string& inPatterns,
                           bool inSave, bool /*inMultiple*/) {
                std::cout << "filedialog " << (inSave ? "save" : "open") << " \"" << inTitle
                          << "\" start=" << std::filesystem::path(inStart).filename().string()
                          << " patterns=" << inPatterns << "\n";
                const std::string answer = fileAnswers.front();
                if (fileAnswers.size() > 1)
                    fileAnswers.erase(fileAnswers.begin());
                std::vector<std::string> files;
                if (answer == "-")
                    return files;
                std::stringstream pieces(answer);
                for (std::string file; std::getline(pieces, file, '|');)
                    files.push_back(file);
                return files;
            });
    // Modal dialogs are answered by pressing the button given (-1: closing the
    // window), never by a person.
    struct ProviderScope
    {
        ~ProviderScope() { Vorlake::JuceVorlakeLib::VorlakeDialog::SetModalProvider(nullptr); }
    } providerScope;
    Vorlake::JuceVorlakeLib::VorlakeDialog::SetModalProvider(
        [dialogAnswer](Vorlake::JuceVorlakeLib::VorlakeDialog& ioDialog) {
            if (dialogAnswer >= 0 && dialogAnswer < ioDialog.GetButtonCount())
                ioDialog.PressButton(dialogAnswer);
            else
                ioDialog.Close();
            std::cout << "dialog " << ioDialog.getName() << " \"" << ioDialog.GetWindowTitle() << "\" result "
                      << ioDialog.GetModalResult() << "\n";
        });
    // The browser controller outlives the views linked to its filters; the
    // preset manager the preset widgets are given owns it.
    // Attached to the preset widgets, it loads presets as the plug-in's does
    // (checked, applied, made current) and the browser follows its loads.
    struct ProbePresetManager : Vorlake::JuceVorlakeLib::IPresetManager
    {
        explicit ProbePresetManager(bool inLoads)
            : IPresetManager(inLoads ? kyvui::MakeProbePresetLoader(this) : nullptr)
        {
            if (inLoads)
                SetPresetParamWrapper(kyvui::MakeProbeParamWrapper(this));
            // The probe's user has answered the editor's welcome prompt, as the
            // user of every test home has.
            SetPreference("StartTutoOnLaunch", 0.0f);
        }
        // Voice files convert as in the plug-in.
        void ImportClassicVoiceFile(const std::filesystem::path& inFile,
                                    std::vector<Vorlake::JuceVorlakeLib::PresetData>& outPresets,
                                    const std::string& inPackName) override
        {
            Vorlake::JuceVorlakeLib::ImportClassicVoiceFile(
                &mVoices, inFile, outPresets, inPackName,
                [this](std::vector<Vorlake::JuceVorlakeLib::PresetData>& ioPresets) {
                    AddPresetsToDataBase(ioPresets, false);
                });
        }
        bool HasVoiceConvertor() override { return true; }
        Oskelund::KyvPresetConvertor mVoices;
    };
    // A scratch folder of this run, made when first needed and removed with it.
    struct ScratchFolder
    {
        ~ScratchFolder()
        {
            std::error_code ignored;
            if (!mPath.empty())
                std::filesystem::remove_all(mPath, ignored);
        }
        const std::filesystem::path& Get(const char* inPurpose)
        {
            if (mPath.empty())
            {
                std::string pattern = (std::filesystem::temp_directory_path() / "kyvui-XXXXXX").string();
                if (::mkdtemp(pattern.data()) == nullptr)
                    throw std::runtime_error(std::string("kyvui: no scratch folder for ") + inPurpose);
                mPath = pattern;
            }
            return mPath;
        }
        std::filesystem::path mPath;
    } scratch;
    // Without --resources the actions that write under the resources folder
    // (the local preset manager's folders) write into the scratch folder:
    // with none at all they would write relative to the current directory,
    // that is into whatever tree the probe was started from.
    if (!resourcesGiven)
    {
        const std::filesystem::path written = scratch.Get("the written resources") / "resources";
        std::filesystem::create_directories(written);
        Vorlake::Resources::GetInstance()->SetResourcesFolder(written.string());
    }
    // A GUI file with a browser page needs a browser controller: without
    // --browser-db an empty database in a scratch folder of this run serves.
    if (browserDatabase.empty() && GuiHasBrowserPage(guiPath))
    {
        browserDatabase = (scratch.Get("the preset database") / "db.db3").string();
        attachBrowser = true;
    }
    std::unique_ptr<ProbePresetManager> presetManager;
    Vorlake::JuceVorlakeLib::PresetBrowserController* browser = nullptr;
    if (!browserDatabase.empty())
    {
        // The playlist controller is otherwise made by Initialize, which also populates.
        struct PlaylistsBrowserController : Vorlake::JuceVorlakeLib::PresetBrowserController
        {
            using PresetBrowserController::PresetBrowserController;
            void MakePlaylists() { mPlaylistController.reset(CreatePlaylistController()); }
        };
        auto controller =
            std::make_unique<PlaylistsBrowserController>(browserDatabase, nullptr, std::vector<std::string>{"KYV V"});
        if (controller->GetUsableModel() == nullptr)
            throw std::runtime_error("kyvui: the preset database " + browserDatabase + " could not be opened");
        controller->InitFilterControllers();
        controller->UpdateSmartFilledControllers(false, true);
        browser = controller.get();
        presetManager = std::make_unique<ProbePresetManager>(attachBrowser);
        presetManager->SetPresetBrowserController(std::move(controller));
        if (attachBrowser)
        {
            browser->AttachPresetManager(presetManager.get());
            browser->RefreshPresetList(true, false);
        }
        if (!openPlaylist.empty())
        {
            static_cast<PlaylistsBrowserController*>(browser)->MakePlaylists();
            if (!browser->GetPlaylistController()->SetCurrentPlaylist(openPlaylist))
                throw std::runtime_error("kyvui: no playlist " + openPlaylist);
        }
        // Only the toolbar browser is given this manager: the other preset
        // widgets keep the basic one (this one has no parameter wrapper).
        Vorlake::JuceVorlakeLib::IPresetManager* manager = presetManager.get();
        UIBuilder::RegisterWidgetCreator(
            "MCBToolbarPresetBrowser",
            [manager](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
                return Vorlake::JuceVorlakeLib::MCBToolbarBrowser::Create(ioBuilder, inNode, inTitle, manager);
            });
        // The browser page's widgets take this manager's controller too.
        Vorlake::JuceVorlakeLib::RegisterPresetBrowserPageWidgets(manager);
        Vorlake::JuceVorlakeLib::RegisterUserPresetsWidgets(manager);
    }
    // Owned here so that a failing call or script unwinds without leaking the tree.
    auto rootOwner = std::make_unique<ProbeViewComp>("JUCED_VIEW_COMP");
    ViewComp* root = rootOwner.get();
    root->setSize(width > 0 ? width : 800, height > 0 ? height : 600);
    int result = 0;
    {
        // The probe also knows the test lists ("textresultlist", ...).
        if (midi)
            midiManager.mChangedParamId = model.FindId("ParamIdMidiAssignmentChanged");
        RecordingBuilder builder(root, model, slot, attachBrowser ? presetManager.get() : nullptr,
                                 midi ? &midiManager : nullptr);
        builder.mDisplayScale = displayScale;
        builder.mOpening = resolution;
        builder.mSizeGiven = width > 0 && height > 0;
        builder.mStoredSkin = storedSkin;
        builder.mHasStoredSkin = hasStoredSkin;
        builder.SetBuildFlags(flags);
        builder.GetShared().mSamplesManager = &samplesManager;
        const Vorlake::JuceVorlakeLib::ScopedFilterOwner filterOwner(builder.GetShared(), browser);
        SignalTracer tracer(std::cout);
        const auto observer = [&](Signals& ioSource, const std::string& inSourceName, const std::string& inSignal,
                                  const std::string& inDestName, const std::string& inSlot) {
            tracer.OnConnection(ioSource, inSourceName, inSignal, inDestName, inSlot);
        };
        std::optional<LogEcho> logEcho;
        if (traceSignals)
            builder.SetConnectionObserver(observer);
        // Nobody answers alerts here: a failed GUI's alert is recorded in the tree.
        std::string alert;
        root->SetAlertProvider([&](const std::string& inTitle, const std::string& inMessage, std::function<void(int)>) {
            alert = inTitle + ": " + inMessage;
        });
        const bool built = builder.BuildUI(guiPath, {}, {}, true, nullptr);
        BaseView view(&builder, root, built, builder.GetShared().mResourcesFolder, false);
        view.setSize(root->getWidth(), root->getHeight());
        root->SetBaseView(&view);
        if (built)
        {
            std::cout << "OK " << builder.GetShared().mComponents.size() << " components\n";
            if (traceSignals)
            {
                // What the calls log is shown with what they emit.
                logEcho.emplace();
                TraceActions(builder.GetShared(), model, observer);
            }
            model.AddChangeListener([&](int inId, float inValue) {
                std::cout << "param " << model.Find(inId)->mName << " = " << FormatValue(inValue) << "\n";
            });
            if (!resolution.empty())
            {
                builder.SetResolution(resolution);
                std::cout << "resolution " << resolution << " " << root->getWidth() << "x" << root->getHeight()
                          << " images " << builder.GetImageSizeFolder() << " scale "
                          << FormatValue(builder.GetShared().mUIScale) << "\n";
            }
            if (midi)
                midiManager.NotifyMidiConfigChanged();
            for (const std::string& title : midiLearners)
                if (auto* view = dynamic_cast<IViewControlled*>(builder.FindComponent(title)))
                    if (MidiAssignable* assignable = view->GetMidiAssignable())
                        assignable->SetLearning(true);
            for (const std::string& write : dataWrites)
                SetDataFromHex(model, write, traceSignals);
            for (const std::string& call : calls)
            {
                if (traceSignals)
                    std::cout << "call " << call << "\n";
                CallUiSlot(builder.GetShared(), call);
            }
            for (const auto& [name, type, text] : messages)
                if (auto* popup = dynamic_cast<MessagePopup*>(builder.FindComponent(name)))
                {
                    popup->SetType(std::stoi(type));
                    popup->SetMessageText(text);
                    popup->Open();
                }
            for (const auto& [id, code, path] : sampleStatuses)
                if (auto* popup = dynamic_cast<Vorlake::JuceVorlakeLib::SampleMissingPopup*>(
                        builder.FindComponent("SampleMissingPopup")))
                    popup->OnSampleStatus(std::stoi(id), std::stoi(code), path);
            // The script starts well after the edits of the build.
            history.mNowNs = 1'000'000'000;
            for (const std::string& script : scripts)
                RunUiScript(builder, script, std::cout, &history.mNowNs);
            // The probe manager's assignments after the scripts.
            if (midi)
                for (const auto& [key, entry] : midiManager.mCurrent.mEntries)
                    std::cout << "midi ch " << key.first + 1 << " cc " << key.second << " -> "
                              << (entry.mParamId >= 0 ? model.Find(entry.mParamId)->mName : std::string("-")) << "\n";
            if (hasStoredSkin)
                std::cout << "skin " << builder.GetShared().mCurrentSkin << " stored " << builder.mStoredSkin << "\n";
        }
        else
        {
            std::cout << builder.GetLastError() << "\n";
            result = 2;
        }
        if (built && runMs > 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(runMs);
        if (!treePath.empty())
        {
            nlohmann::json tree = DumpTree(*root);
            if (!alert.empty())
                tree["alert"] = alert;
            tree["gui_loaded"] = view.IsGuiLoaded();
            if (!builder.mBound.empty())
            {
                nlohmann::json bound = nlohmann::json::array();
                for (const int id : builder.mBound)
                    bound.push_back(model.Find(id)->mName);
                tree["bound"] = bound;
            }
            std::ofstream(treePath) << tree.dump(1) << "\n";
        }
        if (!pngPath.empty())
        {
            view.setSize(root->getWidth(), root->getHeight());
            const juce::Image image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
            juce::FileOutputStream out{juce::File(juce::String(std::filesystem::absolute(pngPath).string()))};
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        // The tutorial editor of the scripts leaves before the GUI does.
        kyvui::EndTutoEditorSession();
        view.removeAllChildren();
    }
    return result;
}
