// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

// The window's font: its captions and messages are written in it, and so are the labels of a
// chart's figure, from the window and from the command line alike, which has no window but must
// write the same letters.
namespace WindowFont {

// 12 pixels is the classic 9-point size at 96 dots an inch.
inline constexpr int PixelSize = 12;

// The families are CJK fonts from Debian, so every Chinese text shows as text instead of boxes.
inline QFont font()
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Droid Sans Fallback")});
    font.setPixelSize(PixelSize);
    return font;
}

} // namespace WindowFont
