// Start-up: fixes the image folder and hands control to the rain for good.
#include "app/Main.h"

#include "common/Ending.h"
#include "common/Random.h"
#include "rain/Rain.h"

#include <new>

namespace sorvane {

std::string InitImageFolder(Services& services)
{
    return services.ExecutableFolder() + services.PathSeparator() + ImageFolderName;
}

int Main(Form1& form, Services& services) { return RunProgram(form, services, InitImageFolder(services)); }

int RunProgram(Form1& form, Services& services, const std::string& image_folder, const RunOptions& options)
{
    return RunProgram(form, services, PictureSettings{image_folder, {}, PictureKinds::DepthBitmaps}, options);
}

namespace {

// Runs the rain until the program ends, and turns the ending into the exit code.
template <typename Run> int RunToTheEnd(Services& services, const Run& run)
{
    try {
        run();
    } catch (const ProgramEnd& end) {
        return end.exit_code;
    } catch (const RunTimeError& error) {
        services.ReportRunTimeError(error.what());
        return ExitRunTimeError;
    } catch (const std::bad_alloc&) {
        services.ReportRunTimeError("out of memory");
        return ExitRunTimeError;
    }
    return ExitClean;
}

void Configure(Rain& rain, const PictureSettings& pictures)
{
    rain.single_picture = pictures.single_picture;
    rain.kinds = pictures.kinds;
}

} // namespace

int RunProgram(Form1& form, Services& services, const PictureSettings& pictures, const RunOptions& options)
{
    return RunToTheEnd(services, [&] {
        Random random;
        Rain rain(form, services, random, pictures.folder);
        Configure(rain, pictures);
        rain.observer = options.observer;
        rain.frame_limit = options.frame_limit;
        RunRain(rain);
    });
}

int RunProgram(ScreenSet& screens, Services& services, const PictureSettings& pictures,
               const RunOptions& options)
{
    return RunToTheEnd(services, [&] {
        // One cache for all: a picture is decoded once however many screens show it.
        const auto cache = std::make_shared<PictureCache>(services);
        const RainMaker make_rain = [&](Form1& screen) {
            auto rain = std::make_unique<Rain>(screen, services, cache, pictures.folder);
            Configure(*rain, pictures);
            rain->observer = options.observer;
            return rain;
        };
        RunRains(screens, services, make_rain, options.frame_limit);
    });
}

} // namespace sorvane
