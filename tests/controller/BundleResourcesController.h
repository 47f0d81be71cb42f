// The product's controller in process over the built bundle's resources, with
// a GUI file of the test's own (an empty one builds no editor).
#pragma once

#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"

#include <string>

namespace controllertest
{

class BundleResourcesController : public Vorlake::KYV::KYVController
{
public:
    explicit BundleResourcesController(const std::string& inGuiFile)
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        mGUIXML = inGuiFile;
    }
};

} // namespace controllertest
