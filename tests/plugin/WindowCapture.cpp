// What the X server shows in a window (with the windows inside it), for the harness's pictures
// of a plug-in's editor, which draws into a window of its own inside the host's. Kept in a file
// of its own because Xlib's macros clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace plugtest
{
std::vector<uint32_t> captureWindow (unsigned long window, int width, int height)
{
    std::vector<uint32_t> pixels;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return pixels;
    XSync (display, False);
    if (XImage* image =
            XGetImage (display, (Window)window, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap))
    {
        pixels.resize ((size_t)width * (size_t)height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(size_t)y * (size_t)width + (size_t)x] =
                    0xff000000u | ((uint32_t)XGetPixel (image, x, y) & 0xffffffu);
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return pixels;
}
} // namespace plugtest
