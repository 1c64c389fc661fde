#pragma once

#include <cstdint>
#include <optional>

#include "ui/brand.h"

namespace lumivo {

// How a button looks; colours are ARGB, and the fill may be translucent (accent at 12 %).
struct ButtonLook {
    std::optional<std::uint32_t> fill;     // none: the parent's background shows
    std::optional<std::uint32_t> outline;  // one device pixel
    TextStyle label;
    float radius96 = 0;  // corner radius of fill and outline
};

}  // namespace lumivo
