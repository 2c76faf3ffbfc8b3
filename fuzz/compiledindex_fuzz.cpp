// Fuzz target for the reader of the compiled URL-list index that every web process maps: whatever the
// bytes, opening them must give an index or nothing, and every lookup in an index that opened must stay
// inside the bytes: never crash, hang or read out of bounds.
//
// Built and run by scripts/fuzz.sh; seeds in fuzz/corpus/compiledindex_fuzz.
//
// ZOOBRIX_FUZZ_SKIP_HEADER_CHECKSUM lets the fuzzer past the header's checksum to the tables, which a
// reader must survive whatever they hold. A real index in the corpus folder helps too: the browser
// writes one beside its blacklist snapshot (blacklist.index in the runtime folder's zoobrix-blacklist).

#include "filter/compiledindex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zoobrix;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto index = CompiledIndex::fromBytes(bytes, false);
    if (!index) {
        return 0;
    }
    static const char* const addresses[] = {"http://bad.example/", "http://www.bad.example/games/x?level=2#f",
                                            "http://a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.example/a/b/c",
                                            "http://127.0.0.1/", "http://blocked0000000.example"};
    std::vector<ListMatch> matches;
    for (std::size_t list = 0; list < CompiledIndex::listCount; ++list) {
        for (std::size_t i = 0; i < index->entryCount(list) && i < 64; ++i) {
            static_cast<void>(index->entry(list, i).size());
        }
        for (const char* address : addresses) {
            if (const auto key = entryKey(address)) {
                const HostLevels levels(*key);
                index->prefetch(levels);
                matches.clear();
                index->findMatches(list, *key, levels, true, matches);
                for (const ListMatch& m : matches) {
                    static_cast<void>(m.entry().size());
                }
            }
        }
    }
    return 0;
}
