// The tag tables of the widget and action factories. Nodes name their widget
// or action kind by element name; the factories dispatch on a 64-bit hash of
// that name and then compare the text, so that a different name that happens
// to share a hash is refused instead of building the wrong widget.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// h := 5381; h := h * 33 + c for each byte taken as a signed 8-bit value,
// modulo 2^64.
constexpr std::uint64_t TagHash(std::string_view inTag) noexcept
{
    // The seed is also the result for an empty text. Arithmetic on this unsigned type wraps by
    // definition, which gives the modulo 2^64 without further code. For ASCII text the first wrap
    // comes at the eleventh character.
    std::uint64_t hash = 5381;
    // For "led" the value goes 5381, 177681 (5381 * 33 + 108), 5863574 (+ 101), 193498042 (+ 100).
    // The cast to signed char makes the result the same whether plain char is signed or not on the
    // platform: byte 0xE9 counts as -23 everywhere. Widening to 64 bits before the unsigned cast
    // keeps the sign, so adding that byte subtracts 23 modulo 2^64.
    for (const char c : inTag)
        hash = hash * 33 + static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
    // Different texts can end on the same value, so equality here says only that two tags may be
    // equal. Code that needs certainty has to compare the texts too, as Find does.
    return hash;
}

// One row of a tag table. The tables fill it by position, so the order of the fields is part of
// their format: swapping the two texts would still compile and break each lookup. Both views refer
// to string literals, which live as long as the program, so a row can be copied or kept without
// owning anything.
struct FactoryTag
{
    // The key of the row, compared byte by byte and thus with its case: "MCBFileBrowser" is found,
    // "mcbfilebrowser" is not. The class name can't serve as a key, since several tags may share
    // one, as "knob" and "fader" do with "Slider".
    std::string_view mText;
    // The class the tag builds (for the tag listing and the build errors).
    std::string_view mClass;
    // False when the widget reads its own child elements.
    bool mBuildsChildren;
};

// One entry of a search index that is sorted by hash and refers back to a row. Sorting these small
// pairs instead of the rows leaves the written order of the table alone, and WidgetTagIndex
// depends on that order.
struct HashedTag
{
    // The sort key, equal to TagHash of the row's mText. It is stored so that a search compares
    // integers and reads a text only for its final candidate.
    std::uint64_t mHash;
    // Points into the table the index was built from and owns nothing. It must stay the address of
    // the table's own element, not of a copy, because WidgetTagIndex computes a position from it.
    // It is null only inside SortByHash, before the entry is filled.
    const FactoryTag* mTag;
};

namespace FactoryTagTables
{
// clang-format off
inline constexpr std::array kWidgetTags = std::to_array<FactoryTag>({
    {"smartcomponent", "SmartComponent", true},
    {"label", "SmartComponent", true},
    {"tuto_title", "SmartComponent", true},
    {"smartcomponentover", "SmartComponentOver", true},
    {"smartcomponentmousegroup", "SmartComponentMouseGroup", true},
    {"dropcomponentmousegroup", "DropComponentMouseGroup", true},
    {"opengl-smartcomponent", "OpenGLRenderedSmartComponent", true},
    {"blurable-component", "BlurableComponent", true},
    {"glower", "Glower", true},
    {"flex-vertical", "DeclarativeUI::Flex", true},
    {"flex-horizontal", "DeclarativeUI::Flex", true},
    {"zoomablecomponent", "ZoomableComponent", true},
    {"zoomableheader", "ZoomableHeader", true},
    {"custom-shaped-component", "CustomShapedComponent", true},
    {"shadower", "Shadower", true},
    {"highlightcontainer", "HighlightContainer", true},
    {"highlight_overlay", "HighlightOverlay", true},
    {"dynalist", "DynaList", true},
    {"sclist", "SCList", true},
    {"scalecornercomponent", "ScaleCornerComponent", true},
    {"resizablecornercomponent", "ResizableCornerComponent", true},
    {"windowresizerbutton", "WindowResizerButton", true},
    {"windowresizerbuttoncontrolled", "WindowResizerButtonControlled", true},
    {"toplevel", "ATopLevelComponent", true},
    {"window", "AWindow", true},
    {"dialog", "VorlakeDialog", true},
    {"okcanceldialog", "OkCancelDialog", true},
    {"message-popup", "MessagePopup", true},
    {"progressbar-popup", "ProgressBarPopup", true},
    {"text-input-popup", "TextInputPopup", true},
    {"combobox-popup", "BrowserComboboxMessagePopup", true},
    {"sample-missing-popup", "SampleMissingPopup", true},
    {"aboutpanel", "AboutPanel", true},
    {"search-result-dialog", "SearchResultDialog", true},
    {"button", "Button", true},
    {"icon-button", "Button", true},
    {"buttoncontrolled", "ButtonControlled", true},
    {"icon-buttoncontrolled", "ButtonControlled", true},
    {"ibutton", "IButton", true},
    {"circularbutton", "CircularButton", true},
    {"confirmationbutton", "ConfirmationButton", true},
    {"modbutton", "ModulableButton", true},
    {"editablebutton", "EditableButton", true},
    {"highlightmenu", "HighlightMenu", true},
    {"copyicon", "CopyIcon", true},
    {"led", "Led", true},
    {"combobox", "Combobox", true},
    {"combobox-custom", "ComboboxCustom", true},
    {"partialselector", "PartialSelector", true},
    {"textbox", "TextBoxControlled", true},
    {"data_message_textbox", "TextBoxControlled", true},
    {"codebox", "CodeBox", true},
    {"smartsearchbar", "SmartSearchBar", true},
    {"spinner", "Spinner", true},
    {"scales", "Scales", true},
    {"knob", "Slider", false},
    {"fader", "Slider", false},
    {"double_knob", "DoubleSlider", false},
    {"double_fader", "DoubleSlider", false},
    {"hoverable_knob", "HoverableSlider", false},
    {"opengl_knob", "OpenGLSlider", false},
    {"joystick", "Joystick", true},
    {"joystick-path", "JoystickPath", true},
    {"xypad", "XYPad", true},
    {"xyparameterpin", "XYParameterPin", true},
    {"vocalfilter", "VocalFilterComponentXY", true},
    {"ribbon", "Ribbon", true},
    {"keyboard", "Keyboard", true},
    {"soft-keyboard", "SoftKeyboard", true},
    {"eight-positions-keyboard", "EightPositionsKeyboard", true},
    {"rangeselector", "RangeSelector", true},
    {"keyboardselector", "KeyboardSelector", true},
    {"envelopeeditor", "EnvelopeEditor", false},
    {"multisegment", "BasicMultiPointEnvelopEditor", true},
    {"loopablemultisegment", "LoopableMultipointEnvelopEditor", true},
    {"regen-drawing_multisegment", "MsegRegenDrawingFeature", true},
    {"regen-drawing_loopablemultisegment", "MsegRegenDrawingFeature", true},
    {"regenmultisegment", "MsegRegenDrawingFeature", true},
    {"regenloopablemultisegment", "MsegRegenDrawingFeature", true},
    {"adsrenvelope", "ADSREnvelope", true},
    {"envelopemixer", "EnvelopeMixer", true},
    {"modulation-curve", "ModulationCurve", false},
    {"curve-editor", "CurveEditor", true},
    {"curve-small-view", "CurveSmallView", true},
    {"basiccurveeditor", "BasicCurveEditor", true},
    {"notecurveeditor", "NoteCurveEditor", true},
    {"velocitycurveeditor", "VelocityCurveEditor", true},
    {"browsablevelocityeditor", "BrowsableVelocityEditor", true},
    {"paramdata-functioneditor", "ParamDataFunctionEditor", true},
    {"functioneditor", "ParamDataFunctionEditor", true},
    {"rhythmic-pattern-editor", "RhythmicPatternEditor", true},
    {"step-sequencer", "StepSequencer", true},
    {"trance-gate-sequencer-editor", "TranceGateSequencerEditor", true},
    {"param-eq", "ParamEQ", true},
    {"multibandeq", "MultiBandEQ", false},
    {"pianoroll", "PianoRoll", true},
    {"freepianoroll", "FreePianoRoll", true},
    {"freevelocityroll", "FreeVelocityRoll", true},
    {"freepianoroll-rangedisplay", "FreePianoRollRangeDisplay", true},
    {"velocityroll", "VelocityRollWithFloatParams", true},
    {"draggable_slot", "DraggableSlot", true},
    {"draggable_slot_container", "DraggableSlotContainer", true},
    {"voicemodulator", "VoiceModulator", true},
    {"stackable_cableinput", "StackableCableInput", true},
    {"stackable_cableoutput", "StackableCableOutput", true},
    {"cableinput", "CableInput", true},
    {"cableoutput", "CableOutput", true},
    {"cablemanager", "CableManager", true},
    {"stomps", "Stomps", true},
    {"stomp-cable", "StompCable", true},
    {"effect-pedals", "EffectPedals", true},
    {"modulemanager", "ModuleManager", true},
    {"vumeter", "VuMeter", true},
    {"softvumeter", "SoftVuMeter", false},
    {"imagevumeter", "ImageVuMeter", true},
    {"vumeterclip", "VuMeterClip", true},
    {"vumeterpeak", "VuMeterPeakDisplay", true},
    {"cpumeter", "CpuMeter", true},
    {"liveclock", "LiveClock", true},
    {"statusbar", "StatusBar", true},
    {"progressbar", "ProgressBar", true},
    {"circularstatusbar", "CircularStatusBar", true},
    {"oscilloscope", "Oscilloscope", true},
    {"opengl_oscilloscope", "OpenGLOscilloscope", true},
    {"spectrum", "Spectrum", true},
    {"eq_spectrum", "EQSpectrum", true},
    {"histogram", "Histogram", true},
    {"filterscreen_multimode", "MultiModeBiquadScreen", true},
    {"filterscreen_comb", "CombFilterScreen", true},
    {"filterscreen_lofi", "LoFiFilterScreen", true},
    {"filterscreen_phaser", "PhaserFilterScreen", true},
    {"filterscreen_formant", "FormantFilterScreen", true},
    {"filterscreen_surgeon", "SurgeonFilterScreen", true},
    {"filterscreen_cluster", "ClusterFilterScreen", true},
    {"filterscreen_dorrit", "DorritFilterScreen", true},
    {"filterscreen_quenby", "QuenbyFilterScreen", true},
    {"lfoscreen", "LfoShapeScreen", true},
    {"grainshapescreen", "GrainShapeScreen", true},
    {"trancegateshapescreen", "TranceGateShapeScreen", true},
    {"reverb-screen", "ReverbScreen", true},
    {"distortion-screen", "DistortionScreen", true},
    {"dispersion_panel", "DispersionPanel", true},
    {"circular-bands-view", "CircularBandsViewer", true},
    {"env-follower-visualizer", "EnvFollowerVisualizer", true},
    {"feedbacktracer", "FeedbackTracer", true},
    {"streamfeedbacktracer", "StreamFeedbackTracer", true},
    {"velocityviewer", "VelocityViewer", true},
    {"tonquil-wavedrawer", "TonquilWaveDrawer", true},
    {"param-label", "ParamLabel", true},
    {"paramtext", "ParamTextDisplay", true},
    {"autoscroll-label", "AutoScrollLabel", true},
    {"text-layout", "TextLayout", true},
    {"cursor", "Cursor", true},
    {"graduation", "GraduationComponent", true},
    {"timeruler", "TimeRuler", true},
    {"syncedtimeruler", "SyncedTimeRuler", true},
    {"zoomruler", "ZoomRuler", true},
    {"pianoruler", "PianoRuler", true},
    {"undosystemdisplay", "UndoSystemDisplay", true},
    {"undosystemdisplaylist", "UndoSystemDisplayList", true},
    {"logger_output", "LoggerOutputView", true},
    {"glanimatedimage", "GLAnimatedImage", true},
    {"webbrowser", "WebBrowser", true},
    {"waveformdisplay", "WaveformDisplay", true},
    {"sampleviewer", "ISampleViewer", true},
    {"discretesampleviewer", "DiscreteSampleViewer", true},
    {"samplewaveformviewer", "SampleWaveformViewer", true},
    {"samplemarker", "SampleMarker", true},
    {"sampleloader", "SampleLoader", true},
    {"samplebrowser", "SampleBrowser", true},
    {"newsamplebrowser", "NewSampleBrowser", true},
    {"samplelist", "SampleList", true},
    {"samplebanklist", "SampleBankList", true},
    {"newsamplelist", "NewSampleList", true},
    {"newsamplebanklist", "NewSampleBankList", true},
    {"samplefolderexplorer", "SampleFolderExplorer", true},
    {"MCBFileBrowser", "MCBFileBrowser", true},
    {"MCBDispatcher", "MCBDispatcher", true},
    {"MCBBrowsertextitem", "MCBBrowserItem", true},
    {"MCBBrowserlistcontainer", "MCBBrowserListContainer", true},
    {"MCBItemseparator", "MCBSeparator", true},
    {"MCBToolbarPresetBrowser", "MCBToolbarBrowser", true},
    {"file_navigator", "FileNavigator", true},
    {"mini_file_browser", "MiniFileBrowser", false},
    {"filedroptarget", "FileDropTarget", true},
    {"presetbrowser", "PresetBrowser", true},
    {"preset-viewer", "PresetInfoViewer", true},
    {"presetbrowserresultlist", "PresetBrowserResultList", true},
    {"presetbrowserresultlistheader", "PresetBrowserResultListHeader", true},
    {"browsercombobox", "BrowserCombobox", true},
    {"smartsearchbarpresetbrowser", "SmartSearchBarPresetBrowser", true},
    {"tagslistcomponent", "TagsListComponent", true},
    {"browser_toolbar_preset", "BrowserToolbarPreset", true},
    {"simple_browser_toolbar_preset", "SimpleBrowserToolbarPreset", true},
    {"droppresetcomponent", "DropPresetComponent", true},
    {"preset-save-popup", "PresetSavePopup", true},
    {"presetloader", "PresetLoaderComponent", true},
    {"presetmultiloader", "PresetMultiLoaderComponent", true},
    {"localpresetcombobrowser", "LocalPresetComboboxBrowser", true},
    {"localpresetcombobrowser_controlled", "LocalPresetComboboxBrowserControlled", true},
    {"msegpresetbrowser", "MsegPresetBrowser", true},
    {"copyblockcomp", "CopyBlockComponent", true},
    {"smartfilledcomponent", "SmartFilledComponent", true},
    {"simplefilledcomponent", "SimpleFilledComponent", true},
    {"smartfilledicon", "SmartFilledIcon", true},
    {"smartfilledwithimage", "SmartFilledWithImage", true},
    {"smartfilledtypes", "SmartFilledTypes", true},
    {"smartfilledbankimage", "SmartFilledBankImage", true},
    {"smartfilledbanklist", "SmartFilledBankList", true},
    {"activefilterscomponent", "ActiveFiltersComponent", true},
    {"editablesmartfilledcomponent", "EditableSmartFilledComponent", true},
    {"playlistcomponent", "PlaylistComponent", true},
    {"playlistsmenu", "PlaylistsMenu", true},
    {"newplaylistbutton", "NewPlaylistButton", true},
    {"liveplaylistpanel", "PlaylistLivePanel", true},
    {"liveplaylistcomponent", "PlaylistLiveComponent", true},
    {"modulation_drag_source", "ModulationDragSource", true},
    {"modulation_drag_source_display", "ModulationDragSourceDisplay", true},
    {"modulation_drag_dest", "ModulationDragDestComponent", true},
    {"modulation-drag-target", "ModulationDragTargetT", true},
    {"draggable_modulation_container", "DraggableModulationContainer", true},
    {"source-editor-with-slots", "SourceEditorWithSlots", true},
    {"source-editor-with-matrix", "SourceEditorWithMatrix", true},
    {"destination-editor-with-slots", "DestinationEditorWithSlots", true},
    {"destination-editor-with-matrix", "DestinationEditorWithMatrix", true},
    {"matrixline", "MatrixLine", true},
    {"matrixhighlight", "MatrixHighlight", true},
    {"midiassignmentresultlist", "MidiAssignmentResultList", true},
    {"midiassignmentresultlistheader", "MidiAssignmentResultListHeader", true},
    {"toolbar_midiconfig", "VorlakeToolbarMidiConfig", true},
    {"tuto_focus_component", "TutoFocusComponent", true},
    {"tuto-list", "TutoListComponent", false},
    {"tuto_text_display", "TutoTextDisplay", false},
    {"tuto_zones_selection", "TutoZoneSelection", false},
});

// A table apart from the widgets, so a tag is found only by the lookup of its own kind:
// "animation" is an action and no widget. Rows can be added at any place, since the search index
// is sorted from them at compile time, but the row count asserted at the end of the file must
// change with them. All rows here have mBuildsChildren set.
inline constexpr std::array kActionTags = std::to_array<FactoryTag>({
    {"layout", "Layout", true},
    {"animated-layout", "AnimatedLayout", true},
    {"animation", "Animation", true},
    {"knob-mover", "KnobMover", true},
    {"component-animator", "ComponentAnimator", true},
    {"ms-component-animator", "MultipleStepComponentAnimator", true},
    {"function-generator", "FunctionGenerator", true},
    {"positionner", "Positionner", true},
    {"relative-positionner", "RelativePositionner", true},
    {"mouse_dispatcher", "MouseDispatcher", true},
    {"mouseboundsscroll", "MouseBoundsScroll", true},
    {"click_and_drag_selector", "ClickAndDragSelector", true},
    {"signal_dispatcher", "SignalDispatcher", true},
    {"data_dispatcher", "DataDispatcher", true},
    {"group_dispatcher", "GroupDispatcher", true},
    {"linkedcompparamdispatcher", "LinkedComponentParamDispatcher", true},
    {"multicomponentlistener", "MultiComponentListener", true},
    {"expression", "Expression", true},
    {"file-path-formatter", "FilePathFormatter", true},
    {"component-flasher", "ComponentFlasher", true},
    {"tabbed_group", "TabbedGroup", true},
    {"resizable_tabbed_group", "ResizableTabbedGroup", true},
    {"sliding_tabbed_group", "SlidingTabbedGroupControlled", true},
    {"env_tabbed_group", "EnvelopeTabbedGroup", true},
    {"envelopepanelmanager", "EnvelopePanelManager", true},
    {"msegpanelmanager", "MsegPanelManager", true},
    {"multienvautozoom", "MultiEnvAutoZoom", true},
    {"modulationmanager", "ModulationManager", true},
    {"unisonpolyconstrainer", "UnisonPolyConstrainer", true},
    {"groupvoicemanager", "GroupVoiceManager", true},
    {"exclusive_combobox", "ExclusiveComboboxValue", true},
    {"copyselector", "CopySelector", true},
    {"param_copier", "ParamCopier", true},
    {"param_block_modifier", "ParamBlockModifier", true},
    {"param_block_selector", "ParamBlockSelector", true},
    {"abcomparison", "ABComparison", true},
    {"localpresetmanager", "LocalPresetManager", true},
    {"mini_preset_manager", "MiniPresetManager", true},
    {"view_linked", "ViewLinked", true},
    {"view_linked_controlled", "ViewLinkedControlled", true},
    {"view_linked_group", "ViewLinkedGroup", true},
    {"param_changed_notifier", "ParamChangedNotifier", true},
    {"tuto_action", "TutorialAction", true},
    {"discrete_signal_converter", "DiscreteSignalConverter", true},
    {"discrete_constant_converter", "DiscreteConstantConverter", true},
    {"discrete_param_converter", "DiscreteParamConverter", true},
});
// clang-format on

template <std::size_t N>
constexpr std::array<HashedTag, N> SortByHash(const std::array<FactoryTag, N>& inTags)
{
    // Starts with zero hashes and null row pointers; the loop below then overwrites all N entries,
    // so no null pointer reaches the finished index.
    std::array<HashedTag, N> sorted{};
    // The address taken is that of the caller's array element, which is why the table comes in by
    // reference. With a parameter taken by value the pointers would refer to a local copy that is
    // gone on return, and the constexpr indexes could not be initialised.
    for (std::size_t i = 0; i < N; ++i)
        sorted[i] = HashedTag{TagHash(inTags[i].mText), &inTags[i]};
    // Find's binary search relies on exactly this ascending order, so the two comparisons must
    // change together. std::sort does not keep the order of equal keys, which has no effect here
    // because the assertions below rule equal hashes out.
    std::sort(sorted.begin(), sorted.end(), [](const HashedTag& a, const HashedTag& b) { return a.mHash < b.mHash; });
    // The result depends only on the texts and the addresses of the rows. The source table is
    // unchanged: its first row is still "smartcomponent", wherever that tag's hash lands in the
    // index.
    return sorted;
}

// Requires input sorted by hash. Equal hashes then stand next to each other, so one pass over
// neighbours finds any duplicate; on an unsorted array a pair that lies apart would be missed.
template <std::size_t N>
constexpr bool HashesAreDistinct(const std::array<HashedTag, N>& inSorted)
{
    // Starts at 1 because each step looks back at its predecessor. For hashes 5, 9, 9 the pair 5/9
    // passes and the pair 9/9 returns false. With no entry or a single one the loop does not run.
    for (std::size_t i = 1; i < N; ++i)
        if (inSorted[i - 1].mHash == inSorted[i].mHash)
            return false;
    // Reached only when each hash is greater than the one before it, which also means that a
    // search by hash has at most one candidate.
    return true;
}

// Computed by the compiler, so lookups are ready before any dynamic initialisation runs and cost
// no set-up at start. Being inline, the index and its table are one object across all translation
// units, so row addresses taken in different ones agree.
inline constexpr auto kWidgetsByHash = SortByHash(kWidgetTags);
// Must follow kActionTags, whose rows it points to, just as the widget index must follow its own
// table.
inline constexpr auto kActionsByHash = SortByHash(kActionTags);
// Two tags of one table sharing a hash would make one of them unreachable.
static_assert(HashesAreDistinct(kWidgetsByHash), "two widget tags share a hash");
// Each table is checked by itself. A widget and an action may share a hash, or even a text,
// without harm, because a lookup searches a single index.
static_assert(HashesAreDistinct(kActionsByHash), "two action tags share a hash");
// A real collision that pins the formula down. After the common "l", "h-" adds 104 * 33 + 45 =
// 3477 and "fo" adds 102 * 33 + 111 = 3477, and the rest, "screen", is the same. A lookup of
// "lh-screen" therefore lands on the entry of "lfoscreen" and is refused only by the text
// comparison in Find.
static_assert(TagHash("lh-screen") == TagHash("lfoscreen"), "the hash is the documented one");

// Finds a row in three steps: hash the tag, search the sorted index for that hash, then compare
// the one candidate's text. The 234 widget rows take about eight integer comparisons. It works at
// run time for tags read from nodes and at compile time for WidgetTagIndexOf and the assertions.
template <std::size_t N>
constexpr const FactoryTag* Find(const std::array<HashedTag, N>& inSorted, std::string_view inTag)
{
    // No row has an empty text, so the answer is known without a search.
    if (inTag.empty())
        return nullptr;
    // Must be the same function that filled the index. A change to TagHash reaches both sides
    // together, as neither holds a precomputed number.
    const std::uint64_t hash = TagHash(inTag);
    // Gives the first entry whose hash is not less than the wanted one, which may be a larger hash
    // or the end of the array. Hence the order of the tests below: the end is ruled out before the
    // entry is read, then the hash is compared, and the text last. Looking at one entry is enough
    // because the hashes of a table are distinct.
    const auto it = std::lower_bound(inSorted.begin(), inSorted.end(), hash,
                                     [](const HashedTag& entry, std::uint64_t value) { return entry.mHash < value; });
    // A hash hit alone is not enough: the text must be the tag's own.
    if (it == inSorted.end() || it->mHash != hash || it->mTag->mText != inTag)
        return nullptr;
    // The row lives in a table with static storage, so the pointer stays valid for the whole run
    // and the caller must not free it.
    return it->mTag;
}
} // namespace FactoryTagTables

// The widget (action) tag entry of exactly that text, or null.
constexpr const FactoryTag* FindWidgetTag(std::string_view inTag)
{
    // The pointer is to an element of kWidgetTags itself, which makes it fit for WidgetTagIndex.
    return FactoryTagTables::Find(FactoryTagTables::kWidgetsByHash, inTag);
}
// Its result must not be given to WidgetTagIndex, which measures from the start of the widget
// table. Callers have to handle null here too: a widget's tag such as "led" is unknown to this
// lookup.
constexpr const FactoryTag* FindActionTag(std::string_view inTag)
{
    return FactoryTagTables::Find(FactoryTagTables::kActionsByHash, inTag);
}

// The place of a widget tag's entry in its table: the factory keys the
// creators and its special cases by it, so that the tag's text is read once,
// for the hash and its one comparison.
constexpr std::size_t WidgetTagIndex(const FactoryTag& inTag)
{
    // Subtracting the addresses gives the row number in written order, not the place in the hash
    // index: 0 for "smartcomponent", 1 for "label". This is defined only for a reference to an
    // element of kWidgetTags; a copied FactoryTag or an action's row lies outside that array.
    return static_cast<std::size_t>(&inTag - FactoryTagTables::kWidgetTags.data());
}
// The index of a tag that must be in the table (a missing one does not compile).
consteval std::size_t WidgetTagIndexOf(std::string_view inTag)
{
    // For an unknown tag the lookup gives null, and dereferencing null is not allowed in a
    // constant expression, so the compiler stops there. WidgetTagIndexOf("label") is 1. Inserting
    // a row moves the numbers of all rows after it, so code should name the tag through this
    // function instead of writing the number.
    return WidgetTagIndex(*FindWidgetTag(inTag));
}

// Checked through the entry's text: comparing an entry's address with null is
// not a constant expression under the sanitizers.
static_assert(FindWidgetTag("lfoscreen")->mText == "lfoscreen");
// std::to_array takes the sizes from the rows, so a row lost or added by accident would otherwise
// go unnoticed. An intended change to either table needs its number here updated. The order of the
// rows is not checked.
static_assert(FactoryTagTables::kWidgetTags.size() == 234 && FactoryTagTables::kActionTags.size() == 46);

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
