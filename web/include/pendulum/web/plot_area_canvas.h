#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pendulum/plot/plot_canvas.h"

namespace pendulum {

// Where the glyphs of a text come from: the page draws them with the
// browser's fonts, so the canvas asks for their width and their ink.
class TextInk {
public:
    virtual ~TextInk() = default;
    // The width of the text's cells in pixels.
    virtual std::int32_t Width(std::string_view text) = 0;
    // The glyphs of the text, width x kTextCellHeight bytes row by row,
    // nonzero where they put ink (in the font colour, black).
    virtual void Draw(std::string_view text, std::int32_t width, std::span<std::uint8_t> ink) = 0;
};

// A PlotCanvas that holds only the plotting area: opaque RGBA pixels of the
// yellow rectangle with its black border and whatever runs drew on it, in the
// window's client coordinates. What falls outside the area is clipped. Lines
// take the same pixels as on the desktop's raster.
class PlotAreaCanvas final : public PlotCanvas {
public:
    explicit PlotAreaCanvas(TextInk& textInk);

    // The area as before any run ("Clear").
    void Clear();
    // Takes over pixels that an earlier canvas showed; ignored unless they
    // are a whole area.
    void Adopt(std::span<const std::uint8_t> pixels);
    // kPlotArea.width x kPlotArea.height pixels, 4 bytes each, row by row.
    std::span<const std::uint8_t> Pixels() const { return pixels_; }

    // What changed since the last ForgetChanges: the indices of the pixels
    // set (a pixel set twice is listed twice), unless AllChanged, when there
    // were too many to be worth listing, or the whole area was replaced.
    bool AllChanged() const { return allChanged_; }
    std::span<const std::uint32_t> ChangedPixels() const { return changed_; }
    void ForgetChanges()
    {
        changed_.clear();
        allChanged_ = false;
    }

    struct TextCell {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;

        friend bool operator==(const TextCell&, const TextCell&) = default;
    };
    // The places of the text cells drawn since the last Clear, in client
    // coordinates.
    const std::vector<TextCell>& TextCells() const { return textCells_; }

    void SetPenColor(Rgb color) override { pen_ = color; }
    void SetBrushColor(Rgb color) override { brush_ = color; }
    void MovePenTo(std::int32_t x, std::int32_t y) override;
    void LineTo(std::int32_t x, std::int32_t y) override;
    void DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text) override;
    void SetPixel(std::int32_t x, std::int32_t y, Rgb color) override;

private:
    void Put(std::int64_t areaX, std::int64_t areaY, Rgb color);

    TextInk& textInk_;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint32_t> changed_;
    bool allChanged_ = true;
    std::vector<TextCell> textCells_;
    std::vector<std::uint8_t> ink_;
    Rgb pen_ = kBlack;
    Rgb brush_ = kWhite;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};

}  // namespace pendulum
