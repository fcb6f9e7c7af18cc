#!/usr/bin/env bash
# Starts a single-node Slurm cluster for tests under DIR: munged (as the munge user), slurmctld and slurmd,
# with a minimal slurm.conf for this machine (no accounting, no cgroups). Every file of the cluster lives in
# DIR; scripts/slurm-down.sh DIR stops the daemons by their pid files. Needs root. The cluster's commands
# read DIR/slurm.conf through SLURM_CONF:
#
#   scripts/slurm-up.sh DIR && export SLURM_CONF=DIR/slurm.conf
set -euo pipefail
SECONDS=0

if [ $# -ne 1 ]; then
  echo "usage: scripts/slurm-up.sh DIR" >&2
  exit 2
fi
dir="$(mkdir -p "$1" && cd "$1" && pwd)"
for command in munged mungekey slurmctld slurmd sinfo; do
  command -v "$command" >/dev/null || { echo "slurm-up.sh: $command is missing (scripts/setup.sh installs slurm-wlm and munge)" >&2; exit 1; }
done
if [ "$(id -u)" -ne 0 ]; then
  echo "slurm-up.sh: the daemons are started as root (munged as the munge user)" >&2
  exit 1
fi

# Two free ports side by side (ORLIX_SLURMCTLD_PORT sets the first): other clusters may run here.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port="${ORLIX_SLURMCTLD_PORT:-}"
if [ -z "$port" ]; then
  for _ in $(seq 1 50); do
    port=$(( 20000 + RANDOM % 20000 ))
    listening "$port" || listening $(( port + 1 )) || break
  done
fi

node="$(hostname -s)"
mkdir -p "$dir/munge" "$dir/state" "$dir/spool" /run/munge
chown munge:munge "$dir/munge" /run/munge
chmod 700 "$dir/munge"
chmod 755 "$dir" /run/munge
mungekey --create --keyfile="$dir/munge/munge.key" --force
chown munge:munge "$dir/munge/munge.key"
chmod 400 "$dir/munge/munge.key"
runuser -u munge -- munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.socket" \
  --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed"

# The node as slurmd sees this machine, under the short host name, reached at 127.0.0.1 (so that the test
# needs no name service).
hardware="$(slurmd -C | head -n 1 | sed -e "s/^NodeName=[^ ]*//" -e "s/ UpTime=.*//")"
cat > "$dir/slurm.conf" <<CONF
ClusterName=orlixtest
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
SlurmctldPort=$port
SlurmdPort=$(( port + 1 ))
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
SchedulerType=sched/backfill
NodeName=$node NodeAddr=127.0.0.1$hardware State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$dir/slurm.conf"
slurmctld -f "$dir/slurm.conf"
slurmd -f "$dir/slurm.conf" -N "$node"

# Ready when the node takes work, within thirty seconds; else what was started is stopped again.
state=""
while [ "$SECONDS" -lt 30 ]; do
  state="$(timeout 5 sinfo -h -n "$node" -o %T 2>/dev/null || true)"
  if [ "$state" = "idle" ]; then
    exit 0
  fi
  sleep 0.5
done
echo "slurm-up.sh: the node $node did not become idle (state: ${state:-none}); see $dir/*.log" >&2
"$(dirname "$0")/slurm-down.sh" "$dir"
exit 1
