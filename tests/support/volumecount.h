#pragma once

// Makes a main window count a fixed number of mounted volumes; call before its init(). The
// host's own mounts come and go (other programs, containers), and each change makes a window
// rebuild its folder tree and reload its folder, or warn in a message box nobody answers that
// the folder is gone, in the middle of a test.
namespace testsupport {

template <typename Window> void holdVolumeCount(Window *w)
{
    w->volume_counter = [] { return 1; };
}

} // namespace testsupport
