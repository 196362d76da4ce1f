#pragma once
// Every picture of the program is drawn here with QPainter; nothing is loaded from files.
// A dpr of 0 or less means the primary screen's device pixel ratio.

#include <QIcon>
#include <QPixmap>

namespace marovia::forms {

// The program's icon, drawn at 16 to 256 pixels.
QIcon programIcon();

// The six toolbar buttons, 16 x 16: 0 manage sites, 1 query history, 2 domain query,
// 3 IP query, 4 visit the maker's site, 5 about. Null for any other index.
QPixmap toolbarPicture(int index, qreal dpr = 0);

// The five tray-menu items, 16 x 16: 0 open, 1 visit site, 2 about, 3 upgrade, 4 exit.
QPixmap menuPicture(int index, qreal dpr = 0);

// PageRank n (0 to 10), 70 x 16: a numbered square and a bar filled over n tenths.
// Null for any other n.
QPixmap pageRankPicture(int n, qreal dpr = 0);

enum class CaptionGlyph { Minimize, RollUp, RollDown, Close };
// The glyphs of the caption bar's buttons, 16 x 16, in the given colour.
QIcon captionIcon(CaptionGlyph glyph, const QColor& color);

} // namespace marovia::forms
