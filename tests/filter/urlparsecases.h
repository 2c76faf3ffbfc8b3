#pragma once

// Addresses and how the filter's address parser reads them, written out again with ParsedUrl::toString.
// The parser's table test checks each; the differential check against the web engine feeds the same
// inputs to the engine's own parser.

namespace zoobrix::test {

struct UrlParseCase
{
    const char* input;
    const char* expected; // the address written out again; nullptr: cannot be parsed
};

inline constexpr UrlParseCase urlParseCases[] = {
    // scheme and host case, blanks and controls around and inside
    {"HTTP://Kids.EXAMPLE/Games", "http://kids.example/Games"},
    {"  \t http://kids.example/ \n", "http://kids.example/"},
    {"http://kids.\nexam\tple/a\rb", "http://kids.example/ab"},
    {"http://kids.example", "http://kids.example/"},
    // user name, password and ports
    {"http://kids.example@evil.example/", "http://evil.example/"},
    {"http://a:b@c@evil.example:8080/x", "http://evil.example:8080/x"},
    {"https://kids.example:443/", "https://kids.example/"},
    {"http://kids.example:80/", "http://kids.example/"},
    {"http://kids.example:/", "http://kids.example/"},
    {"http://kids.example:65536/", nullptr},
    {"http://kids.example:8o/", nullptr},
    {"http://user@/", nullptr},
    // slashes and backslashes after the scheme
    {"http:kids.example/a", "http://kids.example/a"},
    {"http:\\\\kids.example\\a\\b", "http://kids.example/a/b"},
    {"https:////kids.example//a", "https://kids.example//a"},
    {"http://", nullptr},
    {"http:///", nullptr},
    // trailing dots of the host
    {"http://bad.example./", "http://bad.example/"},
    {"http://bad.example../", "http://bad.example/"},
    {"http://./", nullptr},
    {"http://0x7f../", nullptr},
    {"http://a.1../", nullptr},
    // IPv4 in every form
    {"http://0x7f.1/", "http://127.0.0.1/"},
    {"http://2130706433/", "http://127.0.0.1/"},
    {"http://0177.0.0.1/", "http://127.0.0.1/"},
    {"http://127.1/", "http://127.0.0.1/"},
    {"http://192.168.257/", "http://192.168.1.1/"},
    {"http://0x7F000001/", "http://127.0.0.1/"},
    {"http://127.0.0.1./", "http://127.0.0.1/"},
    {"http://4294967295/", "http://255.255.255.255/"},
    {"http://4294967296/", nullptr},
    {"http://256.0.0.1/", nullptr},
    {"http://1.2.3.4.5/", nullptr},
    {"http://08.1/", nullptr},
    {"http://0x/", "http://0.0.0.0/"},
    {"http://example.1a/", "http://example.1a/"},
    {"http://%30%78%63%30%2e%30%32%35%30.01/", "http://192.168.0.1/"},
    {"http://\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x92\xEF\xBC\x8E\xEF\xBC\x91\xEF\xBC\x96\xEF\xBC\x98"
     "\xEF\xBC\x8E\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x91/",
     "http://192.168.0.1/"},
    // IPv6
    {"http://[1:0::]/", "http://[1::]/"},
    {"http://[::127.0.0.1]/", "http://[::7f00:1]/"},
    {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
    {"http://[::1/", nullptr},
    {"http://[1::2::3]/", nullptr},
    // a ":" at the end is accepted after a "::", while fewer than eight pieces are written
    {"http://[::1:]/", "http://[::1]/"},
    {"http://[1::3:4:5:6:7:]/", "http://[1::3:4:5:6:7]/"},
    {"http://[::1:2:3:4:5:6:7:]/", nullptr},
    {"http://[1:2:]/", nullptr},
    // an IPv4-mapped IPv6 address is the IPv4 address it reaches; look-alikes stay IPv6
    {"http://[::ffff:192.0.2.1]/", "http://192.0.2.1/"},
    {"http://[0:0:0:0:0:FFFF:C000:0201]:8080/", "http://192.0.2.1:8080/"},
    {"http://[1::ffff:c000:201]/", "http://[1::ffff:c000:201]/"},
    {"http://[::ffff:c000:201:1]/", "http://[::ffff:c000:201:1]/"},
    {"http://[::ffff:1.2.3]/", nullptr},
    {"http://[::ffff:999.1.1.1]/", nullptr},
    // percent-encoded, full-width and IDN hosts
    {"http://%62ad.example/", "http://bad.example/"},
    {"http://bad%2Eexample/", "http://bad.example/"},
    {"http://bad\xE3\x80\x82"
     "example/",
     "http://bad.example/"},
    {"http://bad\xEF\xBC\x8E"
     "example/",
     "http://bad.example/"},
    {"http://bad\xEF\xBD\xA1"
     "example/",
     "http://bad.example/"},
    {"http://\xEF\xBC\xA7\xEF\xBD\x8F.com/", "http://go.com/"},
    {"http://%ef%bc%a7%ef%bd%8f.com/", "http://go.com/"},
    {"http://B\xC3\xBC"
     "cher.example/",
     "http://xn--bcher-kva.example/"},
    {"http://fa\xC3\x9F.example/", "http://xn--fa-hia.example/"},
    {"http://\xCE\xA3\xCE\x91\xCE\xA3.example/", "http://xn--mxa9ab.example/"},
    {"http://xn--bcher-kva.example/", "http://xn--bcher-kva.example/"},
    {"http://xn--a.example/", nullptr},
    {"http://%25/", nullptr},
    {"http://%2541.example/", nullptr},
    {"http://a%00b.example/", nullptr},
    {"http://bad%20example/", nullptr},
    {"http://a<b.example/", nullptr},
    {"http://%ff.example/", nullptr},
    // paths: dot segments, also encoded, are resolved; the rest is kept
    {"http://kids.example/a/./b/../c", "http://kids.example/a/c"},
    {"http://kids.example/a/%2e/b/%2E%2e/c", "http://kids.example/a/c"},
    {"http://kids.example/foo/%2e./%2e%2e/.%2e/%2e.bar", "http://kids.example/%2e.bar"},
    {"http://kids.example/a/..", "http://kids.example/"},
    {"http://kids.example/../../x", "http://kids.example/x"},
    {"http://kids.example////../..", "http://kids.example//"},
    {"http://kids.example/foo%2Ehtml", "http://kids.example/foo%2Ehtml"},
    {"http://kids.example/a b\"<>`{}", "http://kids.example/a%20b%22%3C%3E%60%7B%7D"},
    {"http://kids.example/\xC3\xA9t\xC3\xA9", "http://kids.example/%C3%A9t%C3%A9"},
    // query and fragment
    {"http://kids.example/a?b=c d'#e f", "http://kids.example/a?b=c%20d%27#e%20f"},
    {"http://kids.example?x", "http://kids.example/?x"},
    {"http://kids.example#x", "http://kids.example/#x"},
    {"http://kids.example/a\\b?c\\d", "http://kids.example/a/b?c\\d"},
    // other schemes
    {"about:blank", "about:blank"},
    {"ABOUT:BLANK", "about:BLANK"},
    {"javascript:alert(1)", "javascript:alert(1)"},
    {"data:text/html,<b>hi</b>", "data:text/html,<b>hi</b>"},
    {"data:,a b  ?c", "data:,a b %20?c"},
    {"about:blank #x", "about:blank%20#x"},
    {"view-source:http://kids.example/", "view-source:http://kids.example/"},
    {"file:///home/a/../b.htm", "file:///home/b.htm"},
    {"file://localhost/etc/x", "file:///etc/x"},
    {"file:///C:/x", "file:///C:/x"},
    // a drive letter stays in front of the path; "|" becomes ":" only at the very start of a path without
    // a written host, as the engine reads it
    {"file:///c|/x", "file:///c:/x"},
    {"file:C|/x", "file:///C:/x"},
    {"file://C|/x", "file:///C:/x"},
    {"file://C:?q", "file:///C:/?q"},
    {"file://host/C|/x", "file://host/C|/x"},
    {"file://\\C|/x", "file:///C|/x"},
    {"file:/\\C|/x", "file:///C:/x"},
    {"file://localhost/C|/x", "file:///C|/x"},
    {"file:///a/../C|/x", "file:///C|/x"},
    {"file:///C:/../..", "file:///C:/"},
    {"file://host/a/../C:/x/../../..", "file://host/C:/"},
    {"file://host/c|/x/../..", "file://host/c|/"},
    // the host of a file address keeps its trailing dots: only "localhost" itself is no host
    {"file://localhost./x", "file://localhost./x"},
    {"file://%6C%6F%63%61%6C%68%6F%73%74/x", "file:///x"},
    {"foo://Host/a", "foo://Host/a"},
    {"foo://:/a", nullptr},
    {"foo://:", nullptr},
    {"ftp://media.example/clip.mpg", "ftp://media.example/clip.mpg"},
    {"ftp://media.example:21/clip.mpg", "ftp://media.example/clip.mpg"},
    // no scheme
    {"kids.example", nullptr},
    {"//kids.example/", nullptr},
    {"", nullptr},
    {"1http://kids.example/", nullptr}};

} // namespace zoobrix::test
