/*
 * Turns drawing calls into plain values that a test can compare and print. RecordingCanvas appends
 * one CanvasOperation per call, built by the same helper functions a test can use to write its
 * expected list, so both sides fill the fields alike. Nothing is drawn and no current pen or
 * position is tracked: a line holds only its end point, and its start and colour follow from
 * earlier entries.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pendulum/plot/plot_canvas.h"

namespace pendulum {

// One call on a canvas, as the frame's operation table lists it.
struct CanvasOperation {
    // The order is also the index into kNames in operator<<, so a new kind needs its name at the
    // same place there.
    enum class Kind { SetPenColor, SetBrushColor, MovePenTo, LineTo, DrawTextAt, SetPixel };

    Kind kind = Kind::SetPixel;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string text;
    Rgb color;

    // Compares every field, including those a kind does not use; these must keep their zero or
    // empty values, or equal calls would compare unequal.
    friend bool operator==(const CanvasOperation&, const CanvasOperation&) = default;
};

inline CanvasOperation PenColor(Rgb color) { return {CanvasOperation::Kind::SetPenColor, 0, 0, {}, color}; }
inline CanvasOperation BrushColor(Rgb color) { return {CanvasOperation::Kind::SetBrushColor, 0, 0, {}, color}; }
inline CanvasOperation MoveTo(std::int32_t x, std::int32_t y)
{
    return {CanvasOperation::Kind::MovePenTo, x, y, {}, {}};
}
inline CanvasOperation Line(std::int32_t x, std::int32_t y) { return {CanvasOperation::Kind::LineTo, x, y, {}, {}}; }
inline CanvasOperation Text(std::int32_t x, std::int32_t y, std::string text)
{
    return {CanvasOperation::Kind::DrawTextAt, x, y, std::move(text), {}};
}

inline std::ostream& operator<<(std::ostream& out, const CanvasOperation& op)
{
    static const char* const kNames[] = {"SetPenColor", "SetBrushColor", "MovePenTo",
                                         "LineTo",      "DrawTextAt",    "SetPixel"};
    out << kNames[static_cast<int>(op.kind)] << "(";
    switch (op.kind) {
    case CanvasOperation::Kind::SetPenColor:
    case CanvasOperation::Kind::SetBrushColor:
        // The int conversions make the channels print as numbers even if their type is a byte,
        // which a stream would write as a character.
        return out << int(op.color.red) << "," << int(op.color.green) << "," << int(op.color.blue) << ")";
    case CanvasOperation::Kind::DrawTextAt:
        return out << op.x << ", " << op.y << ", \"" << op.text << "\")";
    default:
        return out << op.x << ", " << op.y << ")";
    }
}

// A canvas that keeps the calls made on it, in order.
class RecordingCanvas final : public PlotCanvas {
public:
    std::vector<CanvasOperation> operations;

    void SetPenColor(Rgb color) override { operations.push_back(PenColor(color)); }
    void SetBrushColor(Rgb color) override { operations.push_back(BrushColor(color)); }
    void MovePenTo(std::int32_t x, std::int32_t y) override { operations.push_back(MoveTo(x, y)); }
    void LineTo(std::int32_t x, std::int32_t y) override { operations.push_back(Line(x, y)); }
    void DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text) override
    {
        // Copies the characters, because the view may not outlive the call while the recorded
        // operation does.
        operations.push_back(Text(x, y, std::string(text)));
    }
    void SetPixel(std::int32_t x, std::int32_t y, Rgb color) override
    {
        operations.push_back({CanvasOperation::Kind::SetPixel, x, y, {}, color});
    }
};

}  // namespace pendulum
