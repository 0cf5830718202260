/*
 * Wraps memcpy and three optional libraries as callables that work on one block. A build macro for
 * each library decides both halves of its pair: with it, the availability check returns nullptr
 * and the binder does real work; without it, the check returns a reason and the binder an empty
 * function. The binders do the setup once, and the callables they return work directly on the
 * block's pixels, which must stay alive as long as the callables do.
 */
#include "peer_blends.h"

#include <cstdint>
#include <cstring>
#include <memory>

#if defined(QUARRIN_BENCH_SDL2)
#include <SDL.h>
#endif
#if defined(QUARRIN_BENCH_PIXMAN)
#include <pixman.h>
#endif
#if defined(QUARRIN_BENCH_LIBYUV)
#include <libyuv/planar_functions.h>
#endif

std::function<void()> BindMemcpy(const BlendBlock& block)
{
    const std::size_t bytes = static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height) * 4;
    // One copy covers the block because its rows have no gap between them: 1024 x 1024 pixels are
    // 4194304 bytes.
    return [to = block.destination, from = block.source, bytes] { std::memcpy(to, from, bytes); };
}

const char* Sdl2Unavailable()
{
#if defined(QUARRIN_BENCH_SDL2)
    return nullptr;
#else
    return "SDL2 (libsdl2-dev) was not found when this was built";
#endif
}

std::function<void()> BindSdl2([[maybe_unused]] const BlendBlock& block)
{
#if defined(QUARRIN_BENCH_SDL2)
    // Bytes from one row to the next, at 4 bytes a pixel.
    const int pitch = block.width * 4;
    // SDL takes the pixels as mutable but only reads a blit's source.
    std::shared_ptr<SDL_Surface> source(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(block.source), block.width, block.height, 32,
                                           pitch, SDL_PIXELFORMAT_ARGB8888),
        SDL_FreeSurface);
    // The surface wraps the block's memory instead of copying it, so blits land in the caller's
    // pixels. Its format has no alpha channel, so byte 3 of the destination plays no part in the
    // blend.
    std::shared_ptr<SDL_Surface> destination(
        SDL_CreateRGBSurfaceWithFormatFrom(block.destination, block.width, block.height, 32, pitch,
                                           SDL_PIXELFORMAT_RGB888),
        SDL_FreeSurface);
    // An empty function tells the caller that setup failed; it has to be tested for, since calling
    // it throws std::bad_function_call.
    if (source == nullptr || destination == nullptr)
        return nullptr;
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_BLEND);
    // Capturing the shared pointers keeps both surfaces alive until the last copy of the callable
    // is gone. std::function needs a copyable target, which rules out unique_ptr here. The null
    // rectangles select the whole of each surface.
    return [source, destination] { SDL_BlitSurface(source.get(), nullptr, destination.get(), nullptr); };
#else
    return nullptr;
#endif
}

const char* PixmanUnavailable()
{
#if defined(QUARRIN_BENCH_PIXMAN)
    return nullptr;
#else
    return "pixman (libpixman-1-dev) was not found when this was built";
#endif
}

std::function<void()> BindPixman([[maybe_unused]] const BlendBlock& block)
{
#if defined(QUARRIN_BENCH_PIXMAN)
    const int pitch = block.width * 4;
    // pixman reads a source image's bits and never writes them.
    std::shared_ptr<pixman_image_t> source(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, block.width, block.height,
                                 const_cast<std::uint32_t*>(block.premultiplied), pitch),
        pixman_image_unref);
    std::shared_ptr<pixman_image_t> destination(
        pixman_image_create_bits(PIXMAN_x8r8g8b8, block.width, block.height, block.destination, pitch),
        pixman_image_unref);
    if (source == nullptr || destination == nullptr)
        return nullptr;
    // The null image means no mask, and the six zeros are the source, mask and destination
    // offsets, so the whole block is composited from its top left corner.
    return [source, destination, width = block.width, height = block.height] {
        pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, destination.get(), 0, 0, 0, 0, 0, 0, width,
                                 height);
    };
#else
    return nullptr;
#endif
}

const char* LibyuvUnavailable()
{
#if defined(QUARRIN_BENCH_LIBYUV)
    return nullptr;
#else
    return "libyuv (libyuv-dev) was not found when this was built";
#endif
}

std::function<void()> BindLibyuv([[maybe_unused]] const BlendBlock& block)
{
#if defined(QUARRIN_BENCH_LIBYUV)
    const int pitch = block.width * 4;
    const auto* source = reinterpret_cast<const std::uint8_t*>(block.premultiplied);
    auto* destination = reinterpret_cast<std::uint8_t*>(block.destination);
    // Nothing is allocated for this library, so plain pointers and sizes are captured and there is
    // nothing to release.
    return [=, width = block.width, height = block.height] {
        // The destination is passed twice, as the background to read and as the output, which
        // makes the blend happen in place like the other rows.
        libyuv::ARGBBlend(source, pitch, destination, pitch, destination, pitch, width, height);
    };
#else
    return nullptr;
#endif
}
