// The settings in HKEY_CURRENT_USER.
#include "platform/win32/SettingsStore.h"

#include "platform/win32/WideText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <optional>
#include <vector>

namespace sorvane {

namespace {

constexpr const wchar_t* GreyscaleValue = L"UseGreyscaleBitmap";
constexpr const wchar_t* SingleValue = L"SingleBitmap";
constexpr const wchar_t* PathValue = L"StereoPath";
constexpr const wchar_t* PictureValue = L"SinglePicture";
constexpr const wchar_t* SpanValue = L"SpanMonitors";

class Key {
  public:
    explicit Key(HKEY key) : key_(key) {}
    ~Key()
    {
        if (key_)
            RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return key_; }

  private:
    HKEY key_;
};

std::optional<bool> ReadFlag(HKEY key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value != 0;
}

std::optional<std::string> ReadText(HKEY key, const wchar_t* name)
{
    // The value may change between asking its size and reading it: ask again while it grows.
    DWORD size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        DWORD read = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        LSTATUS status = RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &read);
        if (status == ERROR_SUCCESS)
            return Narrow(std::wstring_view(text.data()));
        if (status != ERROR_MORE_DATA)
            return std::nullopt;
    }
    return std::nullopt;
}

std::string SystemMessage(LSTATUS status)
{
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? std::string(TrimBlanks(Narrow(std::wstring_view(text, length))))
                                 : "error " + std::to_string(status);
    LocalFree(text);
    return message;
}

LSTATUS WriteFlag(HKEY key, const wchar_t* name, bool flag)
{
    const DWORD value = flag ? 1 : 0;
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LSTATUS WriteText(HKEY key, const wchar_t* name, const std::string& text)
{
    const std::wstring wide = Widen(text);
    // With its terminating null, as REG_SZ data is meant to end.
    const DWORD size = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()), size);
}

} // namespace

SaverSettings LoadSettings(const std::string& key_path)
{
    SaverSettings settings;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Widen(key_path).c_str(), 0, KEY_QUERY_VALUE, &handle) !=
        ERROR_SUCCESS)
        return settings;
    Key key(handle);
    settings.use_greyscale_bitmap =
        ReadFlag(key.get(), GreyscaleValue).value_or(settings.use_greyscale_bitmap);
    settings.single_bitmap = ReadFlag(key.get(), SingleValue).value_or(settings.single_bitmap);
    settings.stereo_path = ReadText(key.get(), PathValue).value_or(settings.stereo_path);
    settings.single_picture = ReadText(key.get(), PictureValue).value_or(settings.single_picture);
    settings.span_monitors = ReadFlag(key.get(), SpanValue).value_or(settings.span_monitors);
    return settings;
}

std::string SaveSettings(const SaverSettings& settings, const std::string& key_path)
{
    HKEY handle = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, Widen(key_path).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS)
        return "cannot open HKEY_CURRENT_USER\\" + key_path + ": " + SystemMessage(status);
    Key key(handle);
    for (LSTATUS written : {WriteFlag(key.get(), GreyscaleValue, settings.use_greyscale_bitmap),
                            WriteFlag(key.get(), SingleValue, settings.single_bitmap),
                            WriteText(key.get(), PathValue, settings.stereo_path),
                            WriteText(key.get(), PictureValue, settings.single_picture),
                            WriteFlag(key.get(), SpanValue, settings.span_monitors)}) {
        if (written != ERROR_SUCCESS)
            return "cannot write to HKEY_CURRENT_USER\\" + key_path + ": " + SystemMessage(written);
    }
    return {};
}

std::string ExpandVariables(const std::string& text)
{
    const std::wstring wide = Widen(text);
    // The size asked for counts the terminating null; it may grow if the environment changes.
    std::vector<wchar_t> expanded(wide.size() + 1);
    for (;;) {
        DWORD needed =
            ExpandEnvironmentStringsW(wide.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        if (needed == 0)
            return text;
        if (needed <= expanded.size())
            return Narrow(std::wstring_view(expanded.data()));
        expanded.resize(needed);
    }
}

std::string ResolveOptionPath(const std::string& path)
{
    const std::wstring expanded = Widen(ExpandVariables(path));
    std::vector<wchar_t> full(expanded.size() + MAX_PATH);
    for (;;) {
        DWORD needed =
            GetFullPathNameW(expanded.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (needed == 0)
            return Narrow(expanded);
        if (needed < full.size())
            return Narrow(std::wstring_view(full.data(), needed));
        full.resize(needed);
    }
}

} // namespace sorvane
