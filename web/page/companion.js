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

    // The shapes of a drawing (DrawingJson), each as it says: angles
    // counter-clockwise on the screen, as a canvas's are clockwise.
    function Paint(canvas, shapes) {
        const context = canvas.getContext("2d");
        context.save();
        for (const shape of shapes) {
            const p = shape.points;
            context.fillStyle = shape.color;
            context.strokeStyle = shape.color;
            context.lineWidth = shape.lineWidth;
            context.lineCap = shape.roundCaps ? "round" : "butt";
            context.setLineDash(shape.dashed ? [4, 3] : []);
            switch (shape.kind) {
            case "fillRect":
                context.fillRect(p[0], p[1], p[2] - p[0], p[3] - p[1]);
                break;
            case "strokeRect":
                context.strokeRect(p[0] + 0.5, p[1] + 0.5, p[2] - p[0], p[3] - p[1]);
                break;
            case "polyline":
            case "polygon":
                context.beginPath();
                context.moveTo(p[0], p[1]);
                for (let i = 2; i + 1 < p.length; i += 2)
                    context.lineTo(p[i], p[i + 1]);
                if (shape.kind === "polygon") {
                    context.closePath();
                    context.fill();
                } else {
                    context.stroke();
                }
                break;
            case "disc":
            case "circle":
                context.beginPath();
                context.arc(p[0], p[1], shape.radius, 0, 2 * Math.PI);
                if (shape.kind === "disc")
                    context.fill();
                else
                    context.stroke();
                break;
            case "arc":
                context.beginPath();
                context.arc(p[0], p[1], shape.radius, -shape.startAngle, -(shape.startAngle + shape.spanAngle),
                            shape.spanAngle > 0);
                context.stroke();
                break;
            case "text":
                context.font = `${shape.fontPixels}px 'DejaVu Sans', sans-serif`;
                context.textAlign = shape.anchor.endsWith("Right") ? "right" : "left";
                context.textBaseline = shape.anchor.startsWith("top") ? "top" : "bottom";
                context.fillText(shape.text, p[0], p[1]);
                break;
            case "clip":
                context.save();
                context.beginPath();
                context.rect(p[0], p[1], p[2] - p[0], p[3] - p[1]);
                context.clip();
                break;
            case "unclip":
                context.restore();
                break;
            case "dots":
                for (let i = 0; i + 1 < p.length; i += 2)
                    context.fillRect(p[i] - shape.lineWidth / 2, p[i + 1] - shape.lineWidth / 2, shape.lineWidth,
                                     shape.lineWidth);
                break;
            }
        }
        context.restore();
    }

    // The model's view as it stands, painted, with the status and controls.
    function Show() {
        const shown = JSON.parse(module.UTF8ToString(
            module._pendulum_companion_view(swing.width, swing.height, thetaChart.width, thetaChart.height)));
        Paint(swing, shown.swing);
        Paint(thetaChart, shown.theta);
        Paint(omegaChart, shown.omega);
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
