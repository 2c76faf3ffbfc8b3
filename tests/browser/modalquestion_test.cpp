// The modal question waits for its answer while the program goes on.

#include "browser/modalquestion.h"
#include "gtkenvironment.h"

#include <chrono>
#include <gtest/gtest.h>
#include <gtkmm.h>

namespace zoobrix::test {
namespace {

using namespace std::chrono_literals;

Gtk::Window* questionWindow()
{
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
        if (window->get_name() == ModalQuestion::windowName && window->get_visible()) {
            return window;
        }
    }
    return nullptr;
}

Gtk::Button* findButton(Gtk::Widget& root, const char* name)
{
    if (auto* button = dynamic_cast<Gtk::Button*>(&root); button && button->get_name() == name) {
        return button;
    }
    for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (Gtk::Button* found = findButton(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

enum class Reply
{
    yes,
    no,
    ok,
    close
};

// Answers the question that will be showing, from inside the nested main loop.
void answerSoon(Reply reply, bool& sawQuestion, int& ticksWhileWaiting)
{
    Glib::signal_timeout().connect(
        [&ticksWhileWaiting] {
            ++ticksWhileWaiting;
            return ticksWhileWaiting < 3;
        },
        10);
    // The reply comes once the other timer has ticked three times while the question waited (at most 10 s
    // later, so that a loop that runs no timers fails the test instead of hanging it): a fixed delay alone
    // can come before the ticks on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Glib::signal_timeout().connect(
        [reply, &sawQuestion, &ticksWhileWaiting, deadline] {
            Gtk::Window* question = questionWindow();
            if (question == nullptr ||
                (ticksWhileWaiting < 3 && std::chrono::steady_clock::now() < deadline)) {
                return true;
            }
            sawQuestion = question->get_modal() && question->get_transient_for() != nullptr;
            switch (reply) {
            case Reply::yes:
                findButton(*question, ModalQuestion::yesName)->activate();
                break;
            case Reply::no:
                findButton(*question, ModalQuestion::noName)->activate();
                break;
            case Reply::ok:
                findButton(*question, ModalQuestion::okName)->activate();
                break;
            case Reply::close:
                question->close();
                break;
            }
            return false;
        },
        200);
}

struct ReplyCase
{
    ModalQuestion::Buttons buttons;
    Reply reply;
    bool answer;
};

class ModalQuestionTest : public ::testing::TestWithParam<ReplyCase>
{};

TEST_P(ModalQuestionTest, AnswersAfterTheReplyWhileTheProgramRuns)
{
    Gtk::Window parent;
    parent.present();
    bool sawQuestion = false;
    int ticks = 0;
    answerSoon(GetParam().reply, sawQuestion, ticks);
    const bool answer = ModalQuestion::run(parent, "Are you sure?", GetParam().buttons);
    EXPECT_TRUE(sawQuestion);
    EXPECT_EQ(answer, GetParam().answer);
    // Timers went on while the question waited.
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(questionWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Replies, ModalQuestionTest,
                         ::testing::Values(ReplyCase{ModalQuestion::Buttons::yesNo, Reply::yes, true},
                                           ReplyCase{ModalQuestion::Buttons::yesNo, Reply::no, false},
                                           ReplyCase{ModalQuestion::Buttons::yesNo, Reply::close, false},
                                           ReplyCase{ModalQuestion::Buttons::ok, Reply::ok, true}));

} // namespace
} // namespace zoobrix::test
