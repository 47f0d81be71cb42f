// kyv-presetdb's tag and playlist commands, on the db.db3 at DB and the tag
// and playlist files of its folder:
//
//   kyv-presetdb tag DB TAG [PRESET...]          (tags the preset files, saves)
//   kyv-presetdb tag DB TAG --remove PRESET...   (untags them, saves)
//   kyv-presetdb tag DB TAG --each PRESET...     (tags them one by one, a save each)
//   kyv-presetdb tag DB TAG --rename NEW         (a new display name)
//   kyv-presetdb tag DB - --list [--all]         (the tag rows: name, display name, colour, shown)
//   kyv-presetdb playlist DB NAME ACTION [ARG...]
//       ACTION: save | add PRESET... | add-to SONG INDEX PRESET | add-song SONG |
//       rename NEW | rename-song OLD NEW | rename-entry UUID NAME | delete-song SONG |
//       delete | duplicate NEW | move-entry UUID SONG
//
// Each prints "written 0|1" (whether the file was written) and "file PATH";
// a refusal prints "error TEXT" and exits with 1.
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/TagsListModel.h"
#include "Json/PlaylistFile.h"
#include "Json/TagFile.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
int Refused(const std::string& inText)
{
    std::printf("error %s\n", inText.c_str());
    return 1;
}
} // namespace

int TagCommand(const std::string& inDatabase, const std::vector<std::string>& inArgs)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (inArgs.empty())
        return Refused("no tag named");
    PresetBrowserController controller(inDatabase, nullptr, {"KYV V"});
    const std::string& name = inArgs[0];
    const std::vector<std::string> rest(inArgs.begin() + 1, inArgs.end());
    if (!rest.empty() && rest[0] == "--list")
    {
        TagsListModel& tags = controller.GetTagsList();
        tags.mEditMode = rest.size() > 1 && rest[1] == "--all";
        tags.Reload();
        for (const TagInfo& tag : tags.mTags)
            std::printf("%s\t%s\t%s\t%d\n", tag.name.c_str(), tag.display_name.c_str(), tag.color.c_str(),
                        tag.show_in_menu ? 1 : 0);
        return 0;
    }
    if (!rest.empty() && rest[0] == "--rename")
    {
        if (rest.size() < 2)
            return Refused("no new name");
        TagFile current(name, controller);
        std::string error;
        if (!controller.GetTagsList().RenameTag({name, current.GetData().display_name, "", false},
                                                current.GetData().display_name, rest[1], error))
            return Refused(error);
        std::printf("written 1\nfile %s\n", current.GetFilePath().c_str());
        return 0;
    }
    if (!rest.empty() && rest[0] == "--each")
    {
        // A user tagging presets one at a time: a tag file object and a save
        // for each, as each click of the menu makes.
        int written = 0;
        std::string file;
        for (std::size_t i = 1; i < rest.size(); ++i)
        {
            TagFile tag(name, controller);
            tag.AddPreset(rest[i]);
            tag.Save(true);
            written += tag.WasWritten() ? 1 : 0;
            file = tag.GetFilePath();
        }
        std::printf("written %d\nfile %s\n", written, file.c_str());
        return written == static_cast<int>(rest.size()) - 1 ? 0 : 1;
    }
    TagFile tag(name, controller);
    const bool remove = !rest.empty() && rest[0] == "--remove";
    for (std::size_t i = remove ? 1 : 0; i < rest.size(); ++i)
    {
        if (remove)
            tag.RemovePreset(rest[i]);
        else
            tag.AddPreset(rest[i]);
    }
    tag.Save(true);
    std::printf("written %d\nfile %s\n", tag.WasWritten() ? 1 : 0, tag.GetFilePath().c_str());
    return tag.WasWritten() ? 0 : 1;
}

int PlaylistCommand(const std::string& inDatabase, const std::vector<std::string>& inArgs)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (inArgs.size() < 2)
        return Refused("playlist DB NAME ACTION [ARG...]");
    PresetBrowserController controller(inDatabase, nullptr, {"KYV V"});
    const std::string& action = inArgs[1];
    const auto arg = [&inArgs](std::size_t inIndex) {
        return inIndex + 2 < inArgs.size() ? inArgs[inIndex + 2] : std::string();
    };
    try
    {
        PlaylistFile playlist(inArgs[0], "KYV V", &controller, controller.GetUsableModel(), true, false);
        if (action == "add")
            playlist.AddPresetFiles(std::vector<std::string>(inArgs.begin() + 2, inArgs.end()));
        else if (action == "add-to")
            playlist.AddPresetToSong(arg(2), arg(0), std::atoi(arg(1).c_str()));
        else if (action == "add-song")
            playlist.AddSong(arg(0), -1);
        else if (action == "rename")
            playlist.Rename(arg(0));
        else if (action == "rename-song")
            playlist.RenameSong(arg(0), arg(1));
        else if (action == "rename-entry")
        {
            if (!playlist.RenameEntry(arg(0), arg(1)))
                return Refused("no entry " + arg(0));
        }
        else if (action == "move-entry")
        {
            JsonData::PlaylistPreset* entry = playlist.FindEntry(arg(0));
            if (entry == nullptr)
                return Refused("no entry " + arg(0));
            for (JsonData::Song& song : playlist.GetData().songs)
                if (song.name == arg(1))
                    playlist.MoveEntryFile(*entry, song);
        }
        else if (action == "delete-song")
            playlist.DeleteSong(arg(0));
        else if (action == "delete")
        {
            playlist.DeleteFiles();
            std::printf("written 0\nfile %s\n", playlist.GetFilePath().c_str());
            return 0;
        }
        else if (action == "duplicate")
        {
            PlaylistFile copy = playlist.Duplicate(arg(0));
            copy.Save(true);
            std::printf("written %d\nfile %s\n", copy.WasWritten() ? 1 : 0, copy.GetFilePath().c_str());
            return copy.WasWritten() ? 0 : 1;
        }
        else if (action != "save")
            return Refused("unknown action " + action);
        playlist.Save(true);
        std::printf("written %d\nfile %s\n", playlist.WasWritten() ? 1 : 0, playlist.GetFilePath().c_str());
        return playlist.WasWritten() ? 0 : 1;
    }
    catch (const std::exception& error)
    {
        return Refused(error.what());
    }
}
