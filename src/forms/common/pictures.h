#pragma once
// Every picture of the program is drawn here with QPainter; nothing is loaded from files.

#include <QIcon>
#include <QPixmap>

namespace marovia::forms {

// The sizes, in pixels, the program's icon is designed for: those of the freedesktop icon
// theme and of the Windows icon.
inline constexpr int kProgramIconSizes[] = { 16, 20, 22, 24, 32, 48, 64, 128, 256 };

// The icons below are drawn for each size and device pixel ratio they are shown at, each
// size once per icon.

// The program's icon; from 32 pixels on it shows a lens over the chart. A window or the
// tray offers it up to kWindowIconLargestSize: the window system gets every offered size
// drawn when a window is made, and the larger ones are the installed icon files' job.
inline constexpr int kWindowIconLargestSize = 64;
QIcon programIcon();
// The same icon at every size of kProgramIconSizes, for the icon files.
QIcon programIconForFiles();

// The six toolbar buttons, 16 x 16: 0 manage sites, 1 query history, 2 domain query,
// 3 IP query, 4 visit the maker's site, 5 about. Null for any other index.
QIcon toolbarIcon(int index);

// The five tray-menu items, 16 x 16: 0 open, 1 visit site, 2 about, 3 upgrade, 4 exit.
QIcon menuIcon(int index);

// PageRank n (0 to 10), 70 x 16: a numbered square and a bar filled over n tenths.
// Null for any other n. Drawn for the device pixel ratio dpr; 0 or less means the primary
// screen's.
QPixmap pageRankPicture(int n, qreal dpr = 0);

// The warning mark of a failed lookup, 16 x 16: an amber triangle with "!".
QIcon warningIcon();
// The picture of a failed PageRank lookup, 70 x 16: picture 0 muted, the warning mark over
// its empty bar.
QPixmap failedPageRankPicture(qreal dpr = 0);

enum class CaptionGlyph { Minimize, RollUp, RollDown, Close };
// The glyphs of the caption bar's buttons, 16 x 16, in the given colour.
QIcon captionIcon(CaptionGlyph glyph, const QColor& color);

} // namespace marovia::forms
