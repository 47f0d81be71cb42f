// libFuzzer target of the AAX controls chunk: any data area a host hands back
// is read by the effect parameters of three parameters, which either take all
// of its values or none. Values stay inside 0..1 either way.
#include "platform/aax/AAX_EffectParameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
class FuzzEffect final : public AAX_CEffectParameters
{
public:
    AAX_Result EffectInit() override
    {
        for (const char* identifier : {"MasterBypassID", "0", "2"})
            mParameterManager.AddParameter(std::make_unique<AAX_CParameter<float>>(
                identifier, identifier, 0.5f, std::make_unique<AAX_CLinearTaperDelegate<float>>(0.0f, 1.0f),
                std::make_unique<AAX_CNumberDisplayDelegate<float, 2, 0>>(), true));
        return AAX_SUCCESS;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize > 0x7FFFFFFF - kAAX_ChunkHeaderSize)
        return 0;
    std::vector<char> storage(kAAX_ChunkHeaderSize + inSize + 1, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    chunk->fSize = static_cast<std::int32_t>(kAAX_ChunkHeaderSize + inSize);
    if (inSize > 0)
        std::memcpy(chunk->fData, inData, inSize);

    FuzzEffect* effect = new FuzzEffect();
    effect->Initialize(nullptr);
    const AAX_Result result = effect->SetChunk(AAX_cControlsChunkID, chunk);
    for (const char* identifier : {"MasterBypassID", "0", "2"})
    {
        double value = -1.0;
        effect->GetParameterNormalizedValue(identifier, &value);
        if (!(value >= 0.0 && value <= 1.0) || (result != AAX_SUCCESS && value != 0.5))
            std::abort();
    }
    effect->Release();
    return 0;
}
