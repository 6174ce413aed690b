#pragma once

// A main window that nobody watches, for the tests that only need a run on
// some canvas: the fields' texts it is given, the read-outs and the progress
// bar kept nowhere.

#include <string>
#include <utility>

#include "pendulum/run/run_window.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {

template <class Surface>
class UnwatchedWindow final : public RunWindow {
public:
    template <class... SurfaceArguments>
    explicit UnwatchedWindow(FieldTexts texts, SurfaceArguments&&... surface)
        : texts_(std::move(texts))
        , surface_(std::forward<SurfaceArguments>(surface)...)
    {}

    FieldTexts ReadFieldTexts() const override { return texts_; }
    std::string DecimalSeparator() const override { return "."; }
    PlotCanvas& Canvas() override { return surface_; }
    void RepaintReadout(Readout) override {}
    void SetReadoutText(Readout, const std::string&) override {}
    void SetProgressMinimum(int) override {}
    void SetProgressMaximum(int) override {}
    void SetProgressPosition(int) override {}

    const Surface& Drawn() const { return surface_; }

private:
    FieldTexts texts_;
    Surface surface_;
};

}  // namespace pendulum
