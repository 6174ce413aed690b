/*
 * Gives out read-only views of two word tables, included into an unnamed namespace here.
 */
#include "pendulum/sim/circle_constants.h"

namespace pendulum {
namespace {
#include "sine_cosine_tables.inc"
}  // namespace

std::span<const std::uint64_t> TwoOverPiWords() { return kTwoOverPiBits; }

std::span<const std::uint64_t> HalfPiTableWords() { return kPiOverTwoBits; }

}  // namespace pendulum
