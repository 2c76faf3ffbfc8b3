// Fuzz target for a theme's favourites: whatever the favourites list and the link data hold (also a list
// of the old kind, converted when read), reading the theme gives favourites whose data, written again,
// reads back the same, and nothing crashes or reads out of bounds.
//
// The input is the favourites list, then the link data of the links "A" and "B", separated by lines
// "\n--\n". Both links have a small picture.

#include "fuzzfolder.h"
#include "themes/bitmap.h"
#include "themes/themestorage.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zoobrix;
    const auto& folder = fuzz::FuzzFolder::instance();
    folder.clear();
    static const std::string picture = encodeBmp(Bitmap(4, 4, 0xff3366ccU));
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 3);
    folder.write("themas/Fuzz.llt", parts[0]);
    folder.write("themas/A.zld", parts[1]);
    folder.write("themas/B.zld", parts[2]);
    folder.write("themas/A.bmp", picture);
    folder.write("themas/B.bmp", picture);

    const ThemeStorage storage(folder.path() / "themas", folder.path() / "downloads");
    const LinkList list = storage.readLinkList("Fuzz", 200);
    fuzz::check(list.listExists);
    for (const Favourite& favourite : list.favourites) {
        const LinkRecord& r = favourite.record;
        if (!storage.updateLinkData(r.ID, r.URL, r.Hint, r.hoogte, r.breedte)) {
            continue; // an ID that names no file the storage may write
        }
        const std::optional<Favourite> again = storage.readLinkAt("Fuzz", favourite.line);
        fuzz::check(again.has_value());
        fuzz::check(again->record.URL == r.URL && again->record.Hint == r.Hint &&
                    again->record.hoogte == r.hoogte && again->record.breedte == r.breedte &&
                    again->record.ID == r.ID);
    }
    return 0;
}
