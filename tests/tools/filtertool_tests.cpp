// zoobrix-filter, run as a program against a data folder of its own.

#include "support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Runs the filter program as a child process and compares its exit status and both output streams
// with the expected text. Each test starts from a fresh folder holding a start user, two user
// profiles and two themes, written by SetUp(). run() passes the arguments and input to the child,
// waits for its end and returns the results in a ToolRun. The tests go through verdicts for the
// start user, a named user and a theme, then through refused arguments and missing data.
extern char** environ;

namespace zoobrix {
namespace {

using test::readBytes;
using test::writeBytes;

struct ToolRun
{
    // Stays -1 when the program could not be started or was ended by a signal; a normal exit gives
    // 0 to 255, so the two cannot be confused.
    int status = -1;
    std::string out;
    std::string err;
};

class FilterToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment variable set in run() names the parent of this folder, so the tool has
        // to add "zoobrix2" itself.
        const auto data = dir / "zoobrix2";
        // Names the user the tool judges for when neither --user nor --theme is given.
        writeBytes(data / "start.zst", "Anna\r\n");
        // With both settings at 1 the verdicts expected for Anna are whitelist ones: what no entry
        // matches is blocked.
        writeBytes(data / "gebruikers" / "Anna.usr",
                   "[Beveiliging]\r\nKindvriendelijk=1\r\nKindonvriendelijk=1\r\n"
                   "[Favorieten]\r\nStartURL=http://home.example/start.htm\r\n"
                   "gebruikfav=Dieren*\r\n");
        // Kindvriendelijk=0 leaves Piet with the blacklist alone, so an address that no entry
        // matches is allowed.
        writeBytes(data / "gebruikers" / "Piet.usr",
                   "[Beveiliging]\r\nKindvriendelijk=0\r\nKindonvriendelijk=1\r\n"
                   "[Favorieten]\r\ngebruikfav=Sport*\r\n");
        writeBytes(data / "themas" / "Dieren.llt", "");
        // The second entry lies under the host that Dieren.zou blocks, which gives the tests an
        // address where both lists match.
        writeBytes(data / "themas" / "Dieren.zvu", "http://kids.example\r\nhttp://bad.example/page\r\n");
        writeBytes(data / "themas" / "Dieren.zou", "http://bad.example\r\n");
        writeBytes(data / "themas" / "Sport.llt", "");
        // The case differs from Sport.llt in name and extension on purpose: Piet's addresses are
        // blocked only if the file is found regardless of case.
        writeBytes(data / "themas" / "sport.ZOU", "sport-bets.example\r\n");
    }

    // Runs the tool with the arguments and the text on standard input, with the data folder of the test.
    ToolRun run(const std::vector<std::string>& arguments, const std::string& input = {},
                const std::string& commonAppData = {})
    {
        // Written even when input is empty, so that the child can open it and meets the end of the
        // input at once.
        writeBytes(dir / "stdin", input);
        const std::string home = commonAppData.empty() ? dir.path().string() : commonAppData;
        // This is the child's whole environment; nothing is inherited from the shell that runs the
        // tests.
        std::vector<std::string> environment = {"ZOOBRIX_COMMON_APPDATA=" + home, "PATH=/usr/bin:/bin"};
        std::vector<std::string> argv = {ZOOBRIX_FILTER_TOOL};
        argv.insert(argv.end(), arguments.begin(), arguments.end());

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Files instead of pipes let run() wait first and read afterwards, without the child
        // stalling on a full pipe.
        posix_spawn_file_actions_addopen(&actions, 0, (dir / "stdin").c_str(), O_RDONLY, 0);
        // Without O_TRUNC a short output would keep the tail of a longer one, as a test may call
        // run() several times.
        posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> args;
        // The pointers lead into the strings of argv, which must not change or go away before the
        // spawn.
        for (std::string& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        std::vector<char*> env;
        for (std::string& e : environment) {
            env.push_back(e.data());
        }
        env.push_back(nullptr);
        ToolRun result;
        pid_t pid = 0;
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0) {
            int status = 0;
            // The output files are read only after this wait, when the child has written
            // everything.
            waitpid(pid, &status, 0);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        result.out = readBytes(dir / "stdout");
        result.err = readBytes(dir / "stderr");
        return result;
    }

    test::TempDir dir;
};

TEST_F(FilterToolTest, JudgesForTheStartUser)
{
    const ToolRun r = run({"http://kids.example/a", "HTTP://WWW.KIDS.EXAMPLE./", "http://bad.example/page/1",
                           "http://bad.example/x", "http://home.example/", "http://tinyurl.com/x",
                           "file:///etc/passwd", "about:blank", "not an address"});
    // Blocked addresses are an ordinary result, so the status is still 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        "allowed\thttp://kids.example/a\twhitelist: entry \"http://kids.example\"\n"
        "allowed\tHTTP://WWW.KIDS.EXAMPLE./\twhitelist: entry \"http://kids.example\"\n"
        "allowed\thttp://bad.example/page/1\tblacklist: entry \"http://bad.example\" outweighed by whitelist "
        "entry \"http://bad.example/page\"\n"
        "blocked\thttp://bad.example/x\twhitelist: no entry matches\n"
        "allowed\thttp://home.example/\twhitelist: start page host \"home.example\"\n"
        "blocked\thttp://tinyurl.com/x\twhitelist: address-shortening service \"tinyurl.com\"\n"
        "blocked\tfile:///etc/passwd\twhitelist: addresses beginning with \"file:\" are not allowed\n"
        "allowed\tabout:blank\twhitelist: always allowed: about:blank\n"
        "blocked\tnot an address\twhitelist: not a valid address\n");
}

TEST_F(FilterToolTest, ReadsAddressesFromStandardInput)
{
    // The input mixes both line endings, has an empty line and lacks a final line end: four lines,
    // three verdicts. The user is found although the profile is spelled "Piet".
    const ToolRun r =
        run({"--user", "piet"}, "http://sport-bets.example/\r\n\r\nhttps://WWW.Sport-Bets.example\n"
                                "http://other.example/");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "blocked\thttp://sport-bets.example/\tblacklist: entry \"sport-bets.example\"\n"
                     "blocked\thttps://WWW.Sport-Bets.example\tblacklist: entry \"sport-bets.example\"\n"
                     "allowed\thttp://other.example/\tblacklist: no entry matches\n");
}

TEST_F(FilterToolTest, JudgesForATheme)
{
    // A theme has no start page, so home.example, allowed for Anna, is blocked here.
    const ToolRun r = run({"--theme=dieren", "http://home.example/", "http://bad.example/"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "blocked\thttp://home.example/\twhitelist: no entry matches\n"
                     "blocked\thttp://bad.example/\twhitelist: no entry matches\n");
}

TEST_F(FilterToolTest, RefusesBadUsage)
{
    struct Case
    {
        std::vector<std::string> arguments;
        // Only a part of the expected error text, searched for with find().
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--user"}, "--user needs a name"},
        {{"--user", "Anna", "--theme", "Dieren", "x"}, "not both"},
        {{"--theme", "Dieren", "--theme", "Sport"}, "given twice"},
        {{"--user", "Nobody", "x"}, "no profile for the user \"Nobody\""},
        {{"--theme", "Nothing", "x"}, "no theme named \"Nothing\""},
        {{"--theme", "../zoobrix2/start", "x"}, "no theme named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const ToolRun r = run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Requested help goes to standard output with status 0, unlike the usage errors above.
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: zoobrix-filter"), std::string::npos);
}

TEST_F(FilterToolTest, RefusesAMissingDataFolderOrStartUser)
{
    ToolRun r = run({"http://kids.example/"}, {}, (dir / "elsewhere").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the data folder"), std::string::npos) << r.err;

    // The data folder remains readable, so this run gets past the first error and reaches the
    // second.
    std::filesystem::remove(dir / "zoobrix2" / "start.zst");
    r = run({"http://kids.example/"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no start user"), std::string::npos) << r.err;
}

} // namespace
} // namespace zoobrix
