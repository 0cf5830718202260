/*
 * Splits one XInput request into a send and a later collect, joined by a stored cookie, so that
 * other work can go on while the server answers. The list is built once and then copied to
 * callers.
 */
#include "x11/display/x11_input_devices.h"

#include <xcb/xinput.h>

#include <cstdlib>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_server_extensions.h"

namespace x11 {

namespace {

xcb_input_list_input_devices_cookie_t g_question{};
bool g_asked = false;

}  // namespace

void AskInputDeviceNames(Connection& c)
{
    // A server without the extension is not asked: it would answer with an error.
    if (Extension(c, &xcb_input_id) == nullptr)
        return;
    g_question = xcb_input_list_input_devices(c.xcb);
    g_asked = true;
}

std::vector<std::string> InputDeviceNames(Connection& c)
{
    // The first call settles the list for the whole run: made before the question is sent, it
    // would leave the list empty for good.
    static const std::vector<std::string> names = [&c] {
        std::vector<std::string> answer;
        if (!g_asked)
            return answer;
        xcb_input_list_input_devices_reply_t* reply = xcb_input_list_input_devices_reply(c.xcb, g_question, nullptr);
        if (reply == nullptr)
            return answer;
        // The names are packed one after another, each with its length in front and no terminating
        // zero.
        for (xcb_str_iterator_t it = xcb_input_list_input_devices_names_iterator(reply); it.rem > 0; xcb_str_next(&it))
            answer.emplace_back(xcb_str_name(it.data), static_cast<std::size_t>(xcb_str_name_length(it.data)));
        std::free(reply);
        return answer;
    }();
    return names;
}

}  // namespace x11
