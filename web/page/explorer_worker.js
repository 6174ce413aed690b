// One of the explorer's Workers: computes shards of the diagram's passes, the
// section's passes and the branches with the module's study library, and
// stops as soon as the page has moved on from the stamp it computes for
// (through shared memory, where the page has it).
"use strict";

importScripts("pendulum.js");

let stamps = null;
const modulePromise = createPendulumModule({
    explorerStale: (which, stamp) => stamps !== null && Atomics.load(stamps, which) !== stamp,
});

// The numbers as the module's array, for the length of the call.
function WithNumbers(module, values, call) {
    const pointer = module._malloc(Math.max(values.byteLength, 8));
    try {
        module.HEAPF64.set(values, pointer >> 3);
        return call(pointer, values.length);
    } finally {
        module._free(pointer);
    }
}

// What the call left at pendulum_explorer_numbers, copied out of the module.
function Numbers(module, count) {
    const pointer = module._pendulum_explorer_numbers() >> 3;
    return module.HEAPF64.slice(pointer, pointer + count);
}

onmessage = async (event) => {
    const message = event.data;
    const module = await modulePromise;
    switch (message.type) {
    case "init":
        stamps = message.stamps;
        postMessage({ type: "ready" });
        break;
    case "pass": {
        const started = performance.now();
        const count = WithNumbers(module, message.values, (pointer, length) =>
            module._pendulum_explorer_compute(pointer, length, message.axis, message.which, message.stamp));
        const points = count >= 0 ? Numbers(module, 2 * count) : null;
        postMessage({
            type: "pass", id: message.id, points, stopped: count === -1,
            failure: count === -2 ? module.UTF8ToString(module._pendulum_explorer_failure()) : null,
            milliseconds: performance.now() - started,
        }, points ? [points.buffer] : []);
        break;
    }
    case "branches": {
        const count = WithNumbers(module, message.values, (pointer, length) =>
            module._pendulum_explorer_branches(pointer, length, message.stamp));
        const values = count >= 0 ? Numbers(module, count) : null;
        postMessage({
            type: "branches", id: message.id, values, stopped: count === -1,
            failure: count === -2 ? module.UTF8ToString(module._pendulum_explorer_failure()) : null,
        }, values ? [values.buffer] : []);
        break;
    }
    }
};
