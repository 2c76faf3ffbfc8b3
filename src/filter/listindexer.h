#pragma once

#include "filter/compiledindex.h"
#include "filter/entrylist.h"
#include "filter/filestamp.h"
#include "filter/listsources.h"
#include "filter/urllistkind.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace zoobrix {

// The URL lists' work off the calling thread, one job at a time: reading list files and building their
// compiled index (a load), building a new index of lists that stay (a fold), and checking whole an index
// file taken at a load as it lies. Owns the index file's life: it is written where setIndexFile says,
// with a record of the files it was built from beside it (ListSources), so that a later load of the same
// unchanged files takes it instead of reading them.
class ListIndexer
{
public:
    static constexpr std::size_t listCount = urlListCount;
    // What a list in an index to be built holds: the content of this file (sorted), or something else.
    using SourceOf = std::optional<ListSources::Source>;

    // A list to be read, and once read.
    struct Loaded
    {
        EntryList entries;
        std::filesystem::path file; // empty: no file (the list is empty)
        FileStamp stamp;
        bool read = true; // false: the file could not be read (the list is empty)
    };
    // What a job made.
    struct Result
    {
        std::array<std::optional<Loaded>, listCount> loaded; // the lists read (a load)
        std::shared_ptr<const CompiledIndex> base; // the new index; none when nothing could be built
        std::size_t changesBuiltIn = 0; // a fold: how many of the overlay's changes the index holds
        bool fold = false;
        bool damaged = false; // the index taken at a load read back wrong: the lists are to be read again
    };

    ListIndexer() = default;
    // Calls off a check that has not begun and waits for the job.
    ~ListIndexer();
    ListIndexer(const ListIndexer&) = delete;
    ListIndexer& operator=(const ListIndexer&) = delete;

    void setIndexFile(std::filesystem::path file) { m_indexFile = std::move(file); }
    const std::filesystem::path& indexFile() const { return m_indexFile; }
    // Called on the job's thread when its result is ready.
    void setOnReady(std::function<void()> ready) { m_onReady = std::move(ready); }
    void setCheckDelay(std::chrono::milliseconds delay) { m_checkDelay = delay; }
    // Lets a check that waits begin now.
    void checkNow() const;

    bool busy() const { return m_job.valid(); }
    // Whether the job is a load, whose result the lists wait for.
    bool loading() const { return m_job.valid() && !m_jobIsFold && !m_jobIsCheck; }
    // Whether the job is one that nothing waits for: a fold or a check.
    bool inBackgroundOnly() const { return m_job.valid() && (m_jobIsFold || m_jobIsCheck); }
    bool checking() const { return m_job.valid() && m_jobIsCheck; }
    bool folding() const { return m_job.valid() && m_jobIsFold; }
    // Whether a load of the lists of this folder and theme began within the last second and runs still.
    bool loadingSame(const std::filesystem::path& folder, const std::string& theme) const;

    // Waits for the job to end (its result stays to be taken).
    void wait() const;
    // The job's result: waited for when wait is true, nothing when the job is not done otherwise (or when
    // there is no job).
    std::optional<Result> take(bool wait);

    // Reads the lists of toRead (each until no file changed between the first read and the last, as
    // another program may replace them meanwhile) and builds the index of them with the lists kept
    // (kept[k] for a list not read; keptSources: what those hold). The kept lists must not change before
    // the result is taken.
    void startLoad(std::array<std::optional<Loaded>, listCount> toRead,
                   std::array<const EntryList*, listCount> kept, std::array<SourceOf, listCount> keptSources,
                   const std::filesystem::path& folder, const std::string& theme);
    // Builds a new index of lists that stay (a copy), which holds the first changes of the overlay.
    void startFold(std::shared_ptr<const std::array<EntryList, listCount>> lists, std::size_t changes,
                   std::array<SourceOf, listCount> sources);
    // The index file as the lists, when it was built from exactly the files of toRead, unchanged since:
    // only its header and tables' bounds are checked now; its whole content is checked by a job begun
    // here (after the check delay), whose result says damaged when it reads back wrong. Nothing otherwise.
    std::shared_ptr<const CompiledIndex>
    takeCurrent(const std::array<std::optional<Loaded>, listCount>& toRead,
                const std::filesystem::path& folder, const std::string& theme);
    // Forgets what the index file was built from (it read back wrong): the next load reads the files.
    void forgetSources() const;

    // Builds an index of the lists (and writes it to indexFile when given, with what it was built from
    // beside it when every list is a file's content); held in memory when the file cannot be written.
    static std::shared_ptr<const CompiledIndex>
    makeIndex(const std::array<const CompiledIndexWriter::Source*, listCount>& lists,
              const std::filesystem::path& indexFile, const std::array<SourceOf, listCount>& sources = {});

private:
    // What a check that waits is waiting for (see setCheckDelay).
    class CheckGate;

    void began(bool fold, bool check, const std::filesystem::path& folder, const std::string& theme);

    std::filesystem::path m_indexFile;
    std::function<void()> m_onReady;
    std::future<Result> m_job;
    std::chrono::milliseconds m_checkDelay{0};
    std::shared_ptr<CheckGate> m_checkGate;
    bool m_jobIsFold = false;  // the job builds a new index of lists that stay, and nothing waits for it
    bool m_jobIsCheck = false; // the job checks an index taken at a load, and nothing waits for it
    std::filesystem::path m_jobFolder; // a load: of the lists of this folder and theme, started then
    std::string m_jobTheme;
    std::chrono::steady_clock::time_point m_jobStarted;
};

} // namespace zoobrix
