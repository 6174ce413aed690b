// The "Explore" panel: the orbit diagram and the picked value's section,
// zoomed and panned by pointing, computed coarse at once and refined while
// the user looks. Its models are the window's, in a module the page loads
// for them (pendulum_explorer_*): they say what to compute next and draw each
// picture as shapes. The passes are computed by Workers (explorer_worker.js),
// the diagram's shared among all of them, one shard each. This file passes
// the pointer on, hands the work out, paints and saves.
"use strict";

// eslint-disable-next-line no-unused-vars
const PendulumExplorer = (() => {
    const panel = document.getElementById("explorer");
    const pictures = document.getElementById("explorerPictures");
    const canvases = [document.getElementById("diagram"), document.getElementById("section")];
    const status = document.getElementById("explorerStatus");
    const backButton = document.getElementById("explorerBack");
    const forwardButton = document.getElementById("explorerForward");
    const acrossBox = document.getElementById("explorerAcross");
    const upBox = document.getElementById("explorerUp");
    const branchesButton = document.getElementById("explorerBranches");
    const kDiagram = 0;
    const kSection = 1;

    let module = null;
    let table = null;
    let loading = null;
    // What the page gives: the field texts and separator, and a field to fill.
    let readFields = null;
    let fillField = null;

    // The stamps the Workers read to stop work the page has moved on from.
    const stamps = self.crossOriginIsolated ? new Int32Array(new SharedArrayBuffer(8)) : null;
    const kWorkers = Math.max(1, Math.min(navigator.hardwareConcurrency || 2, 8));
    const workers = [];
    let queue = [];
    let nextId = 1;
    // Per panel: the pass being computed (its stamp, level, shards' points),
    // the stamp a pass failed at, the pointer, a drag or pan under way, the
    // touches of a pinch.
    const panels = [kDiagram, kSection].map(() => ({
        pending: null, failedStamp: -1, pointer: null, dragFrom: null, dragTo: null, panning: null,
        touches: new Map(), showPending: false,
    }));
    let branchesPending = null;
    let shownPass = null;
    // When things happened, for whoever measures the page (its test).
    const times = { opened: null, firstShown: null, zoomed: null, zoomFirst: null, zoomRefined: null,
                    openRefined: null, passes: [] };
    // The level whose picture has 500 values (ExplorerModel::kDiagramLevels).
    const kRefinedLevel = 2;

    function Call(name, ...args) { return module["_pendulum_explorer_" + name](...args); }
    function Text(pointer) { return module.UTF8ToString(pointer); }

    function Width(which) { return canvases[which].width; }
    function Height(which) { return canvases[which].height; }

    function View(which, pointer, drag, width, height) {
        return JSON.parse(Text(Call("view", which, width ?? Width(which), height ?? Height(which), pointer ? 1 : 0,
                                    pointer ? pointer.x : 0, pointer ? pointer.y : 0, drag ? 1 : 0,
                                    drag ? drag[0].x : 0, drag ? drag[0].y : 0, drag ? drag[1].x : 0,
                                    drag ? drag[1].y : 0)));
    }

    function Show(which) {
        const state = panels[which];
        state.showPending = false;
        const drag = state.dragFrom && state.dragTo ? [state.dragFrom, state.dragTo] : null;
        const view = View(which, state.pointer, drag);
        PendulumDrawing.Paint(canvases[which], view.drawing);
        canvases[which].dataset.level = String(view.level);
        canvases[which].dataset.stamp = String(view.stamp);
        canvases[which].dataset.complete = String(view.complete);
        canvases[which].dataset.points = String(view.points);
        canvases[which].setAttribute("aria-label", view.title);
        if (which === kDiagram) {
            backButton.disabled = !view.canBack;
            forwardButton.disabled = !view.canForward;
        }
    }

    function ShowSoon(which) {
        if (panels[which].showPending)
            return;
        panels[which].showPending = true;
        requestAnimationFrame(() => {
            if (panels[which].showPending)
                Show(which);
        });
    }

    // Numbers the module left at pendulum_explorer_numbers.
    function Numbers() {
        const pointer = Call("numbers") >> 3;
        return module.HEAPF64.slice(pointer, pointer + Call("numbers_length"));
    }

    function WithNumbers(values, call) {
        const pointer = module._malloc(Math.max(values.byteLength, 8));
        try {
            module.HEAPF64.set(values, pointer >> 3);
            return call(pointer, values.length);
        } finally {
            module._free(pointer);
        }
    }

    // The stamps as the module has them, where the Workers can read them.
    function ShareStamps() {
        if (stamps)
            for (const which of [kDiagram, kSection])
                Atomics.store(stamps, which, Call("stamp", which));
    }

    // The panel's next pass handed out, unless one of its stamp is under way
    // or failed: the diagram's in a shard per Worker, the section's whole.
    // Work queued for an older stamp is dropped.
    function Refine(which) {
        const state = panels[which];
        const stamp = Call("stamp", which);
        if ((state.pending && state.pending.stamp === stamp) || state.failedStamp === stamp)
            return;
        queue = queue.filter((job) => job.which !== which);
        state.pending = null;
        const level = Call("next_pass", which);
        if (level < 0)
            return;
        const values = Numbers();
        const shards = which === kDiagram ? workers.length : 1;
        state.pending = { stamp, level, parts: new Array(shards), left: shards, started: performance.now(),
                          values: Array.from(values) };
        for (let shard = 1; shard <= shards; ++shard) {
            const part = values.slice();
            part[6] = shard;
            part[7] = shards;
            queue.push({ type: "pass", which, stamp, level, shard, values: part, axis: Number(upBox.value) });
        }
        Dispatch();
    }

    // The coarsest work first, the diagram's before the section's at a
    // level, branches before both: what the user waits for is what shows first.
    function JobOrder(job) { return job.type === "branches" ? -1 : 2 * job.level + job.which; }

    function Dispatch() {
        for (const worker of workers) {
            if (queue.length === 0)
                return;
            if (worker.busy || !worker.ready)
                continue;
            let next = 0;
            for (let i = 1; i < queue.length; ++i)
                if (JobOrder(queue[i]) < JobOrder(queue[next]))
                    next = i;
            const job = queue.splice(next, 1)[0];
            job.id = nextId++;
            worker.busy = job;
            worker.thread.postMessage(job);
        }
    }

    function Joined(parts) {
        const joined = new Float64Array(parts.reduce((sum, part) => sum + part.length, 0));
        let at = 0;
        for (const part of parts) {
            joined.set(part, at);
            at += part.length;
        }
        return joined;
    }

    function PassDone(job, message) {
        const state = panels[job.which];
        const pending = state.pending;
        if (!pending || pending.stamp !== job.stamp || pending.level !== job.level)
            return;
        if (message.failure !== null) {
            state.pending = null;
            state.failedStamp = job.stamp;
            status.textContent = message.failure;
            return;
        }
        if (message.points === null)
            return;
        pending.parts[job.shard - 1] = message.points;
        if (--pending.left > 0)
            return;
        state.pending = null;
        const points = Joined(pending.parts);
        const shown = WithNumbers(points, (pointer) =>
            Call("accept", job.which, job.stamp, job.level, pointer, points.length / 2)) === 1;
        if (shown) {
            const now = performance.now();
            times.passes.push({ which: job.which, level: job.level, milliseconds: now - pending.started });
            if (job.which === kDiagram) {
                shownPass = pending.values;
                NoteShown(job.level, now);
            }
            Show(job.which);
        }
        Refine(job.which);
    }

    function NoteShown(level, now) {
        if (times.zoomed !== null) {
            if (level === 0 && times.zoomFirst === null)
                times.zoomFirst = now - times.zoomed;
            if (level === kRefinedLevel && times.zoomRefined === null)
                times.zoomRefined = now - times.zoomed;
        } else {
            if (level === 0 && times.firstShown === null)
                times.firstShown = now - times.opened;
            if (level === kRefinedLevel && times.openRefined === null)
                times.openRefined = now - times.opened;
        }
    }

    function BranchesDone(message) {
        const pending = branchesPending;
        branchesPending = null;
        branchesButton.disabled = false;
        if (message.failure !== null) {
            status.textContent = message.failure;
            return;
        }
        if (message.values === null || pending.stamp !== Call("stamp", kDiagram)) {
            status.textContent = "";
            return;
        }
        WithNumbers(message.values, (pointer, length) => Call("accept_branches", pending.stamp, pointer, length));
        status.textContent = table.branchesShown;
        Show(kDiagram);
    }

    function StartWorker() {
        const worker = { thread: new Worker("explorer_worker.js"), busy: null, ready: false };
        worker.thread.onmessage = (event) => {
            const message = event.data;
            if (message.type === "ready") {
                worker.ready = true;
            } else {
                const job = worker.busy;
                worker.busy = null;
                if (message.type === "pass")
                    PassDone(job, message);
                else
                    BranchesDone(message);
            }
            Dispatch();
        };
        // Only a fault of the page itself lands here (a pass's errors come
        // back as failures): said, and the work it had ends as failed.
        worker.thread.onerror = (event) => {
            const job = worker.busy;
            worker.busy = null;
            const failure = event.message || "An explorer Worker failed";
            if (job && job.type === "pass")
                PassDone(job, { failure, points: null });
            else if (job)
                BranchesDone({ failure, values: null });
            status.textContent = failure;
            Dispatch();
        };
        worker.thread.postMessage({ type: "init", stamps });
        workers.push(worker);
    }

    // After the pointer or a control changed a panel: the work for its new
    // stamp, and the picture at once.
    function Changed(which) {
        ShareStamps();
        Refine(which);
        Show(which);
    }

    function Position(canvas, event) {
        const box = canvas.getBoundingClientRect();
        return { x: (event.clientX - box.left) * canvas.width / box.width,
                 y: (event.clientY - box.top) * canvas.height / box.height };
    }

    function Pick(at) {
        const block = TextBlock(module, [readFields().separator]);
        let picked;
        try {
            picked = JSON.parse(Text(Call("pick", at.x, Width(kDiagram), block.pointer, block.size)));
        } finally {
            module._free(block.pointer);
        }
        fillField(picked.field, picked.text);
        status.textContent = picked.status;
        panel.dataset.picked = picked.text;
        Changed(kSection);
    }

    function ListenTo(which) {
        const canvas = canvases[which];
        const state = panels[which];
        canvas.addEventListener("contextmenu", (event) => event.preventDefault());
        canvas.addEventListener("pointerdown", (event) => {
            canvas.setPointerCapture(event.pointerId);
            const at = Position(canvas, event);
            if (event.pointerType === "touch") {
                state.touches.set(event.pointerId, at);
                if (state.touches.size === 2) {
                    state.dragFrom = null;
                    state.dragTo = null;
                    return;
                }
            }
            if (event.button === 2) {
                state.panning = { at, first: true };
            } else if (event.button === 0) {
                state.dragFrom = at;
                state.dragTo = null;
            }
        });
        canvas.addEventListener("pointermove", (event) => {
            const at = Position(canvas, event);
            state.pointer = at;
            if (state.touches.has(event.pointerId) && state.touches.size === 2) {
                // A pinch: zoom about the middle by how far the fingers moved apart.
                const [a, b] = [...state.touches.values()];
                const before = Math.hypot(a.x - b.x, a.y - b.y);
                state.touches.set(event.pointerId, at);
                const [c, d] = [...state.touches.values()];
                const after = Math.hypot(c.x - d.x, c.y - d.y);
                if (before > 0 && after > 0) {
                    Call("zoom_about", which, (c.x + d.x) / 2, (c.y + d.y) / 2, before / after, Width(which),
                         Height(which));
                    Changed(which);
                }
                return;
            }
            if (state.panning) {
                Call("pan", which, at.x - state.panning.at.x, at.y - state.panning.at.y, Width(which), Height(which),
                     state.panning.first ? 1 : 0);
                state.panning = { at, first: false };
                Changed(which);
                return;
            }
            if (state.dragFrom)
                state.dragTo = at;
            ShowSoon(which);
        });
        const end = (event) => {
            state.touches.delete(event.pointerId);
            const at = Position(canvas, event);
            if (state.panning) {
                state.panning = null;
                return;
            }
            const from = state.dragFrom;
            state.dragFrom = null;
            state.dragTo = null;
            if (!from || event.type === "pointercancel")
                return;
            if (Math.abs(at.x - from.x) < table.click && Math.abs(at.y - from.y) < table.click) {
                if (which === kDiagram)
                    Pick(at);
                else
                    Show(which);
                return;
            }
            Zoom(which, from, at);
        };
        canvas.addEventListener("pointerup", end);
        canvas.addEventListener("pointercancel", end);
        canvas.addEventListener("pointerleave", () => {
            state.pointer = null;
            ShowSoon(which);
        });
        canvas.addEventListener("wheel", (event) => {
            event.preventDefault();
            // A notch is 100 pixels of delta in Chromium and Firefox.
            const notches = -event.deltaY / (event.deltaMode === 0 ? 100 : 3);
            if (notches === 0)
                return;
            const at = Position(canvas, event);
            Call("zoom_about", which, at.x, at.y, Math.pow(table.wheelZoom, notches), Width(which), Height(which));
            Changed(which);
        }, { passive: false });
    }

    function Zoom(which, from, to) {
        if (which === kDiagram) {
            times.zoomed = performance.now();
            times.zoomFirst = null;
            times.zoomRefined = null;
        }
        Call("zoom_to", which, from.x, from.y, to.x, to.y, Width(which), Height(which));
        Changed(which);
    }

    // The pictures as large as the panel has room for: side by side, the
    // diagram the wider, or one above the other on a narrow screen.
    function Fit() {
        const width = Math.max(200, Math.floor(pictures.clientWidth));
        const height = Math.max(200, Math.floor(pictures.clientHeight));
        const beside = width >= 900;
        const gap = 8;
        const diagramWidth = beside ? Math.floor((width - gap) * 0.6) : width;
        const sectionWidth = beside ? width - gap - diagramWidth : width;
        const pictureHeight = beside ? height : Math.floor((height - gap) / 2);
        pictures.classList.toggle("stacked", !beside);
        [[diagramWidth, pictureHeight], [sectionWidth, pictureHeight]].forEach(([w, h], which) => {
            if (canvases[which].width !== w || canvases[which].height !== h) {
                canvases[which].width = w;
                canvases[which].height = h;
            }
        });
        if (module) {
            Show(kDiagram);
            Show(kSection);
        }
    }

    function Download(name, blob) {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }

    // As the window saves: at least 800 by 500 pixels.
    function SaveSize() {
        return { width: Math.max(Width(kDiagram), 800), height: Math.max(Height(kDiagram), 500) };
    }

    function Save(format) {
        const { width, height } = SaveSize();
        if (format === "csv") {
            Download("diagram.csv", new Blob([Text(Call("csv"))], { type: "text/csv" }));
        } else if (format === "svg") {
            Download("diagram.svg", new Blob([Text(Call("svg", width, height))], { type: "image/svg+xml" }));
        } else {
            const canvas = document.createElement("canvas");
            canvas.width = width;
            canvas.height = height;
            PendulumDrawing.Paint(canvas, View(kDiagram, null, null, width, height).drawing);
            canvas.toBlob((blob) => Download("diagram.png", blob), "image/png");
        }
    }

    async function Load() {
        module = await createPendulumModule({});
        table = JSON.parse(Text(Call("table")));
        acrossBox.replaceChildren(...table.across.map((across, index) => {
            const option = document.createElement("option");
            option.value = String(index);
            option.textContent = across.description;
            return option;
        }));
        branchesButton.title = table.branchesTip;
        for (let i = 0; i < kWorkers; ++i)
            StartWorker();
        ListenTo(kDiagram);
        ListenTo(kSection);
        backButton.addEventListener("click", () => {
            Call("back");
            Changed(kDiagram);
        });
        forwardButton.addEventListener("click", () => {
            Call("forward");
            Changed(kDiagram);
        });
        acrossBox.addEventListener("change", () => {
            Call("across", Number(acrossBox.value));
            Changed(kDiagram);
        });
        upBox.addEventListener("change", () => {
            Call("up", Number(upBox.value));
            Changed(kDiagram);
        });
        branchesButton.addEventListener("click", () => {
            if (branchesPending)
                return;
            Call("branch_request");
            branchesPending = { stamp: Call("stamp", kDiagram) };
            branchesButton.disabled = true;
            status.textContent = table.followingBranches;
            queue.push({ type: "branches", which: -1, stamp: branchesPending.stamp, values: Numbers() });
            Dispatch();
        });
        for (const format of ["png", "svg", "csv"])
            document.getElementById("explorerSave" + format.toUpperCase()).addEventListener("click", () => Save(format));
        document.getElementById("explorerClose").addEventListener("click", Close);
        new ResizeObserver(Fit).observe(pictures);
    }

    // Closed, the explorer computes nothing, so that a run of the window is
    // as fast as without it: the work queued is dropped and the Workers'
    // stop at their next checkpoint (a stamp no panel has). Opened again,
    // each panel goes on from the finest level it shows.
    function Close() {
        panel.hidden = true;
        document.body.classList.remove("exploring");
        queue = [];
        for (const state of panels)
            state.pending = null;
        if (stamps)
            for (const which of [kDiagram, kSection])
                Atomics.store(stamps, which, -1);
    }

    async function Open() {
        times.opened = performance.now();
        times.zoomed = null;
        panel.hidden = false;
        document.body.classList.add("exploring");
        if (!loading)
            loading = Load();
        await loading;
        const fields = readFields();
        const block = TextBlock(module, [...fields.texts, fields.separator]);
        try {
            Call("open", block.pointer, block.size);
        } finally {
            module._free(block.pointer);
        }
        Fit();
        ShareStamps();
        Refine(kDiagram);
        Refine(kSection);
        Show(kDiagram);
        Show(kSection);
        panel.dataset.open = "true";
    }

    window.pendulumExplorer = {
        times,
        // The numbers of the diagram's pass last shown (ExplorerPassValues).
        ShownPass: () => shownPass,
        // The diagram's points as Save writes them.
        Csv: () => Text(Call("csv")),
        Svg: () => Text(Call("svg", SaveSize().width, SaveSize().height)),
        // How many Workers are computing.
        Busy: () => workers.filter((worker) => worker.busy).length,
    };

    return {
        // How the panel reads the window's fields and fills one of them.
        Init(read, fill) {
            readFields = read;
            fillField = fill;
        },
        Open,
        Close,
        IsOpen: () => !panel.hidden,
    };
})();
