// The drive Worker: works out a long run's drive phases and drive terms
// (cosine times A dt) ahead of the run's Worker, on the machine's second
// core, with the same module and so the same values. The drive does not
// depend on the pendulum, and it is a fifth of a step's work in the page.
"use strict";

importScripts("pendulum.js", "drive_ring.js");

const modulePromise = createPendulumModule({});
modulePromise.then(() => postMessage({ type: "ready" }));

function Produce(module, message) {
    const { buffer, driveFrequency, forceAmplitude, blockSteps, termBytes } = message;
    const ring = DriveRingViews(buffer, blockSteps, termBytes);
    const phases = module._malloc(blockSteps * 8);
    const terms = module._malloc(blockSteps * termBytes);
    let phase = message.startPhase;
    let left = message.steps;
    let produced = 0;
    try {
        while (left > 0 && Atomics.load(ring.control, kDriveCancelled) === 0) {
            const consumed = Atomics.load(ring.control, kDriveConsumed);
            if (produced - consumed >= kDriveRingBlocks) {
                Atomics.wait(ring.control, kDriveConsumed, consumed);
                continue;
            }
            const count = Math.min(blockSteps, left);
            const filled = module._pendulum_drive(driveFrequency, forceAmplitude, phase, count, phases, terms);
            const slot = produced % kDriveRingBlocks;
            ring.phases(slot).set(module.HEAPF64.subarray(phases >> 3, (phases >> 3) + filled));
            ring.driveTerms(slot).set(module.HEAPU8.subarray(terms, terms + filled * termBytes));
            ring.lengths[slot] = filled;
            if (filled > 0)
                phase = module.HEAPF64[(phases >> 3) + filled - 1];
            left -= filled;
            produced += 1;
            Atomics.store(ring.control, kDriveProduced, produced);
            Atomics.notify(ring.control, kDriveProduced);
            if (filled < count)
                break;  // a phase overflowed: the run fails on it itself
        }
    } finally {
        Atomics.store(ring.control, kDriveFinished, 1);
        Atomics.notify(ring.control, kDriveProduced);
        module._free(phases);
        module._free(terms);
    }
}

onmessage = async (event) => {
    const message = event.data;
    const module = await modulePromise;
    if (message.type === "drive")
        Produce(module, message);
};
