// Picture maps kept and made ahead. The rain's thread and the work ahead share nothing but the
// slots of a batch, each handed over through its own atomic state: the core has no locks, as the
// Windows tool chain gives it none.
#include "depth/PictureCache.h"

#include "common/Ending.h"
#include "depth/PhotoDepth.h"
#include "depth/PictureDepth.h"

#include <algorithm>
#include <new>
#include <set>

namespace sorvane {

namespace {

enum SlotState : int {
    Pending,   // nobody has started on it
    Taken,     // being made, ahead or on the rain's thread
    Ready,     // made ahead; the rain's thread may take it
    Harvested, // taken over by the rain's thread
};

} // namespace

namespace {

// The shapes of screens whose maps are made ahead at once: monitors of a few shapes.
constexpr std::size_t ShapesAhead = 4;

} // namespace

struct PictureCache::Slot {
    std::string path;
    PictureFit fit;
    std::atomic<int> state{Pending};
    Kept kept;
};

struct PictureCache::Batch {
    explicit Batch(const std::vector<std::pair<std::string, PictureFit>>& wanted) : slots(wanted.size())
    {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            slots[i].path = wanted[i].first;
            slots[i].fit = wanted[i].second;
        }
    }
    std::vector<Slot> slots; // never resized: the work ahead holds on to its elements
    std::atomic<bool> abandoned{false};
    std::atomic<bool> finished{false};
};

DepthMap LoadPictureDepthMap(Services& services, const std::string& path, PictureFit fit,
                             const std::atomic<bool>* abandoned)
{
    PhotoDepth depth = MakePhotoDepth(services, path, {DepthMapSide, fit, false}, abandoned);
    if (abandoned && abandoned->load())
        return {};
    // DepthMapSide is a multiple of 4: the map is what the loader reads from the BMP that convert
    // writes, which is the gray levels themselves (see DepthMapFromPicture).
    DepthMap map;
    map.Width = DepthMapSide;
    map.Height = DepthMapSide;
    map.Pixels = std::move(depth.gray);
    return map;
}

PictureCache::~PictureCache()
{
    if (batch_)
        batch_->abandoned = true;
    for (auto& retired : retired_)
        retired.first->abandoned = true;
    work_.reset();
    retired_.clear();
}

std::optional<PictureCache::Stamp> PictureCache::StampOf(const std::string& path)
{
    return StampOfFile(path);
}

std::optional<PictureCache::Stamp> PictureCache::BesideStampOf(const std::string& path)
{
    const auto beside = DepthFileBeside(path);
    return beside ? StampOf(*beside) : std::nullopt;
}

PictureCache::Kept PictureCache::Make(Services& services, const std::string& path, PictureFit fit,
                                      const std::atomic<bool>* abandoned)
{
    // The stamps before the decoding: a file changed meanwhile then reads as changed next time.
    Kept kept;
    kept.stamp = StampOf(path);
    kept.beside = BesideStampOf(path);
    kept.shown_rows = fit.ShownRows(DepthMapSide);
    try {
        kept.map = LoadPictureDepthMap(services, path, fit, abandoned);
    } catch (const RunTimeError& error) {
        kept.error = error.what();
    } catch (const std::bad_alloc&) {
        kept.error = CannotLoadImage(path, "out of memory");
    } catch (const std::exception& error) {
        kept.error = CannotLoadImage(path, error.what());
    }
    return kept;
}

void PictureCache::RunBatch(Batch& batch, Services& services)
{
    for (Slot& slot : batch.slots) {
        if (batch.abandoned)
            break;
        int pending = Pending;
        if (!slot.state.compare_exchange_strong(pending, Taken))
            continue;
        slot.kept = Make(services, slot.path, slot.fit, &batch.abandoned);
        if (batch.abandoned)
            break; // the map may be part made; nobody takes it
        slot.state.store(Ready, std::memory_order_release);
    }
    batch.finished.store(true, std::memory_order_release);
}

bool PictureCache::IsFresh(const std::string& path, int shown_rows) const
{
    auto found = kept_.find({path, shown_rows});
    return found != kept_.end() && found->second.stamp == StampOf(path) &&
           found->second.beside == BesideStampOf(path);
}

void PictureCache::Harvest()
{
    if (!batch_)
        return;
    for (Slot& slot : batch_->slots) {
        if (slot.state.load(std::memory_order_acquire) != Ready)
            continue;
        const int shown_rows = slot.kept.shown_rows;
        kept_.insert_or_assign({slot.path, shown_rows}, std::move(slot.kept));
        slot.state.store(Harvested);
        ++made_ahead_;
    }
}

void PictureCache::Claim(const std::string& path)
{
    if (!batch_)
        return;
    const int shown_rows = fit_.ShownRows(DepthMapSide);
    for (Slot& slot : batch_->slots) {
        int pending = Pending;
        if (slot.path == path && slot.fit.ShownRows(DepthMapSide) == shown_rows)
            slot.state.compare_exchange_strong(pending, Taken);
    }
}

DepthMap PictureCache::Load(const std::string& path, PictureFit fit)
{
    fit_ = fit;
    Harvest();
    if (!IsFresh(path, fit_.ShownRows(DepthMapSide))) {
        // Taken from the work ahead, which then passes it over. Should that work be making it
        // already, the rain's thread makes it too rather than wait.
        Claim(path);
        kept_.insert_or_assign({path, fit_.ShownRows(DepthMapSide)}, Make(services_, path, fit_, nullptr));
        ++made_now_;
    }
    const Kept& kept = kept_.at({path, fit_.ShownRows(DepthMapSide)});
    if (!kept.error.empty())
        throw RunTimeError(kept.error);
    return kept.map;
}

void PictureCache::PrepareAhead(const std::vector<std::string>& paths)
{
    Harvest();
    std::erase_if(retired_, [](const auto& retired) { return retired.first->finished.load(); });

    ahead_[fit_.ShownRows(DepthMapSide)] = Ahead{fit_, paths, ++asks_};
    while (ahead_.size() > ShapesAhead)
        ahead_.erase(std::min_element(ahead_.begin(), ahead_.end(), [](const auto& a, const auto& b) {
            return a.second.asked < b.second.asked;
        }));
    const auto wanted_at = [this](const std::string& path, int shown_rows) {
        const auto shape = ahead_.find(shown_rows);
        return shape != ahead_.end() && std::find(shape->second.paths.begin(), shape->second.paths.end(),
                                                  path) != shape->second.paths.end();
    };
    std::erase_if(kept_,
                  [&](const auto& entry) { return !wanted_at(entry.first.first, entry.first.second); });
    // This screen's first, in its order, then the other shapes'.
    std::vector<std::pair<std::string, PictureFit>> wanted;
    const auto want = [&](const Ahead& ahead) {
        for (const std::string& path : ahead.paths)
            if (!IsFresh(path, ahead.fit.ShownRows(DepthMapSide)))
                wanted.emplace_back(path, ahead.fit);
    };
    want(ahead_.at(fit_.ShownRows(DepthMapSide)));
    for (const auto& [shown_rows, ahead] : ahead_)
        if (shown_rows != fit_.ShownRows(DepthMapSide))
            want(ahead);
    if (wanted.empty())
        return;

    // The work under way goes on while it is making everything still wanted.
    if (batch_ && !batch_->finished.load()) {
        const bool covers = std::all_of(wanted.begin(), wanted.end(), [this](const auto& item) {
            return std::any_of(batch_->slots.begin(), batch_->slots.end(), [&item](const Slot& slot) {
                return slot.path == item.first &&
                       slot.fit.ShownRows(DepthMapSide) == item.second.ShownRows(DepthMapSide) &&
                       slot.state.load() != Harvested;
            });
        });
        if (covers)
            return;
    }
    if (batch_) {
        batch_->abandoned = true;
        retired_.emplace_back(std::move(batch_), std::move(work_));
    }
    batch_ = std::make_shared<Batch>(wanted);
    work_ =
        services_.StartInBackground([batch = batch_, &services = services_] { RunBatch(*batch, services); });
    if (!work_)
        batch_.reset(); // no background work here: each map is made when the rain asks for it
}

} // namespace sorvane
