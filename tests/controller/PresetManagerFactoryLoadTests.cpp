// A factory preset loaded through the product's preset manager and its
// checked loader changes the live parameters; the same preset rewritten as
// saved by a newer major version of the product is refused and leaves every
// parameter and the current preset as they were.
#include "BundleResourcesController.h"
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "Preset/PresetData.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetToLoad;

namespace
{

using FactoryController = controllertest::BundleResourcesController;

// Takes a snapshot in parameter index order, so two snapshots of one controller can be compared
// element by element. Values are read by id, not by index, hence the info lookup for each
// parameter.
std::vector<double> Values(Vst::IEditController& inController)
{
    std::vector<double> values;
    for (int32 i = 0; i < inController.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        inController.getParameterInfo(i, info);
        values.push_back(inController.getParamNormalized(info.id));
    }
    return values;
}

TEST(FactoryPresetCheck, AFactoryPresetLoadsAndItsNewerMajorVersionCopyIsRefused)
{
    controllertest::IsolatedHome();
    const std::filesystem::path folder = hosttest::tempDir() + "/factory_preset_check";
    // Clears what an earlier run left, so the copy read later can only be the one written here.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "copies");
    std::ofstream(folder / "KYV V_gui.xml") << "<rootnode/>";
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    IPtr<FactoryController> controller = owned(new FactoryController((folder / "KYV V_gui.xml").string()));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    PresetManager& manager = *controller->GetPresetManager();

    const std::filesystem::path factory =
        std::filesystem::path(KYV_SOURCE_ROOT) / "resources/preset/KYV V/Factory/Factory" / "Crystal Bells";
    PresetToLoad request;
    request.mPath = factory.wstring();
    request.mInstrumentId = 25;
    request.mReadOption = 1;
    request.mAsync = 0;
    // Taken after initialize, so a difference from the next snapshot comes from the load and not
    // from start-up.
    const std::vector<double> before = Values(*controller);
    manager.PostLoad(request);
    // Pending messages are run before the results are read, although the request has mAsync at 0.
    JuceMessagePump::DispatchPending();
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, "Crystal Bells");
    // This snapshot is also the baseline for the refusal below.
    const std::vector<double> loaded = Values(*controller);
    EXPECT_NE(loaded, before) << "the factory preset's values are in the parameters";

    // The same preset, as a newer major version of the product would save it.
    PresetData newer;
    // Starting from the real preset keeps its content, so the copy differs just in name, factory
    // flag and version.
    ASSERT_TRUE(PresetData::ReadPresetFile(factory, newer, 0));
    // The new name makes the later check telling: had the copy loaded, the current preset would be
    // "Too New" and not "Crystal Bells".
    newer.mId.mName = "Too New";
    newer.mId.mFactory = false;
    newer.mId.mInstrumentVersion = "2.0.1";
    ASSERT_TRUE(PresetData::WritePresetFile(folder / "copies" / "Too New", newer));
    // Only the path changes; the instrument id and the options stay those of the load that worked.
    request.mPath = (folder / "copies" / "Too New").wstring();
    manager.PostLoad(request);
    JuceMessagePump::DispatchPending();
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, "Crystal Bells");
    EXPECT_EQ(Values(*controller), loaded) << "a refused preset changes no parameter";
    EXPECT_FALSE(manager.GetAsyncPresetLoader()->IsPending()) << "the refusal cleared the pending flag";
    // The manager belongs to the controller's initialised state, so the reference taken above must
    // not be used after this call.
    controller->terminate();
}

} // namespace
