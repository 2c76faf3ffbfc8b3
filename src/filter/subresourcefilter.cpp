#include "filter/subresourcefilter.h"

#include "common/programsettings.h"
#include "core/programstate.h"
#include "filter/blacklistsnapshot.h"
#include "filter/urllists.h"
#include "profiles/userprofile.h"

#include <glib.h>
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
      m_snapshotFile(std::move(snapshotFile)), m_self(std::make_shared<std::atomic<SubresourceFilter*>>(this))
{
    if (!m_snapshotFile.parent_path().empty()) {
        m_lists.setIndexFile(m_snapshotFile.parent_path() / (m_snapshotFile.stem().string() + ".index"));
    }
    m_lists.setOnSettled([this] { listsSettled(); });
    m_lists.setOnBackgroundReady([self = m_self] {
        // On the lists' thread: the lists are taken in on the main loop's.
        // Always queued (never run here, as g_main_context_invoke would when no thread holds the loop).
        auto* token = new std::shared_ptr<std::atomic<SubresourceFilter*>>(self);
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* t = static_cast<std::shared_ptr<std::atomic<SubresourceFilter*>>*>(data);
                if (SubresourceFilter* filter = (*t)->load()) {
                    filter->m_lists.settle();
                }
                return G_SOURCE_REMOVE;
            },
            token,
            [](gpointer data) {
                delete static_cast<std::shared_ptr<std::atomic<SubresourceFilter*>>*>(data);
            });
    });
}

SubresourceFilter::~SubresourceFilter()
{
    m_self->store(nullptr);
    m_lists.setOnSettled({});
    m_lists.setOnBackgroundReady({});
    m_lists.settle();
}

void SubresourceFilter::listsSettled()
{
    if (!m_updating) {
        update();
    }
}

bool SubresourceFilter::reloadUrlLists()
{
    m_lists.reloadUrlListsInBackground();
    if (!m_lists.busy()) {
        update();
    }
    return true;
}

bool SubresourceFilter::saveUrlLists()
{
    const bool ok = m_lists.saveUrlLists();
    update();
    return ok;
}

void SubresourceFilter::update()
{
    // Lists that are still being read are not waited for here: that would hold the window still for the
    // whole load (at the start, beside the making of the windows). The snapshot is written when they are
    // taken in (listsSettled), which the first decision that needs them does at the latest.
    if (m_lists.loading()) {
        return;
    }
    m_updating = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_updating};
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
    // The lists are their index (named by its generation) and the changes made since it was built.
    const IndexedLists& indexed = m_lists.indexed();
    print.add(std::to_string(indexed.base()->generation()));
    for (const IndexedLists::Change& change : indexed.changes()) {
        print.add(std::to_string(change.list) + (change.added ? "+" : "-"));
        print.add(change.entry);
    }
    return print.value();
}

} // namespace zoobrix
