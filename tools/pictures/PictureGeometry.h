#pragma once
// Sizes and layout of the generated pictures, shared by the generator and the tests that read the
// pictures back.
namespace zelpictures
{
constexpr int iconSize = 128;

constexpr int meterWidth = 280;
constexpr int meterFrameHeight = 12;
constexpr int meterFrames = 101;

constexpr int routingWidth = 704;
constexpr int routingFrameHeight = 224;
constexpr int routingFrames = 3;

struct Box
{
    int x, y, w, h;
    int centreX() const { return x + w / 2; }
    int centreY() const { return y + h / 2; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

// Boxes of one routing frame (frame-relative coordinates), in the order of RoutingBox.
enum RoutingBox
{
    out1,
    out2,
    flt1,
    flt2,
    flt3,
    amp1,
    amp2,
    routingBoxCount
};

constexpr int routingBoxW = 112;
constexpr int routingBoxH = 56;
constexpr int routingTopRow = 60;
constexpr int routingBottomRow = 152;
constexpr int routingColumnX[4] = {16, 208, 400, 576};

constexpr Box routingBoxes[routingBoxCount] = {
    {routingColumnX[0], routingTopRow, routingBoxW, routingBoxH},    // OUT 1
    {routingColumnX[0], routingBottomRow, routingBoxW, routingBoxH}, // OUT 2
    {routingColumnX[1], routingTopRow, routingBoxW, routingBoxH},    // FLT 1
    {routingColumnX[1], routingBottomRow, routingBoxW, routingBoxH}, // FLT 2
    {routingColumnX[2], routingTopRow, routingBoxW, routingBoxH},    // FLT 3
    {routingColumnX[3], routingTopRow, routingBoxW, routingBoxH},    // AMP 1
    {routingColumnX[3], routingBottomRow, routingBoxW, routingBoxH}, // AMP 2
};

// The serial frame draws its chain in one row: OUT 1, FLT 1, FLT 2, FLT 3, AMP 1; the three filters
// share the room between the oscillator and amplifier columns evenly.
constexpr int routingSerialFilterX[3] = {156, 296, 436};

/** A box as frame `frame` draws it. */
constexpr Box routingBox (int frame, RoutingBox b)
{
    if (frame == 0 && b >= flt1 && b <= flt3)
        return {routingSerialFilterX[b - flt1], routingTopRow, routingBoxW, routingBoxH};
    return routingBoxes[b];
}
} // namespace zelpictures
