// Speed and memory of the URL lists and their rules with lists of realistic size.
//   BM_Decision/<entries>      one decision (whitelist rule, then blacklist rule) with <entries> blacklist
//                              entries and a tenth of that in the whitelist
//   BM_Reload/<lines>          reloadUrlLists() of a changed blacklist of <lines> lines; counters
//                              first_load_ms (the first load of a run) and bytes_per_entry (memory of the
//                              lists and their index beyond the entries' text)
//   BM_ReloadUnchanged/<lines> reloadUrlLists() when no file changed
//   BM_BuildIndex/<entries>    compiling lists of <entries> blacklist entries (and a tenth of that in the
//                              whitelist) into the index file, written and checked whole, while the index
//                              before it stays mapped; counter bytes_per_entry: the file's size beyond the
//                              entries' texts, per entry
//   BM_WebProcessLoad/<entries> a web process's reader, new, reading the snapshot and mapping the index
//                              until it is in force (refresh() of a fresh BlacklistSnapshot)
//   BM_Change/<entries>        a parent adds an entry (then removes it again): the change and the first
//                              decision after it, without saving the lists
//   BM_Save/<entries>          saveUrlLists() of the three lists after a change

#include "common/programsettings.h"
#include "common/textfile.h"
#include "common/windows1252.h"
#include "filter/blacklistsnapshot.h"
#include "filter/compiledindex.h"
#include "filter/compiledindexwriter.h"
#include "filter/filterrules.h"
#include "filter/urllists.h"
#include "profiles/userprofile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace zoobrix;

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zoobrix-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Host names and paths that look like the ones found in real lists.
class ListGenerator
{
public:
    explicit ListGenerator(unsigned seed) : m_random(seed) {}

    std::string host()
    {
        static const char* const tlds[] = {"com",   "net",  "org", "nl", "de",
                                           "co.uk", "info", "be",  "fr", "ru"};
        static const char* const prefixes[] = {"", "", "", "www.", "m.", "shop.", "static.cdn."};
        std::string name = prefixes[m_random() % std::size(prefixes)];
        name += word(5, 14);
        if (m_random() % 4 == 0) {
            name += '-';
            name += word(3, 8);
        }
        return name + "." + tlds[m_random() % std::size(tlds)];
    }

    std::string path()
    {
        std::string p;
        const unsigned segments = m_random() % 4;
        for (unsigned i = 0; i < segments; ++i) {
            p += '/';
            p += word(3, 10);
        }
        if (segments > 0 && m_random() % 3 == 0) {
            p += ".html";
        }
        return p;
    }

    std::string entry() { return (m_random() % 8 == 0 ? "https://" : "http://") + host() + path(); }

    unsigned next() { return m_random(); }

private:
    std::string word(unsigned shortest, unsigned longest)
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        const unsigned length = shortest + m_random() % (longest - shortest + 1);
        std::string w;
        for (unsigned i = 0; i < length; ++i) {
            w += letters[m_random() % (i == 0 ? 26 : 36)];
        }
        return w;
    }

    std::mt19937 m_random;
};

std::vector<std::string> makeList(ListGenerator& generator, std::size_t count)
{
    std::vector<std::string> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back(generator.entry());
    }
    // Lists are saved in their sorted order.
    std::sort(entries.begin(), entries.end(),
              [](const std::string& a, const std::string& b) { return compareNoCase(a, b) < 0; });
    return entries;
}

// A theme on disk with a blacklist of blackCount entries and a whitelist of whiteCount.
struct ThemeOnDisk
{
    ThemeOnDisk(std::size_t blackCount, std::size_t whiteCount)
    {
        ListGenerator generator(12345);
        blacklist = makeList(generator, blackCount);
        whitelist = makeList(generator, whiteCount);
        themes = scratch.path() / "themas";
        std::filesystem::create_directories(themes);
        if (!writeTextLines(themes / "Bench.zou", blacklist) ||
            !writeTextLines(themes / "Bench.zvu", whitelist)) {
            throw std::runtime_error("cannot write the lists");
        }
    }

    ScratchFolder scratch;
    std::filesystem::path themes;
    std::string theme = "Bench";
    std::vector<std::string> blacklist;
    std::vector<std::string> whitelist;
};

// Addresses a child might open: pages of whitelisted and blacklisted sites (also on subdomains and
// deeper paths, in other letter case) and of sites on neither list.
std::vector<std::string> makeAddresses(const ThemeOnDisk& theme, std::size_t count)
{
    ListGenerator generator(777);
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned kind = generator.next() % 4;
        std::string base;
        if (kind == 0 && !theme.whitelist.empty()) {
            base = theme.whitelist[generator.next() % theme.whitelist.size()];
        } else if (kind == 1) {
            base = theme.blacklist[generator.next() % theme.blacklist.size()];
        } else {
            base = "http://" + generator.host();
        }
        if (generator.next() % 3 == 0) {
            base.insert(base.find("//") + 2, "www.");
        }
        if (generator.next() % 4 == 0) {
            std::transform(base.begin(), base.end(), base.begin(), [](char c) {
                return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            });
        }
        addresses.push_back(base + generator.path() + (generator.next() % 5 == 0 ? "?id=42&page=3" : ""));
    }
    return addresses;
}

// Decisions over lists of `entries` entries to which `changes` blacklist entries were added since their index
// was built (the overlay the rules look through until the index is made anew).
void decide(benchmark::State& state, std::size_t entries, std::size_t changes)
{
    const ThemeOnDisk theme(entries, entries / 10);
    UrlLists lists(theme.themes, theme.theme);
    if (!lists.reloadUrlLists()) {
        state.SkipWithError("lists not loaded");
        return;
    }
    for (std::size_t i = 0; i < changes; ++i) {
        lists.add(UrlListKind::blacklist, "http://added" + std::to_string(i) + ".example/page");
    }
    UserProfile profile;
    profile.Kindvriendelijk = true;
    profile.Kindonvriendelijk = true;
    profile.StartURL = "http://home.example/start.htm";
    const ProgramSettings settings;
    const std::filesystem::path dataFolder = "/var/lib/zoobrix2";
    const FilterRules rules(profile, settings, lists, dataFolder);
    const std::vector<std::string> addresses = makeAddresses(theme, 1 << 14);

    std::size_t i = 0;
    std::size_t blocked = 0;
    for (auto _ : state) {
        const std::string& address = addresses[i++ & (addresses.size() - 1)];
        // Both rules are asked every time, also where the gate would stop after the whitelist rule.
        const bool white = rules.blockedByWhitelist(address);
        const bool black = rules.blockedByBlacklist(address);
        const bool b = white || black;
        blocked += b ? 1 : 0;
        benchmark::DoNotOptimize(b);
    }
    state.counters["blocked_share"] = static_cast<double>(blocked) / static_cast<double>(state.iterations());
}

void BM_Decision(benchmark::State& state)
{
    decide(state, static_cast<std::size_t>(state.range(0)), 0);
}
BENCHMARK(BM_Decision)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 1,000 entries and as many changes as the overlay holds before the index is made anew (the argument);
// against BM_Decision/1000, what the overlay costs a decision.
void BM_DecisionWithChanges(benchmark::State& state)
{
    decide(state, 1000, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_DecisionWithChanges)
    ->Arg(UrlLists::foldAfterChanges - 1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The program keeps one UrlLists for its whole run and reloads it when a list file changed (another
// window saved it, the child chose another theme). Counters: first_load_ms, the first load of the run,
// when every byte of memory is new to the process; bytes_per_entry, the memory of the lists and their
// index beyond the text of the entries.
void BM_Reload(benchmark::State& state)
{
    const auto lines = static_cast<std::size_t>(state.range(0));
    const ThemeOnDisk theme(lines, 0);
    std::size_t textBytes = 0;
    for (const std::string& e : theme.blacklist) {
        textBytes += e.size();
    }
    const std::size_t before = heapInUse();
    UrlLists lists(theme.themes, theme.theme);
    // As in the program: the index is a file (mapped), not memory of the process.
    lists.setIndexFile(theme.scratch.path() / "bench.index");
    const auto start = std::chrono::steady_clock::now();
    if (!lists.reloadUrlLists() || lists.blacklist().size() != lines) {
        state.SkipWithError("list not loaded");
        return;
    }
    const std::chrono::duration<double, std::milli> firstLoad = std::chrono::steady_clock::now() - start;
    lists.settle();
    const double bytesPerEntry =
        (static_cast<double>(heapInUse() - before) - static_cast<double>(textBytes)) /
        static_cast<double>(lines);

    const std::filesystem::path file = theme.themes / "Bench.zou";
    auto stamp = std::filesystem::last_write_time(file);
    const std::size_t read = lists.filesRead();
    for (auto _ : state) {
        state.PauseTiming();
        stamp += std::chrono::seconds(1); // the file changed
        std::filesystem::last_write_time(file, stamp);
        state.ResumeTiming();
        benchmark::DoNotOptimize(lists.reloadUrlLists());
    }
    if (lists.filesRead() != read + state.iterations() || lists.blacklist().size() != lines) {
        state.SkipWithError("the changed list was not read");
    }
    state.counters["first_load_ms"] = firstLoad.count();
    state.counters["heap_bytes_per_entry"] =
        (static_cast<double>(heapInUse() - before)) / static_cast<double>(lines);
    state.counters["bytes_per_entry"] = bytesPerEntry;
    state.counters["text_bytes_per_entry"] = static_cast<double>(textBytes) / static_cast<double>(lines);
}
BENCHMARK(BM_Reload)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReloadUnchanged(benchmark::State& state)
{
    const auto lines = static_cast<std::size_t>(state.range(0));
    const ThemeOnDisk theme(lines, lines / 10);
    UrlLists lists(theme.themes, theme.theme);
    if (!lists.reloadUrlLists()) {
        state.SkipWithError("lists not loaded");
        return;
    }
    const std::size_t read = lists.filesRead();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lists.reloadUrlLists());
    }
    if (lists.filesRead() != read) {
        state.SkipWithError("unchanged files were read again");
    }
}
BENCHMARK(BM_ReloadUnchanged)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_BuildIndex(benchmark::State& state)
{
    const auto entries = static_cast<std::size_t>(state.range(0));
    const ThemeOnDisk theme(entries, entries / 10);
    UrlLists lists(theme.themes, theme.theme);
    if (!lists.reloadUrlLists()) {
        state.SkipWithError("lists not loaded");
        return;
    }
    std::size_t textBytes = 0;
    for (const auto* list : {&theme.blacklist, &theme.whitelist}) {
        for (const std::string& e : *list) {
            textBytes += e.size();
        }
    }
    const std::filesystem::path file = theme.scratch.path() / "bench.index";
    std::size_t fileBytes = 0;
    // As in the program, the index in force stays mapped while the next one is built and put in its place.
    std::shared_ptr<const CompiledIndex> inForce;
    for (auto _ : state) {
        auto index =
            CompiledIndexWriter::buildFile({&lists.whitelist(), &lists.blacklist(), &lists.popupList()},
                                           CompiledIndexWriter::newGeneration(), file);
        if (!index) {
            state.SkipWithError("index not written");
            return;
        }
        fileBytes = index->bytes().size();
        inForce = std::move(index);
    }
    state.counters["bytes_per_entry"] =
        static_cast<double>(fileBytes - textBytes) / static_cast<double>(entries + entries / 10);
    state.counters["text_bytes_per_entry"] =
        static_cast<double>(textBytes) / static_cast<double>(entries + entries / 10);
}
BENCHMARK(BM_BuildIndex)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The browser's side as the program has it: lists loaded with their index written beside the snapshot.
struct Program
{
    explicit Program(std::size_t entries) : theme(entries, entries / 10)
    {
        profile.Kindvriendelijk = true;
        profile.Kindonvriendelijk = true;
        profile.StartURL = "http://home.example/start.htm";
        lists.setIndexFile(theme.scratch.path() / "engine" / "blacklist.index");
        std::filesystem::create_directories(theme.scratch.path() / "engine");
        loaded = lists.reloadUrlLists() &&
                 BlacklistSnapshot::write(snapshot, profile, settings, lists, dataFolder, true);
    }

    ThemeOnDisk theme;
    UserProfile profile;
    ProgramSettings settings;
    std::filesystem::path dataFolder = "/var/lib/zoobrix2";
    UrlLists lists{theme.themes, theme.theme};
    std::filesystem::path snapshot = theme.scratch.path() / "engine" / "blacklist.snapshot";
    bool loaded = false;
};

void BM_WebProcessLoad(benchmark::State& state)
{
    const Program program(static_cast<std::size_t>(state.range(0)));
    if (!program.loaded) {
        state.SkipWithError("lists not loaded");
        return;
    }
    const std::string blocked = program.theme.blacklist[program.theme.blacklist.size() / 2];
    for (auto _ : state) {
        BlacklistSnapshot reader(program.snapshot);
        if (!reader.refresh() || !reader.refusesSubresource(blocked, "http://home.example/")) {
            state.SkipWithError("the snapshot is not in force");
            return;
        }
    }
}
BENCHMARK(BM_WebProcessLoad)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Change(benchmark::State& state)
{
    Program program(static_cast<std::size_t>(state.range(0)));
    if (!program.loaded) {
        state.SkipWithError("lists not loaded");
        return;
    }
    const FilterRules rules(program.profile, program.settings, program.lists, program.dataFolder);
    int i = 0;
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string entry = "http://added" + std::to_string(i++) + ".example";
        const std::size_t at = program.lists.add(UrlListKind::blacklist, entry);
        if (!rules.blockedByBlacklist(entry + "/page")) {
            state.SkipWithError("the new entry is not in force");
            return;
        }
        program.lists.removeAt(UrlListKind::blacklist, at);
        if (rules.blockedByBlacklist(entry + "/page")) {
            state.SkipWithError("the removal is not in force");
            return;
        }
        // The index is made anew now and then in the background; taking it in is counted here.
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    program.lists.finishBackgroundWork();
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_Change)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_Save(benchmark::State& state)
{
    Program program(static_cast<std::size_t>(state.range(0)));
    if (!program.loaded) {
        state.SkipWithError("lists not loaded");
        return;
    }
    program.lists.add(UrlListKind::blacklist, "http://added.example");
    for (auto _ : state) {
        if (!program.lists.saveUrlLists()) {
            state.SkipWithError("not saved");
            return;
        }
    }
}
BENCHMARK(BM_Save)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
