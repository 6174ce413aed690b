"""scripts/slurm-map on a machine where Slurm's commands are installed but
no cluster answers: a clear refusal, and the output folder as it was."""

import os
import pathlib
import subprocess

import pytest

SLURM_MAP = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "slurm-map"

# What Slurm's commands say without a configuration to find.
UNCONFIGURED = """#!/bin/sh
echo "$(basename "$0"): error: resolve_ctls_from_dns_srv: res_nsearch error: Unknown host" >&2
echo "$(basename "$0"): fatal: Could not establish a configuration source" >&2
exit 1
"""
ANSWERS = "#!/bin/sh\necho test\n"


def fake_slurm(folder, sinfo):
    folder.mkdir()
    for name, script in (("sinfo", sinfo), ("sbatch", UNCONFIGURED), ("scancel", ANSWERS)):
        (folder / name).write_text(script)
        (folder / name).chmod(0o755)
    return folder


@pytest.mark.parametrize(
    "sinfo, message",
    [
        # no cluster at all: found out before anything is written
        (UNCONFIGURED, "no Slurm cluster answers here"),
        # a cluster that answers sinfo but refuses the job
        (ANSWERS, "Could not establish a configuration source"),
    ],
    ids=["noCluster", "jobRefused"],
)
@pytest.mark.parametrize("existing", [False, True], ids=["newFolder", "emptyFolder"])
def test_a_failed_submission_leaves_nothing_behind(tmp_path, sinfo, message, existing):
    bin_folder = fake_slurm(tmp_path / "bin", sinfo)
    outdir = tmp_path / "out"
    if existing:
        outdir.mkdir()
    environment = dict(os.environ, PATH=f"{bin_folder}:{os.environ['PATH']}")
    arguments = [str(SLURM_MAP), "--pendulum-plot", "/bin/true", str(outdir), "--", "map"]
    for _ in range(2):  # and a second try meets the same folder
        result = subprocess.run(arguments, env=environment, capture_output=True, text=True)
        assert result.returncode != 0
        assert message in result.stderr
        assert "is not empty" not in result.stderr
        assert outdir.exists() == existing
        if existing:
            assert list(outdir.iterdir()) == []
