#include "filter/subresourcefilter.h"

#include "common/programsettings.h"
#include "core/programstate.h"
#include "filter/blacklistsnapshot.h"
#include "filter/urllists.h"
#include "profiles/userprofile.h"

#include <string_view>
#include <system_error>

namespace zoobrix {

namespace {

// What the snapshot is made of, hashed (FNV-1a). Equal fingerprints: the snapshot written last is still
// right.
class Fingerprint
{
public:
    void add(std::string_view text)
    {
        for (const char c : text) {
            addByte(static_cast<unsigned char>(c));
        }
        addByte(0);
        addByte(0xff);
    }
    void add(bool value) { addByte(value ? 1 : 2); }
    std::uint64_t value() const { return m_hash; }

private:
    void addByte(unsigned char byte)
    {
        m_hash ^= byte;
        m_hash *= 0x100000001b3ULL;
    }
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

} // namespace

SubresourceFilter::SubresourceFilter(const ProgramState& state, const UserProfile& profile,
                                     const ProgramSettings& settings, UrlLists& lists,
                                     const std::filesystem::path& dataFolder,
                                     std::filesystem::path snapshotFile)
    : m_state(state), m_profile(profile), m_settings(settings), m_lists(lists), m_dataFolder(dataFolder),
      m_snapshotFile(std::move(snapshotFile))
{}

bool SubresourceFilter::reloadUrlLists()
{
    const bool ok = m_lists.reloadUrlLists();
    update();
    return ok;
}

bool SubresourceFilter::saveUrlLists()
{
    const bool ok = m_lists.saveUrlLists();
    update();
    return ok;
}

void SubresourceFilter::update()
{
    const std::uint64_t now = fingerprint();
    if (m_written == now) {
        return;
    }
    // The snapshot is written before the web processes are told to read it.
    std::error_code ec;
    std::filesystem::create_directories(m_snapshotFile.parent_path(), ec);
    const bool written = BlacklistSnapshot::write(m_snapshotFile, m_profile, m_settings, m_lists,
                                                  m_dataFolder, m_state.filterOn);
    m_written = written ? std::optional<std::uint64_t>(now) : std::nullopt;
    m_connectionJudge.snapshotChanged();
    if (m_listener) {
        m_listener();
    }
}

std::uint64_t SubresourceFilter::fingerprint() const
{
    Fingerprint print;
    print.add(m_state.filterOn);
    print.add(m_state.activeTheme);
    print.add(m_dataFolder.string());
    print.add(m_profile.Kindonvriendelijk);
    print.add(m_profile.Kindvriendelijk);
    print.add(m_profile.StartURL);
    print.add(m_settings.makerSiteHost());
    print.add(m_settings.productSiteHost());
    print.add(m_settings.shortenerHost());
    for (const UrlListKind kind : {UrlListKind::whitelist, UrlListKind::blacklist}) {
        const auto& entries = m_lists.list(kind);
        print.add(std::to_string(entries.size()));
        for (const std::string& entry : entries) {
            print.add(entry);
        }
    }
    return print.value();
}

} // namespace zoobrix
