// The ring of blocks through which the drive Worker (drive.js) hands a long
// run's drive phases and drive terms to the run's Worker (worker.js). Each
// run has a ring of its own, in a new SharedArrayBuffer, so a producer that
// is still winding down from a stopped run writes nothing the next run reads.
"use strict";

const kDriveRingBlocks = 16;
// The control words: blocks produced and consumed so far, and flags for a
// producer that has ended (the run's end, an overflowing phase) and for a
// run that wants no more.
const kDriveProduced = 0;
const kDriveConsumed = 1;
const kDriveFinished = 2;
const kDriveCancelled = 3;
const kDriveControlWords = 4;

function DriveRingBytes(blockSteps, termBytes) {
    return 4 * (kDriveControlWords + kDriveRingBlocks) + kDriveRingBlocks * blockSteps * (8 + termBytes);
}

// Views of a ring: its control words, each slot's step count, and each
// slot's phases (doubles) and drive terms (the core's 80-bit values, as
// bytes).
function DriveRingViews(buffer, blockSteps, termBytes) {
    const control = new Int32Array(buffer, 0, kDriveControlWords);
    const lengths = new Int32Array(buffer, 4 * kDriveControlWords, kDriveRingBlocks);
    // 4 * (4 + 16) bytes: the phases start 8-byte aligned.
    const phasesAt = 4 * (kDriveControlWords + kDriveRingBlocks);
    const termsAt = phasesAt + kDriveRingBlocks * blockSteps * 8;
    return {
        control,
        lengths,
        phases: (slot) => new Float64Array(buffer, phasesAt + slot * blockSteps * 8, blockSteps),
        driveTerms: (slot) => new Uint8Array(buffer, termsAt + slot * blockSteps * termBytes, blockSteps * termBytes),
    };
}
