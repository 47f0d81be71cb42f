// The product controller over the bundle's resource folder without an engine,
// for the tests of edits, actions and NKS (the engine is not what they test).
#pragma once

#include "VST3/BaseController.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"

#include <memory>
#include <string>

namespace editstest
{

class EngineLessController : public Vorlake::KYV::KYVController
{
public:
    EngineLessController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
    std::unique_ptr<Vorlake::WrapperLib::IEngineHost> CreateEngineHost() override { return nullptr; }
};

class ActionsController : public EngineLessController
{
public:
    // Only the files a test loads act: the product's own actions file stays out.
    ActionsController() { mActionsXML.clear(); }
    // Reads an actions file as slot 0's.
    void Load(const std::string& inPath)
    {
        mActionsXML = inPath;
        LoadActionsXml(GetSlotData(0), "KYV V");
    }
};

} // namespace editstest
