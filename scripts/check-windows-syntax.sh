#!/usr/bin/env bash
# Compiles the app's Qt-using files that carry Windows-only code with the
# Windows compiler (mingw-w64) in a syntax-only pass, so that a Windows-only
# line that would not compile fails the test command. Qt has no Windows build
# here, so nothing is linked or run: the files are checked against Qt's own
# headers (whose Linux configuration headers do not stand in the way of these
# files) with the flags the Linux build gives them. The Qt-free platform layer
# (app/platform/) is not checked here: the Windows cross-build builds and
# tests it for real (scripts/test-windows.sh).
#
# Usage: scripts/check-windows-syntax.sh [linux build folder]
# The build folder (default build/) must be configured: its
# compile_commands.json gives each file's flags. Run by the test command (the
# CTest test tw_house_windows_syntax) and on its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
db="$build/compile_commands.json"
jobs=${TIDEWELL_WINDOWS_SYNTAX_JOBS:-2}

cxx=$(command -v x86_64-w64-mingw32-g++-posix || true)
if [ -z "$cxx" ]; then
  echo "x86_64-w64-mingw32-g++-posix is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$db" ]; then
  echo "$db is missing: configure the Linux build first" >&2
  exit 1
fi

# The third-party headers the app takes from /usr/include. That folder itself
# never goes on the Windows compiler's path (its C library headers are
# Linux's), so a folder of links names the few it needs.
third_party="$build/windows-syntax/include"
mkdir -p "$third_party"
for dir in nlohmann unicode qt6keychain yaml-cpp; do
  [ -d "/usr/include/$dir" ] && ln -sfn "/usr/include/$dir" "$third_party/$dir"
done

# The files: every app source outside app/platform/ with a platform
# conditional (either branch may be the Windows one) in itself or in a header
# of the app it includes, and those whose Windows-only code is chosen at run
# time rather than by a conditional.
platform_only='^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif).*\b(Q_OS_[A-Z]+|_WIN32|_WIN64|WIN32|__linux__|__unix__)\b'
run_time_windows=(system/windows.cpp)
mapfile -t marked < <(grep -rlE "$platform_only" "$root/app" --include='*.cpp' --include='*.h' |
  grep -v "^$root/app/platform/" | sort)
files=()
for file in "${run_time_windows[@]}"; do
  files+=("$root/app/$file")
done
for file in "${marked[@]}"; do
  [[ $file == *.cpp ]] && files+=("$file")
done
for header in "${marked[@]}"; do
  [[ $header == *.h ]] || continue
  name=${header#"$root/app/"}
  while IFS= read -r includer; do
    [[ $includer == "$root/app/platform/"* ]] || files+=("$includer")
  done < <(grep -rlF "#include \"$name\"" "$root/app" --include='*.cpp' || true)
done
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "No Qt-using file of the app has platform-dependent code."
  exit 0
fi

# Each file's command in the Linux build, made the Windows compiler's.
# In a unity build the file is compiled inside a unity source of its target,
# whose command serves as well.
windows_command() {
  local file=$1 line command compiled=$1
  line=$(grep -nF "\"file\": \"$file\"" "$db" | head -1 | cut -d: -f1)
  if [ -z "$line" ]; then
    # Batches of an earlier configuration may linger: take one the build has.
    local batch
    while IFS= read -r batch; do
      line=$(grep -nF "\"file\": \"$batch\"" "$db" | head -1 | cut -d: -f1)
      if [ -n "$line" ]; then
        compiled=$batch
        break
      fi
    done < <(grep -rlF --include='unity_*.cxx' "#include \"$file\"" "$build" || true)
  fi
  [ -n "$line" ] || return 1
  command=$(sed -n "1,${line}p" "$db" | grep '"command": ' | tail -1 |
    sed 's/^ *"command": "//; s/",\{0,1\} *$//; s/\\"/"/g; s/\\\\/\\/g')
  local -a args out=()
  eval "args=($command)"
  local skip=0 include=0 arg
  for arg in "${args[@]:1}"; do
    if [ $skip -eq 1 ]; then
      skip=0
      continue
    fi
    # The Linux build's precompiled header is the Linux compiler's: the file
    # is checked with its own includes instead.
    if [ $include -eq 1 ]; then
      include=0
      [[ $arg == *cmake_pch.hxx ]] || out+=(-include "$arg")
      continue
    fi
    case $arg in
      -o | -MF | -MT | -MQ) skip=1 ;;
      -include) include=1 ;;
      -c | -fPIC | -g | -MD | -MMD | -Winvalid-pch | "$file" | "$compiled") ;;
      */mkspecs/linux-g++) out+=("${arg%linux-g++}win32-g++") ;;
      *) out+=("$arg") ;;
    esac
  done
  printf '%s\0' "$cxx" "${out[@]}" -isystem "$third_party" -fsyntax-only "$file"
}

log="$build/windows-syntax/log"
rm -rf "$log"
mkdir -p "$log"
check_one() {
  local file=$1 report
  report="$log/$(tr '/' '_' <<< "${file#"$root/"}").txt"
  local -a command
  if ! mapfile -d '' -t command < <(windows_command "$file") || [ ${#command[@]} -eq 0 ]; then
    echo "${file#"$root/"}: not in $db (is the Linux build configured?)" > "$report"
    touch "$report.failed"
    return
  fi
  (cd "$build" && "${command[@]}") > "$report" 2>&1 || touch "$report.failed"
}
export -f check_one windows_command
export root build db cxx third_party log

failed=0
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'check_one "$1"' _
for file in "${files[@]}"; do
  report="$log/$(tr '/' '_' <<< "${file#"$root/"}").txt"
  if [ -e "$report.failed" ]; then
    echo "== ${file#"$root/"} does not compile for Windows:"
    cat "$report"
    failed=$((failed + 1))
  else
    echo "ok ${file#"$root/"}"
  fi
done
if [ "$failed" -gt 0 ]; then
  echo "$failed of ${#files[@]} files with Windows-only code do not compile for Windows."
  exit 1
fi
echo "All ${#files[@]} Qt-using files with Windows-only code compile for Windows (syntax only)."
