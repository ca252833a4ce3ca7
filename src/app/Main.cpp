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

int RunProgram(Form1& form, Services& services, const PictureSettings& pictures, const RunOptions& options)
{
    try {
        Random random;
        Rain rain(form, services, random, pictures.folder);
        rain.SinglePicture = pictures.single_picture;
        rain.Kinds = pictures.kinds;
        rain.observer = options.observer;
        rain.frame_limit = options.frame_limit;
        RunRain(rain);
    } catch (const ProgramEnd& end) {
        return end.exit_code;
    } catch (const RunTimeError& error) {
        services.ReportRunTimeError(error.what());
        return ExitRunTimeError;
    } catch (const std::bad_alloc&) {
        services.ReportRunTimeError("out of memory");
        return ExitRunTimeError;
    }
}

} // namespace sorvane
