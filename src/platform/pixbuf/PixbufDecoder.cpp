// The gdk-pixbuf decoder: one incremental loader per picture, fed in pieces, so that the size is
// known (and a picture too large refused) after the first piece or so, and so that a decode
// nobody wants any more stops at the next piece.
#include "platform/pixbuf/PixbufDecoder.h"

#include "common/Ending.h"
#include "common/PictureHeader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libheif/heif.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace sorvane {

namespace {

constexpr std::size_t PieceBytes = 64 * 1024;

[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw RunTimeError(CannotLoadImage(path, reason));
}

bool StartsWith(std::span<const std::uint8_t> head, std::initializer_list<int> bytes)
{
    if (head.size() < bytes.size())
        return false;
    return std::equal(bytes.begin(), bytes.end(), head.begin(),
                      [](int want, std::uint8_t have) { return want == have; });
}

// The name of the gdk-pixbuf loader for a picture's first bytes; nullptr for any other kind.
const char* LoaderFor(std::span<const std::uint8_t> head)
{
    if (StartsWith(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return "png";
    if (StartsWith(head, {0xFF, 0xD8, 0xFF}))
        return "jpeg";
    if (StartsWith(head, {'G', 'I', 'F', '8', '7', 'a'}) || StartsWith(head, {'G', 'I', 'F', '8', '9', 'a'}))
        return "gif";
    if (StartsWith(head, {'B', 'M'}))
        return "bmp";
    if (StartsWith(head, {'I', 'I', '*', 0}) || StartsWith(head, {'M', 'M', 0, '*'}))
        return "tiff";
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6')
        return "pnm";
    return nullptr;
}

std::string ErrorText(int number)
{
    std::string text = std::strerror(number);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

int CeilDivide(int value, int divisor) { return (value + divisor - 1) / divisor; }

// One picture through one loader.
std::uint64_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint64_t(bytes[at + 3]) << 24;
}

// gdk-pixbuf's BMP loader sets aside as much memory as the info header's size, the pixel data's
// offset and the colour table's count of colours say, before it looks at any: none may claim
// more than the file holds. The count (in the info headers of 40 bytes and more) is four bytes a
// colour; the loader multiplies it in 32 bits, so a count of a billion colours or more would
// otherwise have it set aside gigabytes, or a few bytes, for all of them.
bool ClaimsMoreThanItHolds(std::span<const std::uint8_t> head, std::uint64_t length)
{
    if (head.size() < 18)
        return false;
    const std::uint64_t info_bytes = LittleEndian32(head, 14);
    if (info_bytes + 14 > length || LittleEndian32(head, 10) > length)
        return true;
    return info_bytes >= 40 && head.size() >= 50 && LittleEndian32(head, 46) * 4 > length;
}

class Decoding {
  public:
    // length: the whole file's, in bytes.
    Decoding(const PictureRequest& request, std::uint64_t length) : request_(request), length_(length) {}
    ~Decoding()
    {
        if (!loader_)
            return;
        if (!closed_)
            gdk_pixbuf_loader_close(loader_, nullptr);
        g_object_unref(loader_);
    }
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;

    // Feeds the next bytes; false once no more are wanted: the loader failed, the picture is
    // refused, or nobody wants it any more.
    bool Feed(std::span<const std::uint8_t> bytes)
    {
        if (Abandoned())
            return false;
        if (!loader_)
            Start(bytes);
        GError* error = nullptr;
        const bool fed = gdk_pixbuf_loader_write(loader_, bytes.data(), bytes.size(), &error);
        if (!fed)
            Remember(error);
        return fed && !too_large_;
    }

    RgbaPicture Finish()
    {
        if (Abandoned())
            return {};
        if (!loader_)
            Refuse(request_.path, "the file is empty");
        GError* error = nullptr;
        closed_ = true;
        if (!gdk_pixbuf_loader_close(loader_, &error))
            Remember(error);
        if (too_large_)
            Refuse(request_.path, TooLargeReason(width_, height_));
        if (!failure_.empty())
            Refuse(request_.path, failure_);
        GdkPixbuf* stored = gdk_pixbuf_loader_get_pixbuf(loader_);
        if (!stored)
            Refuse(request_.path, "the file holds no picture");
        GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(stored);
        if (!upright)
            Refuse(request_.path, "out of memory");
        RgbaPicture picture = RgbaOf(upright);
        g_object_unref(upright);
        return picture;
    }

  private:
    bool Abandoned() const { return request_.abandoned && request_.abandoned->load(); }

    void Start(std::span<const std::uint8_t> head)
    {
        const char* type = LoaderFor(head);
        if (!type)
            Refuse(request_.path, "it is not a PNG, JPEG, GIF, BMP, TIFF, HEIF or PNM picture");
        if (std::strcmp(type, "bmp") == 0 && ClaimsMoreThanItHolds(head, length_))
            Refuse(request_.path,
                   "its BMP headers claim more bytes than the file's " + std::to_string(length_));
        jpeg_ = std::strcmp(type, "jpeg") == 0;
        GError* error = nullptr;
        loader_ = gdk_pixbuf_loader_new_with_type(type, &error);
        if (!loader_) {
            Remember(error);
            Refuse(request_.path, "this system has no decoder for it (" + failure_ + ")");
        }
        g_signal_connect(loader_, "size-prepared", G_CALLBACK(OnSizePrepared), this);
    }

    // The size from the header, before any pixel: a picture too large is stopped here, since a
    // loader told a size of 0 x 0 sets nothing aside and ends.
    static void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
    {
        auto* self = static_cast<Decoding*>(data);
        self->width_ = width;
        self->height_ = height;
        if (static_cast<std::int64_t>(width) * height > LargestPicturePixels) {
            self->too_large_ = true;
            gdk_pixbuf_loader_set_size(loader, 0, 0);
            return;
        }
        if (self->jpeg_ && width > 0 && height > 0) {
            // Exactly libjpeg's size at that scale, which gdk-pixbuf then leaves as it is.
            const int factor = JpegReduction(width, height, self->request_.least_side);
            if (factor > 1)
                gdk_pixbuf_loader_set_size(loader, CeilDivide(width, factor), CeilDivide(height, factor));
        }
    }

    void Remember(GError* error)
    {
        if (failure_.empty())
            failure_ = error && error->message ? error->message : "the decoder failed";
        if (error)
            g_error_free(error);
    }

    RgbaPicture RgbaOf(GdkPixbuf* pixbuf) const
    {
        const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        if (static_cast<std::int64_t>(width) * height > LargestPicturePixels)
            Refuse(request_.path, TooLargeReason(width, height));
        if (width < 1 || height < 1 || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3)
            Refuse(request_.path, "the decoder gave a picture of an unexpected layout");
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
        const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

        RgbaPicture picture;
        picture.width = width;
        picture.height = height;
        picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
        std::uint8_t* out = picture.rgba.data();
        for (int y = 0; y < height; ++y) {
            const guint8* in = pixels + stride * static_cast<std::size_t>(y);
            for (int x = 0; x < width; ++x, in += channels, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = alpha ? in[3] : 255;
            }
        }
        return picture;
    }

    const PictureRequest& request_;
    const std::uint64_t length_;
    GdkPixbufLoader* loader_ = nullptr;
    bool closed_ = false;
    bool jpeg_ = false;
    bool too_large_ = false;
    int width_ = 0;
    int height_ = 0;
    std::string failure_;
};

class OpenFile {
  public:
    explicit OpenFile(const std::string& path)
        : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~OpenFile()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

// libheif's objects, each let go with its own call.
struct HeifContext {
    heif_context* context = heif_context_alloc();
    ~HeifContext() { heif_context_free(context); }
};
struct HeifHandle {
    heif_image_handle* handle = nullptr;
    ~HeifHandle() { heif_image_handle_release(handle); }
};
struct HeifImage {
    heif_image* image = nullptr;
    ~HeifImage() { heif_image_release(image); }
};

void Check(heif_error error, const PictureRequest& request, const char* what)
{
    if (error.code != heif_error_Ok)
        Refuse(request.path, std::string(what) + " (" + (error.message ? error.message : "libheif") + ")");
}

// A HEIF picture, or its auxiliary depth image, through libheif: turned and cropped as the file's
// own transformations say, the size refused from the file's boxes before any pixel is decoded.
RgbaPicture DecodeHeif(std::span<const std::uint8_t> bytes, const PictureRequest& request)
{
    HeifContext context;
    if (!context.context)
        Refuse(request.path, "out of memory");
    Check(heif_context_read_from_memory_without_copy(context.context, bytes.data(), bytes.size(), nullptr),
          request, "its HEIF boxes cannot be read");
    HeifHandle primary;
    Check(heif_context_get_primary_image_handle(context.context, &primary.handle), request,
          "it holds no primary picture");
    HeifHandle depth;
    heif_image_handle* wanted = primary.handle;
    bool near_dark = false;
    if (request.layer == PictureLayer::Depth) {
        heif_item_id id = 0;
        if (!heif_image_handle_has_depth_image(primary.handle) ||
            heif_image_handle_get_list_of_depth_image_IDs(primary.handle, &id, 1) != 1)
            Refuse(request.path, "it carries no depth image");
        Check(heif_image_handle_get_depth_image_handle(primary.handle, id, &depth.handle), request,
              "its depth image cannot be read");
        const heif_depth_representation_info* info = nullptr;
        if (heif_image_handle_get_depth_image_representation_info(primary.handle, id, &info) && info) {
            // Depth itself (Z) is near dark; inverse depth and disparity are near bright.
            near_dark = info->depth_representation_type == heif_depth_representation_type_uniform_Z;
            heif_depth_representation_info_free(info);
        }
        wanted = depth.handle;
    }
    const int width = heif_image_handle_get_width(wanted), height = heif_image_handle_get_height(wanted);
    if (static_cast<std::int64_t>(width) * height > LargestPicturePixels)
        Refuse(request.path, TooLargeReason(width, height));
    if (request.abandoned && request.abandoned->load())
        return {};
    // As RGBA whatever it is coded as: libheif turns a monochrome (or YCbCr) depth image into gray.
    HeifImage image;
    Check(heif_decode_image(wanted, &image.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr),
          request, "it cannot be decoded");
    int stride = 0;
    const std::uint8_t* pixels =
        heif_image_get_plane_readonly(image.image, heif_channel_interleaved, &stride);
    const int out_width = heif_image_get_width(image.image, heif_channel_interleaved);
    const int out_height = heif_image_get_height(image.image, heif_channel_interleaved);
    if (!pixels || out_width < 1 || out_height < 1 ||
        heif_image_get_bits_per_pixel_range(image.image, heif_channel_interleaved) != 8)
        Refuse(request.path, "the decoder gave a picture of an unexpected layout");
    if (static_cast<std::int64_t>(out_width) * out_height > LargestPicturePixels)
        Refuse(request.path, TooLargeReason(out_width, out_height));
    RgbaPicture picture;
    picture.width = out_width;
    picture.height = out_height;
    picture.rgba.resize(static_cast<std::size_t>(out_width) * out_height * 4);
    std::uint8_t* out = picture.rgba.data();
    for (int y = 0; y < out_height; ++y) {
        const std::uint8_t* in = pixels + static_cast<std::size_t>(stride) * y;
        for (int x = 0; x < out_width; ++x, out += 4, in += 4) {
            for (int channel = 0; channel < 3; ++channel)
                out[channel] = near_dark ? std::uint8_t(255 - in[channel]) : in[channel];
            out[3] = request.layer == PictureLayer::Depth ? 255 : in[3];
        }
    }
    return picture;
}

} // namespace

int JpegReduction(int width, int height, int least_side)
{
    const int shorter = std::min(width, height);
    least_side = std::max(least_side, 1);
    for (int factor : {8, 4, 2})
        if (CeilDivide(shorter, factor) >= least_side)
            return factor;
    return 1;
}

RgbaPicture DecodePictureBytes(std::span<const std::uint8_t> bytes, const PictureRequest& request)
{
    // The size from our own reading of the header, before any loader sees a byte: a loader may set
    // memory aside for its pixels before it says how many there are.
    if (const std::string refusal = HeaderRefusal(bytes); !refusal.empty())
        Refuse(request.path, refusal);
    if (IsHeif(bytes))
        return DecodeHeif(bytes, request);
    if (request.layer == PictureLayer::Depth)
        Refuse(request.path, "it carries no depth image");
    Decoding decoding(request, bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += PieceBytes)
        if (!decoding.Feed(bytes.subspan(at, std::min(PieceBytes, bytes.size() - at))))
            break;
    return decoding.Finish();
}

RgbaPicture DecodePictureFile(const PictureRequest& request)
{
    // Without blocking: a pipe named like a picture must not hang the saver.
    OpenFile file(request.path);
    if (file.Descriptor() < 0)
        Refuse(request.path, "the file cannot be opened (" + ErrorText(errno) + ")");
    struct stat info {};
    if (::fstat(file.Descriptor(), &info) != 0)
        Refuse(request.path, "the file cannot be read (" + ErrorText(errno) + ")");
    if (S_ISDIR(info.st_mode))
        Refuse(request.path, "it is a folder, not a picture");
    if (!S_ISREG(info.st_mode))
        Refuse(request.path, "it is not a regular file");

    if (static_cast<std::uint64_t>(info.st_size) > LargestPictureFileBytes)
        Refuse(request.path, "the file is " + std::to_string(info.st_size) + " bytes, more than the " +
                                 std::to_string(LargestPictureFileBytes >> 20) + " MB a picture may have");

    // The whole file, so that its header is read before any decoder sees it.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        if (request.abandoned && request.abandoned->load())
            return {};
        const ssize_t count = ::read(file.Descriptor(), bytes.data() + filled,
                                     std::min(bytes.size() - filled, std::size_t{4} << 20));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            Refuse(request.path, "the file cannot be read (" + ErrorText(errno) + ")");
        if (count == 0)
            break; // shorter than it was: what there is
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return DecodePictureBytes(bytes, request);
}

} // namespace sorvane
