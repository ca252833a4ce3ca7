// An X image shown in a window: shared with the server where it can be, sent whole where not.
#include "platform/x11/ImageSurface.h"

#include "common/Ending.h"
#include "platform/x11/XErrorTrap.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace sorvane {

namespace {

bool IsCanvasLayout(const Visual* visual, int depth)
{
    return (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
           visual->blue_mask == 0xFF;
}

// The server maps our memory only where it runs on this machine.
bool DisplayIsLocal(Display* display)
{
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

} // namespace

ImageSurface::ImageSurface(Display* display, Visual* visual, int depth, int width, int height)
    : display_(display), width_(width), height_(height)
{
    if (!IsCanvasLayout(visual, depth))
        throw RunTimeError("the display's pixel format (depth " + std::to_string(depth) +
                           ") is not supported (32-bit RGB needed)");
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (DisplayIsLocal(display) && XShmQueryVersion(display, &major, &minor, &pixmaps)) {
        image_ = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shared_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image_ && image_->bits_per_pixel == 32) {
            // Readable and writable by us alone: the server checks what the client may do.
            shared_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                                   IPC_CREAT | 0600);
            if (shared_.shmid >= 0) {
                shared_.shmaddr = image_->data = static_cast<char*>(shmat(shared_.shmid, nullptr, 0));
                if (shared_.shmaddr != reinterpret_cast<char*>(-1)) {
                    shared_.readOnly = True;
                    XErrorTrap trap(display);
                    attached_ = XShmAttach(display, &shared_) && !trap.Caught();
                }
                // Gone once both sides let go of it, whatever ends this process.
                shmctl(shared_.shmid, IPC_RMID, nullptr);
            }
        }
        if (!attached_) {
            if (image_ && image_->data && image_->data != reinterpret_cast<char*>(-1))
                shmdt(image_->data);
            if (image_) {
                image_->data = nullptr;
                XDestroyImage(image_);
            }
            image_ = nullptr;
        }
    }
    if (!image_) {
        image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (!image_ || image_->bits_per_pixel != 32)
            throw RunTimeError("the display's pixel format is not supported (32-bit RGB needed)");
        image_->data =
            static_cast<char*>(std::calloc(static_cast<std::size_t>(image_->bytes_per_line), height));
        if (!image_->data) {
            XDestroyImage(image_);
            throw RunTimeError("out of memory for a " + std::to_string(width) + " x " +
                               std::to_string(height) + " window");
        }
    }
}

ImageSurface::~ImageSurface()
{
    if (attached_) {
        XShmDetach(display_, &shared_);
        shmdt(shared_.shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_); // frees calloc'd pixels with the image
}

std::uint32_t* ImageSurface::Pixels() const { return reinterpret_cast<std::uint32_t*>(image_->data); }

int ImageSurface::PitchBytes() const { return image_->bytes_per_line; }

void ImageSurface::Show(Drawable drawable, GC gc, const std::vector<Rect>& areas)
{
    for (const Rect& area : areas) {
        const auto width = static_cast<unsigned>(area.width), height = static_cast<unsigned>(area.height);
        if (attached_)
            XShmPutImage(display_, drawable, gc, image_, area.x, area.y, area.x, area.y, width, height,
                         False);
        else
            XPutImage(display_, drawable, gc, image_, area.x, area.y, area.x, area.y, width, height);
    }
    XSync(display_, False);
}

} // namespace sorvane
