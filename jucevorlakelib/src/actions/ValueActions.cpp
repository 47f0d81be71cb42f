// The action factory entries of the envelope panel, voice constraint, A/B
// comparison, expression and mini preset actions.
#include "actions/ABComparison.h"
#include "actions/Expression.h"
#include "actions/MiniPresetManager.h"
#include "actions/VoiceConstraints.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::UIBuilder;

void RegisterValueActions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterActionCreator("msegpanelmanager", &MsegPanelManager::Create);
        UIBuilder::RegisterActionCreator("unisonpolyconstrainer", &UnisonPolyConstrainer::Create);
        UIBuilder::RegisterActionCreator("abcomparison", &ABComparison::Create);
        UIBuilder::RegisterActionCreator("expression", &Expression::Create);
        UIBuilder::RegisterActionCreator("mini_preset_manager", &MiniPresetManager::Create);
    });
}

} // namespace Vorlake::JuceVorlakeLib
