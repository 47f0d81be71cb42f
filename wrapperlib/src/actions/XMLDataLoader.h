// Fills a 6-byte data parameter from the algorithm file of the item that a
// discrete source parameter selects: for each destination operator the
// sources connected to it, as one bit each of a 48-bit matrix.
#pragma once

#include "Params/BaseParameter.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class XMLDataLoader final : public ISlotAction, public IParamListener
{
public:
    using Matrix = std::array<std::uint8_t, 6>;

    static std::unique_ptr<XMLDataLoader> Create(const XmlNode* inElement, ActionBuildContext& ioContext);
    // The matrix of a data file's "rootnode". False when an element lacks its
    // id; an id that is not a number throws; a dest outside 0..7 or a src
    // outside 1..6 throws instead of setting a bit outside the matrix.
    static bool BuildMatrix(const XmlNode* inRoot, Matrix& outMatrix);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    const std::vector<std::string>& GetFiles() const { return mFiles; }

private:
    XMLDataLoader(BaseController& inController, std::uint32_t inSource, std::uint32_t inDestination,
                  std::vector<std::string> inFiles);
    void Load(const std::string& inPath);

    std::uint32_t mSourceParam;
    std::uint32_t mDestinationParam;
    std::vector<std::string> mFiles;
    BaseController& mController;
    float mLastValue = -1.f;
};

} // namespace Vorlake::WrapperLib
