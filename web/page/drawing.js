// Paints the application layer's drawings (DrawingJson) on a canvas, for
// the companion and the explorer alike: each shape as it says, angles
// counter-clockwise on the screen, as a canvas's are clockwise.
"use strict";

// eslint-disable-next-line no-unused-vars
const PendulumDrawing = (() => {
    function Paint(canvas, shapes) {
        const context = canvas.getContext("2d");
        context.save();
        for (const shape of shapes) {
            const p = shape.points;
            context.fillStyle = shape.color;
            context.strokeStyle = shape.color;
            context.lineWidth = shape.lineWidth;
            context.lineCap = shape.roundCaps ? "round" : "butt";
            context.setLineDash(shape.dashed ? [4, 3] : []);
            switch (shape.kind) {
            case "fillRect":
                context.fillRect(p[0], p[1], p[2] - p[0], p[3] - p[1]);
                break;
            case "strokeRect":
                context.strokeRect(p[0] + 0.5, p[1] + 0.5, p[2] - p[0], p[3] - p[1]);
                break;
            case "polyline":
            case "polygon":
                context.beginPath();
                context.moveTo(p[0], p[1]);
                for (let i = 2; i + 1 < p.length; i += 2)
                    context.lineTo(p[i], p[i + 1]);
                if (shape.kind === "polygon") {
                    context.closePath();
                    context.fill();
                } else {
                    context.stroke();
                }
                break;
            case "disc":
            case "circle":
                context.beginPath();
                context.arc(p[0], p[1], shape.radius, 0, 2 * Math.PI);
                if (shape.kind === "disc")
                    context.fill();
                else
                    context.stroke();
                break;
            case "arc":
                context.beginPath();
                context.arc(p[0], p[1], shape.radius, -shape.startAngle, -(shape.startAngle + shape.spanAngle),
                            shape.spanAngle > 0);
                context.stroke();
                break;
            case "text":
                context.font = `${shape.fontPixels}px 'DejaVu Sans', sans-serif`;
                context.textAlign = shape.anchor.endsWith("Right") ? "right" : "left";
                context.textBaseline = shape.anchor.startsWith("top") ? "top" : "bottom";
                context.fillText(shape.text, p[0], p[1]);
                break;
            case "clip":
                context.save();
                context.beginPath();
                context.rect(p[0], p[1], p[2] - p[0], p[3] - p[1]);
                context.clip();
                break;
            case "unclip":
                context.restore();
                break;
            case "dots":
                for (let i = 0; i + 1 < p.length; i += 2)
                    context.fillRect(p[i] - shape.lineWidth / 2, p[i + 1] - shape.lineWidth / 2, shape.lineWidth,
                                     shape.lineWidth);
                break;
            }
        }
        context.restore();
    }

    return { Paint };
})();
