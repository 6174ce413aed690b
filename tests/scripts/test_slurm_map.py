"""scripts/slurm-map on a machine where Slurm's commands are installed but
no cluster answers: a clear refusal, and the output folder as it was."""

import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest

SLURM_MAP = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "slurm-map"

# What Slurm's commands say without a configuration to find.
UNCONFIGURED = """#!/bin/sh
echo "$(basename "$0"): error: resolve_ctls_from_dns_srv: res_nsearch error: Unknown host" >&2
echo "$(basename "$0"): fatal: Could not establish a configuration source" >&2
exit 1
"""
ANSWERS = "#!/bin/sh\necho test\n"
# pendulum-plot as far as slurm-map asks it: map's help names --shard,
# lyapunov's does not, and anything else is not a command.
PLOT = """#!/bin/sh
case "$1" in
map) echo "  --shard K/N  only the K-th of N equal blocks" ;;
lyapunov) echo "  --periods N" ;;
*) exit 2 ;;
esac
"""


def slurm_map(bin_folder, outdir, subcommand, wrapper=(), script=SLURM_MAP):
    """slurm-map with the stand-ins of bin_folder first on PATH, its
    pendulum-plot the stand-in's."""
    environment = dict(os.environ, PATH=f"{bin_folder}:{os.environ['PATH']}")
    plot = str(bin_folder / "pendulum-plot")
    arguments = [*wrapper, str(script), "--pendulum-plot", plot, str(outdir), "--", subcommand]
    return subprocess.run(arguments, env=environment, capture_output=True, text=True)


def fake_slurm(folder, sinfo):
    folder.mkdir()
    for name, script in (
        ("sinfo", sinfo),
        ("sbatch", UNCONFIGURED),
        ("scancel", ANSWERS),
        ("pendulum-plot", PLOT),
    ):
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
    for _ in range(2):  # and a second try meets the same folder
        result = slurm_map(bin_folder, outdir, "map")
        assert result.returncode != 0
        assert message in result.stderr
        assert "is not empty" not in result.stderr
        assert outdir.exists() == existing
        if existing:
            assert list(outdir.iterdir()) == []


@pytest.mark.parametrize(
    "subcommand, outdir_mode, message",
    [
        # a command without shards, a typo, and no command at all
        ("lyapunov", 0o755, "'lyapunov' is not a pendulum-plot command that computes in shards"),
        ("mpa", 0o755, "'mpa' is not a pendulum-plot command that computes in shards"),
        ("--x", 0o755, "'--x' is not a pendulum-plot command that computes in shards"),
        # a folder the user may not write
        ("map", 0o555, "cannot write into"),
    ],
    ids=["commandWithoutShards", "misspeltCommand", "optionForCommand", "readOnlyFolder"],
)
def test_what_would_fail_in_every_task_is_refused_before_submitting(
    tmp_path, subcommand, outdir_mode, message
):
    # Root may write any folder: the read-only one is tried as nobody, from
    # a folder that nobody may enter.
    as_nobody = outdir_mode == 0o555 and os.geteuid() == 0
    base = pathlib.Path(tempfile.mkdtemp(dir="/tmp")) if as_nobody else tmp_path
    try:
        base.chmod(0o755)
        bin_folder = fake_slurm(base / "bin", ANSWERS)
        outdir = base / "out"
        outdir.mkdir()
        outdir.chmod(outdir_mode)
        wrapper = (
            ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
            if as_nobody
            else []
        )
        # nobody may not reach a checkout in a private folder (a clone into
        # mktemp -d's): it runs a copy of the script from the open one.
        script = SLURM_MAP
        if as_nobody:
            script = base / "slurm-map"
            shutil.copy2(SLURM_MAP, script)
        result = slurm_map(bin_folder, outdir, subcommand, wrapper, script)
        assert result.returncode == 2
        assert message in result.stderr
        assert "line " not in result.stderr  # no word of bash's own
        assert list(outdir.iterdir()) == []
    finally:
        if as_nobody:
            shutil.rmtree(base)
