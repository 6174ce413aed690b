// The companion view beside the window's image: the pendulum swinging with
// the drive's torque, theta and omega against time with the Poincare
// section's instants, a replay of the last run's sampled steps, and the named
// regimes that fill the fields. page.js hands it the steps each frame brings
// and the module's table of regimes, speeds and chart spans.
"use strict";

// eslint-disable-next-line no-unused-vars
const PendulumCompanion = (() => {
    const kTimeStep = 0.0001;
    // Enough steps to replay any run of a few hours' plotting; a run that
    // samples more keeps none, as the window does, and is only followed.
    const kMostKeptSteps = 4000000;
    // More than a chart's 300-odd columns can show.
    const kMostChartPoints = 800;
    const kOmegaRangeStep = 0.5;
    const kSliderSteps = 1000;
    const kArmShare = 0.38;
    const kTorqueForWholeArc = 2;
    const kWholeArc = (120 * Math.PI) / 180;
    const kColors = {
        background: "#fff", ink: "#000", grid: "rgb(210, 210, 210)", arm: "rgb(64, 64, 64)", bob: "rgb(128, 0, 0)",
        drive: "rgb(0, 112, 192)", theta: "rgb(0, 0, 0)", omega: "rgb(0, 120, 60)", section: "rgb(255, 0, 0)",
    };

    const view = document.getElementById("companion");
    const swing = document.getElementById("swing");
    const thetaChart = document.getElementById("thetaChart");
    const omegaChart = document.getElementById("omegaChart");
    const playButton = document.getElementById("playButton");
    const slider = document.getElementById("positionSlider");
    const speedBox = document.getElementById("speedBox");
    const status = document.getElementById("companionStatus");
    const regimeList = document.getElementById("regimeList");
    const regimeNote = document.getElementById("regimeNote");

    let config = { regimes: [], speeds: [1], defaultSpeed: 1, chartDrivePeriods: 8, chartSpanWithoutDrive: 60 };
    let fillFields = null;
    let running = false;
    // The run's sampled steps: step number, theta wrapped as the plot has
    // it, omega.
    let steps = [];
    let thetas = [];
    let omegas = [];
    let kept = true;
    let latest = null;
    let largestOmega = 0;
    let drive = null;
    const clock = { start: 0, end: 0, position: 0, speed: 1, playing: false };
    let lastTick = 0;
    let drawPending = false;
    // Scrolled out of sight (below the window's image on a small screen),
    // the view draws nothing during a run and catches up when it shows.
    let inSight = true;

    const Time = (step) => step * kTimeStep;

    // The last kept step at or before the time, or the first.
    function KeptStepAt(time) {
        let low = 0;
        let high = steps.length;
        while (low < high) {
            const middle = (low + high) >> 1;
            if (Time(steps[middle]) <= time)
                low = middle + 1;
            else
                high = middle;
        }
        return Math.max(0, low - 1);
    }

    function DrivePeriod() {
        return drive && drive.frequency !== 0 && Number.isFinite(drive.frequency)
            ? (2 * Math.PI) / Math.abs(drive.frequency) : null;
    }

    function DrawSwing(instant) {
        const context = swing.getContext("2d");
        const { width, height } = swing;
        context.fillStyle = kColors.background;
        context.fillRect(0, 0, width, height);
        const cx = width / 2;
        const cy = height / 2;
        const arm = kArmShare * Math.min(width, height);
        context.strokeStyle = kColors.grid;
        context.setLineDash([4, 3]);
        context.lineWidth = 1;
        context.beginPath();
        context.arc(cx, cy, arm, 0, 2 * Math.PI);
        context.stroke();
        context.setLineDash([]);
        context.font = "12px 'DejaVu Sans', sans-serif";
        context.fillStyle = kColors.ink;
        if (!instant) {
            context.fillText('No sampled steps to show: press "Run".', 8, 18);
            return;
        }
        // The drive's torque: an arrow along an arc from straight down, the
        // way it turns theta, as long as it is strong.
        const span = Math.max(-1, Math.min(1, instant.torque / kTorqueForWholeArc)) * kWholeArc;
        const radius = 0.55 * arm;
        if (Math.abs(span) > 0.02) {
            const down = Math.PI / 2;
            const end = down - span;
            context.strokeStyle = kColors.drive;
            context.lineWidth = 3;
            context.beginPath();
            context.arc(cx, cy, radius, down, end, span > 0);
            context.stroke();
            const tip = [cx + radius * Math.cos(end), cy + radius * Math.sin(end)];
            const sense = span > 0 ? -1 : 1;
            const along = [-Math.sin(end) * sense, Math.cos(end) * sense];
            const across = [along[1], -along[0]];
            context.fillStyle = kColors.drive;
            context.beginPath();
            context.moveTo(tip[0] + along[0] * 9, tip[1] + along[1] * 9);
            context.lineTo(tip[0] + across[0] * 5.4, tip[1] + across[1] * 5.4);
            context.lineTo(tip[0] - across[0] * 5.4, tip[1] - across[1] * 5.4);
            context.closePath();
            context.fill();
        }
        // Theta 0 hangs down; a growing theta moves the bob right, as in the
        // phase plot.
        const bob = [cx + arm * Math.sin(instant.theta), cy + arm * Math.cos(instant.theta)];
        context.strokeStyle = kColors.arm;
        context.lineWidth = 3;
        context.lineCap = "round";
        context.beginPath();
        context.moveTo(cx, cy);
        context.lineTo(bob[0], bob[1]);
        context.stroke();
        context.fillStyle = kColors.bob;
        context.beginPath();
        context.arc(bob[0], bob[1], 0.08 * arm, 0, 2 * Math.PI);
        context.fill();
        context.fillStyle = kColors.ink;
        context.beginPath();
        context.arc(cx, cy, 4, 0, 2 * Math.PI);
        context.fill();
        context.fillText(`t = ${instant.time.toFixed(2)}`, 8, 16);
        context.fillText(`theta = ${instant.theta.toFixed(3)}`, 8, 31);
        context.fillText(`omega = ${instant.omega.toFixed(3)}`, 8, 46);
        context.fillStyle = kColors.drive;
        context.fillText(`drive A cos(phi) = ${instant.torque.toFixed(3)} (A = ${drive.amplitude.toFixed(3)})`, 8,
                         height - 8);
    }

    // One quantity against time up to the instant shown, the section's
    // instants as red lines with a dot where the trace crosses them.
    function DrawChart(canvas, title, color, trace) {
        const context = canvas.getContext("2d");
        const { width, height } = canvas;
        context.fillStyle = kColors.background;
        context.fillRect(0, 0, width, height);
        context.font = "11px 'DejaVu Sans', sans-serif";
        context.fillStyle = kColors.ink;
        context.fillText(title, 6, 12);
        const plot = { left: 44, top: 18, right: width - 6, bottom: height - 6 };
        context.strokeStyle = kColors.grid;
        context.lineWidth = 1;
        context.strokeRect(plot.left + 0.5, plot.top + 0.5, plot.right - plot.left, plot.bottom - plot.top);
        if (!trace)
            return;
        const span = trace.to - trace.from;
        const range = trace.high - trace.low;
        const X = (t) => plot.left + (span > 0 ? (t - trace.from) / span : 1) * (plot.right - plot.left);
        const Y = (v) => plot.bottom - ((v - trace.low) / range) * (plot.bottom - plot.top);
        context.textAlign = "right";
        context.fillText(trace.high.toPrecision(3), plot.left - 4, plot.top + 9);
        context.fillText(trace.low.toPrecision(3), plot.left - 4, plot.bottom);
        context.textAlign = "left";
        context.beginPath();
        context.moveTo(plot.left, Y(0));
        context.lineTo(plot.right, Y(0));
        context.stroke();
        context.save();
        context.beginPath();
        context.rect(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);
        context.clip();
        context.strokeStyle = kColors.section;
        for (const [t] of trace.section) {
            context.beginPath();
            context.moveTo(Math.round(X(t)) + 0.5, plot.top);
            context.lineTo(Math.round(X(t)) + 0.5, plot.bottom);
            context.stroke();
        }
        // A jump of more than half the range is theta passing +-pi: the line
        // breaks there.
        context.strokeStyle = color;
        context.lineWidth = 1.5;
        context.beginPath();
        trace.points.forEach(([t, v], i) => {
            if (i === 0 || Math.abs(v - trace.points[i - 1][1]) > range / 2)
                context.moveTo(X(t), Y(v));
            else
                context.lineTo(X(t), Y(v));
        });
        context.stroke();
        context.fillStyle = kColors.section;
        for (const [t, v] of trace.section) {
            context.beginPath();
            context.arc(X(t), Y(v), 3.5, 0, 2 * Math.PI);
            context.fill();
        }
        context.restore();
    }

    function ShowNothing(why) {
        DrawSwing(null);
        DrawChart(thetaChart, "theta (rad), wrapped to (-pi, pi]", kColors.theta, null);
        DrawChart(omegaChart, "omega (rad per unit of time)", kColors.omega, null);
        status.textContent = why;
        delete view.dataset.step;
    }

    // The kept step at or before the time (the latest while a run goes on),
    // and the charts up to it.
    function ShowAt(time) {
        const index = KeptStepAt(time);
        const now = Time(steps[index]);
        const torque = drive.amplitude * Math.cos(drive.frequency * now);
        DrawSwing({ time: now, theta: thetas[index], omega: omegas[index], torque });
        const period = DrivePeriod();
        const from = now - (period ? config.chartDrivePeriods * period : config.chartSpanWithoutDrive);
        let first = KeptStepAt(from);
        if (Time(steps[first]) < from)
            ++first;
        const stride = Math.max(1, Math.floor((index + 1 - first) / kMostChartPoints));
        const theta = { from, to: now, low: -Math.PI, high: Math.PI, points: [], section: [] };
        const omegaRange = Math.max(kOmegaRangeStep, Math.ceil(largestOmega / kOmegaRangeStep) * kOmegaRangeStep);
        const omega = { from, to: now, low: -omegaRange, high: omegaRange, points: [], section: [] };
        for (let i = first; i < index; i += stride) {
            theta.points.push([Time(steps[i]), thetas[i]]);
            omega.points.push([Time(steps[i]), omegas[i]]);
        }
        theta.points.push([now, thetas[index]]);
        omega.points.push([now, omegas[index]]);
        if (period) {
            // Only instants the kept steps reach: a short run fills part of
            // the span.
            const reached = Math.max(from, Time(steps[0]));
            for (let k = Math.ceil(reached / period); k * period <= now; ++k) {
                const at = KeptStepAt(k * period);
                if (Time(steps[at]) < from)
                    continue;
                theta.section.push([k * period, thetas[at]]);
                omega.section.push([k * period, omegas[at]]);
            }
        }
        DrawChart(thetaChart, "theta (rad), wrapped to (-pi, pi]", kColors.theta, theta);
        DrawChart(omegaChart, "omega (rad per unit of time)", kColors.omega, omega);
        view.dataset.step = String(steps[index]);
        status.textContent = `t = ${clock.position.toFixed(2)} of the kept ${clock.start.toFixed(2)} to ` +
                             `${clock.end.toFixed(2)}, step ${steps[index]}`;
    }

    function UpdateControls() {
        const replayable = !running && kept && steps.length > 1;
        playButton.disabled = !replayable;
        slider.disabled = !replayable;
        playButton.textContent = clock.playing ? "Pause" : "Play";
        const length = clock.end - clock.start;
        slider.value = String(length > 0 ? Math.round(((clock.position - clock.start) / length) * kSliderSteps) : 0);
        view.dataset.playing = String(clock.playing);
    }

    function Tick(now) {
        if (!clock.playing)
            return;
        clock.position = Math.min(clock.end, clock.position + ((now - lastTick) / 1000) * clock.speed);
        lastTick = now;
        if (clock.position >= clock.end)
            clock.playing = false;
        ShowAt(clock.position);
        UpdateControls();
        if (clock.playing)
            requestAnimationFrame(Tick);
    }

    function Play() {
        if (playButton.disabled)
            return;
        if (clock.position >= clock.end)
            clock.position = clock.start;
        clock.playing = clock.start < clock.end;
        lastTick = performance.now();
        ShowAt(clock.position);
        UpdateControls();
        if (clock.playing)
            requestAnimationFrame(Tick);
    }

    function Pause() {
        clock.playing = false;
        UpdateControls();
    }

    function Reset() {
        clock.start = Time(steps[0]);
        clock.end = Time(steps[steps.length - 1]);
        clock.position = clock.end;
    }

    // While a run goes on: the latest sampled step, once per display frame.
    function FollowLatest() {
        drawPending = false;
        if (!running || !inSight)
            return;
        if (kept && steps.length > 0) {
            Reset();
            ShowAt(clock.end);
        } else if (latest) {
            DrawSwing({ time: Time(latest[0]), theta: latest[1], omega: latest[2],
                        torque: drive.amplitude * Math.cos(drive.frequency * Time(latest[0])) });
            view.dataset.step = String(latest[0]);
            status.textContent = `step ${latest[0]}: too many sampled steps to keep for a replay`;
        }
    }

    return {
        // The module's table, and how a regime reaches the fields.
        Init(table, fill) {
            config = table;
            fillFields = fill;
            clock.speed = config.defaultSpeed;
            speedBox.replaceChildren(...config.speeds.map((speed) => {
                const option = document.createElement("option");
                option.value = String(speed);
                option.textContent = `${speed} x`;
                option.selected = speed === config.defaultSpeed;
                return option;
            }));
            regimeList.replaceChildren(...config.regimes.map((regime) => {
                const button = document.createElement("button");
                button.textContent = regime.name;
                button.title = regime.behaviour;
                button.addEventListener("click", () => {
                    if (running)
                        return;
                    fillFields(regime.texts);
                    regimeNote.textContent = `${regime.name}: ${regime.behaviour}. Press "Run" to see it.`;
                });
                return button;
            }));
            playButton.addEventListener("click", () => (clock.playing ? Pause() : Play()));
            slider.addEventListener("input", () => {
                clock.position = clock.start + ((clock.end - clock.start) * Number(slider.value)) / kSliderSteps;
                ShowAt(clock.position);
                UpdateControls();
            });
            speedBox.addEventListener("change", () => {
                clock.speed = Number(speedBox.value);
            });
            ShowNothing('Nothing to show: press "Run".');
            UpdateControls();
            new IntersectionObserver((entries) => {
                inSight = entries.some((entry) => entry.isIntersecting);
                if (inSight && running && !drawPending) {
                    drawPending = true;
                    requestAnimationFrame(FollowLatest);
                }
            }).observe(view);
        },
        BeginRun() {
            Pause();
            running = true;
            steps = [];
            thetas = [];
            omegas = [];
            kept = true;
            latest = null;
            largestOmega = 0;
            drive = null;
            ShowNothing("Running: no sampled step yet.");
            UpdateControls();
        },
        // A frame's new steps, three values each.
        Take(values, frameDrive) {
            if (frameDrive)
                drive = frameDrive;
            for (let i = 0; i + 2 < values.length; i += 3) {
                latest = [values[i], values[i + 1], values[i + 2]];
                largestOmega = Math.max(largestOmega, Math.abs(values[i + 2]));
                if (!kept)
                    continue;
                if (steps.length >= kMostKeptSteps) {
                    kept = false;
                    steps = [];
                    thetas = [];
                    omegas = [];
                    continue;
                }
                steps.push(values[i]);
                thetas.push(values[i + 1]);
                omegas.push(values[i + 2]);
            }
            if (running && inSight && latest && drive && !drawPending) {
                drawPending = true;
                requestAnimationFrame(FollowLatest);
            }
        },
        EndRun() {
            running = false;
            if (!drive || !latest)
                ShowNothing("The last run sampled no step.");
            else if (!kept)
                ShowNothing("The last run sampled too many steps to keep: nothing to replay.");
            else {
                Reset();
                ShowAt(clock.end);
            }
            UpdateControls();
        },
    };
})();
