/*
 * Asks RandR through xcb for output names and monitor areas, sending questions in batches so that
 * a batch costs about one wait instead of one per item. AskAboutOutputs comes first, since the
 * other queries depend on the flag and cookies it stores. Names are then asked and taken once and
 * kept for the run, while ActiveOutputs asks the server anew at each call.
 */
#include "x11/display/x11_output_layout.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_server_extensions.h"

namespace x11 {

namespace {

// xcb replies are malloc'd blocks, so they need free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyOf = std::unique_ptr<Reply, FreeReply>;

// Asked as the connection opens.
bool g_randr = false;
xcb_randr_query_version_cookie_t g_version{};
xcb_randr_get_screen_resources_current_cookie_t g_resources{};
std::vector<xcb_randr_get_output_info_cookie_t> g_outputQuestions;
bool g_namesAsked = false;
bool g_namesTaken = false;
std::vector<std::string> g_names;

// Whether the server speaks RandR 1.3, which asking for the screen's resources without making the
// server probe its monitors again is part of.
bool HasRandr13(Connection& c)
{
    // The version cookie can be redeemed only once, so the verdict is kept. A call before
    // AskAboutOutputs would fix it at false for the rest of the run.
    static const bool has = [&c] {
        if (!g_randr)
            return false;
        const ReplyOf<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c.xcb, g_version, nullptr));
        return version != nullptr &&
               (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 3));
    }();
    return has;
}

}  // namespace

void AskAboutOutputs(Connection& c)
{
    if (Extension(c, &xcb_randr_id) == nullptr)
        return;
    g_randr = true;
    // The version this client speaks is sent too, as RandR expects it before other requests.
    g_version = xcb_randr_query_version(c.xcb, 1, 3);
    // The server has taken the version before it reads this; one of an older RandR answers with
    // an error instead.
    g_resources = xcb_randr_get_screen_resources_current(c.xcb, static_cast<xcb_window_t>(c.root));
}

void AskOutputNames(Connection& c)
{
    if (g_namesAsked || !g_randr)
        return;
    // Set before any reply is taken, because a second pass would redeem the same cookies again.
    // Without RandR it stays unset.
    g_namesAsked = true;
    const bool has13 = HasRandr13(c);
    // Taken even when the version is too old, so that the reply or error does not stay queued in
    // the connection.
    const ReplyOf<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c.xcb, g_resources, nullptr));
    if (!has13 || resources == nullptr)
        return;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i)
        g_outputQuestions.push_back(xcb_randr_get_output_info(c.xcb, outputs[i], resources->config_timestamp));
}

std::vector<std::string> OutputNames(Connection& c)
{
    if (!g_namesTaken) {
        // Does nothing if the names were asked for earlier; otherwise the questions go out now and
        // the loop below waits for them.
        AskOutputNames(c);
        for (const xcb_randr_get_output_info_cookie_t& question : g_outputQuestions) {
            const ReplyOf<xcb_randr_get_output_info_reply_t> output(
                xcb_randr_get_output_info_reply(c.xcb, question, nullptr));
            // An output that gives no reply is left out, and the other names are kept, unlike in
            // ActiveOutputs.
            if (output == nullptr)
                continue;
            const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get()));
            // The name in the reply has no terminating zero, so its length must be passed along.
            g_names.emplace_back(
                name, static_cast<std::size_t>(std::max(0, xcb_randr_get_output_info_name_length(output.get()))));
        }
        g_outputQuestions.clear();
        g_namesTaken = true;
    }
    return g_names;
}

std::vector<ScreenArea> ActiveOutputs(Connection& c)
{
    std::vector<ScreenArea> outputs;
    if (!HasRandr13(c))
        return outputs;
    // The cookie sent at opening serves the names alone. A fresh request here lets the areas
    // follow monitors that were moved, added or switched off since.
    const ReplyOf<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            c.xcb, xcb_randr_get_screen_resources_current(c.xcb, static_cast<xcb_window_t>(c.root)), nullptr));
    if (resources == nullptr)
        return outputs;
    // Every monitor's question sent before the first answer is waited for.
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    std::vector<xcb_randr_get_crtc_info_cookie_t> questions;
    for (int i = 0; i < count; ++i)
        questions.push_back(xcb_randr_get_crtc_info(c.xcb, crtcs[i], resources->config_timestamp));
    bool refused = false;
    for (const xcb_randr_get_crtc_info_cookie_t& question : questions) {
        // Collecting the error here tells a refusal apart from a CRTC that is merely off. It is
        // ours to free, and freeing null is harmless.
        xcb_generic_error_t* error = nullptr;
        const ReplyOf<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(c.xcb, question, &error));
        refused = refused || error != nullptr;
        std::free(error);
        if (crtc != nullptr && crtc->mode != 0 && crtc->num_outputs > 0 && crtc->width > 0 && crtc->height > 0)
            outputs.push_back({crtc->x, crtc->y, crtc->width, crtc->height});
    }
    // Waits until the loop is done, so that every cookie has been redeemed even when an early one
    // was refused.
    if (refused)
        outputs.clear();
    return outputs;
}

ScreenArea LayoutBounds(const std::vector<ScreenArea>& outputs, int screenWidth, int screenHeight)
{
    if (outputs.empty())
        return {0, 0, screenWidth, screenHeight};
    int left = outputs[0].x, top = outputs[0].y;
    int right = left + outputs[0].width, bottom = top + outputs[0].height;
    // 1280x1024 at (0,200) beside 1920x1080 at (1280,0) gives left 0, top 0, right 3200 and bottom
    // 1224, the larger of 1224 and 1080. A lone output away from the origin keeps its own corner.
    for (const ScreenArea& output : outputs) {
        left = std::min(left, output.x);
        top = std::min(top, output.y);
        right = std::max(right, output.x + output.width);
        bottom = std::max(bottom, output.y + output.height);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace x11
