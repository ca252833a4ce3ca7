// A surface's pair of wl_shm buffers and what each of them lacks. The canvas keeps the picture; a
// buffer is brought up to date from it only where it changed since that buffer was last written,
// and never while the compositor still reads it. BufferDamage is that bookkeeping alone (no
// Wayland), so that it can be tested by itself; each of its lists is a DamageList, as the canvas's
// own record is.
// Dependencies: libwayland-client, Linux's memfd_create.
#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/canvas/DamageList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct wl_buffer;
struct wl_shm;
struct wl_surface;

namespace sorvane {

// What two buffers and a surface lack of the canvas.
class BufferDamage {
  public:
    // Both buffers are new (or the canvas has a new size): each lacks the whole canvas.
    void Reset(int width, int height);
    // The canvas changed there.
    void Changed(std::span<const Rect> rects);
    // Nothing changed since the last commit.
    bool Shown() const { return unshown_.Empty(); }

    struct Frame {
        std::size_t buffer = 0;   // the buffer to write and attach
        std::vector<Rect> copy;   // what to copy into it from the canvas
        std::vector<Rect> damage; // what to tell the compositor changed
    };
    // The next frame to commit, on a buffer the compositor does not hold; nullopt when nothing
    // changed or both are held, in which case the changes wait. Taking a frame counts it as done.
    std::optional<Frame> TakeFrame(const std::array<bool, 2>& held);

  private:
    std::array<DamageList, 2> stale_;
    DamageList unshown_;
};

// Two XRGB8888 buffers in shared memory, of one size.
class ShmBuffers {
  public:
    // Makes both buffers or none: throws RunTimeError, leaving nothing behind, when the memory
    // cannot be had. The caller keeps its old buffers until this succeeds.
    ShmBuffers(wl_shm* shm, int width, int height);
    ~ShmBuffers();
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The canvas changed (its TakeChanges).
    void Changed(std::span<const Rect> rects) { damage_.Changed(rects); }
    // Everything is to be shown again (a configure asks for a new commit).
    void ChangedAll() { damage_.Reset(width_, height_); }
    // Something changed that the compositor has not been given yet.
    bool Unshown() const { return !damage_.Shown(); }

    // Brings a free buffer up to date from the canvas (of this size) and attaches it with its
    // damage; the caller commits. False when there is nothing to show or no buffer is free.
    bool Attach(wl_surface* surface, const Canvas& canvas, bool damage_in_buffer_pixels);

  private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint32_t* pixels = nullptr;
        std::size_t bytes = 0;
        bool held = false;
    };

    void Release();

    std::array<Buffer, 2> buffers_{};
    int width_ = 0;
    int height_ = 0;
    BufferDamage damage_;
};

} // namespace sorvane
