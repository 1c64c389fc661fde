#pragma once

#include <string>
#include <string_view>

#ifndef LUMIVO_SITE_URL
#error "LUMIVO_SITE_URL names the vendor's web site; the build sets it"
#endif

namespace lumivo {

// The vendor's web site, one build setting; the pages below it that the program opens.
constexpr std::string_view kSiteUrl = LUMIVO_SITE_URL;

inline std::string sitePage(std::string_view path) { return std::string(kSiteUrl) + std::string(path); }
inline std::string privacyPageUrl() { return sitePage("/lumivo/privacy"); }
inline std::string termsPageUrl() { return sitePage("/lumivo/terms"); }

}  // namespace lumivo
