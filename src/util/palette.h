#pragma once

#include <QRgb>

// Every colour of the application, ARGB, in one place. The theme (AppTheme) builds the style sheet
// and names its colours from here; the printed documents and the report figures take theirs from
// here too. No colour is written anywhere else.
namespace Palette {

inline constexpr QRgb primary = 0xFF2E7D32;      // green: selected, primary actions
inline constexpr QRgb primaryDark = 0xFF1B5E20;  // pressed green
inline constexpr QRgb primaryLight = 0xFF4CAF50; // hover green, success
inline constexpr QRgb secondary = 0xFF1976D2;    // blue
inline constexpr QRgb surface = 0xFFFFFFFF;      // cards, title bars, dialogs
inline constexpr QRgb background = 0xFFF5F5F5;   // window background, light grey panels
inline constexpr QRgb error = 0xFFF44336;        // errors and alerts
inline constexpr QRgb textPrimary = 0xFF212121;  // main text
inline constexpr QRgb textSecondary = 0xFF616161;
inline constexpr QRgb textHint = 0xFF9E9E9E; // hints, captions, unselected icons
inline constexpr QRgb border = 0xFFE0E0E0;   // borders and dividers
inline constexpr QRgb chip = 0xFFEEEEEE;     // chip background, grid lines
inline constexpr QRgb success = 0xFF4CAF50;
inline constexpr QRgb warning = 0xFFFF9800;
inline constexpr QRgb info = 0xFF2196F3;
inline constexpr QRgb lightBlue = 0xFF42A5F5;

inline constexpr QRgb outline = 0xFFBDBDBD;  // a switch that is off, empty-state symbols, dashed outlines
inline constexpr QRgb darkGrey = 0xFF424242; // receipt table headings
inline constexpr QRgb ruleGrey = 0xFF757575; // table rules of printed reports
inline constexpr QRgb snackbar = 0xFF323232; // the message bar's plain messages
inline constexpr QRgb shade = 0xFF000000; // black, only ever with an opacity: shadows, scrims, pressed tints

// The neutral colours of the window under the Light and the Dark theme (AppTheme chooses one). The
// accents above serve both; printed documents always take the light ones (paper is white).
struct Neutrals {
    QRgb surface;    // cards, title bars, dialogs, fields, tables
    QRgb background; // window background, panels
    QRgb raised;     // table headers, alternate rows, hovered rows
    QRgb textPrimary;
    QRgb textSecondary;
    QRgb textHint;
    QRgb border;
    QRgb chip;
    QRgb outline;
    QRgb snackbar;
};
inline constexpr Neutrals light{surface,  background, 0xFFFAFAFA, textPrimary, textSecondary,
                                textHint, border,     chip,       outline,     snackbar};
inline constexpr Neutrals dark{0xFF1E1F22, 0xFF141517, 0xFF26282B, 0xFFECECEC, 0xFFC2C2C2,
                               0xFF9A9A9A, 0xFF3A3C40, 0xFF2E3034, 0xFF6A6D72, 0xFF4A4D52};

// Accents of the category chart.
inline constexpr QRgb purple = 0xFF9C27B0;
inline constexpr QRgb teal = 0xFF009688;
inline constexpr QRgb pink = 0xFFE91E63;
inline constexpr QRgb indigo = 0xFF3F51B5;
// The third place of the best sellers.
inline constexpr QRgb bronze = 0xFFCD7F32;

} // namespace Palette
