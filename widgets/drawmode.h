#pragma once

// What a left press on the editing surface makes. The edit window owns the current value and
// lends its address to the editing view and to the items, which read it when they need it.
enum DrawMode {
    NoDrawMode = 0,
    RectSelectMode = 1,
    EllipseSelectMode = 2,
    PathSelectMode = 3,
    BezierLineSelectMode = 4,
    BezierCurveSelectMode = 5,
    TextDrawMode = 6,
    LineDrawMode = 7,
    PathDrawMode = 8,
    BezierLineDrawMode = 9,
    BezierCurveDrawMode = 10,
    RectBorderDrawMode = 11,
    EllipseBorderDrawMode = 12
};

// A missing draw-mode variable counts as no drawing tool.
inline int drawModeOf(const int *draw_mode_ptr)
{
    return draw_mode_ptr ? *draw_mode_ptr : NoDrawMode;
}

// The modes whose outline is built click by click, so that every click, a double one too, is
// the outline's.
inline bool isBezierMode(int mode)
{
    return mode == BezierLineSelectMode || mode == BezierCurveSelectMode || mode == BezierLineDrawMode ||
           mode == BezierCurveDrawMode;
}
