#pragma once

// Where the picture handed to the save-as dialog comes from (`SaveAsDialog::fromMode`), as the
// window's save-as entries set it before each use.
namespace saveorigin {

enum class FromMode : unsigned {
    Viewer = 0,     // the viewer's picture, read from its file
    EditWindow = 1, // the edit window on a file
    PastedImage = 2,
    ScreenShot = 3,
    AnimationFrame = 4
};

// A picture from a file keeps that file's date, Exif and captions; the others have no file
// behind them.
inline bool fromAFile(FromMode mode)
{
    return mode == FromMode::Viewer || mode == FromMode::EditWindow;
}

} // namespace saveorigin
