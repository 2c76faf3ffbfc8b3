#include "glimmerwicktest.h"

#include "kidssite.h"

#include <cstdlib>
#include <iostream>
#include <thread>

namespace zoobrix::test {

namespace {

using namespace std::chrono_literals;

// Where the main window, filling the screen, shows its parts. The web page begins right of the favourites
// column (81 pixels) and below the navigation tab (111 pixels), inside the browser frame's 5-pixel border.
constexpr int pageLeft = 81 + 5;
constexpr int pageTop = 111 + 5;
// The address box begins left on the navigation bar and takes the room the other controls leave.
constexpr int addressBoxX = 200;
constexpr int addressBoxY = 55;
// The picture buttons (84 pixels, 88 apart) keep their place counted from the screen's right edge.
constexpr int backButtonFromRight = 933;
constexpr int buttonPitch = 88;
constexpr int buttonY = 53;
// The parents' button stands right of the picture buttons.
constexpr int parentsButtonFromRight = 304;
// The smallest screen on which those places hold.
constexpr int minimumScreenWidth = 1200;
constexpr int minimumScreenHeight = 700;

std::string crlfLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

void linkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code ec;
    std::filesystem::create_hard_link(from, to, ec);
    if (ec) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }
}

std::string tail(const std::string& text, std::size_t size)
{
    return text.size() <= size ? text : "..." + text.substr(text.size() - size);
}

} // namespace

void GlimmerwickTest::SetUp()
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no X display: run the tests under xvfb-run";
    m_input = std::make_unique<XInput>(m_root / "xdotool");
    const auto screen = m_input->screenSize();
    ASSERT_TRUE(screen) << "xdotool cannot reach the display (is xdotool installed?)";
    m_screen = *screen;
    ASSERT_GE(m_screen.width, minimumScreenWidth) << "the screen is too small for the window layout";
    ASSERT_GE(m_screen.height, minimumScreenHeight) << "the screen is too small for the window layout";

    prepareProgramFolder();
    m_sounds = std::make_unique<FileOpenWatch>(m_programFolder);
    ASSERT_TRUE(m_sounds->watching());

    m_server = std::make_unique<WebServer>(ZOOBRIX_PYTHON, ZOOBRIX_TEST_SERVER, m_root / "server", site());
    ASSERT_TRUE(m_server->ready()) << "the test web server did not start";
}

void GlimmerwickTest::TearDown()
{
    if (m_program) {
        m_program->stop();
    }
    if (HasFailure()) {
        std::cerr << "--- requests the server received:\n";
        if (m_server) {
            for (const std::string& line : m_server->requests()) {
                std::cerr << line << '\n';
            }
        }
        std::cerr << "--- the program's output:\n" << tail(readBytes(m_root / "program.log"), 16000) << '\n';
    }
    m_program.reset();
    m_server.reset();
}

SiteMap GlimmerwickTest::site() const
{
    return KidsSite::pages();
}

// The program runs from a folder of its own: the sounds it opens there are this test's, and the copy
// finds its web-process extension in the folder "webextension" beside it.
void GlimmerwickTest::prepareProgramFolder()
{
    const std::filesystem::path built = GLIMMERWICK_PROGRAM;
    m_programFolder = m_root / "program";
    std::filesystem::create_directories(m_programFolder / "webextension");
    linkOrCopy(built, m_programFolder / built.filename());
    for (const char* name : {clickSound, forbiddenSound, "zoobrix.ini"}) {
        if (std::filesystem::exists(built.parent_path() / name)) {
            linkOrCopy(built.parent_path() / name, m_programFolder / name);
        }
    }
    // The age templates of the new-user wizard and the launchers' icons.
    for (const auto& entry : std::filesystem::directory_iterator(built.parent_path())) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() &&
            (extension == ".usr" ||
             (name.starts_with("Z") && (extension == ".png" || extension == ".ico")))) {
            linkOrCopy(entry.path(), m_programFolder / name);
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(ZOOBRIX_EXTENSION_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".so") {
            linkOrCopy(entry.path(), m_programFolder / "webextension" / entry.path().filename());
        }
    }
}

void GlimmerwickTest::writeDataFolder(const Rules& rules, const Lists& lists)
{
    m_dataFolder = m_root / "common" / "zoobrix2";
    const auto setting = [](const char* key, bool on) { return std::string(key) + (on ? "=1" : "=0"); };
    std::vector<std::string> profile = {"[Beveiliging]", setting("Kindvriendelijk", rules.whitelist),
                                        setting("Kindonvriendelijk", rules.blacklist)};
    for (const char* key : {"Blokpdf", "Blokdoc", "Blokxls", "Bloktxt", "Blokppt"}) {
        profile.push_back(setting(key, rules.blockDocuments));
    }
    profile.push_back(setting("Toonavi", rules.aviFilms));
    profile.push_back(setting("Nieteruit", rules.lockDown));
    profile.push_back("[Favorieten]");
    profile.push_back("StartURL=" + std::string(KidsSite::startPage));
    profile.push_back(std::string("gebruikfav=") + theme + "*");
    writeBytes(m_dataFolder / "gebruikers" / (std::string(user) + ".usr"), crlfLines(profile));
    writeBytes(m_dataFolder / "start.zst", crlfLines({user}));
    // The browser has run here before: the new-user wizard of a first start stays closed.
    writeBytes(m_dataFolder / "gestart.zst", crlfLines({"gestart"}));
    writeBytes(m_dataFolder / "themas" / (std::string(theme) + ".llt"), "");
    writeList(".zvu", lists.whitelist);
    writeList(".zou", lists.blacklist);
    writeList(".zpu", popupList);
    writeMoreData();
}

void GlimmerwickTest::writeList(std::string_view extension, const std::vector<std::string>& entries)
{
    // Replaced in one step, as the program's own editors do: the program never reads half a file.
    const std::filesystem::path file =
        m_dataFolder / "themas" / (std::string(theme) + std::string(extension));
    writeBytes(file.string() + ".new", crlfLines(entries));
    std::filesystem::rename(file.string() + ".new", file);
}

void GlimmerwickTest::startProgram(const Rules& rules, const Lists& lists)
{
    writeDataFolder(rules, lists);
    ASSERT_NO_FATAL_FAILURE(launchProgram());

    const std::string shown = KidsSite::shown("start");
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (count(shown) == 0) {
        ASSERT_TRUE(m_program->running()) << "the program ended before it showed its start page";
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the start page was not shown";
        std::this_thread::sleep_for(10ms);
    }
}

EnvironmentChanges GlimmerwickTest::programEnvironment() const
{
    return {
        {"ZOOBRIX_COMMON_APPDATA", (m_root / "common").string()},
        {"ZOOBRIX_EXIT_AFTER_MS", std::nullopt},
        {"XDG_RUNTIME_DIR", (m_root / "run").string()},
        {"HOME", homeFolder().string()},
        {"XDG_CACHE_HOME", (m_root / "cache").string()},
        {"XDG_DATA_HOME", (m_root / "share").string()},
        {"XDG_CONFIG_HOME", (m_root / "config").string()},
        {"GSETTINGS_BACKEND", "memory"},
        // No sound card here: the sounds are played to no device, but their files are still opened.
        {"GST_PLUGIN_FEATURE_RANK", "openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE"},
        // The media framework's list of plug-ins is made once for all the runs, not in each fresh cache.
        {"GST_REGISTRY_1_0", ZOOBRIX_E2E_GST_REGISTRY},
        {"MESA_SHADER_CACHE_DISABLE", "true"},
        // The program's own trace, shown with the program's output when a test fails.
        {"G_MESSAGES_DEBUG", "Zoobrix"},
        // Every host name goes to the test server, https included (it then sees "CONNECT host:443").
        {"http_proxy", m_server->proxyAddress()},
        {"https_proxy", m_server->proxyAddress()},
        {"no_proxy", ""},
        {"HTTP_PROXY", std::nullopt},
        {"HTTPS_PROXY", std::nullopt},
        {"NO_PROXY", std::nullopt},
        {"all_proxy", std::nullopt},
        {"ALL_PROXY", std::nullopt},
    };
}

void GlimmerwickTest::launchProgram(const std::vector<std::string>& args)
{
    m_dataFolder = m_root / "common" / "zoobrix2";
    const std::filesystem::path runtime = m_root / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    for (const char* folder : {"cache", "share", "config", "home"}) {
        std::filesystem::create_directories(m_root / folder);
    }

    ChildProcess::Options options;
    options.outputFile = m_root / "program.log";
    options.environment = programEnvironment();
    const std::filesystem::path program =
        m_programFolder / std::filesystem::path(GLIMMERWICK_PROGRAM).filename();
    m_program = std::make_unique<ChildProcess>(program, args, options);
    ASSERT_TRUE(m_program->started());
}

bool GlimmerwickTest::typeAddress(std::string_view text)
{
    return m_input->click(addressBoxX, addressBoxY) && m_input->key("ctrl+a") && m_input->type(text);
}

bool GlimmerwickTest::clickPage(int x, int y, int button)
{
    return m_input->click(pageLeft + x, pageTop + y, button);
}

bool GlimmerwickTest::clickButton(Button button)
{
    const int x = m_screen.width - backButtonFromRight + buttonPitch * static_cast<int>(button);
    return m_input->click(x, buttonY);
}

bool GlimmerwickTest::clickParentsButton()
{
    return m_input->click(m_screen.width - parentsButtonFromRight, buttonY);
}

bool GlimmerwickTest::focusWindow(std::string_view title, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!m_input->focus(title)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string GlimmerwickTest::programOutput() const
{
    return readBytes(m_root / "program.log");
}

bool GlimmerwickTest::waitForOutput(std::string_view text, std::chrono::milliseconds deadline) const
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (programOutput().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::optional<int> GlimmerwickTest::waitForEnd(std::chrono::milliseconds deadline)
{
    return m_program->wait(deadline);
}

std::vector<std::string> GlimmerwickTest::requestsContaining(std::string_view text) const
{
    std::vector<std::string> found;
    for (const std::string& line : m_server->requests()) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

} // namespace zoobrix::test
