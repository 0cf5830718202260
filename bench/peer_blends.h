#pragma once

#include <functional>

#include "blend_kernel_table.h"

// Other libraries' blends and memcpy, each bound to one block with what it needs made once
// beforehand (surfaces, images), and why it cannot run here when it cannot. Each computes a rule
// of its own; the kernel table says which.

std::function<void()> BindMemcpy(const BlendBlock& block);

const char* Sdl2Unavailable();
std::function<void()> BindSdl2(const BlendBlock& block);

const char* PixmanUnavailable();
std::function<void()> BindPixman(const BlendBlock& block);

const char* LibyuvUnavailable();
std::function<void()> BindLibyuv(const BlendBlock& block);
