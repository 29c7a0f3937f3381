# Sourced by scripts that start helper processes (run.sh, bench.sh): each
# process started is added to `started` by its id and stopped, newest first,
# when the script ends; first_line waits for a process's first output line.

started=()
stop_started() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[$i]}" 2>/dev/null || true
    wait "${started[$i]}" 2>/dev/null || true
  done
}

# Waits until a file has a first line and prints it; fails after 10 s.
first_line() {
  local file=$1 what=$2 i
  for ((i = 0; i < 200; i++)); do
    if [ -s "$file" ] && head -n 1 "$file" | grep -q .; then
      head -n 1 "$file"
      return 0
    fi
    sleep 0.05
  done
  echo "$(basename "$0"): $what did not start; its output:" >&2
  cat "$file" "$file.log" 2>/dev/null >&2 || true
  return 1
}
