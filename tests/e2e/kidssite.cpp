/*
 * Builds the small web that the tests browse, as a map from full address to page. Scripts in the
 * pages report back by fetching beacon addresses, which the tests then find in the server's
 * request log. The names used in those scripts and the names the tests wait for must therefore
 * stay the same. Links sit at fixed pixel positions because the tests click points, not elements.
 */
#include "kidssite.h"

#include <array>

namespace zoobrix::test {

namespace {

// What every kids.example page carries: the report to the server, and the report once shown.
std::string reporting(std::string_view page)
{
    // The fetch bypasses the cache, so a second visit to a page is reported again and the tests
    // can wait for a count to grow. It uses no-cors because pages of other hosts report to
    // kids.example too. A failed fetch is swallowed, as the request itself is the message.
    return "<script>"
           "function beacon(what){fetch('http://kids.example/beacon/'+what,{mode:'no-cors',cache:'no-store'})"
           ".catch(function(){});}"
           "addEventListener('pageshow',function(){setTimeout(function(){beacon('shown-" +
           std::string(page) + "');},100);});</script>";
}

std::string htmlPage(std::string_view name, std::string_view body, std::string_view head)
{
    // The reporting script stands in the head so that beacon() exists before the scripts in the
    // body use it. The zero margin makes positions in the page equal to the coordinates the tests
    // click. The name goes unescaped into a script string, so it must hold no quotes.
    return "<!DOCTYPE html><html><head><meta charset=utf-8><title>" + std::string(name) + "</title>" +
           std::string(head) + reporting(name) + "</head><body style='margin:0;font:16px sans-serif'>" +
           std::string(body) + "</body></html>";
}

std::string startPageBody()
{
    std::string body;
    for (const KidsSite::Tile& tile :
         std::array{KidsSite::secureBadTile, KidsSite::strangerTile, KidsSite::pdfTile}) {
        // The tile is 220 by 120, so half of each is taken off its centre: a centre of 130, 60
        // gives left 20, top 0.
        body += "<a class=tile id=" + std::string(tile.id) + " href='" + std::string(tile.address) +
                "' style='position:absolute;display:block;width:220px;height:120px;background:#fc0;left:" +
                std::to_string(tile.centreX - 110) + "px;top:" + std::to_string(tile.centreY - 60) + "px'>" +
                std::string(tile.id) + "</a>";
    }
    // A picture of a blacklisted site and one of a site in no list.
    body += "<div style='position:absolute;top:200px;left:0'><img src='http://bad.example/pic.png'>"
            "<img src='http://cdn.example/pic.png'></div>";
    // "stayed" is sent 400 ms after the click, so a page that has been replaced by then does not
    // send it. The mouse listeners run in the capture phase, before the tile's own handler; a left
    // click arrives as "event-click-0".
    body += "<script>"
            "document.querySelectorAll('a.tile').forEach(function(a){a.addEventListener('click',function(){"
            "beacon('clicked-'+a.id);setTimeout(function(){beacon('stayed-'+a.id);},400);});});"
            "['mousedown','mouseup','click','auxclick','contextmenu','pointerdown','pointerup'].forEach("
            "function(type){addEventListener(type,function(e){beacon('event-'+type+'-'+e.button);},true);});"
            "</script>";
    return body;
}

// Four tiles in a row: two that open pop-ups, a link to an archive, a link that downloads a picture.
std::string offersPageBody()
{
    const auto tile = [](int left, const std::string& id, const std::string& attributes) {
        return "<a class=tile id=" + id + " " + attributes +
               " style='position:absolute;display:block;width:220px;height:120px;background:#fc0;top:0;"
               "left:" +
               std::to_string(left) + "px'>" + id + "</a>";
    };
    // Tiles start 260 pixels apart and are 220 wide, which puts their centres at x 110, 370, 630
    // and 890. Returning false keeps the pop-up tiles from following "#". "opened-listed" tells
    // that the script got past window.open, not that a window appeared.
    return tile(0, "popup",
                "href='#' onclick=\"window.open('http://kids.example/popup','p','width=400,height=300');"
                "return false;\"") +
           tile(260, "listed",
                "href='#' onclick=\"window.open('http://kids.example/ads/popup','p','width=400,height=300');"
                "beacon('opened-listed');return false;\"") +
           tile(520, "zip", "href='http://kids.example/files/game.zip'") +
           tile(780, "download", "download href='http://kids.example/files/picture.png'") +
           "<script>document.querySelectorAll('a.tile').forEach(function(a){a.addEventListener('click',"
           "function(){setTimeout(function(){beacon('stayed-'+a.id);},400);});});</script>";
}

SitePage html(std::string_view name, std::string_view body, std::string_view head = {})
{
    SitePage page;
    page.body = htmlPage(name, body, head);
    return page;
}

SitePage file(std::string type, std::string body)
{
    SitePage page;
    page.type = std::move(type);
    page.body = std::move(body);
    return page;
}

} // namespace

std::string KidsSite::beacon(std::string_view what)
{
    return "GET http://kids.example/beacon/" + std::string(what);
}

SiteMap KidsSite::pages()
{
    const std::string pdf = "%PDF-1.4\n%%EOF\n";
    // Some addresses the tests use have no entry, such as bad.example/frame and guide.pdf?x=1:
    // there the request alone is checked. The four bad.example pages share one name, so their
    // reports add up under "bad".
    return {
        // The start page also names a blacklisted host for preconnection.
        {"http://kids.example/",
         html("start", startPageBody(), "<link rel=preconnect href='https://cdn.bad.example'>")},
        {"http://kids.example/framed",
         html("framed", "<p>A page with two frames.</p><iframe src='http://bad.example/frame'></iframe>"
                        "<iframe src='http://kids.example/frame-ok'></iframe>")},
        {"http://kids.example/frame-ok", html("frame-ok", "<p>An allowed frame.</p>")},
        {"http://kids.example/changing", html("changing", "<p>A page that the blacklist names later.</p>")},
        {"http://kids.example/by-button", html("by-button", "<p>Opened with the Go button.</p>")},
        {"http://kids.example/end", html("end", "<p>The end.</p>")},
        {"http://kids.example/offers", html("offers", offersPageBody())},
        {"http://kids.example/popup", html("popup", "<p>A pop-up.</p>")},
        {"http://kids.example/ads/popup", html("ads", "<p>An advertisement.</p>")},
        {"http://kids.example/files/game.zip", file("application/zip", "PK game")},
        {"http://kids.example/files/picture.png", file("image/png", "picture")},
        {"http://kids.example/files/Report.PDF", file("application/pdf", pdf)},
        {"http://kids.example/files/guide.pdf", file("application/pdf", pdf)},
        {"http://friends.example/page", html("friends", "<p>A whitelisted site.</p>")},
        // The blacklisted site in the spellings the tests type, for when no rule stops them.
        {"http://bad.example/", html("bad", "<p>Not for children.</p>")},
        {"http://bad.example/Page", html("bad", "<p>Not for children.</p>")},
        {"http://www.bad.example/", html("bad", "<p>Not for children.</p>")},
        {"http://bad.example./", html("bad", "<p>Not for children.</p>")},
        {"http://cdn.example/pic.png", file("image/png", "")},
    };
}

} // namespace zoobrix::test
