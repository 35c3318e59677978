#pragma once

// The preferences a viewer reads, filled by the main window from the preferences dialog and its
// "Enlarge Smaller" action whenever they change. Defaults are those of a fresh installation.
struct ViewerSettings
{
    bool antialiasing = true;     // resample smoothly below 100 % in the zoom view
    bool autoRotate = false;      // untouched records take the EXIF orientation when first read
    bool transitionEffect = true; // slide shows fade between pictures
    int zoomFactor = 100;         // percent of the Zoom by Factor mode (20 to 900)
    int zoomMax = 5000;           // largest percent zoom steps reach (100 to 20000)
    int zoomStep = 10;            // percent per zoom step (1 to 40)
    bool enlargeSmaller = false;  // fit ratios above 1 allowed
};
