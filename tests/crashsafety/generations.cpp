/*
 * Builds a theme package's files in memory from the theme name and generation number alone, so the
 * writer that zips them and the test that compares bytes afterwards work from the same content.
 */
#include "crashsafety/generations.h"

#include "common/textfile.h"

namespace zoobrix::crashtest {

std::vector<std::pair<std::string, std::string>> packageFiles(const std::string& theme, long generation)
{
    const std::string g = std::to_string(generation);
    std::vector<std::string> favourites = {packageLinkId};
    // Zero to four extra lines: generation 7 adds regel7_0 and regel7_1, generation 5 adds none.
    for (long i = 0; i < generation % 5; ++i) {
        favourites.push_back("regel" + g + "_" + std::to_string(i));
    }
    // Blacklist, whitelist, pop-up list must keep this order: the load test accepts a blacklist
    // one generation ahead of the others, never behind them.
    return {
        {packageLinkId + ".bmp", encodeBmp(pictureOf(generation))},
        {packageLinkId + ".zld",
         encodeTextLines({"[LinkProp]", "URL=http://pakket" + g + ".example/", "ID=" + packageLinkId,
                          "Hint=Pakket " + g, "Beschrijving=", "hoogte=400", "breedte=600"})},
        {theme + ".llt", encodeTextLines(favourites)},
        {theme + ".zou", encodeTextLines(listEntries("pk", UrlListKind::blacklist, generation))},
        {theme + ".zvu", encodeTextLines(listEntries("pk", UrlListKind::whitelist, generation))},
        {theme + ".zpu", encodeTextLines(listEntries("pk", UrlListKind::popupList, generation))},
    };
}

} // namespace zoobrix::crashtest
