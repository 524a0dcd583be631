#pragma once

namespace qmv::engine {

// Fonts and images need a Qt application object. The desktop shell makes its own; headless users
// (tests, tools) get one made here on first need, which lives until the process ends: Qt allows
// only one per process.
void ensureQtApplication();

// Qt's raster engine keeps glyphs in its cache only up to 64 pixels and draws larger ones from
// their outlines, several times slower. At the phone's three pixels a unit the letters of the
// larger text sizes pass that (a 200 % conversation row is 72 pixels high), so the cache is told
// to take glyphs up to the largest letters a screen draws. Set before any thread of the process
// reads the environment and before the first text is drawn; a value given by the caller stands.
void keepLargeGlyphsCached();

}  // namespace qmv::engine
