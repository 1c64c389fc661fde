/*
 * Holds one LocaleFormats for the whole process, made with its defaults on first use and replaced
 * whole by useLocaleFormats().
 */
#include "core/i18n/locale_formats.h"

#include <utility>

namespace lumivo {

namespace {

LocaleFormats& inUse() {
    static LocaleFormats formats;
    return formats;
}

}  // namespace

const LocaleFormats& localeFormats() { return inUse(); }

void useLocaleFormats(LocaleFormats formats) { inUse() = std::move(formats); }

}  // namespace lumivo
