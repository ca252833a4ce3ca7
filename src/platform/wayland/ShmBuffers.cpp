// Two wl_shm buffers a surface, each brought up to date from the canvas where it lags.
#include "platform/wayland/ShmBuffers.h"

#include "common/Ending.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace sorvane {

void BufferDamage::Reset(int width, int height)
{
    for (DamageList* list : {&stale_[0], &stale_[1], &unshown_}) {
        list->Resize(width, height);
        list->AddAll();
    }
}

void BufferDamage::Changed(std::span<const Rect> rects)
{
    for (DamageList* list : {&stale_[0], &stale_[1], &unshown_})
        list->Add(rects);
}

std::optional<BufferDamage::Frame> BufferDamage::TakeFrame(const std::array<bool, 2>& held)
{
    if (unshown_.Empty())
        return std::nullopt;
    const auto free = std::find(held.begin(), held.end(), false);
    if (free == held.end())
        return std::nullopt;
    Frame frame;
    frame.buffer = static_cast<std::size_t>(free - held.begin());
    frame.copy = stale_[frame.buffer].Take();
    frame.damage = unshown_.Take();
    return frame;
}

namespace {

[[noreturn]] void NoBuffer(const char* what, int error)
{
    throw RunTimeError(std::string(what) + ": " + std::strerror(error));
}

} // namespace

ShmBuffers::ShmBuffers(wl_shm* shm, int width, int height) : width_(width), height_(height)
{
    const int stride = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || bytes > static_cast<std::size_t>(INT32_MAX))
        throw RunTimeError("cannot make a shared-memory buffer of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
    try {
        for (Buffer& buffer : buffers_) {
            const int fd = memfd_create("sorvane", MFD_CLOEXEC);
            if (fd < 0)
                NoBuffer("cannot make a shared-memory buffer", errno);
            if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
                const int error = errno;
                close(fd);
                NoBuffer("cannot make a shared-memory buffer", error);
            }
            void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (pixels == MAP_FAILED) {
                const int error = errno;
                close(fd);
                NoBuffer("cannot map a shared-memory buffer", error);
            }
            buffer.pixels = static_cast<std::uint32_t*>(pixels);
            buffer.bytes = bytes;
            wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
            buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
            wl_shm_pool_destroy(pool);
            close(fd);
            static const wl_buffer_listener listener = {
                [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; },
            };
            wl_buffer_add_listener(buffer.buffer, &listener, &buffer);
        }
    } catch (...) {
        Release();
        throw;
    }
    damage_.Reset(width, height);
}

ShmBuffers::~ShmBuffers() { Release(); }

void ShmBuffers::Release()
{
    for (Buffer& buffer : buffers_) {
        // The compositor keeps its own mapping of the pool; a buffer it still shows may go.
        if (buffer.buffer)
            wl_buffer_destroy(buffer.buffer);
        if (buffer.pixels)
            munmap(buffer.pixels, buffer.bytes);
        buffer = Buffer{};
    }
}

bool ShmBuffers::Attach(wl_surface* surface, const Canvas& canvas, bool damage_in_buffer_pixels)
{
    std::optional<BufferDamage::Frame> frame = damage_.TakeFrame({buffers_[0].held, buffers_[1].held});
    if (!frame)
        return false;
    Buffer& buffer = buffers_[frame->buffer];
    const auto* source = reinterpret_cast<const std::uint8_t*>(canvas.Pixels());
    const int pitch = canvas.PitchBytes();
    for (const Rect& rect : frame->copy) {
        // The canvas and the buffers have one size; clipped all the same, as a stale list may
        // predate a resize that the caller has not yet followed.
        const int left = std::max(rect.x, 0);
        const int right = std::min({rect.x + rect.width, width_, canvas.Width()});
        const int bottom = std::min({rect.y + rect.height, height_, canvas.Height()});
        for (int y = std::max(rect.y, 0); y < bottom && left < right; ++y)
            std::memcpy(buffer.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + left,
                        source + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                            static_cast<std::size_t>(left) * 4,
                        static_cast<std::size_t>(right - left) * 4);
    }
    wl_surface_attach(surface, buffer.buffer, 0, 0);
    if (damage_in_buffer_pixels) {
        for (const Rect& rect : frame->damage)
            wl_surface_damage_buffer(surface, rect.x, rect.y, rect.width, rect.height);
    } else {
        // Before wl_surface version 4, damage is in surface units, which a scaled buffer does not
        // share; the whole surface is always right.
        wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    buffer.held = true;
    return true;
}

} // namespace sorvane
