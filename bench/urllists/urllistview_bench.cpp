// How long the active-theme editor takes to open a URL list page of 1,000,000 entries, and what scrolling
// it costs.
//
// A theme whose blacklist holds 1,000,000 entries lies in a temporary themes folder and is loaded as the
// browser loads it (UrlLists through the sub-resource filter). Measured, on the real dialog:
//   BM_OpenBlacklistPage  the side bar's "Blacklist": the lists reloaded (the files are unchanged), the page
//                         shown and its list drawn (until the window has painted a frame);
//   BM_ScrollBlacklist    one page down in the list, until the window has painted the new rows;
//   BM_DeleteAndAddBack   "Delete" on an entry and "Add" of the same text, each writing the three lists,
//                         until the window has painted the list again.
// slowestMs is the slowest single iteration.
// The counter rowsMade counts the list's rows that were ever made; it stays near the rows on the screen.
// The dialog needs a display: run under xvfb-run (the target bench_urllists does). It is drawn as the program
// draws its windows.

#include "common/programsettings.h"
#include "core/programstate.h"
#include "filter/subresourcefilter.h"
#include "filter/themelistaccess.h"
#include "filter/urllists.h"
#include "platform/desktop/toolkitsetup.h"
#include "profiles/userprofile.h"
#include "themes/taktiefthemaform.h"
#include "themes/urllistpane.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtk/gtk.h>
#include <gtkmm.h>
#include <gtkmm/init.h>
#include <memory>
#include <string>

namespace {

using namespace zoobrix;

constexpr int entries = 1000000;

// The favourites column is not part of this measure.
class NoColumn final : public ThemeManager::Window
{
public:
    void fillPanel(const std::string&, bool) override {}
    void reloadUrlLists() override {}
    void refreshThemeMenu() override {}
    void selectFavourite(int) override {}
    void setSelectedFavourite(int) override {}
};

const std::filesystem::path& dataFolder()
{
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "zoobrix-bench-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        const std::filesystem::path themes = std::filesystem::path(name) / "themas";
        std::filesystem::create_directories(themes);
        std::ofstream(themes / "Bench.llt", std::ios::binary) << "";
        std::ofstream(themes / "Bench.zvu", std::ios::binary) << "http://kids.example\r\n";
        std::ofstream(themes / "Bench.zpu", std::ios::binary) << "";
        std::ofstream list(themes / "Bench.zou", std::ios::binary);
        for (int i = 0; i < entries; ++i) {
            list << "http://host" << i << ".blocked.example/path\r\n";
        }
        return std::filesystem::path(name);
    }();
    return folder;
}

// The program's lists and the dialog over them, made once for the run.
struct World
{
    World()
    {
        state.activeTheme = "Bench";
        lists.reloadUrlLists();
        dialog = Taktiefthemaform::create(
            state, ThemeStorage(themes, dataFolder() / "downloads"), column,
            [](Gtk::Window&, const std::string&) {}, [](Gtk::Window&, const std::string&) { return false; });
        dialog->attachUrlLists(access, [](const std::string&) {});
        dialog->present();
        dialog->selectPage(Taktiefthemaform::Page::saveAs);
    }

    std::filesystem::path themes = dataFolder() / "themas";
    ProgramState state;
    UserProfile profile;
    ProgramSettings settings;
    UrlLists lists{themes, state.activeTheme};
    SubresourceFilter filter{state, profile,      settings,
                             lists, dataFolder(), dataFolder() / "snap" / "bl.snapshot"};
    ThemeListAccess access{lists, filter};
    NoColumn column;
    std::unique_ptr<Taktiefthemaform> dialog;
};

World& world()
{
    static World* made = new World();
    return *made;
}

// Runs the main loop until the window has painted a frame after now.
void untilPainted(Gtk::Window& window)
{
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    int painted = 0;
    const gulong handler =
        g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &painted);
    window.queue_draw();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (painted == 0 && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_signal_handler_disconnect(clock, handler);
}

int rowsMade(Gtk::ListView& view)
{
    int rows = 0;
    for (Gtk::Widget* child = view.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        ++rows;
    }
    return rows;
}

void BM_OpenBlacklistPage(benchmark::State& state)
{
    World& w = world();
    untilPainted(*w.dialog);
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.dialog->selectPage(Taktiefthemaform::Page::blacklist);
        untilPainted(*w.dialog);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, took);
        state.SetIterationTime(took);
        w.dialog->selectPage(Taktiefthemaform::Page::saveAs);
        untilPainted(*w.dialog);
    }
    UrlListPane& pane = *w.dialog->urlPane(UrlListAccess::List::blacklist);
    state.counters["entries"] = static_cast<double>(pane.model().get_n_items());
    state.counters["rowsMade"] = rowsMade(pane.view());
    state.counters["slowestMs"] = slowest * 1000;
}
BENCHMARK(BM_OpenBlacklistPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollBlacklist(benchmark::State& state)
{
    World& w = world();
    w.dialog->selectPage(Taktiefthemaform::Page::blacklist);
    untilPainted(*w.dialog);
    UrlListPane& pane = *w.dialog->urlPane(UrlListAccess::List::blacklist);
    auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(pane.view().get_parent());
    if (scrolled == nullptr) {
        state.SkipWithError("the list lies in no scrolled window");
        return;
    }
    auto adjustment = scrolled->get_vadjustment();
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double next = adjustment->get_value() + adjustment->get_page_size();
        if (next > adjustment->get_upper() - adjustment->get_page_size()) {
            next = 0;
        }
        adjustment->set_value(next);
        untilPainted(*w.dialog);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, took);
        state.SetIterationTime(took);
    }
    state.counters["rowsMade"] = rowsMade(pane.view());
    state.counters["slowestMs"] = slowest * 1000;
}
BENCHMARK(BM_ScrollBlacklist)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_DeleteAndAddBack(benchmark::State& state)
{
    World& w = world();
    w.dialog->selectPage(Taktiefthemaform::Page::blacklist);
    untilPainted(*w.dialog);
    UrlListPane& pane = *w.dialog->urlPane(UrlListAccess::List::blacklist);
    auto& field = w.dialog->control<Gtk::Entry>("ALEdit2");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pane.entryClicked(500000);
        const std::string text = field.get_text();
        pane.deleteClicked();
        field.set_text(text);
        pane.addClicked();
        untilPainted(*w.dialog);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["entries"] = static_cast<double>(pane.model().get_n_items());
}
BENCHMARK(BM_DeleteAndAddBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The window is drawn as the program draws it (in software, without the GL driver's shader compiler).
    useSoftwareWindowDrawing();
    gtk_init();
    Gtk::init_gtkmm_internals();
    benchmark::Initialize(&argc, argv);
    const auto loadStart = std::chrono::steady_clock::now();
    world();
    std::printf(
        "loading the lists and making the dialog: %.0f ms\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dataFolder());
    return 0;
}
