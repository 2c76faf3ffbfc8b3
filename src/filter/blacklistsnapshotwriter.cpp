#include "common/atomicfile.h"
#include "common/filenames.h"
#include "filter/blacklistsnapshot.h"
#include "filter/blacklistsnapshotformat.h"
#include "filter/compiledindexwriter.h"
#include "filter/urllists.h"

#include <string>
#include <system_error>

// The writing half of BlacklistSnapshot: the browser's, kept apart so that the web processes, which only
// read snapshots, link no writer of indexes or lists.
namespace zoobrix {

namespace {

using namespace snapshotformat;

void addLine(std::string& text, std::string_view key, std::string_view value)
{
    text += key;
    text += '=';
    text += escape(value);
    text += '\n';
}

} // namespace

bool BlacklistSnapshot::write(const std::filesystem::path& file, const UserProfile& profile,
                              const ProgramSettings& settings, const UrlLists& lists,
                              const std::filesystem::path& dataFolder, bool filterOn)
{
    const std::filesystem::path folder = file.parent_path();
    std::string indexName = file.stem().string() + ".index";
    // A file named without a folder would land in whatever the current folder is.
    if (folder.empty() || !isValidFileName(indexName)) {
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return false;
    }
    const IndexedLists& indexed = lists.indexed();
    const std::shared_ptr<const CompiledIndex>& base = indexed.base();
    // An index held only in memory (before the lists' first load, or one that could not be written)
    // goes to a file of its own: it never takes the place of the lists' compiled file, which a later
    // start takes as it lies.
    if (base->file() != folder / indexName) {
        indexName = file.stem().string() + ".memory.index";
    }
    const std::filesystem::path indexFile = folder / indexName;
    // The index the lists were built into is normally this file already. Otherwise (or when the file was
    // replaced or damaged since) it is written there from the index in force.
    if (CompiledIndex::generationOf(indexFile) != base->generation()) {
        if (!CompiledIndexWriter::writeFile(indexFile, base->bytes())) {
            return false;
        }
    }

    std::string text;
    text += magicLine;
    text += '\n';
    addLine(text, keyFilter, filterOn ? "1" : "0");
    addLine(text, keyBlacklistRule, profile.Kindonvriendelijk ? "1" : "0");
    addLine(text, keyMaker, settings.makerSiteHost());
    addLine(text, keyProduct, settings.productSiteHost());
    addLine(text, keyShortener, settings.shortenerHost());
    addLine(text, keyDataFolder, dataFolder.native());
    addLine(text, keyIndex, indexName);
    addLine(text, keyGeneration, std::to_string(base->generation()));
    for (const IndexedLists::Change& change : indexed.changes()) {
        std::string value;
        value += static_cast<char>('0' + change.list);
        value += change.added ? '+' : '-';
        value += change.entry;
        addLine(text, keyChange, value);
    }
    text += endLine;
    text += '\n';
    return writeFileAtomically(file, text);
}

} // namespace zoobrix
