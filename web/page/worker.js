// The run's thread: loads the WebAssembly module, hands it the field texts
// on "Run", and passes its frames and its end to the page. Text of the frame's
// labels is measured and drawn here with the browser's fonts.
"use strict";

importScripts("pendulum.js", "drive_ring.js", "text_block.js");

const kFont = "11px 'Pendulum Sans', 'DejaVu Sans', 'Arial Narrow', sans-serif";
// The page's face is not the Worker's: fonts are loaded per global scope.
const fontLoaded = (() => {
    try {
        const face = new FontFace("Pendulum Sans", 'local("DejaVu Sans Condensed"), local("DejaVuSansCondensed")');
        self.fonts.add(face);
        return face.load().catch(() => null);
    } catch (e) {
        return Promise.resolve(null);
    }
})();
const textCanvas = new OffscreenCanvas(256, 16);
const textContext = textCanvas.getContext("2d", { willReadFrequently: true });

function TextWidth(text) {
    textContext.font = kFont;
    return Math.round(textContext.measureText(text).width);
}

// The glyphs without antialiasing, as the desktop draws them: a pixel is ink
// when the browser covers at least half of it.
function TextInk(text, width, height, ink) {
    if (textCanvas.width < width)
        textCanvas.width = width;
    if (textCanvas.height < height)
        textCanvas.height = height;
    textContext.clearRect(0, 0, textCanvas.width, textCanvas.height);
    textContext.font = kFont;
    textContext.fillStyle = "#000";
    textContext.textBaseline = "alphabetic";
    const ascent = Math.round(textContext.measureText(text).fontBoundingBoxAscent);
    textContext.fillText(text, 0, ascent);
    const pixels = textContext.getImageData(0, 0, width, height).data;
    for (let i = 0; i < width * height; ++i)
        ink[i] = pixels[i * 4 + 3] >= 128 ? 1 : 0;
}

let stopFlag = null;
let warmingUp = false;  // the warm-up's frames stay here
// The steps of the unseen run that warms the module's code while the page
// loads (pendulum_warm_up): about half a second on a two-core machine, which
// the first run, measured, gets back and more.
const kWarmUpSteps = 1000000;

// The drive Worker (drive.js), where shared memory lets this one read what
// it works out. This Worker tells the page it is ready only once the drive
// Worker is, or has failed to load, or has taken too long: a run on a page
// without it works out its own drive, to the same values.
const kDriveLoadMilliseconds = 10000;
let driveWorker = null;
let driveReady = false;
const driveLoaded = new Promise((resolve) => {
    if (!self.crossOriginIsolated)
        return resolve();
    try {
        driveWorker = new Worker("drive.js");
    } catch (e) {
        return resolve();
    }
    driveWorker.onmessage = (event) => {
        driveReady = event.data.type === "ready";
        resolve();
    };
    driveWorker.onerror = () => resolve();
    setTimeout(resolve, kDriveLoadMilliseconds);
});
// How long a run waits for a block before it works out the rest itself.
const kDrivePatienceMilliseconds = 2000;
let drive = null;  // the running run's ring, and the blocks it has taken

function DriveStart(driveFrequency, forceAmplitude, startPhase, steps, blockSteps, termBytes) {
    if (!driveReady)
        return false;
    const buffer = new SharedArrayBuffer(DriveRingBytes(blockSteps, termBytes));
    drive = { ring: DriveRingViews(buffer, blockSteps, termBytes), termBytes, taken: 0 };
    driveWorker.postMessage({ type: "drive", buffer, driveFrequency, forceAmplitude, startPhase, steps, blockSteps,
                              termBytes });
    return true;
}

function DriveNext(module, phases, driveTerms, capacity) {
    const ring = drive.ring;
    for (;;) {
        const produced = Atomics.load(ring.control, kDriveProduced);
        if (produced > drive.taken)
            break;
        if (Atomics.load(ring.control, kDriveFinished) !== 0)
            return 0;
        if (Atomics.wait(ring.control, kDriveProduced, produced, kDrivePatienceMilliseconds) === "timed-out")
            return 0;
    }
    const slot = drive.taken % kDriveRingBlocks;
    const count = Math.min(ring.lengths[slot], capacity);
    module.HEAPF64.set(ring.phases(slot).subarray(0, count), phases >> 3);
    module.HEAPU8.set(ring.driveTerms(slot).subarray(0, count * drive.termBytes), driveTerms);
    drive.taken += 1;
    Atomics.store(ring.control, kDriveConsumed, drive.taken);
    Atomics.notify(ring.control, kDriveConsumed);
    return count;
}

function DriveEnd() {
    if (!drive)
        return;
    Atomics.store(drive.ring.control, kDriveCancelled, 1);
    Atomics.notify(drive.ring.control, kDriveConsumed);
    drive = null;
}

const modulePromise = createPendulumModule({
    textWidth: TextWidth,
    textInk: TextInk,
    stopRequested: () => stopFlag !== null && Atomics.load(stopFlag, 0) !== 0,
    present(pixels, changes, omega, theta, progressMinimum, progressMaximum, progressPosition, steps, drive) {
        if (warmingUp)
            return;
        postMessage({ type: "frame", pixels: pixels && pixels.buffer, changes: changes && changes.buffer, omega, theta,
                      progressMinimum, progressMaximum, progressPosition, steps: steps.buffer, drive },
                    [(pixels || changes).buffer, steps.buffer]);
    },
    finished(result) {
        postMessage({ type: "finished", result });
    },
    driveStart: DriveStart,
    driveNext(phases, driveTerms, capacity) {
        return DriveNext(this, phases, driveTerms, capacity);
    },
    driveEnd: DriveEnd,
});

onmessage = async (event) => {
    const message = event.data;
    const module = await modulePromise;
    await fontLoaded;
    await driveLoaded;
    switch (message.type) {
    case "init":
        stopFlag = message.stopFlag;
        warmingUp = true;
        try {
            module._pendulum_warm_up(kWarmUpSteps);
        } finally {
            warmingUp = false;
        }
        // The page builds the window from these; the first frame, which
        // follows, shows the area in it.
        postMessage({
            type: "ready",
            fields: JSON.parse(module.UTF8ToString(module._pendulum_fields())),
            layout: JSON.parse(module.UTF8ToString(module._pendulum_layout())),
            companion: JSON.parse(module.UTF8ToString(module._pendulum_companion())),
        });
        if (message.adoptPixels) {
            // Taking over from a Worker that Escape ended: the plotting area
            // as that one last showed it.
            const bytes = new Uint8Array(message.adoptPixels);
            const pointer = module._malloc(bytes.length);
            module.HEAPU8.set(bytes, pointer);
            module._pendulum_adopt(pointer, bytes.length);
            module._free(pointer);
        } else {
            module._pendulum_clear();
        }
        break;
    case "run": {
        const block = TextBlock(module, [...message.texts, message.separator]);
        try {
            module._pendulum_run(block.pointer, block.size);
        } finally {
            module._free(block.pointer);
        }
        break;
    }
    case "clear":
        module._pendulum_clear();
        break;
    }
};
