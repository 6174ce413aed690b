// The companion view beside the window's image: the pendulum swinging with
// the drive's torque, theta and omega against time with the Poincare
// section's instants, a replay of the last run's sampled steps, and the named
// regimes that fill the fields. Its model is the window's own, in the module
// this page loads for itself beside the run's Worker: it keeps the steps the
// frames bring, follows the run, replays it and draws each view as shapes at
// the canvas's size. This file paints the shapes, shows the status and passes
// the controls on; it holds no number of the views' own.
"use strict";

// eslint-disable-next-line no-unused-vars
const PendulumCompanion = (() => {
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

    // A module of the page's own: the run's is busy in its Worker, and may be
    // ended by Escape.
    let module = null;
    const moduleLoaded = createPendulumModule({}).then((loaded) => {
        module = loaded;
    });
    let running = false;
    let playing = false;
    let lastTick = 0;
    let drawPending = false;
    // Scrolled out of sight (below the window's image on a small screen),
    // the view draws nothing during a run and catches up when it shows.
    let inSight = true;

    // The model's view as it stands, painted, with the status and controls.
    function Show() {
        const shown = JSON.parse(module.UTF8ToString(
            module._pendulum_companion_view(swing.width, swing.height, thetaChart.width, thetaChart.height)));
        PendulumDrawing.Paint(swing, shown.swing);
        PendulumDrawing.Paint(thetaChart, shown.theta);
        PendulumDrawing.Paint(omegaChart, shown.omega);
        status.textContent = shown.status;
        if (shown.step === null)
            delete view.dataset.step;
        else
            view.dataset.step = String(shown.step);
        playButton.disabled = !shown.replayable;
        slider.disabled = !shown.replayable;
        playButton.textContent = shown.playing ? "Pause" : "Play";
        slider.value = String(shown.slider);
        playing = shown.playing;
        view.dataset.playing = String(shown.playing);
    }

    function Tick(now) {
        if (!playing)
            return;
        module._pendulum_companion_advance((now - lastTick) / 1000);
        lastTick = now;
        Show();
        if (playing)
            requestAnimationFrame(Tick);
    }

    // While a run goes on: the latest sampled step, once per display frame.
    function FollowLatest() {
        drawPending = false;
        if (running && inSight)
            Show();
    }

    return {
        // The module's table, and how a regime reaches the fields. Resolves
        // once the view can take a run.
        async Init(table, fillFields) {
            await moduleLoaded;
            slider.max = String(table.sliderSteps);
            speedBox.replaceChildren(...table.speeds.map((speed) => {
                const option = document.createElement("option");
                option.value = String(speed);
                option.textContent = `${speed} x`;
                option.selected = speed === table.defaultSpeed;
                return option;
            }));
            regimeList.replaceChildren(...table.regimes.map((regime, index) => {
                const button = document.createElement("button");
                button.textContent = regime.name;
                button.title = regime.behaviour;
                button.addEventListener("click", () => {
                    if (running)
                        return;
                    fillFields(regime.texts);
                    regimeNote.textContent = module.UTF8ToString(module._pendulum_companion_regime_note(index));
                });
                return button;
            }));
            playButton.addEventListener("click", () => {
                if (playing) {
                    module._pendulum_companion_pause();
                } else {
                    module._pendulum_companion_play();
                    lastTick = performance.now();
                    requestAnimationFrame(Tick);
                }
                Show();
            });
            slider.addEventListener("input", () => {
                module._pendulum_companion_slider(Number(slider.value));
                Show();
            });
            speedBox.addEventListener("change", () => {
                module._pendulum_companion_speed(Number(speedBox.value));
            });
            Show();
            new IntersectionObserver((entries) => {
                inSight = entries.some((entry) => entry.isIntersecting);
                if (inSight && running && !drawPending) {
                    drawPending = true;
                    requestAnimationFrame(FollowLatest);
                }
            }).observe(view);
        },
        BeginRun() {
            running = true;
            module._pendulum_companion_begin();
            Show();
        },
        // A frame's new steps, three values each, and the run's drive once
        // its fields are read.
        Take(values, drive) {
            if (values.length > 0 || drive) {
                const pointer = module._malloc(Math.max(values.byteLength, 8));
                module.HEAPF64.set(values, pointer >> 3);
                module._pendulum_companion_take(pointer, values.length, drive ? 1 : 0, drive ? drive.frequency : 0,
                                                drive ? drive.amplitude : 0);
                module._free(pointer);
            }
            if (running && inSight && !drawPending) {
                drawPending = true;
                requestAnimationFrame(FollowLatest);
            }
        },
        EndRun() {
            running = false;
            module._pendulum_companion_end();
            Show();
        },
    };
})();
