// The window's behaviour in the page. The run works in a Worker (worker.js)
// so that the page stays responsive; what it draws and writes arrives as
// frames, at most one per display frame, and completely when it ends.
"use strict";

(() => {
    const kAreaWidth = 756;
    const kAreaHeight = 617;
    // The window's caption; the stored layout pads it with blanks.
    document.title = "Davodure voridiruv" + " ".repeat(87) + "ver_1_1a - initiation steps can be eventualy ommited";

    const area = document.getElementById("plotArea");
    const areaContext = area.getContext("2d");
    const runButton = document.getElementById("Button3");
    const clearButton = document.getElementById("Button5");
    const readouts = { omega: document.getElementById("MaskEdit2"), theta: document.getElementById("MaskEdit3") };
    const progressFill = document.getElementById("progressFill");
    const errorBox = document.getElementById("errorBox");
    const errorText = document.getElementById("errorText");

    // The fields in reading order, as the run reads them; filled from the
    // module's field table once the Worker is up.
    let fields = [];
    let worker = null;
    let running = false;
    let runStarted = 0;
    let lastFrame = null;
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

    function ShowFrame(message) {
        lastFrame = message;
        areaContext.putImageData(new ImageData(new Uint8ClampedArray(message.pixels), kAreaWidth, kAreaHeight), 0, 0);
        readouts.omega.value = message.omega;
        readouts.theta.value = message.theta;
        const span = message.progressMaximum - message.progressMinimum;
        const share = span > 0 ? (message.progressPosition - message.progressMinimum) / span : 0;
        progressFill.style.width = Math.max(0, Math.min(1, share)) * 100 + "%";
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
        const milliseconds = performance.now() - runStarted;
        SetRunning(false);
        window.pendulumLastRun = Object.assign({ milliseconds }, result);
        document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
        if (result.error !== null)
            ShowError(result.error);
    }

    function StartWorker(adoptPixels) {
        worker = new Worker("worker.js");
        worker.onmessage = (event) => {
            const message = event.data;
            switch (message.type) {
            case "ready":
                if (fields.length === 0) {
                    fields = message.fields.map((field) => {
                        const input = document.getElementById(field.control);
                        input.value = field.defaultText;
                        return input;
                    });
                    fields[2].focus();  // Edit1, the force frequency
                    fields[2].select();
                }
                document.body.dataset.ready = "true";
                break;
            case "frame":
                ShowFrame(message);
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
        StartWorker(lastFrame ? lastFrame.pixels.slice(0) : null);
        EndRun({ error: null, ended: "worker" });
    }

    runButton.addEventListener("click", Run);
    clearButton.addEventListener("click", () => {
        if (!running)
            worker.postMessage({ type: "clear" });
    });
    document.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && running) {
            event.preventDefault();
            Stop();
        }
    });
    StartWorker(null);
})();
