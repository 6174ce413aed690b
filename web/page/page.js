// The window's behaviour in the page. The run works in a Worker (worker.js)
// so that the page stays responsive; what it draws and writes arrives as
// frames, at most one per display frame, and completely when it ends.
"use strict";

(() => {
    const client = document.getElementById("client");
    const stage = document.getElementById("stage");
    const windowBox = document.getElementById("windowBox");
    const errorBox = document.getElementById("errorBox");
    const errorText = document.getElementById("errorText");

    // The window's controls, built from the module's layout once the Worker
    // is up: the plotting area, the read-outs and the progress bar the run
    // shows its frames in, and the fields in reading order, as the run reads
    // them.
    let area = null;
    let areaContext = null;
    const readouts = { omega: null, theta: null };
    let progressFill = null;
    let fields = [];
    let worker = null;
    let running = false;
    let runStarted = 0;
    // The plotting area as the frames so far drew it: the first is whole, the
    // others mostly bring only the pixels that changed.
    let areaImage = null;
    // Escape reaches a running Worker through shared memory, which the page
    // has when it is served cross-origin isolated (scripts/web does that).
    // Without it, Escape ends the Worker and a new one takes the last frame.
    const stopFlag = self.crossOriginIsolated ? new Int32Array(new SharedArrayBuffer(4)) : null;

    // The decimal separator of the browser's language, as the window takes
    // the locale's.
    function DecimalSeparator() {
        try {
            const part = new Intl.NumberFormat(navigator.language)
                .formatToParts(1.5)
                .find((p) => p.type === "decimal");
            return part ? part.value : ".";
        } catch (e) {
            return ".";
        }
    }

    // What the frames brought since the screen was last brought up to date:
    // the rectangle of the area they changed, and the latest read-outs and
    // progress.
    let dirty = null;
    let shown = null;
    let paintPending = false;

    // Frames come as the run makes them; the screen shows them at most once
    // a display frame. Drawing each one as it came cost the page more than
    // the frames themselves when they came faster than it drew, and the run's
    // end then waited behind them.
    function ShowFrame(message) {
        if (message.steps)
            PendulumCompanion.Take(new Float64Array(message.steps), message.drive);
        if (message.pixels !== null) {
            areaImage = new ImageData(new Uint8ClampedArray(message.pixels), area.width, area.height);
            dirty = { left: 0, top: 0, right: area.width - 1, bottom: area.height - 1 };
        } else {
            // Pairs: a pixel's index and its four bytes as one word.
            const words = new Uint32Array(areaImage.data.buffer);
            const changes = new Uint32Array(message.changes);
            const width = area.width;
            let { left, top, right, bottom } = dirty || { left: width, top: area.height, right: -1, bottom: -1 };
            for (let i = 0; i < changes.length; i += 2) {
                const index = changes[i];
                words[index] = changes[i + 1];
                const x = index % width;
                const y = (index - x) / width;
                left = Math.min(left, x);
                right = Math.max(right, x);
                top = Math.min(top, y);
                bottom = Math.max(bottom, y);
            }
            if (right >= 0)
                dirty = { left, top, right, bottom };
        }
        shown = message;
        // The first frame, and one after "Clear", show at once: the page is
        // up, or cleared, once its area shows.
        if (message.pixels !== null)
            Paint();
        else if (!paintPending) {
            paintPending = true;
            requestAnimationFrame(() => {
                if (paintPending)
                    Paint();
            });
        }
    }

    function Paint() {
        paintPending = false;
        if (dirty)
            areaContext.putImageData(areaImage, 0, 0, dirty.left, dirty.top, dirty.right - dirty.left + 1,
                                     dirty.bottom - dirty.top + 1);
        dirty = null;
        if (!shown)
            return;
        readouts.omega.value = shown.omega;
        readouts.theta.value = shown.theta;
        const span = shown.progressMaximum - shown.progressMinimum;
        const share = span > 0 ? (shown.progressPosition - shown.progressMinimum) / span : 0;
        progressFill.style.width = Math.max(0, Math.min(1, share)) * 100 + "%";
        shown = null;
    }

    function ShowError(message) {
        errorText.textContent = message;
        if (!errorBox.open)
            errorBox.showModal();
    }

    function SetRunning(value) {
        running = value;
        document.body.style.cursor = value ? "progress" : "";
        for (const field of fields)
            field.readOnly = value;
    }

    // The run has ended: what it reached is kept for whoever looks (the
    // page's test among them), and a failure shows its message.
    function EndRun(result) {
        Paint();
        const milliseconds = performance.now() - runStarted;
        SetRunning(false);
        PendulumCompanion.EndRun();
        window.pendulumLastRun = Object.assign({ milliseconds }, result);
        document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
        if (result.error !== null)
            ShowError(result.error);
    }

    // Ids by which the page's style and its test know these two.
    const kElementIds = { plotArea: "plotArea", progressBar: "progressBar" };

    function CreateElement(control) {
        switch (control.kind) {
        case "label": {
            const label = document.createElement("div");
            label.className = "label " + control.flow;
            label.textContent = control.text;
            if (control.flow === "line")
                label.style.lineHeight = control.height + "px";
            return label;
        }
        case "plotArea":
            area = document.createElement("canvas");
            area.width = control.width;
            area.height = control.height;
            areaContext = area.getContext("2d");
            return area;
        case "field": {
            const input = document.createElement("input");
            input.className = "field";
            input.spellcheck = false;
            input.autocomplete = "off";
            return input;
        }
        case "omegaReadout":
        case "thetaReadout": {
            const input = document.createElement("input");
            input.className = "field readout";
            input.readOnly = true;
            input.value = control.text;
            readouts[control.kind === "omegaReadout" ? "omega" : "theta"] = input;
            return input;
        }
        case "runButton":
        case "clearButton": {
            const button = document.createElement("button");
            button.textContent = control.text;
            button.addEventListener("click", control.kind === "runButton" ? Run : Clear);
            return button;
        }
        case "progressBar": {
            const bar = document.createElement("div");
            progressFill = document.createElement("div");
            progressFill.id = "progressFill";
            bar.appendChild(progressFill);
            return bar;
        }
        }
        throw new Error(`the page has no control of kind ${control.kind}`);
    }

    // The companion's width and the gap before it, as page.css has them.
    const kCompanionRoom = 360 + 16;

    // The window's image as large as the browser's window takes it beside
    // the companion, by a whole number so that the plot's pixels stay sharp;
    // the companion below it where there is no room beside; shrunk to the
    // width only where even the image alone does not fit.
    function FitWindow(width, height) {
        const roomWidth = window.innerWidth;
        const beside = roomWidth >= width + kCompanionRoom;
        let scale = roomWidth / width;
        if (scale >= 1) {
            const across = beside ? roomWidth - kCompanionRoom : roomWidth;
            scale = Math.max(1, Math.floor(Math.min(across / width, window.innerHeight / height)));
        }
        stage.classList.toggle("below", !beside);
        windowBox.classList.toggle("shrunk", scale < 1);
        windowBox.style.width = width * scale + "px";
        windowBox.style.height = height * scale + "px";
        client.style.transform = scale === 1 ? "" : `scale(${scale})`;
        document.body.dataset.scale = String(scale);
    }

    function BuildWindow(layout) {
        document.title = layout.caption;
        FitWindow(layout.width, layout.height);
        window.addEventListener("resize", () => FitWindow(layout.width, layout.height));
        client.style.width = layout.width + "px";
        client.style.height = layout.height + "px";
        client.style.background = layout.background;
        for (const control of layout.controls) {
            const element = CreateElement(control);
            element.id = kElementIds[control.kind] || control.name;
            Object.assign(element.style, {
                left: control.left + "px",
                top: control.top + "px",
                width: control.width + "px",
                height: control.height + "px",
                fontSize: control.fontSize + "px",
                fontWeight: control.bold ? "bold" : "normal",
            });
            if (control.color !== null)
                element.style.color = control.color;
            if (control.tabIndex > 0)
                element.tabIndex = control.tabIndex;
            if (control.spokenName !== "")
                element.setAttribute("aria-label", control.spokenName);
            client.appendChild(element);
        }
    }

    // The page is up once its area shows and the companion can follow a run.
    // As in the window, the first field in the tab order has the focus, its
    // text selected; focused before the area is shown, it gets its focus ring
    // drawn a shade off in Chromium.
    let areaShown = false;
    function ShowReady() {
        if (document.body.dataset.ready === "true" || !areaShown || fields.length === 0)
            return;
        const first = client.querySelector('[tabindex="1"]');
        first.focus();
        first.select();
        document.body.dataset.ready = "true";
    }

    function StartWorker(adoptPixels) {
        worker = new Worker("worker.js");
        worker.onmessage = (event) => {
            const message = event.data;
            switch (message.type) {
            case "ready":
                if (fields.length === 0) {
                    BuildWindow(message.layout);
                    const inputs = message.fields.map((field) => {
                        const input = document.getElementById(field.control);
                        input.value = field.defaultText;
                        return input;
                    });
                    PendulumExplorer.Init(
                        () => ({ texts: inputs.map((input) => input.value), separator: DecimalSeparator() }),
                        (index, text) => {
                            inputs[index].value = text;
                        });
                    // Runs once the companion can follow them.
                    PendulumCompanion.Init(message.companion, (texts) => {
                        fields.forEach((field, i) => {
                            field.value = texts[i];
                        });
                    }).then(() => {
                        fields = inputs;
                        ShowReady();
                    });
                }
                break;
            case "frame":
                ShowFrame(message);
                areaShown = true;
                ShowReady();
                break;
            case "finished":
                EndRun(message.result);
                break;
            }
        };
        // Only a fault of the page itself lands here (a run's errors end it
        // normally): say so rather than wait for an end that cannot come.
        worker.onerror = (event) => {
            const message = event.message || "The page's worker failed";
            if (running)
                EndRun({ error: message });
            else
                ShowError(message);
        };
        worker.postMessage({ type: "init", stopFlag, adoptPixels });
    }

    function Run() {
        if (running || fields.length === 0)
            return;
        if (stopFlag)
            Atomics.store(stopFlag, 0, 0);
        SetRunning(true);
        PendulumCompanion.BeginRun();
        runStarted = performance.now();
        worker.postMessage({ type: "run", texts: fields.map((field) => field.value), separator: DecimalSeparator() });
    }

    function Stop() {
        if (!running)
            return;
        if (stopFlag) {
            Atomics.store(stopFlag, 0, 1);
            return;
        }
        worker.terminate();
        StartWorker(areaImage ? areaImage.data.buffer.slice(0) : null);
        EndRun({ error: null, ended: "worker" });
    }

    function Clear() {
        if (!running)
            worker.postMessage({ type: "clear" });
    }

    document.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && running) {
            event.preventDefault();
            Stop();
        } else if (event.key === "Escape" && PendulumExplorer.IsOpen()) {
            event.preventDefault();
            PendulumExplorer.Close();
        } else if (event.ctrlKey && event.shiftKey && event.key.toUpperCase() === "E" && fields.length > 0) {
            // As the window's Ctrl+Shift+E: the explorer with the fields as they are.
            event.preventDefault();
            PendulumExplorer.Open();
        }
    });
    document.getElementById("exploreButton").addEventListener("click", () => {
        if (fields.length > 0)
            PendulumExplorer.Open();
    });
    StartWorker(null);
})();
