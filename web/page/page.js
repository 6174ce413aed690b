// The window's behaviour in the page. The run works in a Worker (worker.js)
// so that the page stays responsive; what it draws and writes arrives as
// frames, at most one per display frame, and completely when it ends.
"use strict";

(() => {
    const client = document.getElementById("client");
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

    function ShowFrame(message) {
        if (message.pixels !== null) {
            areaImage = new ImageData(new Uint8ClampedArray(message.pixels), area.width, area.height);
        } else {
            // Pairs: a pixel's index and its four bytes as one word.
            const words = new Uint32Array(areaImage.data.buffer);
            const changes = new Uint32Array(message.changes);
            for (let i = 0; i < changes.length; i += 2)
                words[changes[i]] = changes[i + 1];
        }
        areaContext.putImageData(areaImage, 0, 0);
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

    function BuildWindow(layout) {
        document.title = layout.caption;
        document.querySelector('meta[name="viewport"]').content = `width=${layout.width}`;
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

    function StartWorker(adoptPixels) {
        worker = new Worker("worker.js");
        worker.onmessage = (event) => {
            const message = event.data;
            switch (message.type) {
            case "ready":
                if (fields.length === 0) {
                    BuildWindow(message.layout);
                    fields = message.fields.map((field) => {
                        const input = document.getElementById(field.control);
                        input.value = field.defaultText;
                        return input;
                    });
                }
                break;
            case "frame":
                ShowFrame(message);
                // The page is up once its area shows. As in the window, the
                // first field in the tab order has the focus, its text
                // selected; focused before the area is shown, it gets its
                // focus ring drawn a shade off in Chromium.
                if (document.body.dataset.ready !== "true") {
                    const first = client.querySelector('[tabindex="1"]');
                    first.focus();
                    first.select();
                    document.body.dataset.ready = "true";
                }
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
        }
    });
    StartWorker(null);
})();
