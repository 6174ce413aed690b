#pragma once

// The formats a study figure can be written in, one row each. The figure
// options, their help, the man page, the completions, render's usage and the
// outputs all come from the table: a new format is its writer and its row in
// figure_formats.cpp (and, if it needs one, a Qt module in cli/CMakeLists.txt).

#include <QByteArray>
#include <QImage>

#include <optional>
#include <span>
#include <string_view>

#include "pendulum/cli/study_figure.h"

namespace pendulum {

struct FigureFormat {
    std::string_view name;    // "SVG", in the messages about its file
    std::string_view option;  // "--svg"
    std::string_view help;    // the option's help
    // The figure as the file's bytes, at the figure's size and aspect; nothing
    // when it cannot be encoded.
    std::optional<QByteArray> (*write)(const StudyFigure& figure);
};

// The formats, in the order their options are listed and their files written.
std::span<const FigureFormat> FigureFormats();

// The format of this option ("--svg"); nothing for any other option.
const FigureFormat* FigureFormatOfOption(std::string_view option);

// A study figure in pixels, as the PNG holds it.
QImage StudyFigureImage(const StudyFigure& figure);

// An image as a PNG file's bytes; nothing when it cannot be encoded.
std::optional<QByteArray> PngBytes(const QImage& image);

}  // namespace pendulum
