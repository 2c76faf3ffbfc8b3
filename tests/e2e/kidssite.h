#pragma once

#include "support/webserver.h"

#include <string>
#include <string_view>

namespace zoobrix::test {

// The small web that the end-to-end tests browse. kids.example is the allowed site (the start page is
// http://kids.example/); bad.example is the site the blacklist names; stranger.example and other.example
// are in no list; friends.example is the whitelist's site; cdn.example serves pictures for kids.example.
//
// Every page of kids.example reports itself to the server: once shown, "GET .../beacon/shown-<page>"
// (100 ms after it is shown, so that the browser has finished the page by then). The start page also
// reports every mouse press, release and click it receives ("beacon/event-<type>-<button>", the button as
// the page sees it: 0 left, 1 middle, 2 right), and for each of its link tiles a click on it
// ("beacon/clicked-<tile>") and, 400 ms later, that it is still shown ("beacon/stayed-<tile>").
class KidsSite
{
public:
    static constexpr std::string_view startPage = "http://kids.example/";

    // The start page's link tiles: the page's top-left corner is (0, 0).
    struct Tile
    {
        std::string_view id;
        std::string_view address;
        int centreX;
        int centreY;
    };
    static constexpr Tile secureBadTile{"t1", "https://bad.example/secure", 110, 60};
    static constexpr Tile strangerTile{"t2", "http://stranger.example/", 370, 60};
    static constexpr Tile pdfTile{"t3", "http://kids.example/files/Report.PDF", 630, 60};
    // A place on the start page where nothing is.
    static constexpr int emptyX = 600;
    static constexpr int emptyY = 400;

    static SiteMap pages();

    // The request of a kids.example page's report.
    static std::string beacon(std::string_view what);
    static std::string shown(std::string_view page) { return beacon("shown-" + std::string(page)); }
};

} // namespace zoobrix::test
