// The clock's pick in pictures mode: among the pictures of a folder and its subfolders, passing
// over those that cannot be used, with the maps of what it may pick next made ahead.
#pragma once

#include "common/Random.h"
#include "depth/DepthMap.h"
#include "depth/ImagePicker.h"
#include "depth/PictureCache.h"
#include "platform/platform.h"

#include <string>
#include <vector>

namespace sorvane {

// The pictures-mode messages: a folder with no picture at all, and one whose pictures all failed
// (the reason of one of them given).
std::string NoPicturesMessage(const std::string& folder);
std::string NoUsablePicturesMessage(const std::string& folder, int pictures, const std::string& reason);

// The pictures the clock picks among in pictures mode, in the listing's order: the files of the
// folder and its subfolders whose names the kinds take, hidden names left out.
std::vector<std::string> ListPictures(const std::string& folder, Services& services);

struct PicturePick {
    std::string name; // relative to the folder, subfolders joined by the platform's separator
    DepthMap map;
};

// Re-seeds the generator from the clock, lists the folder's pictures once (subfolders too), and
// chooses by the second as PickImageFile does among those not passed over before. A picture that
// cannot be read, decoded or is too large is passed over: the output says so once while its file
// stays the same, and the choice is made again by the same second as if it were not there. Then
// the pictures the clock may pick next (PickableAfter) are made ahead; every map is fitted to the
// screen by fit. With no picture that can be used, it shows the pictures-mode message and ends
// the program (ProgramEnd with ExitNoImages).
PicturePick PickPicture(const std::string& folder, Services& services, Random& random, PictureCache& pictures,
                        PictureFit fit = {});

} // namespace sorvane
