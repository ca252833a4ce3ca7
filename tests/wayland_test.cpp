// Tests of the Wayland window's arithmetic, without a compositor: what each of the two shared-memory
// buffers lacks and what a commit damages, where each output's part of the rain lies and at what
// density it draws, and which scale and buffer size a surface takes. The window's decisions are
// tested in wayland_plans_test.cpp.
#include "platform/wayland/ShmBuffers.h"
#include "platform/wayland/SurfaceScale.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace sorvane {

namespace {

using Rects = std::vector<Rect>;

// A frame: the buffer written, what was copied into it, what the commit damaged.
struct Expected {
    std::array<bool, 2> held;
    Rects changed_before; // what the canvas changed before the frame is asked for
    std::optional<std::size_t> buffer;
    Rects copy;
    Rects damage;
};

TEST(BufferDamage, EachBufferGetsWhatChangedSinceItWasLastWrittenAndEachCommitWhatChangedSinceTheLast)
{
    const Rect whole{0, 0, 64, 32}, a{0, 0, 16, 16}, b{16, 16, 16, 16}, c{32, 0, 16, 16};
    const std::vector<Expected> frames = {
        // New buffers: the first takes the whole canvas.
        {{false, false}, {}, 0, {whole}, {whole}},
        // Nothing changed: no frame.
        {{true, false}, {}, std::nullopt, {}, {}},
        // The first still held: the second, which still lacks everything, takes it all.
        {{true, false}, {a}, 1, {whole}, {a}},
        // The first is free again: it lacks only what changed since it was written.
        {{false, true}, {b}, 0, {a, b}, {b}},
        // Both held: the change waits...
        {{true, true}, {c}, std::nullopt, {}, {}},
        // ...and goes with the next frame, on the buffer that lacks b and c.
        {{true, false}, {}, 1, {b, c}, {c}},
    };
    BufferDamage damage;
    damage.Reset(whole.width, whole.height);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Expected& expected = frames[i];
        damage.Changed(expected.changed_before);
        const std::optional<BufferDamage::Frame> frame = damage.TakeFrame(expected.held);
        ASSERT_EQ(frame.has_value(), expected.buffer.has_value()) << "frame " << i;
        if (!frame)
            continue;
        EXPECT_EQ(frame->buffer, *expected.buffer) << "frame " << i;
        EXPECT_EQ(frame->copy, expected.copy) << "frame " << i;
        EXPECT_EQ(frame->damage, expected.damage) << "frame " << i;
    }
    EXPECT_TRUE(damage.Shown());
}

TEST(BufferDamage, NewBuffersAtANewSizeLackTheWholeCanvas)
{
    BufferDamage damage;
    damage.Reset(64, 32);
    ASSERT_TRUE(damage.TakeFrame({false, false}));
    damage.Changed(Rects{{0, 0, 16, 16}});
    damage.Reset(100, 50);
    const auto frame = damage.TakeFrame({false, false});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->copy, (Rects{{0, 0, 100, 50}}));
    EXPECT_EQ(frame->damage, (Rects{{0, 0, 100, 50}}));
}

TEST(PickSurfaceScale, AFractionalScaleWinsAndTakesAViewport)
{
    struct Case {
        std::uint32_t fractional_120;
        int integer_scale;
        double buffer_scale;
        int set_buffer_scale;
        bool viewport;
    };
    for (const Case& c : std::vector<Case>{
             {0, 1, 1.0, 1, false},
             {0, 2, 2.0, 2, false},
             {0, 0, 1.0, 1, false}, // not told yet
             {180, 2, 1.5, 1, true},
             {120, 2, 1.0, 1, true},
             {150, 1, 1.25, 1, true},
         }) {
        const SurfaceScale scale = PickSurfaceScale(c.fractional_120, c.integer_scale);
        EXPECT_DOUBLE_EQ(scale.buffer_scale, c.buffer_scale) << c.fractional_120 << " " << c.integer_scale;
        EXPECT_EQ(scale.integer_scale, c.set_buffer_scale) << c.fractional_120 << " " << c.integer_scale;
        EXPECT_EQ(scale.viewport, c.viewport) << c.fractional_120 << " " << c.integer_scale;
    }
}

TEST(BufferSize, IsTheSurfaceTimesItsScaleRoundedToTheNearest)
{
    EXPECT_EQ(BufferSize(1280, 720, PickSurfaceScale(0, 2)), std::make_pair(2560, 1440));
    EXPECT_EQ(BufferSize(1707, 960, PickSurfaceScale(180, 2)), std::make_pair(2561, 1440));
    EXPECT_EQ(BufferSize(1365, 768, PickSurfaceScale(150, 1)), std::make_pair(1706, 960));
    EXPECT_EQ(BufferSize(1280, 720, PickSurfaceScale(0, 1)), std::make_pair(1280, 720));
    // Halves away from zero, as the fractional-scale protocol asks: 1229 x 1.5 = 1843.5.
    EXPECT_EQ(BufferSize(1229, 691, PickSurfaceScale(180, 1)), std::make_pair(1844, 1037));
    EXPECT_EQ(BufferSize(1097, 617, PickSurfaceScale(210, 1)), std::make_pair(1920, 1080));
    EXPECT_EQ(BufferSize(999, 333, PickSurfaceScale(60, 1)), std::make_pair(500, 167));
}

} // namespace
} // namespace sorvane
