// A component presets can be dragged from (the result list, the playlist
// editor). A drop target finds it by casting the drag's source component and
// prefers the prepared list, which serves one drop only.
#pragma once

#include "Preset/PresetData.h"

#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// The drag descriptions naming the payload.
inline constexpr const char* kRowPresetDrag = "ROW_PRESET_DRAG";
inline constexpr const char* kPlaylistPresetsDrag = "DRAG_PRESETS_FROM_PLAYLISTS";
inline constexpr const char* kPlaylistsMenuDrag = "DRAG_PLAYLISTS_IN_MENU";

class IPresetDragSource
{
public:
    using DraggedPresets = std::vector<std::pair<PresetData, std::string>>;

    virtual ~IPresetDragSource() = default;
    // The full path of the first dragged preset; empty when none.
    virtual std::string GetDraggedPresetPath() = 0;
    // The dragged presets read from their files.
    virtual DraggedPresets GetDraggedPresets() = 0;
    virtual int GetDraggedPresetCount() = 0;

    // What a drop target uses: the prepared list when it is valid (taken, so
    // that a later drop reads the presets again), else GetDraggedPresets.
    DraggedPresets TakeDraggedPresets()
    {
        if (mPreparedValid)
        {
            mPreparedValid = false;
            return std::exchange(mPrepared, {});
        }
        return GetDraggedPresets();
    }
    // The number a target accepting exactly one preset compares with 1.
    int CountDraggedPresets() { return mPreparedValid ? static_cast<int>(mPrepared.size()) : GetDraggedPresetCount(); }
    void SetPreparedPresets(DraggedPresets inPresets)
    {
        mPrepared = std::move(inPresets);
        mPreparedValid = true;
    }
    bool HasPreparedPresets() const { return mPreparedValid; }

protected:
    DraggedPresets mPrepared;
    bool mPreparedValid = false;
};

} // namespace Vorlake::JuceVorlakeLib
