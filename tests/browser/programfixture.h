#pragma once

#include "browser/program.h"
#include "platform/desktop/desktopbrowser.h"
#include "windowfixture.h"

#include <gtkmm/application.h>
#include <memory>
#include <string>
#include <vector>

namespace zoobrix::test {

// The desktop's web browser as the program sees it: there or not, and the pages it was asked to open.
class FakeDesktopBrowser final : public DesktopBrowser
{
public:
    bool available() const override { return present; }
    bool open(const std::filesystem::path& page) override
    {
        opened.push_back(page);
        return starts;
    }

    bool present = false;
    bool starts = true;
    std::vector<std::filesystem::path> opened;
};

// The whole program, made in this process as Glimmerwick makes it, on the virtual display: every window
// and the table of commands, over the test's program and data folders. Messages and questions for the
// parent are recorded (questions are answered with `answer`), and the desktop's web browser is a fake.
class ProgramTest : public WindowTest
{
protected:
    static constexpr int testIterations = 1000;

    void createWindow(AppContext::Services services, const TForm1::Setup& setup) override
    {
        // Not the first run: the real new-user wizard would open over the tests after five seconds.
        writeBytes(m_root / "common" / "zoobrix2" / "gestart.zst", "gestart\r\n");
        auto desktopBrowser = std::make_unique<FakeDesktopBrowser>();
        m_desktopBrowser = desktopBrowser.get();
        Program::Setup program;
        program.services = std::move(services);
        program.window = setup;
        program.browserProgram = m_programFolder / "Glimmerwick";
        program.desktopBrowser = std::move(desktopBrowser);
        program.tell = [this](Gtk::Window&, const std::string& text) { messages.push_back(text); };
        program.ask = [this](Gtk::Window&, const std::string& question) {
            questions.push_back(question);
            return answer;
        };
        program.passwordIterations = testIterations;
        m_program = std::make_unique<Program>(std::move(program));
        prepareContext(m_program->context());
        m_application = Gtk::Application::create({}, Gio::Application::Flags::NON_UNIQUE);
        ASSERT_TRUE(m_application->register_application());
        m_program->start(*m_application);
        m_shownContext = &m_program->context();
        m_shownWindow = &m_program->mainWindow();
    }

    void TearDown() override
    {
        m_program.reset();
        m_application.reset();
        WindowTest::TearDown();
    }

    Program& program() { return *m_program; }

    Glib::RefPtr<Gtk::Application> m_application;
    std::unique_ptr<Program> m_program;
    FakeDesktopBrowser* m_desktopBrowser = nullptr;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answer = false;
};

} // namespace zoobrix::test
