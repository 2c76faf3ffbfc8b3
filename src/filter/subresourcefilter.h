#pragma once

#include "filter/connectionjudge.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zoobrix {

struct ProgramState;
struct UserProfile;
class ProgramSettings;
class UrlLists;

// Keeps the blacklist that the engine's web processes judge sub-resources by in step with the program:
// every change of the URL lists, of the profile's filter rules or of the filter switch goes through here.
// The lists' compiled index is written beside the snapshot file (the lists build it there when they are
// loaded); the small snapshot file is rewritten only when what it holds has changed, and the web
// processes are told (through the listener) after it was written.
class SubresourceFilter
{
public:
    SubresourceFilter(const ProgramState& state, const UserProfile& profile, const ProgramSettings& settings,
                      UrlLists& lists, const std::filesystem::path& dataFolder,
                      std::filesystem::path snapshotFile);
    ~SubresourceFilter();
    SubresourceFilter(const SubresourceFilter&) = delete;
    SubresourceFilter& operator=(const SubresourceFilter&) = delete;

    // The file the web processes read.
    const std::filesystem::path& snapshotFile() const { return m_snapshotFile; }
    // The same blacklist for the requests that leave the engine without passing a web process's page (the
    // network guard asks it, from its own threads).
    ConnectionJudge& connectionJudge() { return m_connectionJudge; }
    // Called after the snapshot was rewritten (the main browser tells its web processes).
    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

    // The active theme's lists, loaded from (saved to) its files; the snapshot follows. The lists are read
    // and their index is built off the calling thread: the first decision afterwards waits for them, and
    // the snapshot follows once they are in (through the main loop, or at that first use).
    bool reloadUrlLists();
    bool saveUrlLists();
    // After a change of the lists in memory, the profile or the filter switch. While lists are being loaded
    // in the background nothing is written: the snapshot follows once they are in.
    void update();

private:
    std::uint64_t fingerprint() const;
    void listsSettled();

    const ProgramState& m_state;
    const UserProfile& m_profile;
    const ProgramSettings& m_settings;
    UrlLists& m_lists;
    const std::filesystem::path& m_dataFolder;
    std::filesystem::path m_snapshotFile;
    std::optional<std::uint64_t> m_written; // the fingerprint of what the snapshot written last holds
    std::function<void()> m_listener;
    // Lets work finished on the lists' background thread reach this object on the main loop's thread, and
    // nothing once it is gone.
    std::shared_ptr<std::atomic<SubresourceFilter*>> m_self;
    bool m_updating = false;
    ConnectionJudge m_connectionJudge{m_snapshotFile};
};

} // namespace zoobrix
