/*
 * Judges addresses given on the command line or on standard input. run parses the options, finds
 * the data folder and then settles on a profile and a theme, either from a named theme or from a
 * user. Profile, program settings and the theme's URL lists together make the FilterRules, which
 * judge asks about one address at a time. A step that fails writes its message to err and returns
 * before the first address is judged, so out then stays empty.
 */
#include "tools/filtertool.h"

#include "common/filenames.h"
#include "common/programsettings.h"
#include "core/commonappdata.h"
#include "core/folders.h"
#include "core/startuser.h"
#include "filter/filterrules.h"
#include "filter/urllists.h"
#include "profiles/profilefile.h"
#include "profiles/userprofile.h"
#include "themes/themestorage.h"

#include <istream>
#include <optional>
#include <ostream>
#include <system_error>

namespace zoobrix {

namespace {

struct Options
{
    std::optional<std::string> user;
    std::optional<std::string> theme;
    std::vector<std::string> addresses;
    bool help = false;
};

// The options, or an error message.
std::optional<std::string> parseOptions(const std::vector<std::string>& arguments, Options& options)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The test for an empty argument must come before front(), which needs a character. Empty
        // arguments and a lone "-" count as addresses, and after "--" so does everything else,
        // even "--user".
        if (optionsEnded || argument.empty() || argument.front() != '-' || argument == "-") {
            options.addresses.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        std::optional<std::string>* target = nullptr;
        std::string name = argument;
        std::optional<std::string> value;
        // Accepts "--theme=NAME" beside "--theme NAME". The cut is at the first "=", so
        // "--theme=a=b" asks for the theme "a=b".
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name == "--user") {
            target = &options.user;
        } else if (name == "--theme") {
            target = &options.theme;
        } else {
            return "unknown option " + argument;
        }
        // "--user=" has a value, though an empty one, so it does not take the next argument.
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return name + " needs a name";
            }
            // The next argument is taken whatever it looks like: "--user --theme" asks for a user
            // called "--theme". Advancing i keeps it from being read again as an address or
            // option.
            value = arguments[++i];
        }
        // This asks whether a value was stored, not whether it has text, so an empty first value
        // also counts as given.
        if (*target) {
            return name + " is given twice";
        }
        *target = std::move(*value);
    }
    // Tested after the loop, so the order of the two options does not matter. Errors come before
    // help: "--help --bad" reports the unknown option.
    if (options.user && options.theme) {
        return "give --user or --theme, not both";
    }
    return std::nullopt;
}

bool folderReadable(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return false;
    }
    // A folder can be a directory and still refuse to be listed, so opening it is the real test.
    // The error_code overloads report failure in ec instead of throwing.
    std::filesystem::directory_iterator it(folder, ec);
    return !ec;
}

void judge(const FilterRules& rules, const std::string& address, std::ostream& out)
{
    const FilterDecision decision = rules.decide(address);
    out << (decision.blocked ? "blocked" : "allowed") << '\t' << address << '\t' << decision.describe()
        << '\n';
}

} // namespace

const char* FilterTool::usage()
{
    return "Usage: zoobrix-filter [--user NAME | --theme NAME] [ADDRESS...]\n"
           "Tells for each address whether the Zoobrix filter blocks or allows it, and why.\n"
           "  --user NAME   judge with this user's settings and start theme (default: the start user)\n"
           "  --theme NAME  judge with this theme's lists, whitelist and blacklist both switched on\n"
           "Without addresses, one address a line is read from standard input.\n"
           "Output: \"blocked\" or \"allowed\", the address and what decided, separated by tabs.\n"
           "The data folder is found as the browser finds it (ZOOBRIX_COMMON_APPDATA is honoured).\n"
           "Exit status: 0 when the addresses were judged, 2 on bad usage or an unreadable data folder.\n";
}

int FilterTool::run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    std::ostream& err)
{
    Options options;
    if (const auto error = parseOptions(arguments, options)) {
        err << "zoobrix-filter: " << *error << "\n" << usage();
        return failed;
    }
    if (options.help) {
        out << usage();
        return judged;
    }

    const std::string commonAppData = commonAppDataFolder();
    const std::filesystem::path dataFolder = Folders::dataFolderIn(commonAppData);
    if (dataFolder.empty()) {
        err << "zoobrix-filter: no data folder: set " << commonAppDataVariable << "\n";
        return failed;
    }
    if (!folderReadable(dataFolder)) {
        err << "zoobrix-filter: cannot read the data folder " << dataFolder.string() << "\n";
        return failed;
    }
    const Folders folders = Folders::forDataFolder(dataFolder, Folders::runningProgramFolder());
    const ProgramSettings settings = ProgramSettings::load(folders.programFolder);
    const ThemeStorage storage(folders.themesFolder, folders.downloadsFolder);

    UserProfile profile;
    std::string theme;
    if (options.theme) {
        theme = *options.theme;
        bool exists = isValidFileName(theme) && storage.themeExists(theme);
        // A theme also counts as existing when just one of its three list files is in the themes
        // folder. The name is checked before it becomes part of a file name to look for.
        for (const UrlListKind kind :
             {UrlListKind::whitelist, UrlListKind::blacklist, UrlListKind::popupList}) {
            exists =
                exists || (isValidFileName(theme) &&
                           findNoCase(folders.themesFolder, UrlLists::fileName(theme, kind)).has_value());
        }
        if (!exists) {
            err << "zoobrix-filter: there is no theme named \"" << theme << "\"\n";
            return failed;
        }
        // No user's profile is read for a theme, so the list rules that --theme promises are
        // switched on by hand in the fresh profile.
        profile.Kindvriendelijk = true;
        profile.Kindonvriendelijk = true;
    } else {
        const std::string user = options.user ? *options.user : StartUser::fromFile(dataFolder);
        if (user.empty()) {
            err << "zoobrix-filter: there is no start user; name one with --user\n";
            return failed;
        }
        // Fills both profile and theme: the theme whose lists are loaded below comes from this
        // call when judging for a user.
        if (!readProfile(folders.usersFolder, user, profile, storage.listThemes(), theme)) {
            err << "zoobrix-filter: there is no profile for the user \"" << user << "\"\n";
            return failed;
        }
    }

    UrlLists lists(folders.themesFolder, theme);
    // The lists must be loaded before judging starts; a failure ends the run here instead of
    // giving verdicts from lists that were not read.
    if (!lists.reloadUrlLists()) {
        err << "zoobrix-filter: cannot read the URL lists of the theme \"" << theme << "\"\n";
        return failed;
    }
    const FilterRules rules(profile, settings, lists, folders.dataFolder);
    if (!options.addresses.empty()) {
        for (const std::string& address : options.addresses) {
            judge(rules, address, out);
        }
    } else {
        std::string line;
        while (std::getline(in, line)) {
            // getline removes only the "\n", so a line from a file with "\r\n" endings keeps its
            // "\r", which would be judged as part of the address. A blank line of such a file
            // becomes empty here and is skipped.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                judge(rules, line, out);
            }
        }
    }
    out.flush();
    return judged;
}

} // namespace zoobrix
