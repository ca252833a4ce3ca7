// Font lookup through fontconfig: the rain's font is a plain sans-serif face that covers every
// printable Windows-1252 character.
#include "platform/canvas/Canvas.h"

#include "platform/canvas/Windows1252.h"

#include <fontconfig/fontconfig.h>

#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvane {

namespace {

constexpr const char* InstallAdvice = "install a sans-serif font such as fonts-dejavu-core";

FcCharSet* Windows1252Characters()
{
    FcCharSet* characters = FcCharSetCreate();
    for (FcChar32 code = 0x20; code <= 0x7E; ++code) {
        FcCharSetAddChar(characters, code);
    }
    for (FcChar32 code = 0xA0; code <= 0xFF; ++code) {
        FcCharSetAddChar(characters, code);
    }
    for (const char32_t code : Windows1252High) {
        if (code != 0) {
            FcCharSetAddChar(characters, code);
        }
    }
    return characters;
}

// The first font in fontconfig's order of preference that FreeType can open as face 0 and that
// covers the characters; empty when there is none.
std::string FirstCoveringFont(const FcFontSet* fonts, const FcCharSet* needed)
{
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        FcCharSet* characters = nullptr;
        FcBool scalable = FcFalse;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch) {
            continue;
        }
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) {
            continue;
        }
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch && index != 0) {
            continue;
        }
        if (FcCharSetIsSubset(needed, characters)) {
            return reinterpret_cast<const char*>(file);
        }
    }
    return {};
}

} // namespace

std::string FindRainFontFile()
{
    if (!FcInit()) {
        throw std::runtime_error(std::string("no font found: fontconfig cannot start; ") + InstallAdvice);
    }
    std::string path;
    int candidates = 0;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans,sans-serif"));
    FcCharSet* needed = Windows1252Characters();
    if (pattern != nullptr && needed != nullptr) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        if (fonts != nullptr) {
            candidates = fonts->nfont;
            path = FirstCoveringFont(fonts, needed);
            FcFontSetDestroy(fonts);
        }
    }
    if (needed != nullptr) {
        FcCharSetDestroy(needed);
    }
    if (pattern != nullptr) {
        FcPatternDestroy(pattern);
    }
    if (candidates == 0) {
        throw std::runtime_error(std::string("no font found: ") + InstallAdvice);
    }
    if (path.empty()) {
        throw std::runtime_error(std::string("no font found that covers the Windows-1252 characters: ") +
                                 InstallAdvice);
    }
    return path;
}

void ReleaseFontLookup()
{
    FcFini();
#if defined(__GLIBC__)
    // What fontconfig freed goes back to the system rather than staying with the saver for its
    // whole run.
    malloc_trim(0);
#endif
}

} // namespace sorvane
