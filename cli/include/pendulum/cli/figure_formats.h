#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

#include "pendulum/cli/study_figure.h"

namespace pendulum {

// A study figure as the bytes of a file. The three show the same picture at
// the figure's size and aspect: the PNG in its pixels, the SVG with the same
// pixel measures, the PDF on a page of that size at 96 pixels per inch.
QImage StudyFigureImage(const StudyFigure& figure);
QByteArray StudyFigureSvg(const StudyFigure& figure);
QByteArray StudyFigurePdf(const StudyFigure& figure);

// An image as a PNG file's bytes; nothing when it cannot be encoded.
std::optional<QByteArray> PngBytes(const QImage& image);

}  // namespace pendulum
