// SPDX-License-Identifier: MIT
#pragma once

#include "ImageSurface.h"
#include "WindowFont.h"

#include <QColor>
#include <QFont>
#include <QRect>

// The window's measures, in twips as the window was designed (15 twips to a logical pixel).
namespace WindowLayout {

struct TwipRect
{
    int left, top, width, height;
};

inline constexpr int ClientWidth = 9075;
inline constexpr int ClientHeight = 6690;
inline constexpr int ScreenLeft = 210;
inline constexpr int ScreenTop = 345;

inline constexpr TwipRect Label2{240, 120, 8775, 255};
inline constexpr TwipRect Label1{0, 4200, 1095, 255};
inline constexpr TwipRect Text1{1080, 4200, 1815, 270};
inline constexpr TwipRect Command4{3000, 4200, 495, 255};
inline constexpr TwipRect Command1{3600, 4200, 735, 495};
inline constexpr TwipRect Command2{4560, 4200, 735, 495};
inline constexpr TwipRect Text2{5400, 4200, 2655, 2295};
inline constexpr TwipRect Command8{8160, 4200, 735, 975};
inline constexpr TwipRect Label3{0, 4560, 735, 255};
inline constexpr TwipRect Combo1{720, 4560, 1215, 300};
inline constexpr TwipRect File1{2040, 4560, 1455, 1890};
inline constexpr TwipRect Command3{3600, 4800, 1695, 495};
inline constexpr TwipRect Drive1{0, 4920, 1935, 300};
inline constexpr TwipRect Dir1{0, 5280, 1935, 1140};
inline constexpr TwipRect Command7{8160, 5280, 735, 615};
inline constexpr TwipRect Command5{3600, 5400, 1695, 495};
inline constexpr TwipRect Command6{3600, 6000, 1695, 495};
inline constexpr TwipRect Command9{8160, 6000, 735, 495};

// The top of the controls: the charts and messages keep above it.
inline constexpr int ControlsTop = 4200;

// Every measure above is a whole number of pixels, through the surface's one mapping of twips.
constexpr int pixels(int twips)
{
    return int(ImageSurface::logicalPixels(twips));
}

constexpr QRect pixelRect(TwipRect r)
{
    return QRect(pixels(r.left), pixels(r.top), pixels(r.width), pixels(r.height));
}

// Label2's text colour: a brown that reads well on the white window.
inline constexpr QColor DescriptionColour(128, 64, 0);

// The captions of the three narrow buttons (生成数据文件, 读取数据文件, 修改所显示的文本再写  回): at
// 12 pixels 数据文件 and 所显示的 take 48 of the button's 49 pixels and run into its frame.
inline constexpr int NarrowCaptionPixelSize = 10;

// The window's font (WindowFont.h), in which a figure's labels are written too.
inline QFont windowFont()
{
    return WindowFont::font();
}

} // namespace WindowLayout
