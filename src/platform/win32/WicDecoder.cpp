// The WIC decoder.
#include "platform/win32/WicDecoder.h"

#include "common/Ending.h"
#include "common/Orientation.h"
#include "common/PictureHeader.h"
#include "platform/win32/WideText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace sorvane {

namespace {

using Microsoft::WRL::ComPtr;

// Rows copied at a time, so that a picture given up on stops within a strip.
constexpr UINT StripRows = 256;

[[noreturn]] void Refuse(const PictureRequest& request, const std::string& reason)
{
    throw RunTimeError(CannotLoadImage(request.path, reason));
}

std::string Code(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

std::string WhyNotOpened(HRESULT result)
{
    switch (result) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
        return "the file does not exist";
    case E_ACCESSDENIED:
        return "the file cannot be opened (access denied)";
    case WINCODEC_ERR_COMPONENTNOTFOUND:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
        return "it is no picture that the system can decode";
    default:
        return "it cannot be decoded (" + Code(result) + ")";
    }
}

// What a HEIF file meets here: WIC reaches its primary picture only through the HEIF and HEVC
// codecs that Windows installs from the Store, and never its depth image.
std::string HeifNotDecoded()
{
    return "it is a HEIF (HEIC) picture, which this system's decoders (WIC) cannot read: Windows reads "
           "one with the HEIF Image Extensions and HEVC Video Extensions installed, and then without its "
           "depth map";
}

// COM on this thread for as long as the call lasts, unless the thread has it already (a thread
// with a single-threaded apartment, as the one of a dialog, keeps its own).
class ComOnThread {
  public:
    ComOnThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComOnThread()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComOnThread(const ComOnThread&) = delete;
    ComOnThread& operator=(const ComOnThread&) = delete;

  private:
    HRESULT result_;
};

// The file's bytes, read whole. Errors say what the system said, in the words the saver uses.
std::vector<std::uint8_t> ReadWholeFile(const PictureRequest& request)
{
    const HANDLE file =
        CreateFileW(Widen(request.path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Refuse(request, WhyNotOpened(HRESULT_FROM_WIN32(GetLastError())));
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } closer{file};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        Refuse(request, "the file cannot be read (" + Code(HRESULT_FROM_WIN32(GetLastError())) + ")");
    if (static_cast<std::uint64_t>(size.QuadPart) > LargestPictureFileBytes)
        Refuse(request, "the file is " + std::to_string(size.QuadPart) + " bytes, more than the " +
                            std::to_string(LargestPictureFileBytes >> 20) + " MB a picture may have");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD count = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 4u << 20));
        if (!ReadFile(file, bytes.data() + filled, wanted, &count, nullptr))
            Refuse(request, "the file cannot be read (" + Code(HRESULT_FROM_WIN32(GetLastError())) + ")");
        if (count == 0)
            break;
        filled += count;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

RgbaPicture DecodePictureFile(const PictureRequest& request)
{
    if (request.layer == PictureLayer::Depth)
        Refuse(request, "WIC reaches no depth image of a HEIF file");
    const std::vector<std::uint8_t> bytes = ReadWholeFile(request);
    if (request.abandoned && request.abandoned->load())
        return {};
    return DecodePictureBytes(bytes, request);
}

RgbaPicture DecodePictureBytes(std::span<const std::uint8_t> bytes, const PictureRequest& request)
{
    if (bytes.empty())
        Refuse(request, "the file is empty");
    // The size from our own reading of the header, before any decoder sees a byte: some of WIC's
    // decoders (Wine's PNG, JPEG and GIF ones) decode every pixel before they tell the size.
    if (const std::string refusal = HeaderRefusal(bytes); !refusal.empty())
        Refuse(request, refusal);
    ComOnThread com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(
            CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        Refuse(request, "the system's picture decoders (WIC) are not available");
    // The bytes stay ours: the stream reads them where they are.
    ComPtr<IWICStream> stream;
    HRESULT result = factory->CreateStream(&stream);
    if (SUCCEEDED(result))
        result =
            stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    if (FAILED(result))
        Refuse(request, "it cannot be read from memory (" + Code(result) + ")");
    ComPtr<IWICBitmapDecoder> decoder;
    result =
        factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(result))
        Refuse(request, IsHeif(bytes) ? HeifNotDecoded() : WhyNotOpened(result));
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(result = decoder->GetFrame(0, &frame)))
        Refuse(request, "it holds no picture (" + Code(result) + ")");

    // The size from the header, before any pixel is decoded.
    UINT width = 0, height = 0;
    if (FAILED(result = frame->GetSize(&width, &height)))
        Refuse(request, "its size cannot be read (" + Code(result) + ")");
    if (width == 0 || height == 0)
        Refuse(request,
               "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    if (static_cast<std::int64_t>(width) * height > LargestPicturePixels)
        Refuse(request, TooLargeReason(width, height));

    ComPtr<IWICFormatConverter> converter;
    if (FAILED(result = factory->CreateFormatConverter(&converter)) ||
        FAILED(result =
                   converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                         nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        Refuse(request, "it cannot be turned into RGBA (" + Code(result) + ")");

    RgbaPicture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    const UINT stride = width * 4;
    picture.rgba.resize(static_cast<std::size_t>(stride) * height);
    for (UINT top = 0; top < height; top += StripRows) {
        if (request.abandoned && request.abandoned->load())
            return {};
        const UINT rows = std::min(StripRows, height - top);
        const WICRect strip{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
        if (FAILED(result =
                       converter->CopyPixels(&strip, stride, stride * rows,
                                             picture.rgba.data() + static_cast<std::size_t>(stride) * top)))
            Refuse(request, "it cannot be decoded (" + Code(result) + ")");
    }
    // The tag as our own reader finds it: Wine's JPEG decoder shows no metadata at all.
    TurnUpright(picture, OrientationOfTag(ReadOrientationTag(bytes)));
    return picture;
}

} // namespace sorvane
