// Runs the page in Debian's Chromium and holds it against pendulum-plot: the
// plotting area pixel for pixel outside the label cells (whose glyphs come
// from the browser's fonts), the final state, the read-outs and the error
// box's messages; also Escape during a run, the window's image in the middle
// of a larger browser window, and the page's icon.
//
//   node page_test.mjs --url URL --plain-url URL --tool PATH/pendulum-plot --work DIR [--screenshot FILE]
//
// --url serves the page cross-origin isolated, as scripts/web does;
// --plain-url the same files without the isolation headers.

import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";

const { values: options } = parseArgs({
    options: {
        url: { type: "string" },
        "plain-url": { type: "string" },
        tool: { type: "string" },
        work: { type: "string" },
        screenshot: { type: "string" },
    },
});
for (const name of ["url", "plain-url", "tool", "work"]) {
    if (!options[name]) {
        console.error(`page_test: --${name} is missing`);
        process.exit(2);
    }
}
mkdirSync(options.work, { recursive: true });

const kPlotAreaLeft = 13;
const kPlotAreaTop = 24;
// The page's label glyphs and cell widths come from the browser's fonts, the
// desktop's from Qt's: a desktop cell may reach this much further right.
const kCellSlack = (width) => Math.ceil(width * 0.3) + 4;

// The fields by the window's names and pendulum-plot's options.
const kFieldOptions = {
    Edit3: "--start-theta", Edit7: "--start-omega", Edit1: "--drive-frequency", Edit2: "--plot-rate",
    Edit4: "--quality-factor", Edit10: "--force-amplitude", Edit6: "--step-count", Edit8: "--omitted-steps",
    Edit5: "--vertical-scale",
};

const cases = [
    { name: "default texts", locale: "en-US", separator: ".", texts: {} },
    {
        name: "German page, comma texts, tall scale", locale: "de-DE", separator: ",",
        texts: { Edit1: "0,6666666", Edit4: "3,0", Edit10: "1,35", Edit6: "600000", Edit8: "50000", Edit5: "1,7",
                 Edit3: "-2,5" },
    },
    {
        name: "chaotic, small scale, plotted from the start", locale: "en-GB", separator: ".",
        texts: { Edit10: "1.48", Edit6: "900000", Edit8: "0", Edit2: "250", Edit5: "0.6", Edit7: "-0.5" },
    },
];

// The page's controls where the window has them (left, top, width, height),
// "Exit" left out, and the order Tab walks them in from the force frequency.
const kBoxes = {
    plotArea: [13, 24, 756, 617], progressBar: [13, 648, 756, 9],
    Edit3: [784, 24, 73, 21], Edit7: [784, 56, 73, 21], Edit1: [784, 88, 73, 21], Edit2: [784, 120, 73, 21],
    Edit4: [784, 152, 73, 21], Edit10: [784, 184, 73, 21], Edit6: [784, 216, 73, 21], Edit8: [784, 248, 73, 21],
    Edit5: [784, 280, 73, 21], MaskEdit3: [784, 542, 73, 21], MaskEdit2: [784, 568, 73, 21],
    Button3: [784, 600, 113, 25], Button5: [784, 632, 113, 25],
};
// Labels by their top left corner and text.
const kLabels = [
    [184, 5, "2-D phase space of the dumped - enforced pendulum: omega vs. theta"],
    [866, 24, "starting value of theta"], [866, 118, "repetition rate of ploting"], [866, 548, "running theta"],
    [8, 688, "Phase portrait of a damped, periodically driven pendulum."],
];
const kTabOrder = ["Edit2", "Edit3", "Edit4", "Button3", "Edit10", "MaskEdit2", "MaskEdit3", "Button5", "Edit6",
                   "Edit7", "Edit8", "Edit5"];

const failures = [];
function Check(condition, message) {
    if (!condition) {
        failures.push(message);
        console.log(`  FAIL ${message}`);
    }
}

function RunTool(separator, texts, png) {
    const args = ["--png", png, "--decimal-separator", separator];
    for (const [control, text] of Object.entries(texts))
        args.push(`${kFieldOptions[control]}=${text}`);
    let output;
    try {
        output = execFileSync(options.tool, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
    } catch (error) {
        output = error.stdout;  // a failed run still reports its JSON
    }
    return JSON.parse(output.trim().split("\n").pop());
}

async function OpenPage(browser, locale, url = options.url, viewport = { width: 1024, height: 742 }) {
    const context = await browser.newContext({ locale, viewport });
    const page = await context.newPage();
    page.on("pageerror", (error) => Check(false, `page error: ${error.message}`));
    page.on("response", (response) => Check(response.status() < 400, `${response.url()}: ${response.status()}`));
    await page.goto(url);
    await page.waitForSelector("body[data-ready=true]");
    return { context, page };
}

async function Run(page) {
    const runs = Number(await page.evaluate(() => document.body.dataset.runs || 0));
    await page.click("#Button3");
    await page.waitForSelector(`body[data-runs="${runs + 1}"]`, { timeout: 120000 });
    return page.evaluate(() => ({
        result: window.pendulumLastRun,
        readoutTheta: document.getElementById("MaskEdit3").value,
        readoutOmega: document.getElementById("MaskEdit2").value,
    }));
}

// Compares the page's plotting area with the tool's PNG inside the browser,
// where both decode to the same RGBA.
async function CompareArea(page, pngPath, textCells) {
    const masks = textCells.map((cell) => ({
        left: cell.x - kPlotAreaLeft,
        top: cell.y - kPlotAreaTop,
        right: cell.x - kPlotAreaLeft + cell.width + kCellSlack(cell.width),
        bottom: cell.y - kPlotAreaTop + 13,
    }));
    return page.evaluate(async ({ png, masks }) => {
        const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                               { colorSpaceConversion: "none", premultiplyAlpha: "none" });
        const scratch = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
        scratch.drawImage(bitmap, 0, 0);
        const want = scratch.getImageData(0, 0, bitmap.width, bitmap.height).data;
        const canvas = document.getElementById("plotArea");
        const have = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        const out = { sameSize: bitmap.width === canvas.width && bitmap.height === canvas.height,
                      compared: 0, masked: 0, differing: 0, firstDifferences: [], blackPoints: 0, redPixels: 0 };
        for (let y = 0; y < canvas.height; ++y) {
            for (let x = 0; x < canvas.width; ++x) {
                if (masks.some((m) => x >= m.left && x < m.right && y >= m.top && y < m.bottom)) {
                    ++out.masked;
                    continue;
                }
                ++out.compared;
                const i = (y * canvas.width + x) * 4;
                if (have[i] === 255 && have[i + 1] === 0 && have[i + 2] === 0)
                    ++out.redPixels;
                if (have[i] === 0 && have[i + 1] === 0 && have[i + 2] === 0 && x > 0 && y > 0 &&
                    x < canvas.width - 1 && y < canvas.height - 1)
                    ++out.blackPoints;
                if (have[i] !== want[i] || have[i + 1] !== want[i + 1] || have[i + 2] !== want[i + 2] ||
                    have[i + 3] !== 255) {
                    if (++out.differing <= 5)
                        out.firstDifferences.push({ x, y, page: [...have.slice(i, i + 3)], tool: [...want.slice(i, i + 3)] });
                }
            }
        }
        return out;
    }, { png: readFileSync(pngPath).toString("base64"), masks });
}

function AxisPixelIsInPage(rgb) {
    const pixel = document.getElementById("plotArea").getContext("2d").getImageData(400 - 13, 333 - 24, 1, 1).data;
    return pixel[0] === rgb[0] && pixel[1] === rgb[1] && pixel[2] === rgb[2];
}

function AxisPixelIs(page, rgb) {
    return page.evaluate(AxisPixelIsInPage, rgb);
}

// A run far too long to end by itself, under way with points and read-outs.
async function StartLongRun(page) {
    await FillTexts(page, { Edit6: "200000000", Edit8: "0" });
    await page.click("#Button3");
    await page.waitForFunction(() => document.body.style.cursor === "progress" &&
                                     document.getElementById("MaskEdit3").value.trim() !== "");
}

async function PressEscape(page) {
    const runs = Number(await page.evaluate(() => document.body.dataset.runs || 0));
    await page.keyboard.press("Escape");
    await page.waitForSelector(`body[data-runs="${runs + 1}"]`, { timeout: 30000 });
    return page.evaluate(() => window.pendulumLastRun);
}

async function FillTexts(page, texts) {
    for (const [control, text] of Object.entries(texts))
        await page.fill(`#${control}`, text);
}

const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"],
});
const timings = [];
try {
    for (const [index, testCase] of cases.entries()) {
        console.log(`case: ${testCase.name}`);
        const { context, page } = await OpenPage(browser, testCase.locale);
        Check(await page.evaluate(() => self.crossOriginIsolated), "the page is cross-origin isolated");
        await FillTexts(page, testCase.texts);
        const shown = await Run(page);
        const png = path.join(options.work, `case-${index}.png`);
        const tool = RunTool(testCase.separator, testCase.texts, png);
        const result = shown.result;
        Check(result.error === null, `the run succeeds (${result.error})`);
        for (const key of ["theta", "omega", "drivePhase", "plotInterval", "steps", "sampled"])
            Check(Object.is(result[key], tool[key]), `${key}: page ${result[key]}, pendulum-plot ${tool[key]}`);
        Check(shown.readoutTheta === tool.readoutTheta, `theta read-out "${shown.readoutTheta}" vs "${tool.readoutTheta}"`);
        Check(shown.readoutOmega === tool.readoutOmega, `omega read-out "${shown.readoutOmega}" vs "${tool.readoutOmega}"`);
        const area = await CompareArea(page, png, result.textCells);
        Check(area.sameSize, "the plotting area has the PNG's size");
        Check(area.differing === 0, `plotting area: ${area.differing} differing pixels ${JSON.stringify(area.firstDifferences)}`);
        Check(area.redPixels > 1000, `the frame's red lines are there (${area.redPixels} pixels)`);
        Check(area.blackPoints > 1000, `the points are there (${area.blackPoints} black pixels)`);
        console.log(`  ${result.sampled} points; ${area.compared} pixels equal, ${area.masked} in label cells; ` +
                    `page ${(result.milliseconds / 1000).toFixed(2)} s, pendulum-plot ${tool.seconds.toFixed(2)} s`);
        timings.push({ name: testCase.name, page: result.milliseconds / 1000, tool: tool.seconds });
        if (index === 0 && options.screenshot)
            await page.screenshot({ path: options.screenshot, clip: { x: 0, y: 0, width: 1024, height: 742 } });
        await context.close();
    }

    console.log("case: the window's layout");
    {
        const { context, page } = await OpenPage(browser, "en-US");
        const shown = await page.evaluate(({ ids, labels }) => {
            const box = (element) => {
                const r = element.getBoundingClientRect();
                return [r.left, r.top, r.width, r.height];
            };
            const divs = [...document.querySelectorAll("#client div")];
            return {
                boxes: Object.fromEntries(ids.map((id) => [id, document.getElementById(id) && box(document.getElementById(id))])),
                labels: labels.map(([, , text]) => {
                    const label = divs.find((div) => div.textContent === text);
                    return label ? box(label).slice(0, 2) : null;
                }),
                exit: [...document.querySelectorAll("button")].some((button) => button.textContent === "Exit"),
                focused: document.activeElement.id,
            };
        }, { ids: Object.keys(kBoxes), labels: kLabels });
        for (const [id, expected] of Object.entries(kBoxes))
            Check(JSON.stringify(shown.boxes[id]) === JSON.stringify(expected), `${id} at ${shown.boxes[id]}, not ${expected}`);
        kLabels.forEach(([left, top, text], i) =>
            Check(JSON.stringify(shown.labels[i]) === JSON.stringify([left, top]), `"${text}" at ${shown.labels[i]}`));
        Check(!shown.exit, "the page has no Exit button");
        Check(shown.focused === "Edit1", `the force frequency has the focus at start, not ${shown.focused}`);
        const visited = [];
        for (let i = 0; i < kTabOrder.length; ++i) {
            await page.keyboard.press("Tab");
            visited.push(await page.evaluate(() => document.activeElement.id));
        }
        Check(JSON.stringify(visited) === JSON.stringify(kTabOrder), `Tab visits ${visited}`);
        await context.close();
    }

    console.log("case: a bad field text shows its message");
    {
        const { context, page } = await OpenPage(browser, "en-US");
        for (const [control, text] of [["Edit3", "abc"], ["Edit6", "2000000x"], ["Edit4", "1,5"]]) {
            await FillTexts(page, { [control]: text });
            const shown = await Run(page);
            const tool = RunTool(".", { [control]: text }, path.join(options.work, "failed.png"));
            Check(tool.error !== null, `pendulum-plot fails on ${control} "${text}"`);
            const dialog = await page.evaluate(() => ({
                open: document.getElementById("errorBox").open,
                text: document.getElementById("errorText").textContent,
            }));
            Check(dialog.open, `the error box is open for ${control} "${text}"`);
            Check(dialog.text === tool.error && shown.result.error === tool.error,
                  `message "${dialog.text}" vs "${tool.error}"`);
            await page.click("#errorOk");
            Check(!(await page.evaluate(() => document.getElementById("errorBox").open)), "OK closes the error box");
            await FillTexts(page, { [control]: { Edit3: "1", Edit6: "2000000", Edit4: "2.00" }[control] });
        }
        await context.close();
    }

    console.log("case: Escape stops a long run, and the page answers meanwhile");
    {
        const { context, page } = await OpenPage(browser, "en-US");
        await StartLongRun(page);
        const started = Date.now();
        const answer = await page.evaluate(() => document.getElementById("MaskEdit2").value);
        Check(Date.now() - started < 1000, "the page answers while the run goes on");
        Check(answer.length === 5, "a read-out shows five characters during the run");
        const stopped = await PressEscape(page);
        Check(stopped.error === null, `a stop is no failure (${stopped.error})`);
        Check(stopped.steps < 200000001, `the run ended early (${stopped.steps} steps)`);
        Check(await AxisPixelIs(page, [255, 0, 0]), "the frame is drawn again over the points");
        await page.click("#Button5");
        await page.waitForFunction(AxisPixelIsInPage, [255, 255, 0]);
        await context.close();
    }

    console.log("case: Escape on a plain host, without shared memory");
    {
        const { context, page } = await OpenPage(browser, "en-US", options["plain-url"]);
        Check(!(await page.evaluate(() => self.crossOriginIsolated)), "the plain host's page is not isolated");
        await StartLongRun(page);
        const stopped = await PressEscape(page);
        Check(stopped.error === null, `a stop is no failure (${stopped.error})`);
        const blackPoints = await page.evaluate(() => {
            const data = document.getElementById("plotArea").getContext("2d").getImageData(1, 1, 754, 615).data;
            let count = 0;
            for (let i = 0; i < data.length; i += 4)
                count += data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0;
            return count;
        });
        Check(blackPoints > 100, `the points drawn before Escape stay (${blackPoints})`);
        // The new Worker took over the area: a short run draws over it.
        await FillTexts(page, { Edit6: "30000", Edit8: "0" });
        const shown = await Run(page);
        Check(shown.result.error === null && shown.result.steps === 30001, "a run after the stop works");
        Check(await AxisPixelIs(page, [255, 0, 0]), "and draws its frame");
        await context.close();
    }

    console.log("case: the window's image in the middle of a larger browser window, and the page's icon");
    {
        const { context, page } = await OpenPage(browser, "en-US", options.url, { width: 1400, height: 1000 });
        const centred = await page.locator("#client").boundingBox();
        Check(centred.x === 188 && centred.y === 129, `the image at ${centred.x}, ${centred.y}, not 188, 129`);
        // Smaller than the image, the browser's window scrolls to all of it.
        await page.setViewportSize({ width: 800, height: 600 });
        const cornered = await page.locator("#client").boundingBox();
        Check(cornered.x === 0 && cornered.y === 0, `the image at ${cornered.x}, ${cornered.y}, not 0, 0`);
        // The icon the page names, which the browser asks for in place of
        // /favicon.ico.
        const icon = await page.evaluate(async () => {
            const link = document.querySelector('link[rel="icon"]');
            if (!link)
                return { status: "no link" };
            const response = await fetch(link.href);
            return { status: response.status, type: response.headers.get("content-type"),
                     svg: (await response.text()).includes("<svg") };
        });
        Check(icon.status === 200 && icon.type === "image/svg+xml" && icon.svg, `the icon: ${JSON.stringify(icon)}`);
        await context.close();
    }
} finally {
    await browser.close();
}

for (const timing of timings)
    console.log(`timing: ${timing.name}: page ${timing.page.toFixed(2)} s, pendulum-plot ${timing.tool.toFixed(2)} s`);
if (failures.length > 0) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
}
console.log("all page checks passed");
