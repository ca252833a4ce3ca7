// The PNG encoder.
#include "platform/win32/WicEncoder.h"

#include "platform/win32/WideText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace sorvane {

namespace {

using Microsoft::WRL::ComPtr;

void Succeed(HRESULT result, const std::string& path, const char* step)
{
    if (SUCCEEDED(result))
        return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error("cannot write " + path + ": " + step + " failed (" + code + ")");
}

} // namespace

void WritePngFile(const std::string& path, int width, int height, std::span<const std::uint8_t> bgrx)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    struct ComEnd {
        HRESULT com;
        ~ComEnd()
        {
            if (SUCCEEDED(com))
                CoUninitialize();
        }
    } com_end{com};

    // WIC's 24-bit format is blue, green, red: the fourth byte goes.
    const UINT stride = static_cast<UINT>(width) * 3;
    std::vector<BYTE> bgr(static_cast<std::size_t>(stride) * height);
    for (std::size_t pixel = 0; pixel < static_cast<std::size_t>(width) * height; ++pixel)
        for (int channel = 0; channel < 3; ++channel)
            bgr[pixel * 3 + channel] = bgrx[pixel * 4 + channel];

    ComPtr<IWICImagingFactory> factory;
    Succeed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
            path, "making the encoder");
    ComPtr<IWICStream> stream;
    Succeed(factory->CreateStream(&stream), path, "making the stream");
    Succeed(stream->InitializeFromFilename(Widen(path).c_str(), GENERIC_WRITE), path, "creating the file");
    ComPtr<IWICBitmapEncoder> encoder;
    Succeed(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), path,
            "making the PNG encoder");
    Succeed(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), path, "starting the PNG");
    ComPtr<IWICBitmapFrameEncode> frame;
    Succeed(encoder->CreateNewFrame(&frame, nullptr), path, "adding the picture");
    Succeed(frame->Initialize(nullptr), path, "starting the picture");
    Succeed(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), path, "setting the size");
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    Succeed(frame->SetPixelFormat(&format), path, "setting the pixel format");
    if (format != GUID_WICPixelFormat24bppBGR)
        throw std::runtime_error("cannot write " + path + ": the PNG encoder takes no 24-bit pixels");
    Succeed(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(bgr.size()), bgr.data()),
            path, "writing the pixels");
    Succeed(frame->Commit(), path, "finishing the picture");
    Succeed(encoder->Commit(), path, "finishing the file");
}

} // namespace sorvane
