// libFuzzer entry for the URL parser and the compiled list index (built by scripts/fuzz.sh).
//
// The input is read as lines: every line but the last is a list entry, the last line is an address.
// Checked besides memory safety: the parser's shortcut for plain addresses agrees with the full parse, a
// parsed web address written out parses to the same parts (but for file addresses that begin with "C|"), an
// entry names itself, and the index finds exactly the entries that match when every entry is compared one by
// one.

#include "filter/compiledindex.h"
#include "filter/compiledindexwriter.h"
#include "filter/namesaddress.h"
#include "filter/urlentry.h"
#include "filter/urlparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using namespace zoobrix;

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void checkParser(std::string_view text)
{
    for (const bool assumeHttp : {false, true}) {
        const auto url = parseUrl(text, assumeHttp);
        check(url == parseUrlInFull(text, assumeHttp));
        // The engine writes a file address whose path begins with "C|" ("file://host/C|/x") out in a form
        // it reads with "C:" ("file:///a/../C|/x" becomes "file:///C|/x"); the filter reads it as the
        // engine does, so such an address does not come back the same either.
        const bool driveLetterBar =
            url && url->scheme == "file" && url->path.size() >= 3 && url->path[2] == '|';
        if (url && url->special() && !driveLetterBar) {
            const auto again = parseUrl(url->toString());
            check(again.has_value());
            check(again->scheme == url->scheme && again->host == url->host && again->path == url->path &&
                  again->query == url->query && again->fragment == url->fragment);
        }
    }
    check(namesAddress(text, text));

    std::string out;
    const auto lengths = appendPlainEntryKey(text, out);
    const auto key = entryKey(text);
    if (lengths) {
        check(key.has_value());
        check(out == key->host + key->path + key->query.value_or("") + key->fragment.value_or(""));
    }

    // The rules' shortcut for plain addresses gives the key of the full parse.
    UrlKey shortcut;
    if (plainAddressKey(text, shortcut)) {
        auto full = parseUrlInFull(text, false);
        check(full.has_value() && (full->scheme == "http" || full->scheme == "https"));
        const auto fullKey = addressKey(std::move(*full));
        check(fullKey.has_value() && fullKey->hostKind == shortcut.hostKind &&
              fullKey->host == shortcut.host && fullKey->path == shortcut.path &&
              fullKey->query == shortcut.query && fullKey->fragment == shortcut.fragment);
    }
}

bool matchesOneByOne(const UrlKey& entry, const UrlKey& address)
{
    if (!hostMatches(entry.host, address.host, address.hostKind) ||
        !pathKeyMatches(entry.path, address.path)) {
        return false;
    }
    if (!entry.query) {
        return true;
    }
    return address.query == entry.query && (!entry.fragment || address.fragment == entry.fragment);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\n') {
            lines.emplace_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    for (const std::string& line : lines) {
        checkParser(line);
    }

    const std::string address = lines.back();
    lines.pop_back();
    const auto url = parseUrl(address);
    const auto key = url ? addressKey(*url) : std::nullopt;
    if (!key) {
        return 0;
    }
    struct Source : CompiledIndexWriter::Source
    {
        const std::vector<std::string>& entries;
        explicit Source(const std::vector<std::string>& e) : entries(e) {}
        std::size_t size() const override { return entries.size(); }
        std::string_view at(std::size_t i) const override { return entries[i]; }
    } source(lines);
    const auto index =
        CompiledIndex::fromBytes(CompiledIndexWriter::build({nullptr, &source, nullptr}, 1), true);
    check(index != nullptr);
    std::vector<ListMatch> found;
    index->findMatches(1, *key, false, found);
    std::set<std::uint32_t> viaIndex;
    for (const ListMatch& m : found) {
        viaIndex.insert(m.position);
    }
    std::set<std::uint32_t> oneByOne;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto entry = entryKey(lines[i]);
        if (entry && matchesOneByOne(*entry, *key)) {
            oneByOne.insert(static_cast<std::uint32_t>(i));
        }
    }
    check(viaIndex == oneByOne);
    return 0;
}
