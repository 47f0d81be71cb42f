// The preset information panel over 500 selected presets of a database of
// 2,000: UpdateInfo reads the selection's common values and characteristics
// and fills the editors (target: under 50 ms).
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetInfoViewer.h"
#include "UserPresets/UserPresetsWidgets.h"
#include "tests/support/MessagePopupParts.h"
#include "widgets/Button.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
namespace fs = std::filesystem;

// The page's mandatory parts, the panel with its editors and the shared
// components it needs.
const std::string kGui = R"(<rootnode><components x="0" y="0">
<presetbrowser title="Browser" x="0" y="0" w="600" h="400">
 <presetbrowserresultlistheader title="PRL Header" x="0" y="0" w="600" h="30" title-color="FFFFFFFF"
   header-color="FF808080" bar-color="FF00FF00" font="" fontsize-title="14" fontsize="12" scrollbar-width="5"
   row-height="20" bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00"
   text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0">
  <button title="PRL Header Favorites Button" x="0" y="0" w="20" h="20"/>
  <button title="PRL Header Featured Button" x="20" y="0" w="20" h="20"/>
  <button title="PRL Header Sort Button 1" x="100" y="0" w="20" h="20"/>
  <button title="PRL Header Sort Button 2" x="200" y="0" w="20" h="20"/>
  <button title="PRL Header Sort Button 3" x="300" y="0" w="20" h="20"/>
 </presetbrowserresultlistheader>
 <presetbrowserresultlist title="PRL Body" x="0" y="30" w="600" h="300" title-color="FFFFFFFF"
   header-color="FF808080" bar-color="FF00FF00" font="" fontsize-title="14" fontsize="12" scrollbar-width="5"
   row-height="20" bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00"
   text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0"/>
 <smartfilledcomponent title="List Types Filter" x="0" y="370" w="400" item-h="30"/>
 <smartfilledcomponent title="List Packs Filter" x="0" y="370" w="400" item-h="30"/>
 <smartsearchbarpresetbrowser title="searchbar" x="0" y="340" w="300" h="30" refresh-delay="1"/>
</presetbrowser>
<search-result-dialog title="SearchResultDialog" x="0" y="0" w="600" h="300">
  <smartcomponent title="Instrument Filter Zone" x="0" y="0" w="600" h="45"><smartcomponent title="Instrument Filter Result" x="0" y="0" w="600" h="45"/></smartcomponent>
  <smartcomponent title="Type Filter Zone" x="0" y="0" w="600" h="45"><smartcomponent title="Type Filter Result" x="0" y="0" w="600" h="45"/></smartcomponent>
  <smartcomponent title="Subtype Filter Zone" x="0" y="0" w="600" h="45"><smartcomponent title="Subtype Filter Result" x="0" y="0" w="600" h="45"/></smartcomponent>
  <smartcomponent title="Style Filter Zone" x="0" y="0" w="600" h="45"><smartcomponent title="Style Filter Result" x="0" y="0" w="600" h="45"/></smartcomponent>
  <smartcomponent title="Banks Filter Zone" x="0" y="0" w="600" h="45"><smartcomponent title="Banks Filter Result" x="0" y="0" w="600" h="45"/></smartcomponent>
  <smartcomponent title="Designer Filter Zone" x="0" y="0" w="600" h="45"><smartcomponent title="Designer Filter Result" x="0" y="0" w="600" h="45"/></smartcomponent>
  <smartcomponent title="Artist Filter Zone" x="0" y="0" w="600" h="45"><smartcomponent title="Artist Filter Result" x="0" y="0" w="600" h="45"/></smartcomponent>
</search-result-dialog>
<preset-viewer title="Viewer" x="0" y="0" w="300" h="400">
 <smartfilledcomponent title="preset_viewer_characteristics" x="0" y="300" w="300" item-h="20"/>
 <textbox title="Preset Name Editor" x="0" y="0" w="200" h="20"/>
 <textbox title="Preset Sound Designer Editor" x="0" y="25" w="200" h="20"/>
 <textbox title="Preset Comments Editor" x="0" y="50" w="200" h="20"/>
 <browsercombobox title="Preset Type Selector" x="0" y="75" w="200" h="20" item-type="Types">
  <textbox title="Preset Type Selector text" x="0" y="0" w="180" h="20"/>
  <button title="Preset Type Selector button" x="180" y="0" w="20" h="20"/>
 </browsercombobox>
 <browsercombobox title="Preset Pack Selector" x="0" y="100" w="200" h="20" item-type="Packs">
  <textbox title="Preset Pack Selector text" x="0" y="0" w="180" h="20"/>
  <button title="Preset Pack Selector button" x="180" y="0" w="20" h="20"/>
 </browsercombobox>
</preset-viewer>
<simplefilledcomponent title="Characteristics Set Styles" x="0" y="0" w="300" item-h="20"/>
<simplefilledcomponent title="Characteristics Set Genres" x="0" y="0" w="300" item-h="20"/>
<simplefilledcomponent title="Characteristics Set Characteristics" x="0" y="0" w="300" item-h="20"/>
<message-popup title="MessagePopup" x="0" y="0" w="300" h="200">)" +
                         kyvtest::MessagePopupParts("MessagePopup", 300, 200) + R"(</message-popup>
</components></rootnode>)";

// Holds everything UpdateInfo needs: a filled database, the built GUI and a selection of 500 rows.
// The constructor's steps depend on each other in this order: database rows, filters, widget
// registration, GUI build, list refresh, selection.
struct Panel
{
    Panel()
    {
        // The process id keeps two runs at the same time from sharing a database folder.
        folder = fs::temp_directory_path() / ("kyv-preset-info-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        auto owned = std::make_unique<PresetBrowserController>((folder / "db.db3").string(), nullptr,
                                                               std::vector<std::string>{"KYV V"});
        // The raw pointer is taken before the move, because owned no longer holds the controller
        // afterwards.
        controller = owned.get();
        manager.SetPresetBrowserController(std::move(owned));
        PresetBrowserModel& model = *controller->GetModel();
        const char* types[] = {"Bass", "Keys", "Lead", "Pad", "Organ"};
        const char* styles[] = {"Warm", "Bright", "Dark", "Wide"};
        {
            // The inner scope ends the transaction before the filters and the list are set up, so
            // they work on committed rows. One transaction spans all 2,000 presets.
            ScopedTransaction transaction(model.GetDatabase());
            model.AddInstrumentsAndVariations({25});
            auto keys = model.GetCharacteristics();
            for (int i = 0; i < 2000; ++i)
            {
                // The moduli differ so that the selected presets disagree in most fields, while
                // instrument and variation stay the same for all. For example, i = 7 gives Bank 7,
                // type Lead (7 % 5 = 2), Designer 1, comment "odd" and the styles Wide and Warm.
                PresetDataId id("Bank " + std::to_string(i % 8), "Preset " + std::to_string(i), types[i % 5],
                                "Designer " + std::to_string(i % 6));
                id.mInstrumentId = 25;
                id.mVariation = 0;
                id.mComment = i % 2 == 0 ? "even" : "odd";
                // Two neighbouring styles, wrapping at the end: i = 3 takes styles[3] and
                // styles[0]. Each style is therefore carried by half of the presets.
                id.mCharacteristics["Styles"] = {styles[i % 4], styles[(i + 1) % 4]};
                model.AddCharacteristics(id.mCharacteristics);
                // Read again after AddCharacteristics, so that the keys handed to
                // LinkPresetToCharacteristics include styles added in this pass.
                keys = model.GetCharacteristics();
                // The returned key identifies the row for the link below, so the preset must be
                // stored before it is linked. The path is only recorded: this loop writes no file
                // there.
                const int key = model.AddOrUpdatePreset(id, (folder / id.mPack / id.mName).string(), 1700000000);
                model.LinkPresetToCharacteristics(id.mCharacteristics, key, keys);
            }
            transaction.Commit();
        }
        controller->InitFilterControllers();
        // Both registrations come before BuildUI, which has to turn the tags of kGui into widgets.
        RegisterControlWidgets();
        RegisterUserPresetsWidgets(&manager);
        root = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        root->setSize(600, 400);
        const fs::path gui = folder / "gui.xml";
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before BuildUI opens the file.
        std::ofstream(gui) << kGui;
        builder = std::make_unique<ModelUIBuilder>(root.get(), parameters, 0, &manager);
        if (!builder->BuildUI(gui.string(), {}, {}, true, nullptr))
            throw std::runtime_error("the panel's GUI did not build: " + builder->GetLastError());
        // The names must match the title attributes in kGui. The cast gives null if the component
        // found is of another type.
        viewer = dynamic_cast<PresetInfoViewer*>(builder->FindComponent("Viewer"));
        auto* list = dynamic_cast<PresetBrowserResultList*>(builder->FindComponent("PRL Body"));
        // The list is filled before rows are selected, since the selection below is given as row
        // numbers, not as preset keys.
        controller->RefreshPresetList(true, false);
        std::vector<int> rows(500);
        // Fills rows with 0 to 499, the first 500 of the 2,000 presets in the list's order.
        std::iota(rows.begin(), rows.end(), 0);
        list->SetSelectedRows(rows, true);
    }
    ~Panel()
    {
        // The builder was given a pointer to root, so it goes first. Both are gone before the
        // folder holding gui.xml is deleted.
        builder.reset();
        root.reset();
        std::error_code error;
        // The overload with an error code reports a failed removal through error instead of
        // throwing from the destructor.
        fs::remove_all(folder, error);
    }
    fs::path folder;
    // Declared before root and builder, so it is destroyed after them: the builder and the widget
    // registration hold its address. The same order keeps parameters alive for the builder.
    IPresetManager manager{nullptr};
    // Not owned here. The controller was moved into manager, so this pointer must not be used once
    // manager is gone.
    PresetBrowserController* controller = nullptr;
    ParameterModel parameters;
    std::unique_ptr<ViewComp> root;
    std::unique_ptr<ModelUIBuilder> builder;
    // Not owned: it points to a component of the built GUI and must not be used after the
    // destructor has reset builder and root.
    PresetInfoViewer* viewer = nullptr;
};

void BM_UpdateInfo500Selected(benchmark::State& ioState)
{
    // Declared before panel so that JUCE is running while the components are created and is shut
    // down only after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    Panel panel;
    // Only UpdateInfo is timed. The database, the GUI and the selection are made once, before the
    // loop, and every pass works on the same 500 rows.
    for (auto _ : ioState)
        panel.viewer->UpdateInfo();
    // The number of keys in the viewer's record, to be compared with the 500 selected rows: a
    // lower figure means the timing covers a smaller selection.
    ioState.counters["keys"] = static_cast<double>(panel.viewer->GetRecord().mKeys.size());
}
BENCHMARK(BM_UpdateInfo500Selected)->Unit(benchmark::kMillisecond);

} // namespace
// Stands outside the unnamed namespace because it defines main, which must be at global scope.
BENCHMARK_MAIN();
