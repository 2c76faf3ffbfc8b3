// How long filling the favourites column takes, and what paging costs.
//
// A theme of 200 favourites with 70 x 70 pictures (32-bit BMP, as the favourite editor writes them) lies
// in a temporary themes folder. Measured:
//   BM_ReadAndPlace   reading the theme and placing it in the 200 places, without widgets;
//   BM_FillColumn     the same on the real column: every picture becomes a texture on its place widget;
//   BM_PageDownAndUp  a page down and back on the real column; the counter widgetsMadeOrGone counts the
//                     widgets of the favourites area that appeared or disappeared (it must stay 0).
// The column needs a display: run under xvfb-run (the target bench_favourites does).

#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "themes/bitmap.h"
#include "themes/favouritepanel.h"
#include "themes/favouritespart.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtk/gtk.h>
#include <gtkmm.h>
#include <gtkmm/init.h>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace zoobrix;

// This name is the list file's stem, the theme both fill benchmarks ask for and the one entry in
// Column's allowed list, so the three stay in step.
constexpr const char* theme = "Bench";
// The number of favourites written to disk, and the count both fill benchmarks must find again
// before their times are accepted.
constexpr int favourites = 200;

// The stream is a temporary, so the file is flushed and closed before the function returns. Binary
// mode keeps picture bytes and line ends exactly as given.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A themes folder of 200 favourites, each with its own picture, made once for the run.
const std::filesystem::path& themesFolder()
{
    // The lambda runs on the first call only. Benchmarks make that call while setting up, so
    // writing the files is not timed.
    static const std::filesystem::path folder = [] {
        // mkdtemp overwrites the X's in place, so afterwards name holds the path of the folder
        // really made.
        std::string name = (std::filesystem::temp_directory_path() / "zoobrix-bench-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        // One level below the temporary folder, so that parent_path() of the result is that
        // folder: ThemeStorage gets it as second argument and main() removes it whole.
        const std::filesystem::path themes = std::filesystem::path(name) / "themas";
        std::filesystem::create_directories(themes);
        std::string list;
        for (int i = 0; i < favourites; ++i) {
            // Each favourite gets its own 14-digit id, for example 20240101000199 for i = 199. It
            // names the picture and the .zld file, and is the favourite's line in the list.
            const std::string id = std::to_string(20240101000000LL + i);
            Bitmap picture(70, 70);
            for (int y = 0; y < 70; ++y) {
                for (int x = 0; x < 70; ++x) {
                    // Within a picture y * 70 + x runs from 0 to 4899, so no two pixels are equal,
                    // and the 1000 per favourite makes every picture different. The largest sum,
                    // 199000 + 4899 = 203899, stays far below the top byte, which remains FF.
                    picture.setPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(i * 1000 + y * 70 + x));
                }
            }
            writeFile(themes / (id + ".bmp"), encodeBmp(picture));
            writeFile(themes / (id + ".zld"), "[LinkProp]\r\nURL=http://site" + std::to_string(i) +
                                                  ".example/\r\nID=" + id + "\r\nHint=Favourite " +
                                                  std::to_string(i) +
                                                  "\r\nBeschrijving=\r\nhoogte=-1\r\nbreedte=-1\r\n");
            list += id + "\r\n";
        }
        writeFile(themes / (std::string(theme) + ".llt"), list);
        return themes;
    }();
    return folder;
}

// Ignores every order and answers every question with empty or false, so no navigation or sound
// gets into the timings.
class QuietHost final : public MainWindowHost
{
public:
    void navigateTo(const std::string&) override {}
    std::string currentAddress() const override { return {}; }
    void prepareUserNavigation() override {}
    void abandonTransfers() override {}
    void startUserClick() override {}
    void endUserClick() override {}
    void setFrameSize(std::optional<int>, std::optional<int>) override {}
    BrowserArea browserArea() const override { return {}; }
    void showCentrePage(CentrePage) override {}
    bool centrePageShowing(CentrePage) const override { return false; }
    bool themeAreaOpen() const override { return false; }
    void setStatus(StatusState) override {}
    void setProgress(int) override {}
    void playSound(std::string_view) override {}
};

// Takes the place of the widgets: the panel's notices end here, which leaves reading and placing
// as the measured work.
class NoView final : public FavouritePanel::View
{
public:
    void showPlace(int) override {}
    void showScroll() override {}
    void showInEditor(int, bool) override {}
    void showAddress(const std::string&) override {}
};

// One panel is refilled throughout, so from the second round on a full panel is being replaced, as
// in BM_FillColumn.
void BM_ReadAndPlace(benchmark::State& state)
{
    ProgramState program;
    QuietHost host;
    NoView view;
    FavouritePanel panel(ThemeStorage(themesFolder(), themesFolder().parent_path()), program, host, view);
    for (auto _ : state) {
        panel.fillPanel(theme, true);
        benchmark::DoNotOptimize(panel.favouriteCount());
    }
    // Checked once, outside the timing. A fill that read too little would look fast, so it is
    // reported as an error instead of a result.
    if (panel.favouriteCount() != favourites) {
        state.SkipWithError("not every favourite was read");
    }
}
BENCHMARK(BM_ReadAndPlace)->Unit(benchmark::kMillisecond);

// The widgets the column looks up in the main window's layout, alone in a window of their own.
constexpr const char* layout = R"(<interface>
  <object class="GtkWindow" id="window">
    <property name="default-width">400</property>
    <property name="default-height">700</property>
    <child>
      <object class="GtkOverlay" id="TForm1overlay">
        <child>
          <object class="GtkBox">
            <child>
              <object class="GtkBox" id="Panel2">
                <property name="orientation">vertical</property>
                <property name="width-request">81</property>
                <child><object class="GtkButton" id="ImgBtn8"/></child>
                <child><object class="GtkBox" id="Panel6"><property name="vexpand">True</property></object></child>
                <child><object class="GtkButton" id="ImgBtn9"/></child>
              </object>
            </child>
            <child>
              <object class="GtkBox" id="Image2">
                <property name="width-request">140</property>
                <child><object class="GtkLabel" id="Label3"/></child>
                <child><object class="GtkButton" id="Image14"/></child>
                <child><object class="GtkButton" id="Image15"/></child>
              </object>
            </child>
          </object>
        </child>
        <child type="overlay">
          <object class="GtkBox" id="popuppanel">
            <property name="visible">False</property>
            <child><object class="GtkListBox" id="ListBox2"/></child>
          </object>
        </child>
      </object>
    </child>
  </object>
</interface>)";

// Keeps a real column with its window and everything handed to it. The members are initialised
// before the constructor's body makes the part, which needs the builder and the host.
struct Column
{
    Column() : builder(Gtk::Builder::create_from_string(layout))
    {
        m_part = std::make_unique<FavouritesPart>(
            builder, host,
            FavouritesPart::Services{
                program, ThemeStorage(themesFolder(), themesFolder().parent_path()), showHints, allowed, {}});
        window = builder->get_widget<Gtk::Window>("window");
        // Presenting only queues work; the iterate() after it lets GTK handle what is ready before
        // a benchmark starts.
        window->present();
        iterate();
    }
    // The column goes before the window that holds its widgets.
    ~Column()
    {
        m_part.reset();
        // GTK holds on to a toplevel window until it is destroyed, so releasing the builder alone
        // would not end it.
        window->destroy();
    }
    FavouritesPart& part() { return *m_part; }
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    // FALSE means do not block: the loop ends as soon as nothing is ready, and does not wait for a
    // timer that is due later.
    static void iterate()
    {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    // Widgets are told apart by address. A set kept across paging may name widgets that are gone,
    // so its pointers may be compared but not followed.
    std::set<Gtk::Widget*> areaWidgets()
    {
        std::set<Gtk::Widget*> found;
        collect(part().area(), found);
        return found;
    }

    // Walks the tree depth first and includes the inner children of composite widgets, such as the
    // label in a button. The starting widget itself is not added.
    static void collect(Gtk::Widget& widget, std::set<Gtk::Widget*>& found)
    {
        for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
             child = child->get_next_sibling()) {
            found.insert(child);
            collect(*child, found);
        }
    }

    ProgramState program;
    QuietHost host;
    bool showHints = true;
    std::vector<std::string> allowed{theme};
    Glib::RefPtr<Gtk::Builder> builder;
    std::unique_ptr<FavouritesPart> m_part;
    Gtk::Window* window = nullptr;
};

void BM_FillColumn(benchmark::State& state)
{
    Column column;
    for (auto _ : state) {
        column.part().fillPanel(theme, true);
        // Only the fill counts; layout and drawing are left out of the time here, unlike in
        // BM_PageDownAndUp.
        state.PauseTiming();
        Column::iterate(); // the column is laid out and drawn before the next fill
        state.ResumeTiming();
    }
    if (column.part().panel().favouriteCount() != favourites) {
        state.SkipWithError("not every favourite was shown");
    }
}
BENCHMARK(BM_FillColumn)->Unit(benchmark::kMillisecond);

// Each round ends with the page up that undoes its page down, so the next starts from the same
// position. The event handling after each press is timed too.
void BM_PageDownAndUp(benchmark::State& state)
{
    Column column;
    column.part().fillPanel(theme, true);
    Column::iterate();
    const std::set<Gtk::Widget*> before = column.areaWidgets();
    for (auto _ : state) {
        column.part().imgBtn9Pressed();
        Column::iterate();
        column.part().imgBtn8Pressed();
        Column::iterate();
    }
    const std::set<Gtk::Widget*> after = column.areaWidgets();
    std::size_t changed = 0;
    for (Gtk::Widget* widget : before) {
        // Both loops together count the difference in either direction. With A and B before and B
        // and C after, A and C each add one, so a replaced widget counts as two.
        changed += after.count(widget) == 0 ? 1 : 0;
    }
    for (Gtk::Widget* widget : after) {
        changed += before.count(widget) == 0 ? 1 : 0;
    }
    state.counters["widgetsMadeOrGone"] = static_cast<double>(changed);
    state.counters["areaWidgets"] = static_cast<double>(after.size());
    // In a very low area the presses might move nothing, and the time would say nothing about
    // paging.
    if (column.part().areaHeight() < 80) {
        state.SkipWithError("the area is too low to page");
    }
}
BENCHMARK(BM_PageDownAndUp)->Unit(benchmark::kMillisecond);

} // namespace

// GTK must be running before a Column builds widgets, hence a main of its own instead of the
// library's.
int main(int argc, char** argv)
{
    // Set before GTK starts, so that settings stay in memory and the user's stored ones are
    // untouched. The 0 leaves a value already in the environment alone.
    setenv("GSETTINGS_BACKEND", "memory", 0);
    gtk_init();
    // gtk_init() starts only the C library; this registers the gtkmm wrappers through which the
    // builder's objects are reached as C++ widgets.
    Gtk::init_gtkmm_internals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // Comes last because the benchmarks read from this folder. With the error code a failed
    // removal neither throws nor changes the exit status.
    std::filesystem::remove_all(themesFolder().parent_path(), ec);
    return 0;
}
