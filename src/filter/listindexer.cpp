/*
 * Runs the reading, indexing and checking of the URL lists as std::async jobs, with one future for
 * the job in progress. began() notes the kind of job before the launch, and take() collects the
 * result and makes room for the next. The jobs work on captured copies and shared pointers, not on
 * members; only the kept lists of a load are reached through the caller's pointers. Loads and
 * folds end in makeIndex, which can leave a record of the source files beside the index;
 * takeCurrent compares that record with the files' stamps to spare a load.
 */
#include "filter/listindexer.h"

#include "base/log.h"
#include "filter/compiledindexwriter.h"
#include "filter/listfiles.h"
#include "platform/handlerguard.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <glib.h>
#include <mutex>
#include <system_error>
#include <utility>

namespace zoobrix {

// Holds a check back until it is opened or its time is up, or calls it off.
class ListIndexer::CheckGate
{
public:
    void open() { set(m_open); }
    void callOff() { set(m_calledOff); }
    // Whether the check is to be made.
    bool waitUpTo(std::chrono::milliseconds longest)
    {
        // The condition is tested under the lock before sleeping, so an open() or callOff() that
        // came before the job got here is not lost. Running out of time counts as leave to go on;
        // a call-off wins even over an open gate.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, longest, [this] { return m_open || m_calledOff; });
        return !m_calledOff;
    }

private:
    // Setting the flag under the mutex keeps the change from falling between the waiter's test and
    // its sleep, where the notification would be missed.
    void set(bool& flag)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            flag = true;
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_calledOff = false;
};

ListIndexer::~ListIndexer()
{
    if (m_job.valid()) {
        // Nothing would take in the outcome of a check that has not begun.
        if (m_checkGate) {
            // Must come before the wait, which would otherwise last for the rest of the check
            // delay. A check already past the gate runs to its end.
            m_checkGate->callOff();
        }
        m_job.wait();
    }
}

void ListIndexer::checkNow() const
{
    if (m_checkGate) {
        m_checkGate->open();
    }
}

bool ListIndexer::loadingSame(const std::filesystem::path& folder, const std::string& theme) const
{
    // The future stays valid until take(), so a load that is done but not taken counts too, as
    // does a check, which began() also gives a folder and a start time. A load begun at 10.0 s
    // matches until just before 11.0 s.
    return m_job.valid() && !m_jobIsFold && m_jobFolder == folder && m_jobTheme == theme &&
           m_jobStarted + std::chrono::seconds(1) > std::chrono::steady_clock::now();
}

void ListIndexer::wait() const
{
    if (m_job.valid()) {
        m_job.wait();
    }
}

std::optional<ListIndexer::Result> ListIndexer::take(bool wait)
{
    if (!m_job.valid()) {
        return std::nullopt;
    }
    if (!wait && m_job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return std::nullopt;
    }
    // get() moves the result out and leaves m_job invalid, which is what turns busy() false.
    return m_job.get();
}

void ListIndexer::began(bool fold, bool check, const std::filesystem::path& folder, const std::string& theme)
{
    m_jobIsFold = fold;
    m_jobIsCheck = check;
    if (!fold) {
        m_jobFolder = folder;
        m_jobTheme = theme;
        m_jobStarted = std::chrono::steady_clock::now();
    }
}

void ListIndexer::forgetSources() const
{
    std::error_code ec;
    // Removing a file that is not there sets no error. The index itself stays, but takeCurrent
    // refuses it without its record.
    std::filesystem::remove(ListSources::fileFor(m_indexFile), ec);
    if (ec) {
        logWarning("%s could not be removed: %s", ListSources::fileFor(m_indexFile).c_str(),
                   ec.message().c_str());
    }
}

std::shared_ptr<const CompiledIndex>
ListIndexer::makeIndex(const std::array<const CompiledIndexWriter::Source*, listCount>& lists,
                       const std::filesystem::path& indexFile, const std::array<SourceOf, listCount>& sources)
{
    if (!indexFile.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(indexFile.parent_path(), ec);
        // The file is checked whole after it was written; one that reads back wrong is written again.
        std::string why;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (auto index = CompiledIndexWriter::buildFile(lists, CompiledIndexWriter::newGeneration(),
                                                            indexFile, &why)) {
                // What it was built from, for the next start, when every list is a file's content.
                if (std::all_of(sources.begin(), sources.end(),
                                [](const SourceOf& s) { return s.has_value(); })) {
                    ListSources record;
                    // The generation ties the record to this one index. Should writing the record
                    // fail, or a list have no source, an older record may stay beside the newer
                    // file, and takeCurrent turns the pair down when the generations differ.
                    record.generation = index->generation();
                    for (std::size_t k = 0; k < listCount; ++k) {
                        record.lists[k] = *sources[k];
                    }
                    if (!record.write(ListSources::fileFor(indexFile))) {
                        logWarning(
                            "%s was not written: the next start reads and compiles the URL lists again",
                            ListSources::fileFor(indexFile).c_str());
                    }
                }
                return index;
            }
            logDebug("Writing the URL lists' index %s failed: %s", indexFile.c_str(), why.c_str());
        }
        logWarning("The URL lists' index %s was not written (%s); the lists are indexed in memory only",
                   indexFile.c_str(), why.c_str());
    }
    return CompiledIndex::fromBytes(CompiledIndexWriter::build(lists, CompiledIndexWriter::newGeneration()),
                                    false);
}

void ListIndexer::startFold(std::shared_ptr<const std::array<EntryList, listCount>> lists,
                            std::size_t changes, std::array<SourceOf, listCount> sources)
{
    began(true, false, {}, {});
    m_job = std::async(std::launch::async, [lists, changes, sources, file = m_indexFile, ready = m_onReady] {
        Result result;
        result.fold = true;
        result.changesBuiltIn = changes;
        try {
            // The captured shared_ptr keeps the lists alive while makeIndex uses these pointers to
            // them.
            result.base = makeIndex({&(*lists)[0], &(*lists)[1], &(*lists)[2]}, file, sources);
        } catch (const std::exception& e) {
            logWarning("The URL lists' new index was not built: %s", e.what());
        }
        // This runs before the future becomes ready: a take(false) made inside the callback can
        // find nothing, and a take(true) there would wait for its own job.
        if (ready) {
            ready();
        }
        return result;
    });
}

void ListIndexer::startLoad(std::array<std::optional<Loaded>, listCount> toRead,
                            std::array<const EntryList*, listCount> kept,
                            std::array<SourceOf, listCount> keptSources, const std::filesystem::path& folder,
                            const std::string& theme)
{
    began(false, false, folder, theme);
    m_job = std::async(std::launch::async, [toRead = std::move(toRead), kept, keptSources, file = m_indexFile,
                                            ready = m_onReady]() mutable {
        Result result;
        const auto start = std::chrono::steady_clock::now();
        try {
            std::array<const CompiledIndexWriter::Source*, listCount> sources{};
            std::array<SourceOf, listCount> builtFrom = keptSources;
            // The lists the next pass must read. After a pass just those whose files changed are
            // marked, so with three lists and one changed file the second pass reads one list, yet
            // compares the stamps of all that have a source file.
            std::array<bool, listCount> toReadNow{};
            for (std::size_t k = 0; k < listCount; ++k) {
                toReadNow[k] = toRead[k].has_value();
            }
            // Another program (the theme installer) may replace the files while they are read. The lists are
            // taken as one whole only when no file changed between the first read and the last: otherwise one
            // list could come from before and another from after its writes.
            constexpr int maxAttempts = 100;
            for (int attempt = 1;; ++attempt) {
                for (std::size_t k = 0; k < listCount; ++k) {
                    if (!toReadNow[k]) {
                        continue;
                    }
                    Loaded& l = *toRead[k];
                    // A file gone since the last pass is not read again, so its old entries have
                    // to be dropped here. A missing file counts as read: an empty list that still
                    // has a source.
                    l.entries.clear();
                    l.read = true;
                    if (l.stamp.exists) {
                        l.read = ListFiles::read(l.file, l.entries);
                    }
                }
                bool stable = true;
                for (std::size_t k = 0; k < listCount; ++k) {
                    toReadNow[k] = false;
                    if (!toRead[k] && !keptSources[k]) {
                        continue; // kept in memory, changed there: its file is not what it holds
                    }
                    const std::filesystem::path& path = toRead[k] ? toRead[k]->file : keptSources[k]->file;
                    if (path.empty()) {
                        continue;
                    }
                    // Taken after the reading and compared with the stamp from before it; equal
                    // stamps tie the entries to that state of the file.
                    const FileStamp now = FileStamp::of(path);
                    const FileStamp& before = toRead[k] ? toRead[k]->stamp : keptSources[k]->stamp;
                    toReadNow[k] = now != before;
                    if (!toReadNow[k]) {
                        continue;
                    }
                    stable = false;
                    if (!toRead[k]) {
                        // The file of a kept list changed, so the copy in memory is outdated. It
                        // becomes a list to read: the next pass fills it, and the caller gets it
                        // in result.loaded.
                        toRead[k] = Loaded{EntryList{}, path, now, true};
                        kept[k] = nullptr;
                        builtFrom[k] = std::nullopt;
                    }
                    // Set before the next pass reads, so that a change during that read shows up
                    // again as a difference.
                    toRead[k]->stamp = now;
                }
                if (stable) {
                    break;
                }
                if (attempt == maxAttempts) {
                    logWarning("The URL lists kept changing while they were read; taken as last read");
                    break;
                }
            }
            for (std::size_t k = 0; k < listCount; ++k) {
                if (toRead[k]) {
                    Loaded& l = *toRead[k];
                    sources[k] = &l.entries;
                    // A file that could not be read is indexed as an empty list but given no
                    // source here; makeIndex writes no record while a source is lacking.
                    if (l.read) {
                        builtFrom[k] = ListSources::Source{l.file, l.stamp};
                    }
                } else {
                    sources[k] = kept[k];
                }
            }
            const auto read = std::chrono::steady_clock::now();
            result.base = makeIndex(sources, file, builtFrom);
            // Only after makeIndex, as sources points into the entries held by toRead.
            result.loaded = std::move(toRead);
            const auto built = std::chrono::steady_clock::now();
            logDebug("URL lists read in %.0f ms, their index built in %.0f ms",
                     std::chrono::duration<double, std::milli>(read - start).count(),
                     std::chrono::duration<double, std::milli>(built - read).count());
        } catch (const std::exception& e) {
            logWarning("The URL lists were not loaded: %s", e.what());
        }
        if (ready) {
            ready();
        }
        return result;
    });
}

std::shared_ptr<const CompiledIndex>
ListIndexer::takeCurrent(const std::array<std::optional<Loaded>, listCount>& toRead,
                         const std::filesystem::path& folder, const std::string& theme)
{
    const std::optional<ListSources> sources = ListSources::read(ListSources::fileFor(m_indexFile));
    if (!sources) {
        return nullptr;
    }
    for (std::size_t k = 0; k < listCount; ++k) {
        if (!toRead[k] || toRead[k]->file != sources->lists[k].file ||
            toRead[k]->stamp != sources->lists[k].stamp) {
            return nullptr;
        }
    }
    std::string why;
    std::shared_ptr<const CompiledIndex> index = CompiledIndex::open(m_indexFile, false, &why);
    if (!index || index->generation() != sources->generation) {
        logDebug("The URL lists' index %s is not taken: %s", m_indexFile.c_str(),
                 index ? "another generation" : why.c_str());
        return nullptr;
    }
    logDebug("URL lists taken from their index, built from the same files before");
    // Only its header and tables' bounds were checked; the whole of it is checked beside the start.
    began(false, true, folder, theme);
    m_checkGate = std::make_shared<CheckGate>();
    m_job = std::async(std::launch::async, [file = m_indexFile, generation = sources->generation,
                                            ready = m_onReady, gate = m_checkGate, delay = m_checkDelay] {
        Result checked;
        // With no delay the gate is not consulted. A check called off ends without the ready
        // callback, and its empty result does not say damaged.
        if (delay.count() > 0 && !gate->waitUpTo(delay)) {
            return checked;
        }
        std::string reason;
        const std::shared_ptr<const CompiledIndex> whole = CompiledIndex::open(file, true, &reason);
        // The generation is compared again because the file is opened anew and may have been
        // replaced since takeCurrent opened it.
        if (!whole || whole->generation() != generation) {
            logWarning("The URL lists' index %s read back wrong (%s); the lists are read from their files",
                       file.c_str(), whole ? "another generation" : reason.c_str());
            checked.damaged = true;
        }
        if (ready) {
            ready();
        }
        return checked;
    });
    return index;
}

} // namespace zoobrix
