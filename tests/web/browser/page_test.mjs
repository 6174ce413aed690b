// Runs the page in Debian's Chromium and holds it against pendulum-plot: the
// plotting area pixel for pixel outside the label cells (whose glyphs come
// from the browser's fonts), the final state, the read-outs and the error
// box's messages; also Escape during a run, the window's image scaled to the
// browser's window with the companion view beside it or below it, the
// companion following a run, replaying it and filling the fields from its
// regimes, the explorer (zoom, back, a picked value's section, branches,
// saving, its diagram's points against the tool's sweep, its speed) at two
// window sizes, and the page's icon.
//
//   node page_test.mjs --url URL --plain-url URL --tool PATH/pendulum-plot --work DIR [--screenshot FILE]
//                      [--companion-screenshot FILE] [--explorer-screenshot FILE]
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
        "companion-screenshot": { type: "string" },
        "explorer-screenshot": { type: "string" },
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

// As a drag of the companion's position slider ends.
async function SetSlider(page, value) {
    await page.evaluate((v) => {
        const slider = document.getElementById("positionSlider");
        slider.value = String(v);
        slider.dispatchEvent(new Event("input"));
    }, value);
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

    console.log("case: the window's image scaled to the browser's window, the companion beside it or below it");
    {
        const { context, page } = await OpenPage(browser, "en-US", options.url, { width: 1400, height: 1000 });
        // The browser's window, the image's scale, and whether the companion
        // is beside it: beside wherever the two fit side by side, the image
        // as large as it fits there by a whole number.
        const sizes = [
            [1400, 1000, 1, true], [2600, 1700, 2, true], [2300, 1700, 1, true], [2600, 1400, 1, true],
            [1300, 900, 1, false], [1024, 742, 1, false], [800, 600, 800 / 1024, false],
        ];
        for (const [width, height, scale, beside] of sizes) {
            await page.setViewportSize({ width, height });
            await page.waitForFunction(([s, b]) => document.body.dataset.scale === String(s) &&
                                       document.getElementById("stage").classList.contains("below") !== b,
                                       [scale, beside]);
            const client = await page.locator("#client").boundingBox();
            const companion = await page.locator("#companion").boundingBox();
            const where = `in ${width} x ${height}`;
            Check(Math.abs(client.width - 1024 * scale) < 0.01 && Math.abs(client.height - 742 * scale) < 0.01,
                  `${where} the image is ${client.width} x ${client.height}, not scaled by ${scale}`);
            Check(client.x >= 0 && client.y >= 0, `${where} the image starts at ${client.x}, ${client.y}`);
            if (beside) {
                Check(companion.x >= client.x + client.width && companion.y === client.y,
                      `${where} the companion at ${companion.x}, ${companion.y} is not beside the image`);
                Check(companion.x + companion.width <= width, `${where} the companion reaches past the window`);
            } else {
                Check(companion.y >= client.y + client.height && Math.abs(companion.x - client.x) < 1,
                      `${where} the companion at ${companion.x}, ${companion.y} is not below the image ` +
                      `at ${client.x}, ${client.y}`);
            }
            // Smaller than the image, it starts at the corner.
            if (width <= 1024)
                Check(client.x === 0 && client.y === 0, `${where} the image at ${client.x}, ${client.y}, not 0, 0`);
            const rendering = await page.evaluate(() => getComputedStyle(document.getElementById("plotArea")).imageRendering);
            Check(rendering === (scale >= 1 ? "pixelated" : "auto"), `${where} the plot is drawn ${rendering}`);
        }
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

    console.log("case: the companion follows a run, replays it and fills the fields from a regime");
    {
        const { context, page } = await OpenPage(browser, "en-US", options.url, { width: 1400, height: 800 });
        const Shown = () => page.evaluate(() => ({
            step: Number(document.getElementById("companion").dataset.step || -1),
            swing: document.getElementById("swing").toDataURL(),
        }));
        Check((await Shown()).step === -1, "before a run the companion shows no step");
        // During a long run the pendulum moves on with the frames.
        await StartLongRun(page);
        const seen = [];
        for (let i = 0; i < 4; ++i) {
            await page.waitForTimeout(250);
            seen.push(await Shown());
        }
        const steps = seen.map((s) => s.step);
        Check(steps.every((step, i) => step > 0 && (i === 0 || step > steps[i - 1])),
              `during the run the companion moves on: steps ${steps}`);
        Check(new Set(seen.map((s) => s.swing)).size === seen.length, "the pendulum is drawn anew at each look");
        await PressEscape(page);

        // A short run, replayed at 5 x from its start.
        await FillTexts(page, { Edit6: "300000", Edit8: "0" });
        await Run(page);
        const end = await Shown();
        Check(end.step > 299000 && end.step <= 300000, `after the run it shows the last kept step, not ${end.step}`);
        await page.selectOption("#speedBox", "5");
        await page.click("#playButton");
        await page.waitForTimeout(300);
        const early = await Shown();
        await page.waitForTimeout(500);
        const later = await Shown();
        Check(await page.evaluate(() => document.getElementById("companion").dataset.playing === "true"),
              "Play plays");
        Check(early.step < end.step && later.step > early.step, `the replay moves on: ${early.step}, ${later.step}`);
        // Half a second at 5 x is 2.5 units of the run's time, 25000 steps.
        Check(later.step - early.step > 12500 && later.step - early.step < 50000,
              `half a second moved ${later.step - early.step} steps`);
        await page.click("#playButton");
        const held = await Shown();
        await page.waitForTimeout(200);
        Check((await Shown()).step === held.step, "Pause holds the replay");
        await SetSlider(page, 500);
        const middle = (await Shown()).step;
        Check(Math.abs(middle - 150000) < 500, `the slider's middle shows the run's middle, not step ${middle}`);
        if (options["companion-screenshot"]) {
            await SetSlider(page, 1000);
            await page.screenshot({ path: options["companion-screenshot"] });
        }

        // A regime fills the nine fields and runs nothing.
        const runs = await page.evaluate(() => document.body.dataset.runs);
        const names = await page.evaluate(() => [...document.querySelectorAll("#regimeList button")].map((b) => b.textContent));
        Check(JSON.stringify(names) === JSON.stringify(["Period one", "Period two", "Period three", "Period four",
                                                         "Chaos", "Running over the top"]), `the regimes: ${names}`);
        await page.click("#regimeList button:nth-child(2)");
        const texts = await page.evaluate(() => ["Edit10", "Edit6", "Edit8", "Edit1"].map((id) => document.getElementById(id).value));
        Check(JSON.stringify(texts) === JSON.stringify(["1.44", "3000000", "1500000", "0.6666666"]),
              `"Period two" fills the fields: ${texts}`);
        await page.waitForTimeout(200);
        Check(await page.evaluate(() => document.body.dataset.runs) === runs, "a regime starts no run");
        await context.close();
    }

    console.log("case: Explore: the orbit diagram zoomed and back, a value picked and its section, at two sizes");
    for (const viewport of [{ width: 1400, height: 900 }, { width: 800, height: 900 }]) {
        const size = `${viewport.width}x${viewport.height}`;
        const { context, page } = await OpenPage(browser, "en-US", options.url, viewport);
        const Panel = (id) => page.evaluate((id) => {
            const canvas = document.getElementById(id);
            return { level: Number(canvas.dataset.level), stamp: Number(canvas.dataset.stamp),
                     complete: canvas.dataset.complete === "true", points: Number(canvas.dataset.points),
                     title: canvas.getAttribute("aria-label"), box: canvas.getBoundingClientRect().toJSON(),
                     width: canvas.width };
        }, id);
        const WaitFor = (test, argument, timeout = 60000) => page.waitForFunction(test, argument, { timeout });
        const Times = () => page.evaluate(() => window.pendulumExplorer.times);
        // The diagram's pixel column of a parameter value, as the model
        // places its range (64 pixels of margin left, 12 right).
        const Column = (panel, value, low, high) => panel.box.x + 64 + (value - low) / (high - low) * (panel.width - 76);

        await page.keyboard.press("Control+Shift+E");
        await WaitFor(() => document.getElementById("diagram").dataset.level === "0");
        await WaitFor(() => window.pendulumExplorer.times.openRefined !== null);
        const opened = await Times();
        let diagram = await Panel("diagram");
        let section = await Panel("section");
        Check(diagram.title.startsWith("force amplitude against the section's omega"), `${size}: ${diagram.title}`);
        const inside = (box) => box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width &&
                                box.y + box.height <= viewport.height;
        Check(inside(diagram.box) && inside(section.box), `${size}: both pictures in the window`);
        Check(viewport.width >= 900 ? section.box.x >= diagram.box.x + diagram.box.width
                                    : section.box.y >= diagram.box.y + diagram.box.height,
              `${size}: the section ${viewport.width >= 900 ? "beside" : "below"} the diagram`);

        // A rectangle from 1.45 to 1.48 zooms into it and computes its values.
        const stamp = diagram.stamp;
        const top = diagram.box.y + 40;
        await page.mouse.move(Column(diagram, 1.45, 0.9, 1.6), top);
        await page.mouse.down();
        await page.mouse.move(Column(diagram, 1.48, 0.9, 1.6), top + diagram.box.height - 100, { steps: 5 });
        await page.mouse.up();
        await WaitFor((stamp) => Number(document.getElementById("diagram").dataset.stamp) !== stamp &&
                                 document.getElementById("diagram").dataset.level === "0", stamp);
        await WaitFor(() => window.pendulumExplorer.times.zoomRefined !== null);
        const zoomed = await Times();
        diagram = await Panel("diagram");
        Check(diagram.title.includes("500 values") || diagram.level >= 2, `${size}: refined: ${diagram.title}`);
        Check(!(await page.isDisabled("#explorerBack")), `${size}: Back is there after a zoom`);

        // Its points are a sweep's, bit for bit: pendulum-plot sweep over the
        // same values and periods.
        if (viewport.width >= 900) {
            const shown = await page.evaluate(() => ({ csv: window.pendulumExplorer.Csv(),
                                                       pass: window.pendulumExplorer.ShownPass() }));
            const [field, first, step, count, skip, periods] = shown.pass;
            Check(field === 5, `the pass sweeps the force amplitude, not field ${field}`);
            const csv = path.join(options.work, "explorer-sweep.csv");
            execFileSync(options.tool, ["sweep", "--sweep", `force-amplitude=${first}:${first + step * (count - 1)}:${step}`,
                                        "--skip-periods", String(skip), "--periods", String(periods), "--csv", csv],
                         { stdio: "ignore" });
            const toolRows = readFileSync(csv, "utf8").split("\n")
                .filter((line) => line !== "" && !line.startsWith("#") && !line.startsWith("index"))
                .map((line) => line.split(","))
                .map((cells) => [Number(cells[1]), Number(cells[6])]);
            const pageRows = shown.csv.split("\n").slice(2).filter((line) => line !== "")
                .map((line) => line.split(",").map(Number));
            const differing = pageRows.filter((row, i) => !toolRows[i] || row[0] !== toolRows[i][0] ||
                                                          row[1] !== toolRows[i][1]).length;
            Check(pageRows.length === count * periods && toolRows.length === pageRows.length && differing === 0,
                  `the zoomed diagram is the tool's sweep: ${pageRows.length} points, the tool's ` +
                  `${toolRows.length}, ${differing} differ`);
            console.log(`  the zoomed diagram's ${pageRows.length} points equal pendulum-plot sweep's`);
        }

        // Back returns to the range before, Forward goes again.
        await page.click("#explorerBack");
        await WaitFor(() => document.getElementById("diagram").dataset.level !== "-1");
        diagram = await Panel("diagram");
        Check(await page.isDisabled("#explorerBack") && !(await page.isDisabled("#explorerForward")),
              `${size}: Back at the first range, Forward possible`);

        // The wheel zooms about the pointer; the right button pans.
        for (const Act of [
            async () => {
                await page.mouse.move(diagram.box.x + diagram.box.width / 2, diagram.box.y + diagram.box.height / 2);
                await page.mouse.wheel(0, -100);
            },
            async () => {
                await page.mouse.move(diagram.box.x + 200, diagram.box.y + 200);
                await page.mouse.down({ button: "right" });
                await page.mouse.move(diagram.box.x + 260, diagram.box.y + 220, { steps: 3 });
                await page.mouse.up({ button: "right" });
            },
        ]) {
            const before = (await Panel("diagram")).stamp;
            await Act();
            await WaitFor((before) => Number(document.getElementById("diagram").dataset.stamp) !== before, before);
        }
        // Back undoes the wheel's zoom and the whole drag of the pan.
        await page.click("#explorerBack");
        await page.click("#explorerBack");
        Check(await page.isDisabled("#explorerBack"), `${size}: two steps back is the first range`);

        // A click puts its value into the force amplitude's field and shows
        // that value's section, its points filling in.
        await WaitFor(() => document.getElementById("diagram").dataset.level !== "-1");
        diagram = await Panel("diagram");
        const sectionStamp = section.stamp;
        await page.mouse.click(Column(diagram, 1.2, 0.9, 1.6), diagram.box.y + 100);
        const picked = Number(await page.inputValue("#Edit10"));
        const pixel = 0.7 / (diagram.width - 76);
        Check(Math.abs(picked - 1.2) < 2 * pixel, `${size}: the click put ${picked} into the field`);
        await WaitFor((stamp) => Number(document.getElementById("section").dataset.stamp) !== stamp &&
                                 Number(document.getElementById("section").dataset.level) >= 1, sectionStamp);
        section = await Panel("section");
        const titled = Number(section.title.match(/^Section at A ([0-9.]+),/)?.[1]);
        Check(Math.abs(titled - picked) < 1e-5 && section.points >= 2000,
              `${size}: the section shows the value: ${section.title}, ${section.points} points`);

        if (viewport.width >= 900) {
            // Branches over the shown range; then saving.
            await page.click("#explorerBranches");
            await WaitFor(() => !document.getElementById("explorerBranches").disabled, undefined, 120000);
            const said = await page.textContent("#explorerStatus");
            Check(said.startsWith("Branches: stable solid") || said.startsWith("No branches:"), `branches: ${said}`);
            for (const [button, name, test] of [
                ["#explorerSaveCSV", "diagram.csv", (bytes) => bytes.toString().startsWith("# force amplitude against")],
                ["#explorerSaveSVG", "diagram.svg", (bytes) => bytes.toString().includes("<svg")],
                ["#explorerSavePNG", "diagram.png", (bytes) => bytes.subarray(1, 4).toString() === "PNG"],
            ]) {
                const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
                const saved = path.join(options.work, name);
                await download.saveAs(saved);
                Check(download.suggestedFilename() === name && test(readFileSync(saved)), `saving ${name}`);
            }
            if (options["explorer-screenshot"]) {
                await WaitFor(() => document.getElementById("section").dataset.complete === "true", undefined, 120000);
                await page.screenshot({ path: options["explorer-screenshot"] });
            }
            // Closed, it computes nothing: a zoom's work under way stops.
            await page.mouse.move(diagram.box.x + diagram.box.width / 2, diagram.box.y + diagram.box.height / 2);
            await page.mouse.wheel(0, -100);
            await WaitFor(() => window.pendulumExplorer.Busy() > 0, undefined, 5000);
            await page.click("#explorerClose");
            await WaitFor(() => window.pendulumExplorer.Busy() === 0, undefined, 5000);
            Check(await page.isHidden("#explorer"), "Close closes the explorer");
        }
        console.log(`timing: explore at ${size}: first diagram ${opened.firstShown.toFixed(0)} ms after opening, ` +
                    `500 values ${opened.openRefined.toFixed(0)} ms; a zoom's first picture ` +
                    `${zoomed.zoomFirst.toFixed(0)} ms, its 500 values ${zoomed.zoomRefined.toFixed(0)} ms ` +
                    "(goals 600, 2000, 600, 2000)");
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
