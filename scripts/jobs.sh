# Sourced by build.sh and test.sh: QD2_JOBS, how many compile jobs and tests
# run at once. Default: one per core. Anything but a whole number from 1 up
# stops the script with status 2.
QD2_JOBS=${QD2_JOBS:-$(nproc)}
if ! [[ "$QD2_JOBS" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "QD2_JOBS must be a whole number of jobs from 1 to 9999, not \"$QD2_JOBS\"" >&2
  exit 2
fi
export QD2_JOBS
