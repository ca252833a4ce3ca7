// Depth maps made of pictures of any kind, kept for the run so that an image switch does not wait
// for a decoder: a map is 64 KB, a photo's decoding takes tens to hundreds of milliseconds. The
// maps the clock may pick next are made ahead in background work where the platform runs any.
#pragma once

#include "depth/DepthMap.h"
#include "depth/PassedOver.h"
#include "depth/PictureDepth.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvane {

// The depth map of a picture at DepthMapSide, as MakePhotoDepth makes it: its own depth map where
// it carries one, its gray level otherwise, placed by the fit. Throws RunTimeError naming the file
// and the reason. With abandoned set to true part way, it returns an empty map.
DepthMap LoadPictureDepthMap(Services& services, const std::string& path, PictureFit fit = {},
                             const std::atomic<bool>* abandoned = nullptr);

class PictureCache {
  public:
    explicit PictureCache(Services& services) : services_(services) {}
    // Abandons the work ahead and returns once it has stopped.
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture's map for a screen of that shape, kept from before while the file (and the depth
    // file beside it) keeps its size and modification time and the screen its shape, made now
    // otherwise. A picture that could not be made gives its RunTimeError again each time it is
    // asked for, until the file changes.
    DepthMap Load(const std::string& path, PictureFit fit = {});

    // Makes the maps of paths ahead, in that order, for the screen of the last Load, beside those
    // still wanted for the screens of other shapes (the last few shapes asked for), and forgets the
    // kept maps that none of them wants. Rains of screens of several shapes that take turns share
    // the work ahead rather than start it again each time.
    void PrepareAhead(const std::vector<std::string>& paths);

    // The pictures of the folder that the clock's pick passes over, for every rain that shares the
    // cache.
    PassedOver& Passed() { return passed_; }

    // How many maps were made on the caller's thread and how many ahead; for tests and benchmarks.
    int MadeNow() const { return made_now_; }
    int MadeAhead() const { return made_ahead_; }

  private:
    using Stamp = FileStamp;
    struct Kept {
        std::optional<Stamp> stamp;  // nullopt: the file could not be looked at
        std::optional<Stamp> beside; // the depth file beside it; nullopt: none
        int shown_rows = 0;          // the screen's shape, as the rows of the map it shows
        DepthMap map;
        std::string error;
    };
    struct Slot;
    struct Batch;

    static std::optional<Stamp> StampOf(const std::string& path);
    static std::optional<Stamp> BesideStampOf(const std::string& path);
    static Kept Make(Services& services, const std::string& path, PictureFit fit,
                     const std::atomic<bool>* abandoned);
    static void RunBatch(Batch& batch, Services& services);
    bool IsFresh(const std::string& path, int shown_rows) const;
    void Harvest();
    void Claim(const std::string& path);

    // What each shape of screen wants made ahead, as its rain last said, and when it said it.
    struct Ahead {
        PictureFit fit;
        std::vector<std::string> paths;
        long asked = 0;
    };

    Services& services_;
    PictureFit fit_;
    std::map<int, Ahead> ahead_; // by the shape, as the rows of the map it shows
    long asks_ = 0;
    // By path and the screen's shape: the rains of screens of other shapes share the cache.
    std::map<std::pair<std::string, int>, Kept> kept_;
    std::shared_ptr<Batch> batch_;
    std::unique_ptr<BackgroundWork> work_;
    // Batches abandoned for newer ones, kept until their work has stopped.
    std::vector<std::pair<std::shared_ptr<Batch>, std::unique_ptr<BackgroundWork>>> retired_;
    PassedOver passed_;
    int made_now_ = 0;
    int made_ahead_ = 0;
};

} // namespace sorvane
