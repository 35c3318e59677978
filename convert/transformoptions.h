#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// What batch convert's transforms read from the dialog. The dialog fills it from its widgets
// (ConvertDlg::readOptions); a run fills it once at its start and its worker threads read that
// copy, never a widget.
namespace convertoptions {

// The transforms, in the first order of the order table, whose rows are named
// (TransformTableWidget::transformNames) in this order.
enum class Transform { Rotate, Crop, Scale, Canvas, Effects, Watermark, Text };

// The scale page's choices.
struct ScaleChoice
{
    enum Mode { NoMode, WidthHeight, Percent, MegaPixels, OneSide };
    Mode mode = NoMode;
    int width = 0; // "Set Width Height"
    int height = 0;
    bool matchLongSide = false;
    bool keepAspectRatio = false;
    int percentWidth = 0;
    int percentHeight = 0;
    float megaPixels = 0;
    int side = 0; // index of comboBox_scale_oneSide: width, height, long side, short side
    int sideLength = 0;
    bool dontShrink = false;
    bool dontEnlarge = false;
    bool fromSource = false;
};

// Where a watermark or a text goes: at a point in percent of the picture, or at one of nine
// anchors (-1 none) moved by an offset.
struct Placement
{
    bool topLeft = false;
    int percentX = 0;
    int percentY = 0;
    int anchor = -1;
    int offsetX = 0;
    int offsetY = 0;
};

struct Rotate
{
    int angle = 0; // clockwise: 0, 90, 180 or 270
    bool flipH = false;
    bool flipV = false;
};

struct Crop
{
    bool inPercent = false;
    int startX = 0; // percent
    int startY = 0;
    int endX = 0;
    int endY = 0;
    bool longSideFirst = false; // the first column is the long side
    int x = 0;                  // pixels
    int y = 0;
    int width = 0;
    int height = 0;
    bool matchLongSide = false;
};

struct Canvas
{
    enum Mode { NoMode, SetSize, AddSpace };
    Mode mode = NoMode;
    bool switchForPortrait = false;
    int width = 0; // "Set Size", in pixels or percent
    int height = 0;
    bool inPercent = false;
    int anchor = -1;
    int top = 0; // "Add Space", in pixels or percent
    int left = 0;
    int right = 0;
    int bottom = 0;
    bool spaceInPixels = true;
    QColor fill; // invalid: white at fillAlpha
    int fillAlpha = 255;
};

struct Effects
{
    int red = 0; // the page's levels, cut toward zero
    int green = 0;
    int blue = 0;
    int alpha = 0;
    int brightness = 0;
    int contrast = 0;
    int gamma = 0;
    int hue = 0;
    int saturation = 0;
    int enhanceRgb = 0;
    int enhanceValue = 0;
    bool negative = false;
    bool sepia = false;
};

struct Watermark
{
    QImage image; // as prepared for painting: resized, with its alpha
    Placement place;
};

struct Text
{
    QString text; // with its placeholders
    Qt::Alignment alignment;
    bool smartSizeHint = false;
    Placement place;
    QFont font;
    QColor color;
    QColor background;
};

struct Options
{
    QList<Transform> transforms; // the checked ones, in the order the user gave them
    bool has(Transform t) const { return transforms.contains(t); }

    QString outputType;
    QSize screenSize; // of the dialog's screen
    bool embedCaptions = false;

    Rotate rotate;
    Crop crop;
    ScaleChoice scale;
    Canvas canvas;
    Effects effects;
    Watermark watermark;
    Text text;
};

} // namespace convertoptions
