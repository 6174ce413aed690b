// Texts for the module as one block in its memory, each after its 4-byte
// length, as its TextBlock reads them: the run's field texts in the Worker,
// the explorer's in the page.
"use strict";

// eslint-disable-next-line no-unused-vars
function TextBlock(module, texts) {
    const encoder = new TextEncoder();
    const encoded = texts.map((text) => encoder.encode(text));
    const size = encoded.reduce((sum, bytes) => sum + 4 + bytes.length, 0);
    const pointer = module._malloc(Math.max(size, 1));
    const view = new DataView(module.HEAPU8.buffer);
    let offset = pointer;
    for (const bytes of encoded) {
        view.setUint32(offset, bytes.length, true);
        module.HEAPU8.set(bytes, offset + 4);
        offset += 4 + bytes.length;
    }
    return { pointer, size };
}
