// Feeds addresses both to the filter's parser (parseUrl) and to the web engine's own (new URL() in a page)
// and reports every address both accept but read differently (the filter would judge one address while
// the engine requests another) and every address only the filter refuses without meaning to (a child
// would be refused a page the engine can open).
//
//   url_differential [--generate N] [--mutate M] [--seed S] [--list-refusals|--list-all] [FILE|FOLDER...]
//
// The inputs: the parser's address table, a built-in list of tricky addresses, N addresses put together
// at random from pieces that are easy to read in two ways, M of the former two changed at random in a few
// places, and every line of every FILE and of every
// file in every FOLDER (the url fuzz target reads its inputs as lines, so its saved corpus fits).
// --list-refusals also lists the inputs only one of them refuses, --list-all every input.
// Addresses only the engine refuses are counted, not faults: the engine requests nothing there.
// Exit status 0 when there is no fault, 1 when there is one, 2 when the check could not run. Needs a
// display (xvfb-run).

#include "engineurlparser.h"
#include "filter/urlparser.h"
#include "support/tempdir.h"
#include "trickyaddresses.h"
#include "urlparsecases.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <glib.h>
#include <gtk/gtk.h>
#include <iostream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace zoobrix;
using test::EngineUrl;

constexpr std::size_t batchSize = 1000;
constexpr std::chrono::seconds engineLimit{180};

// The parts of an address both parsers are compared on, in the form the filter's parser gives them.
struct Parts
{
    std::string scheme;
    std::string host;
    std::string port; // "" for none or the default
    std::string path;
    std::string query;    // without "?"; "" also for none, as the engine does not tell them apart
    std::string fragment; // without "#"; the same

    bool operator==(const Parts&) const = default;
};

Parts oursOf(const ParsedUrl& url)
{
    return {url.scheme,
            url.host,
            url.port < 0 ? std::string() : std::to_string(url.port),
            url.path,
            url.query.value_or(""),
            url.fragment.value_or("")};
}

// "[::ffff:hhhh:hhhh]" as the dotted IPv4 address it reaches; nothing for any other host.
std::optional<std::string> mappedIpv4(const std::string& host)
{
    constexpr std::string_view prefix = "[::ffff:";
    if (host.rfind(prefix, 0) != 0 || host.back() != ']') {
        return std::nullopt;
    }
    const std::string rest = host.substr(prefix.size(), host.size() - prefix.size() - 1);
    const std::size_t colon = rest.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 4 || rest.size() - colon - 1 > 4 ||
        rest.size() == colon + 1 || rest.find_first_not_of("0123456789abcdef:") != std::string::npos ||
        rest.find(':', colon + 1) != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long high = std::stoul(rest.substr(0, colon), nullptr, 16);
    const unsigned long low = std::stoul(rest.substr(colon + 1), nullptr, 16);
    return std::to_string(high >> 8) + '.' + std::to_string(high & 0xFF) + '.' + std::to_string(low >> 8) +
           '.' + std::to_string(low & 0xFF);
}

std::string schemeOf(const EngineUrl& url)
{
    return url.protocol.substr(0, url.protocol.size() - (url.protocol.ends_with(':') ? 1 : 0));
}

// The engine's answer in the filter's form. Two differences are ours on purpose and are taken out here:
// the filter drops the trailing dots of the domain of a web address ("bad.example." is the site
// bad.example; a file address keeps them) and writes an IPv4-mapped IPv6 address as the IPv4 address it
// reaches. Nothing else is changed.
Parts engineOf(const EngineUrl& url)
{
    Parts parts;
    parts.scheme = schemeOf(url);
    parts.host = url.hostname;
    if (const auto ipv4 = mappedIpv4(parts.host)) {
        parts.host = *ipv4;
    } else if (isSpecialScheme(parts.scheme) && parts.scheme != "file" && !parts.host.starts_with('[')) {
        while (!parts.host.empty() && parts.host.back() == '.') {
            parts.host.pop_back();
        }
    }
    parts.port = url.port;
    parts.path = url.pathname;
    parts.query = url.search.empty() ? "" : url.search.substr(1);
    parts.fragment = url.hash.empty() ? "" : url.hash.substr(1);
    return parts;
}

// The filter refuses on purpose a web address whose host is made of dots only ("http://./") or that would
// end in a number without its trailing dots ("http://0x7f../", "http://a.1../"): neither is a site an
// entry can name, and a refused address is blocked. The engine reads both as names.
bool refusedOnPurpose(const EngineUrl& url)
{
    std::string_view host = url.hostname;
    if (!isSpecialScheme(schemeOf(url)) || !host.ends_with('.')) {
        return false;
    }
    while (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    const std::size_t dot = host.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    return host.empty() || (!last.empty() && last.front() >= '0' && last.front() <= '9' &&
                            last.find_first_not_of("0123456789abcdefxABCDEFX") == std::string_view::npos);
}

// Printable ASCII as it is (with "\" and "\"" escaped), everything else as \xHH.
std::string escaped(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u > 0x7E) {
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string describe(const Parts& p)
{
    return "scheme=" + escaped(p.scheme) + " host=" + escaped(p.host) + " port=" + escaped(p.port) +
           " path=" + escaped(p.path) + " query=" + escaped(p.query) + " fragment=" + escaped(p.fragment);
}

std::string differingFields(const Parts& a, const Parts& b)
{
    std::string fields;
    const auto note = [&fields](bool differs, const char* name) {
        if (differs) {
            fields += fields.empty() ? "" : ", ";
            fields += name;
        }
    };
    note(a.scheme != b.scheme, "scheme");
    note(a.host != b.host, "host");
    note(a.port != b.port, "port");
    note(a.path != b.path, "path");
    note(a.query != b.query, "query");
    note(a.fragment != b.fragment, "fragment");
    return fields;
}

// The engine receives addresses as Unicode text: from the address line, from a page (decoded by its
// character set) or from the program (UTF-8 C strings). Bytes that are not UTF-8 can never reach its
// parser as such, so such inputs are skipped (and counted), not converted: a converted text would be a
// different input from the one our parser reads. A NUL can reach it (a script may put one in an
// address), so inputs with NUL are kept.
bool isUtf8(std::string_view text)
{
    std::string withoutNul(text);
    std::replace(withoutNul.begin(), withoutNul.end(), '\0', ' ');
    return g_utf8_validate_len(withoutNul.data(), withoutNul.size(), nullptr);
}

// Addresses put together from pieces that parsers tend to read in different ways.
std::vector<std::string> generatedAddresses(std::size_t count, unsigned seed)
{
    const std::vector<std::string> schemes = {"http:", "https:", "HTTP:", "ftp:",  "ws:",   "wss:",  "file:",
                                              "foo:",  "about:", "Ws:",   "data:", "http:", "https:"};
    const std::vector<std::string> separators = {"//",  "//", "//",  "/",    "\\\\",
                                                 "/\\", "",   "///", "\t//", "\\/"};
    const std::vector<std::string> users = {"",     "",  "",       "",   "user@",
                                            "a:b@", "@", "x%40y@", ":@", "kids.example@"};
    const std::vector<std::string> hosts = {"kids.example",
                                            "KIDS.Example",
                                            "bad.example.",
                                            "127.0.0.1",
                                            "0x7f.1",
                                            "2130706433",
                                            "0177.1",
                                            "1.2.3",
                                            "[::1]",
                                            "[::ffff:1.2.3.4]",
                                            "[::1.2.3.4]",
                                            "[1::]",
                                            "[::1:]",
                                            "[1:2:3:4:5:6::7:]",
                                            "xn--bcher-kva.example",
                                            "m\xC3\xBCnchen.example",
                                            "%62ad.example",
                                            "bad%2eexample",
                                            "kids\xE3\x80\x82org",
                                            "localhost",
                                            "",
                                            "a..b",
                                            ".",
                                            "..",
                                            "%2e",
                                            "0x",
                                            "09",
                                            "a_b",
                                            "1e1",
                                            "foo.1",
                                            "foo.0x1",
                                            "\xEF\xBC\xA1\xEF\xBC\xA2",
                                            "\xC3\x9F.de",
                                            "a%00b",
                                            "a b",
                                            "\xCF\x83.gr",
                                            "x",
                                            "C:",
                                            "c|",
                                            "%41",
                                            "a%2fb",
                                            "0xffffffff",
                                            "4294967296",
                                            "[::]",
                                            "[0:0:0:0:0:ffff:7f00:1]",
                                            "xn--a",
                                            "\xEF\xBC\x8E",
                                            "a\xC2\xADz",
                                            "1.2.3.4.",
                                            "a.1.",
                                            "-x-"};
    const std::vector<std::string> ports = {"",   "",       "",       "",    ":",       ":80", ":443",
                                            ":0", ":65535", ":65536", ":21", ":008080", ":x",  ":8080"};
    const std::vector<std::string> paths = {
        "",          "/",        "/a",     "/a/./b", "/a/../b", "/%2e%2E/", "\\a\\..\\b", "/a b",
        "/\xC3\xA9", "/..",      "/.",     "//",     "/%",      "/%zz",     "/C:/..",     "/c|/x",
        "/{}",       "/`^",      "/a/%2e", "/./",    "/../..",  "/a\\",     "/.%2e/",     "/\x7f",
        "/'\"",      "/x/..\\y", "/%2f",   "/a\tb",  "/ a",     "a",        "/games",     "/\xEF\xBB\xBF"};
    const std::vector<std::string> queries = {"",          "",       "",    "?",  "?a=b", "?a b'",
                                              "?\xC3\xA9", "?\"<>`", "?\\", "?%", "?'"};
    const std::vector<std::string> fragments = {"",   "",          "",      "#",  "#a b",
                                                "#`", "#\xC3\xA9", "#<>\"", "##", "#?"};
    const std::vector<std::string> blanks = {"", "", "", "", " ", "\t", "\n", "\x01", std::string(1, '\0')};

    std::mt19937 random(seed);
    const auto pick = [&random](const std::vector<std::string>& pieces) -> const std::string& {
        return pieces[random() % pieces.size()];
    };
    std::vector<std::string> addresses;
    addresses.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = pick(blanks);
        text += pick(schemes);
        text += pick(separators);
        text += pick(users);
        text += pick(hosts);
        if (random() % 4 == 0) {
            text += pick(hosts);
        }
        text += pick(ports);
        text += pick(paths);
        if (random() % 3 == 0) {
            text += pick(paths);
        }
        text += pick(queries);
        text += pick(fragments);
        text += pick(blanks);
        addresses.push_back(std::move(text));
    }
    return addresses;
}

// Each seed changed in one to four places, a piece put in, a character replaced by a piece or a character
// taken out, always between whole UTF-8 characters.
std::vector<std::string> mutatedAddresses(const std::vector<std::string>& seeds, std::size_t count,
                                          unsigned seed)
{
    const std::vector<std::string> pieces = {"/",
                                             "\\",
                                             ":",
                                             ".",
                                             "@",
                                             "[",
                                             "]",
                                             "%",
                                             "?",
                                             "#",
                                             "0",
                                             "1",
                                             "9",
                                             "a",
                                             "f",
                                             "x",
                                             "X",
                                             "-",
                                             "_",
                                             " ",
                                             "\t",
                                             "|",
                                             "^",
                                             "<",
                                             "\"",
                                             "'",
                                             "`",
                                             "{",
                                             "~",
                                             "%2e",
                                             "%2E",
                                             "..",
                                             "::",
                                             "0x",
                                             "%00",
                                             "%25",
                                             "%41",
                                             "%C3%A9",
                                             "C:",
                                             "c|",
                                             "xn--",
                                             "\xE3\x80\x82",
                                             "\xEF\xBC\x8E",
                                             "\xC3\x9F",
                                             "\xC3\xA9",
                                             "\xE2\x80\x8D",
                                             "\xC2\xAD",
                                             "\xEF\xAC\x81",
                                             "\xC4\xB0"};
    std::mt19937 random(seed);
    const auto boundary = [](const std::string& text, std::size_t at) {
        return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    };
    std::vector<std::string> addresses;
    addresses.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = seeds[random() % seeds.size()];
        const unsigned changes = 1 + random() % 4;
        for (unsigned k = 0; k < changes; ++k) {
            std::size_t at = random() % (text.size() + 1);
            while (!boundary(text, at)) {
                --at;
            }
            std::size_t end = at + 1;
            while (end < text.size() && !boundary(text, end)) {
                ++end;
            }
            end = std::min(end, text.size());
            const unsigned operation = random() % 3;
            if (operation == 0 || at == text.size()) {
                text.insert(at, pieces[random() % pieces.size()]);
            } else if (operation == 1) {
                text.replace(at, end - at, pieces[random() % pieces.size()]);
            } else {
                text.erase(at, end - at);
            }
        }
        addresses.push_back(std::move(text));
    }
    return addresses;
}

// Every line of a file is one input; a folder gives every file in it, in name order.
void readInputs(const std::filesystem::path& path, std::vector<std::string>& inputs)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(path)) {
        files.push_back(path);
    } else {
        throw std::runtime_error("no such file or folder: " + path.string());
    }
    for (const auto& file : files) {
        const std::string bytes = test::readBytes(file);
        std::size_t start = 0;
        for (std::size_t i = 0; i <= bytes.size(); ++i) {
            if (i == bytes.size() || bytes[i] == '\n') {
                inputs.push_back(bytes.substr(start, i - start));
                start = i + 1;
            }
        }
    }
}

struct Options
{
    std::size_t generate = 0;
    std::size_t mutate = 0;
    unsigned seed = 1;
    bool listRefusals = false;
    bool listAll = false;
    std::vector<std::filesystem::path> paths;
};

Options parseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if ((argument == "--generate" || argument == "--mutate" || argument == "--seed") && i + 1 < argc) {
            const unsigned long value = std::stoul(argv[++i]);
            if (argument == "--generate") {
                options.generate = value;
            } else if (argument == "--mutate") {
                options.mutate = value;
            } else {
                options.seed = static_cast<unsigned>(value);
            }
        } else if (argument == "--list-refusals") {
            options.listRefusals = true;
        } else if (argument == "--list-all") {
            options.listRefusals = true;
            options.listAll = true;
        } else if (argument.starts_with("--")) {
            throw std::runtime_error("unknown option " + std::string(argument));
        } else {
            options.paths.emplace_back(argument);
        }
    }
    return options;
}

// What the comparison found, printing each fault as it comes.
struct Tally
{
    std::size_t bothAccept = 0;
    std::size_t bothRefuse = 0;
    std::size_t onlyOursRefuses = 0;
    std::size_t refusedByOursOnPurpose = 0;
    std::size_t onlyEngineRefuses = 0;
    std::size_t disagreements = 0;
    std::size_t pathsLeftOut = 0;

    void compare(const std::string& input, const std::optional<EngineUrl>& theirs, const Options& options)
    {
        const auto ours = parseUrl(input);
        if (!ours && !theirs) {
            ++bothRefuse;
        } else if (!ours) {
            // A child would be refused an address the engine can open: a fault, unless on purpose.
            if (refusedOnPurpose(*theirs)) {
                ++refusedByOursOnPurpose;
                if (options.listRefusals) {
                    std::cout << "refused by ours only, on purpose: " << escaped(input)
                              << "\n  engine: " << describe(engineOf(*theirs)) << '\n';
                }
            } else {
                ++onlyOursRefuses;
                std::cout << "REFUSED BY OURS ONLY: " << escaped(input)
                          << "\n  engine: " << describe(engineOf(*theirs)) << '\n';
            }
        } else if (!theirs) {
            // The engine opens nothing there, so whatever the filter judged is never requested.
            ++onlyEngineRefuses;
            if (options.listRefusals) {
                std::cout << "refused by the engine only: " << escaped(input)
                          << "\n  ours:   " << describe(oursOf(*ours)) << '\n';
            }
        } else {
            ++bothAccept;
            Parts a = oursOf(*ours);
            Parts b = engineOf(*theirs);
            // The path of an address of another scheme that is made of segments ("foo://host/a/b",
            // "about://x/y") decides nothing: the filter judges such addresses by their scheme alone
            // (about:blank, about:srcdoc and blob: addresses, which it reads further, have opaque paths).
            // The engine departs from the URL Standard there ("..\\" read as "..", "/" for the empty path
            // after a user name), so those paths are left out.
            if (!ours->special() && !ours->opaquePath) {
                ++pathsLeftOut;
                a.path.clear();
                b.path.clear();
            }
            if (a != b) {
                ++disagreements;
                std::cout << "DIFFERS (" << differingFields(a, b) << "): " << escaped(input)
                          << "\n  ours:   " << describe(a) << "\n  engine: " << describe(b) << '\n';
            } else if (options.listAll) {
                std::cout << "agrees: " << escaped(input) << "\n  both:   " << describe(a) << '\n';
            }
        }
    }
};

int run(const Options& options)
{
    std::vector<std::string> candidates;
    for (const auto& c : test::urlParseCases) {
        candidates.emplace_back(c.input);
    }
    const std::size_t tableCount = candidates.size();
    for (const std::string_view address : test::trickyAddresses) {
        candidates.emplace_back(address);
    }
    const std::size_t trickyCount = candidates.size() - tableCount;
    for (std::string& address : generatedAddresses(options.generate, options.seed)) {
        candidates.push_back(std::move(address));
    }
    const std::vector<std::string> seeds(
        candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(tableCount + trickyCount));
    for (std::string& address : mutatedAddresses(seeds, options.mutate, options.seed)) {
        candidates.push_back(std::move(address));
    }
    for (const auto& path : options.paths) {
        readInputs(path, candidates);
    }
    const std::size_t fileCount =
        candidates.size() - tableCount - trickyCount - options.generate - options.mutate;

    std::vector<std::string> inputs;
    std::set<std::string> seen;
    std::size_t notUtf8 = 0;
    for (std::string& candidate : candidates) {
        if (!isUtf8(candidate)) {
            ++notUtf8;
        } else if (seen.insert(candidate).second) {
            inputs.push_back(std::move(candidate));
        }
    }

    const test::TempDir dir;
    test::isolateEngine(dir.path());
    if (!gtk_init_check()) {
        std::cerr << "no display: run the check under xvfb-run\n";
        return 2;
    }
    test::EngineUrlParser engine(engineLimit);

    Tally tally;
    for (std::size_t first = 0; first < inputs.size(); first += batchSize) {
        const std::vector<std::string> batch(
            inputs.begin() + static_cast<std::ptrdiff_t>(first),
            inputs.begin() + static_cast<std::ptrdiff_t>(std::min(first + batchSize, inputs.size())));
        const auto answers = engine.parse(batch, engineLimit);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            tally.compare(batch[i], answers[i], options);
        }
    }

    std::cout << candidates.size() << " inputs (" << tableCount << " from the parser's table, " << trickyCount
              << " tricky, " << options.generate << " generated, " << options.mutate << " mutated, "
              << fileCount << " from files), " << notUtf8 << " skipped as not UTF-8, " << inputs.size()
              << " distinct compared: both accept " << tally.bothAccept << ", both refuse "
              << tally.bothRefuse << ", only ours refuses " << tally.onlyOursRefuses << " (and "
              << tally.refusedByOursOnPurpose << " on purpose), only the engine refuses "
              << tally.onlyEngineRefuses << " (paths of " << tally.pathsLeftOut
              << " addresses of other schemes left out); " << tally.disagreements << " read differently\n";
    return tally.disagreements == 0 && tally.onlyOursRefuses == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(parseArguments(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "url_differential: " << e.what() << '\n';
        return 2;
    }
}
