#!/usr/bin/env bash
# A pendulum-plot map as a Slurm job array, for plain sbatch: task K of N
# computes shard K, the K-th block of the map's rows, into shard-K.csv (K
# zero-padded to the width of N, so that the shell lists them in order).
#
#   sbatch --array=1-16 map.sbatch                  # the map below
#   sbatch --array=1-16 map.sbatch map --x ... --y ...  # another study
#
# The task ids must run from 1 to N. Once every task has succeeded, the
# shards joined in order are the whole map's CSV, byte for byte:
#
#   cat shard-*.csv > map.csv && pendulum-plot render map.csv --png map.png
#
# or, submitted at once, with the join as a job that waits for the array:
#
#   array=$(sbatch --parsable --array=1-16 map.sbatch)
#   sbatch --dependency=afterok:${array%;*} --kill-on-invalid-dep=yes \
#       --wrap 'cat shard-*.csv > map.csv && pendulum-plot render map.csv --png map.png'
#
# scripts/slurm-map does all of this in one command. pendulum-plot must be on
# PATH on the compute nodes, and the folder the job is submitted from shared
# with them.
#SBATCH --job-name=pendulum-map
#SBATCH --cpus-per-task=1
#SBATCH --output=shard-%a.log
set -euo pipefail

if [ $# -eq 0 ]; then
    set -- map --x force-amplitude=1.0:1.5:200 --y drive-frequency=0.5:0.8:200 \
        --jobs "${SLURM_CPUS_PER_TASK:-1}"
fi

tasks=${SLURM_ARRAY_TASK_COUNT:?submit with sbatch --array=1-N}
if [ "$SLURM_ARRAY_TASK_MIN" -ne 1 ] || [ "$SLURM_ARRAY_TASK_MAX" -ne "$tasks" ]; then
    echo "map.sbatch: the array must be 1-N, not $SLURM_ARRAY_TASK_MIN-$SLURM_ARRAY_TASK_MAX" >&2
    exit 2
fi
shard=$SLURM_ARRAY_TASK_ID
printf -v csv 'shard-%0*d.csv' "${#tasks}" "$shard"
exec pendulum-plot "$@" --shard "$shard/$tasks" --csv "$csv"
