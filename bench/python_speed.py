"""The Python module's speed against pendulum-plot's on the same work:
the default run and the 500-value bifurcation sweep of docs/pendulum-plot.md.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_speed.py [build/cli/pendulum-plot]

Each is timed several times, interleaved, and the fastest of each kept (the
machine is shared). The tool writes no outputs but its JSON line, and its
times are the whole process's, start-up included, and for the run also the
run's alone as its JSON line says; the module's are the call's, in a
process that has imported it, and the whole process's too for the run."""

from __future__ import annotations

import json
import subprocess
import sys
import time
from pathlib import Path

import drivenpendulum

ROOT = Path(__file__).resolve().parents[1]
TOOL = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "cli" / "pendulum-plot"
ROUNDS = 7
F = "0.6666666666666667"
SWEEP = ["--sweep", "force-amplitude=1.0:1.499:0.001", "--skip-periods", "200", "--periods", "200"]


def seconds(action) -> float:
    """The wall time of the action, or the time it reports itself."""
    start = time.perf_counter()
    reported = action()
    return reported if isinstance(reported, float) else time.perf_counter() - start


def tool(*arguments: str):
    return lambda: subprocess.run([str(TOOL), *arguments], check=True, capture_output=True)


def tool_run_alone() -> float:
    """The run's own time as pendulum-plot's JSON line gives it, without the
    process's start-up."""
    done = subprocess.run([str(TOOL)], check=True, capture_output=True, text=True)
    return float(json.loads(done.stdout)["seconds"])


def main() -> None:
    cases = {
        "default run": {
            "pendulum-plot": tool(),
            "pendulum-plot, the run alone (its JSON's seconds)": tool_run_alone,
            "drivenpendulum.run()": lambda: drivenpendulum.run(),
            "python3 -c 'import drivenpendulum; drivenpendulum.run()'": lambda: subprocess.run(
                [sys.executable, "-c", "import drivenpendulum; drivenpendulum.run()"], check=True
            ),
        },
        "500-value sweep, 200 + 200 periods, all cores": {
            "pendulum-plot sweep": tool("sweep", "--drive-frequency", F, *SWEEP),
            "drivenpendulum.sweep()": lambda: drivenpendulum.sweep(
                "force_amplitude",
                "1.0",
                "1.499",
                "0.001",
                drive_frequency=F,
                skip_periods=200,
                periods=200,
            ),
        },
    }
    for case, timed in cases.items():
        times: dict[str, list[float]] = {name: [] for name in timed}
        for _ in range(ROUNDS):
            for name, action in timed.items():
                times[name].append(seconds(action))
        best = {name: min(values) for name, values in times.items()}
        reference = next(iter(best.values()))
        print(case)
        for name, value in best.items():
            print(f"  {name:<52} {value:7.3f} s  {value / reference:5.2f} x")


if __name__ == "__main__":
    main()
