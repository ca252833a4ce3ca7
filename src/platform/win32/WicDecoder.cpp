// The WIC decoder.
#include "platform/win32/WicDecoder.h"

#include "common/Ending.h"
#include "platform/win32/Orientation.h"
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

// The orientation tag of a JPEG's EXIF or of a TIFF; TopLeft for other kinds, or when there is
// none (Wine's JPEG decoder shows no metadata at all).
Orientation OrientationOf(IWICBitmapFrameDecode* frame, const GUID& container)
{
    const wchar_t* query = nullptr;
    if (container == GUID_ContainerFormatJpeg)
        query = L"/app1/ifd/{ushort=274}";
    else if (container == GUID_ContainerFormatTiff)
        query = L"/ifd/{ushort=274}";
    ComPtr<IWICMetadataQueryReader> reader;
    if (!query || FAILED(frame->GetMetadataQueryReader(&reader)))
        return Orientation::TopLeft;
    PROPVARIANT value;
    PropVariantInit(&value);
    int tag = 1;
    if (SUCCEEDED(reader->GetMetadataByName(query, &value)) && value.vt == VT_UI2)
        tag = value.uiVal;
    PropVariantClear(&value);
    return OrientationOfTag(tag);
}

} // namespace

RgbaPicture DecodePictureFile(const PictureRequest& request)
{
    ComOnThread com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(
            CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        Refuse(request, "the system's picture decoders (WIC) are not available");
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT result = factory->CreateDecoderFromFilename(Widen(request.path).c_str(), nullptr, GENERIC_READ,
                                                        WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(result))
        Refuse(request, WhyNotOpened(result));
    GUID container{};
    decoder->GetContainerFormat(&container);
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
    TurnUpright(picture, OrientationOf(frame.Get(), container));
    return picture;
}

} // namespace sorvane
