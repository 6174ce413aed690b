/*
 * Runs RunSimulation against a fake window and checks what reaches the canvas, the read-outs and
 * the progress bar, and in which order. FakeWindow and its nested canvas append to one event list,
 * so drawing and control updates can be compared by position. The ShortRun fixture cuts the run to
 * 1000 steps, collects sampled reports through the record's callback and turns a RunError into its
 * message. Tests set up the window first and look at events and record after the run. Expected
 * frames come from DrawPlotFrame itself, so what is tested is where frames occur, not how they
 * look.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pendulum/plot/plot_frame.h"
#include "pendulum/run/real_to_text.h"
#include "pendulum/run/run_simulation.h"
#include "tests/support/recording_canvas.h"

namespace pendulum {
namespace {

// A window that records, in one stream, what a run does to the canvas and
// to the controls, and what each read-out would show on screen: the text it
// held when it was last repainted.
class FakeWindow final : public RunWindow {
public:
    // One struct serves all kinds, and fields a kind does not use keep fixed values, so two
    // streams can be compared field by field.
    struct Event {
        enum class Kind { Canvas, Repaint, SetText, ProgressMinimum, ProgressMaximum, ProgressPosition };
        Kind kind = Kind::Canvas;
        CanvasOperation operation;  // for Canvas
        // Has a meaning for Repaint and SetText; progress events carry Omega as a filler.
        Readout readout = Readout::Omega;
        std::string text;  // for SetText
        int value = 0;     // for the progress bar
    };

    FieldTexts texts = DefaultFieldTexts();
    std::string separator = ".";
    std::vector<Event> events;

    // Appends the control events. Canvas events come in through LoggingCanvas::Record, into the
    // same list.
    void Add(Event::Kind kind, Readout readout, std::string text = {}, int value = 0)
    {
        Event event;
        event.kind = kind;
        event.readout = readout;
        event.text = std::move(text);
        event.value = value;
        events.push_back(std::move(event));
    }
    // The text last set, indexed by the Readout value: 0 is omega, 1 is theta. It counts as shown
    // once a repaint picks it up.
    std::string readoutText[2] = {"     ", "     "};
    std::vector<std::string> shownOmega;  // what the omega read-out showed at each repaint

    FieldTexts ReadFieldTexts() const override { return texts; }
    std::string DecimalSeparator() const override { return separator; }
    PlotCanvas& Canvas() override { return canvas_; }
    // Takes the text held at this moment. A text set afterwards stays invisible until the next
    // repaint, which is how the tests see the lag.
    void RepaintReadout(Readout readout) override
    {
        Add(Event::Kind::Repaint, readout);
        if (readout == Readout::Omega)
            shownOmega.push_back(readoutText[0]);
    }
    // Stores the text without touching shownOmega, since setting a text does not repaint it here.
    void SetReadoutText(Readout readout, const std::string& text) override
    {
        Add(Event::Kind::SetText, readout, text);
        readoutText[static_cast<int>(readout)] = text;
    }
    void SetProgressMinimum(int minimum) override { Add(Event::Kind::ProgressMinimum, Readout::Omega, {}, minimum); }
    void SetProgressMaximum(int maximum) override { Add(Event::Kind::ProgressMaximum, Readout::Omega, {}, maximum); }
    void SetProgressPosition(int position) override
    {
        Add(Event::Kind::ProgressPosition, Readout::Omega, {}, position);
    }

    std::vector<CanvasOperation> CanvasOperations() const
    {
        std::vector<CanvasOperation> operations;
        for (const Event& e : events)
            if (e.kind == Event::Kind::Canvas)
                operations.push_back(e.operation);
        return operations;
    }
    std::vector<int> Progress() const
    {
        std::vector<int> positions;
        for (const Event& e : events)
            if (e.kind == Event::Kind::ProgressPosition)
                positions.push_back(e.value);
        return positions;
    }
    int Count(Event::Kind kind) const
    {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; }));
    }
    int Pixels() const
    {
        const auto operations = CanvasOperations();
        return static_cast<int>(std::count_if(operations.begin(), operations.end(), [](const CanvasOperation& op) {
            return op.kind == CanvasOperation::Kind::SetPixel;
        }));
    }

private:
    class LoggingCanvas final : public PlotCanvas {
    public:
        explicit LoggingCanvas(FakeWindow& window) : window_(window) {}
        void SetPenColor(Rgb color) override { Record(PenColor(color)); }
        void SetBrushColor(Rgb color) override { Record(BrushColor(color)); }
        void MovePenTo(std::int32_t x, std::int32_t y) override { Record(MoveTo(x, y)); }
        void LineTo(std::int32_t x, std::int32_t y) override { Record(Line(x, y)); }
        void DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text) override
        {
            // The view may not outlive the call, so the event keeps its own string.
            Record(Text(x, y, std::string(text)));
        }
        void SetPixel(std::int32_t x, std::int32_t y, Rgb color) override
        {
            Record({CanvasOperation::Kind::SetPixel, x, y, {}, color});
        }

    private:
        void Record(CanvasOperation operation)
        {
            Event event;
            event.kind = Event::Kind::Canvas;
            event.operation = std::move(operation);
            window_.events.push_back(std::move(event));
        }
        FakeWindow& window_;
    };
    // Holds a reference to this window and logs there, so a window is used in place: a copy's
    // canvas would still write to the original.
    LoggingCanvas canvas_{*this};
};

using Kind = FakeWindow::Event::Kind;

// Both canvases store the same CanvasOperation type, so this list can be compared directly with
// what a run logged.
std::vector<CanvasOperation> Frame(double scale)
{
    RecordingCanvas canvas;
    DrawPlotFrame(canvas, scale);
    return canvas.operations;
}

// 1000 steps, nothing omitted: points at steps 47, 94, ..., 987.
class ShortRun : public testing::Test {
protected:
    void SetUp() override
    {
        window.texts[6] = "1000";
        window.texts[7] = "0";
        // Called during the run; the copies kept here let a test compare the events with the
        // reports afterwards.
        record.onSampled = [this](const StepReport& report) { sampled.push_back(report); };
    }

    // The real fields' default texts with a comma, and the comma to read them.
    void UseCommaTexts()
    {
        // The separator is used to read the texts as well as to write the read-outs, so it has to
        // change together with them.
        window.separator = ",";
        window.texts[2] = "0,6666666";
        window.texts[4] = "2,00";
        window.texts[5] = "1,5";
    }

    // An empty result means that no RunError was thrown. Other exceptions pass through and fail
    // the test. Window and record keep what they had received up to the failure.
    std::string RunAndCatch()
    {
        try {
            RunSimulation(window, &record);
        } catch (const RunError& error) {
            return error.Message();
        }
        return {};
    }

    FakeWindow window;
    RunRecord record;
    std::vector<StepReport> sampled;
};

TEST_F(ShortRun, FrameThenStepsThenFrameAgain)
{
    ASSERT_EQ(RunAndCatch(), "");
    const auto operations = window.CanvasOperations();
    const auto frame = Frame(1);
    // Pins the frame's length, since the offsets of 45 in these tests rely on it.
    ASSERT_EQ(frame.size(), 45u);
    // Steps 0 to 1000 are both included, which gives 1001 brushes, and 1000 / 47 gives 21 points.
    // ASSERT, because the iterator arithmetic below needs this size.
    ASSERT_EQ(operations.size(), 45u + 1001u + 21u + 45u);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), operations.begin()));
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), operations.end() - 45));

    // Between the frames: a black brush on every step, a black pixel on
    // every sampled one, at the reported position.
    std::size_t point = 0;
    for (auto op = operations.begin() + 45; op != operations.end() - 45; ++op) {
        if (op->kind == CanvasOperation::Kind::SetPixel) {
            // Guards the indexing: one pixel more than there are reports would read past the end.
            ASSERT_LT(point, sampled.size());
            EXPECT_EQ(op->x, sampled[point].x);
            EXPECT_EQ(op->y, sampled[point].y);
            EXPECT_EQ(op->color, kBlack);
            ++point;
        } else {
            EXPECT_EQ(*op, BrushColor(kBlack));
        }
    }
    EXPECT_EQ(point, 21u);
    EXPECT_EQ(sampled.front().step, 47);
    EXPECT_EQ(sampled.back().step, 987);
    EXPECT_EQ(record.reportCount, 1001);
    EXPECT_EQ(record.sampledCount, 21);
}

TEST_F(ShortRun, ProgressRangeBeforeTheStepsAndEveryStepReported)
{
    ASSERT_EQ(RunAndCatch(), "");
    const auto minimum = std::find_if(window.events.begin(), window.events.end(),
                                      [](const auto& e) { return e.kind == Kind::ProgressMinimum; });
    ASSERT_NE(minimum, window.events.end());
    EXPECT_EQ(minimum->value, 0);
    EXPECT_EQ((minimum + 1)->kind, Kind::ProgressMaximum);
    EXPECT_EQ((minimum + 1)->value, 100);
    EXPECT_EQ(minimum - window.events.begin(), 45);  // right after the first frame

    const auto progress = window.Progress();
    ASSERT_EQ(progress.size(), 1001u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // 1001 reports share the positions 0 to 100, so repeats are expected and a step back is not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(ShortRun, ReadoutsLagOneSampledStepBehind)
{
    // No number is written like this, so the first repaint can be recognised as showing the text
    // from before the run.
    window.readoutText[0] = "old  ";
    ASSERT_EQ(RunAndCatch(), "");
    // Each repaint shows the text of the previous sampled step; the first
    // shows what the read-out held before the run.
    ASSERT_EQ(window.shownOmega.size(), sampled.size());
    EXPECT_EQ(window.shownOmega[0], "old  ");
    for (std::size_t k = 1; k < sampled.size(); ++k)
        EXPECT_EQ(window.shownOmega[k], RealToText(sampled[k - 1].omega, ".")) << k;
    // Per sampled step: repaint omega, set omega, repaint theta, set theta.
    std::vector<Kind> kinds;
    for (const auto& e : window.events)
        if (e.kind == Kind::Repaint || e.kind == Kind::SetText)
            kinds.push_back(e.kind);
    // Two read-outs with two events each: 84 for the 21 sampled steps.
    ASSERT_EQ(kinds.size(), 4 * sampled.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], i % 2 == 0 ? Kind::Repaint : Kind::SetText);
    // The last values are set but not repainted again, as there are just as many omega repaints as
    // sampled steps.
    EXPECT_EQ(window.readoutText[0], RealToText(sampled.back().omega, "."));
    EXPECT_EQ(window.readoutText[1], RealToText(sampled.back().theta, "."));
}

TEST_F(ShortRun, CommaSeparatorReachesTheReadouts)
{
    UseCommaTexts();
    ASSERT_EQ(RunAndCatch(), "");
    EXPECT_EQ(window.readoutText[0], RealToText(sampled.back().omega, ","));
    // The comparison above would also pass for a value written without a separator.
    EXPECT_NE(window.readoutText[0].find(','), std::string::npos);
}

TEST_F(ShortRun, InvalidFieldDrawsNothing)
{
    window.texts[6] = "1000x";
    EXPECT_EQ(RunAndCatch(), "'1000x' is not a valid integer value");
    // The fields are read before the first frame is drawn, so a bad text leaves the canvas and the
    // controls untouched and the parameters unset.
    EXPECT_TRUE(window.events.empty());
    EXPECT_FALSE(record.parameters.has_value());
}

TEST_F(ShortRun, ZeroStepCountDrawsOneFrameThenFails)
{
    window.texts[6] = "0";
    EXPECT_EQ(RunAndCatch(), "Invalid floating point operation");
    // The failure comes after the first frame and before the progress range is set, and the frame
    // stays on the canvas.
    EXPECT_EQ(window.CanvasOperations(), Frame(1));
    EXPECT_EQ(window.Count(Kind::ProgressMinimum), 0);
    EXPECT_EQ(window.Count(Kind::ProgressPosition), 0);
}

TEST_F(ShortRun, NegativeStepCountDrawsTwoFramesOnly)
{
    window.texts[6] = "-5";
    EXPECT_EQ(RunAndCatch(), "");
    // No step runs and nothing fails, so the second frame directly follows the first, 90
    // operations in all.
    auto twoFrames = Frame(1);
    const auto second = Frame(1);
    twoFrames.insert(twoFrames.end(), second.begin(), second.end());
    EXPECT_EQ(window.CanvasOperations(), twoFrames);
    EXPECT_EQ(window.Count(Kind::ProgressPosition), 0);
    EXPECT_EQ(record.reportCount, 0);
}

TEST_F(ShortRun, EverythingOmittedRunsProgressButPlotsNothing)
{
    // As many steps omitted as there are in the run, so the points at 47 to 987 disappear. The
    // brush and the progress of each step remain.
    window.texts[7] = "1000";
    EXPECT_EQ(RunAndCatch(), "");
    EXPECT_EQ(window.Pixels(), 0);
    EXPECT_EQ(window.Count(Kind::Repaint), 0);
    EXPECT_EQ(window.Count(Kind::SetText), 0);
    EXPECT_EQ(window.Progress().back(), 100);
    EXPECT_EQ(window.CanvasOperations().size(), 45u + 1001u + 45u);
}

TEST_F(ShortRun, FailureMidRunKeepsWhatWasDrawnAndSkipsTheSecondFrame)
{
    // Undoes the fixture's short run, so the default step count applies again.
    window.texts = DefaultFieldTexts();
    window.texts[4] = "-0.0001";
    EXPECT_EQ(RunAndCatch(), "Invalid floating point operation");
    const auto operations = window.CanvasOperations();
    const auto frame = Frame(1);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), operations.begin()));
    EXPECT_EQ(operations.size(), 45u + 56u);  // brushes of steps 0..55; step 56 fails before its report
    EXPECT_EQ(window.Pixels(), 0);
    const auto progress = window.Progress();
    ASSERT_EQ(progress.size(), 56u);
    // Step 55 of the default count still shows as 0. With the fixture's 1000 steps it would be
    // past five percent.
    EXPECT_EQ(progress.back(), 0);
    // The record holds the state the failing step reached.
    ASSERT_TRUE(record.state.has_value());
    EXPECT_GT(record.state->omega, 9e16);
    EXPECT_EQ(record.reportCount, 56);
}

TEST_F(ShortRun, ParametersReadAlreadyRunAsTheirTexts)
{
    UseCommaTexts();
    ASSERT_EQ(RunAndCatch(), "");
    // Copies of the first run's results, to compare with the second.
    const std::vector<FakeWindow::Event> fromTexts = window.events;
    const std::vector<StepReport> sampledFromTexts = sampled;

    // Numbers where the texts were: the window's texts are no longer read,
    // but its separator still writes the read-outs.
    FakeWindow numbers;
    numbers.separator = ",";
    // Not a number, so reading the texts again would not give the first run's parameters.
    numbers.texts[0] = "not read";
    // Parsed from the same comma texts as the first run, so both runs start from equal numbers.
    RunParameters parameters = ReadRunParameters(window.texts, ",");
    // A record of its own, without the callback, so the second run does not add to `sampled`.
    RunRecord numbersRecord;
    RunSimulation(numbers, parameters, &numbersRecord);
    ASSERT_EQ(numbers.events.size(), fromTexts.size());
    for (std::size_t k = 0; k < fromTexts.size(); ++k) {
        // Separate checks name the field and the event at which the two streams part.
        EXPECT_EQ(numbers.events[k].kind, fromTexts[k].kind) << k;
        EXPECT_EQ(numbers.events[k].operation, fromTexts[k].operation) << k;
        EXPECT_EQ(numbers.events[k].text, fromTexts[k].text) << k;
        EXPECT_EQ(numbers.events[k].value, fromTexts[k].value) << k;
    }
    EXPECT_NE(numbers.readoutText[0].find(','), std::string::npos);
    ASSERT_TRUE(numbersRecord.parameters.has_value());
    // The text "1,5" from UseCommaTexts, read with the comma as its separator.
    EXPECT_EQ(numbersRecord.parameters->forceAmplitude, 1.5);
    EXPECT_EQ(numbersRecord.sampledCount, static_cast<std::int64_t>(sampledFromTexts.size()));
}

}  // namespace
}  // namespace pendulum
