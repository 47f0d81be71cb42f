// The plug-in's UI builder: the library builder bound to the controller's
// parameters of one slot.
#pragma once

#include "DeclarativeUI/Builder/BuilderServices.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "IUndoSystem.h"
#include "actions/GroupActions.h"
#include "actions/VoiceConstraints.h"
#include "widgets/midilearn/MidiConfigManagerAdapter.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ParamDescriptor;

// The controller's MIDI learn tables and its measure recorder, in the
// builder's terms. A base made before the builder's own: the builder's
// constructor checks the MIDI table through it, which a member made after
// the builder base would not yet be.
class JucedUIBuilderServices
{
protected:
    explicit JucedUIBuilderServices(BaseController& ioController);

    class MidiAssignments : public JuceVorlakeLib::DeclarativeUI::IMidiAssignmentManager
    {
    public:
        explicit MidiAssignments(BaseController& ioController);
        bool CheckAssignmentTableSize(int inChannels, int inControllers) const override;
        // The MIDI-learn widgets see the controller's configurations through it.
        JuceVorlakeLib::MidiLearn::IMidiLearnManager* GetMidiLearnManager() override { return &mAdapter; }

    private:
        BaseController& mController;
        JuceVorlakeLib::MidiLearn::MidiConfigManagerAdapter mAdapter;
    };
    class BuildTimings : public JuceVorlakeLib::DeclarativeUI::IBuildPerformanceManager
    {
    public:
        explicit BuildTimings(BaseController& ioController) : mController(ioController) {}
        void ReportTiming(const std::string& inLabel, std::int64_t inMilliseconds) override;

    private:
        BaseController& mController;
    };

    MidiAssignments mMidiAssignments;
    BuildTimings mBuildTimings;
};

// Widgets that record edits (the envelope editors' point additions) find the
// history by asking their builder for it: this one hands out the controller's.
class JucedUIBuilder : private JucedUIBuilderServices,
                       public JuceVorlakeLib::DeclarativeUI::UIBuilder,
                       public JuceVorlakeLib::IUndoSystemGetter,
                       public JuceVorlakeLib::IGroupSettingsCopier,
                       public JuceVorlakeLib::IPresetLoadingQuery
{
public:
    JucedUIBuilder(BaseController& ioController, JuceVorlakeLib::DeclarativeUI::SmartComponent* inRoot,
                   std::uint32_t inSlot);

    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::IBoundParameterController>
    CreateViewController(int inParamId, JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                         JuceVorlakeLib::DeclarativeUI::IViewControlled* inView) override;
    // Moves one of its controllers to another parameter of the slot (-1
    // unbinds it); an id the slot has no parameter for leaves it as it was.
    bool ChangeParameterController(JuceVorlakeLib::DeclarativeUI::IBoundParameterController* ioController,
                                   int inParamId) override;
    unsigned GetParameterIdFromName(std::string_view inTitle, std::string_view inName, bool& ioInternal) override;

    BaseController& GetController() const { return mController; }
    // Set by the controller when the host is an NKS host: the editor then
    // polls its size later and leaves room for the host's own strip.
    void SetNksHost(bool inNksHost) { mNksHost = inNksHost; }
    bool IsNksHost() const { return mNksHost; }
    // The "ResourcesUrl" of the controller's product information.
    std::string GetProductResourcesUrl() const override;
    // The page the product information names, a page of the resource folder
    // as its file:// URL.
    std::string GetProductPageUrl(const std::string& inKey) const override;
    // Through the launcher, which tests replace.
    void OpenUrl(const std::string& inUrl) override;

    // The main UI's top components node: when the file leaves the root's
    // size to the editor, the root first takes the starting resolution, so
    // that the components are placed in the size the editor opens with.
    bool BuildComponentsNode(const XmlNode* inNode, JuceVorlakeLib::DeclarativeUI::SmartComponent* inParent,
                             int inDepth) override;
    // The largest resolution that fits the display under the root, less the
    // window's frame (or the one the size parameter keeps, or the user last
    // chose, when it fits).
    void SelectStartingResolution();
    // Applies the resolution; outside the starting choice, the main UI's
    // controller keeps it as the user's choice.
    void SetResolution(const std::string& inName) override;
    // The folder chosen for the resolution also becomes the image manager's
    // "__SIZE__", so that the GUI file's images come from that folder.
    void ApplyResolutionImageSize() override;

    std::uint32_t GetSlot() const { return mSlot; }

    // Writes the slot's parameters with their current values to "param.txt"
    // on the desktop, for the GUI author who looks for a name or an id: the
    // host-visible ones (the MIDI controller helpers only with inListAll),
    // then the internal ones. An unwritable file still logs the two lines.
    void DumpParameters(bool inListAll) override;
    // One entry: "Param: NAME - Id:ID - Val: VALUE", then " ---- TEXT" for
    // each of the parameter's list items.
    static void WriteParameterEntry(std::ostream& ioOut, const ParamDescriptor& inDescriptor, std::int32_t inId,
                                    float inValue);

    // -- IUndoSystemGetter: the controller's history ----------------------------------------------
    void AddUndoListener(JuceVorlakeLib::IUndoSystem::Listener* inListener) override;
    void RemoveUndoListener(JuceVorlakeLib::IUndoSystem::Listener* inListener) override;
    JuceVorlakeLib::IUndoSystemGetter* GetLastingGetter() override;
    JuceVorlakeLib::IUndoSystem* GetUndoSystem() override;

    // -- IGroupSettingsCopier: the preset manager's group copy (throws when it
    // has no preset parameter wrapper) ---------------------------------------------------------
    void CopyGroupSettings(int inSourceGroup, int inTargetGroup) override;

    // -- IPresetLoadingQuery: a preset load of the preset manager is under way
    bool IsPresetLoading() const override;

protected:
    // The wrapper's own widgets, by tag (letter case counts): the macro
    // editor panel, the parameter selector and the macro name label, over
    // the controller's macros. Null for any other tag.
    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override;
    bool IsCustomComponentTag(std::string_view inTag) const override;

private:
    BaseController& mController;
    // The controller's fallback descriptor: what the dump lists for an
    // instrument that has no descriptor set (not owned).
    const ParamDescriptor* mDefaultDescriptor;
    std::uint32_t mSlot;
    bool mNksHost = false;
    bool mSelectingStart = false;
};

} // namespace Vorlake::WrapperLib
