#pragma once

#include <fontconfig/fontconfig.h>

namespace qmv::engine {

// The system's font configuration, its fonts built: the same files read and applied as
// fontconfig's own start reads and applies, without the reading of every available
// configuration template that its start does as well, which only tools that list the templates
// use. Nothing when the system's configuration does not load or names no cache: fontconfig's
// own start has fallbacks for those. The caller owns the reference.
FcConfig* loadSystemFontConfig();

// Makes `loadSystemFontConfig` fontconfig's current configuration, once per process; to be
// called before Qt first asks fontconfig for a font, which would otherwise start fontconfig
// its own, slower way. A caller arriving while another thread loads it waits for that one.
void useSystemFontConfig();

}  // namespace qmv::engine
