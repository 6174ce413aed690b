"""A bifurcation diagram and a Poincare section of the driven pendulum,
drawn with Matplotlib: python3 examples/python/bifurcation.py [PICTURE]."""

import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt

import drivenpendulum

f = "0.6666666666666667"  # the drive frequency: exactly 2/3
sweep = drivenpendulum.sweep(
    "force_amplitude", "1.0", "1.499", "0.001", drive_frequency=f, skip_periods=200, periods=200
)
section = drivenpendulum.section(drive_frequency=f, skip_periods=100, periods=20000)

figure, (left, right) = plt.subplots(1, 2, figsize=(12, 5), layout="constrained")
left.plot(sweep.points["value"], sweep.points["omega"], ",k", alpha=0.5)
left.set(
    title="Bifurcation diagram (q = 2, f = 2/3)",
    xlabel="force amplitude",
    ylabel="omega at the section",
)
right.plot(section.points["theta"], section.points["omega"], ",k")
right.set(
    title=f"Poincare section at A = 1.5 ({section.description})",
    xlabel="theta (rad)",
    ylabel="omega",
)
figure.savefig(sys.argv[1] if len(sys.argv) > 1 else "pendulum.png", dpi=100)
