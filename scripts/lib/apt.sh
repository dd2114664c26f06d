# shellcheck shell=bash
# The one way our scripts install the Debian packages they need. Source it,
# then name what the next step needs and why:
#
#   . "$(dirname "${BASH_SOURCE[0]}")/lib/apt.sh"
#   need_packages "to build and run the tests" cmake g++ libgtest-dev
#
# need_packages WHY PACKAGE...
#   Installs the named packages that are not installed yet, and nothing when
#   all are. It says on standard error what it installs and why, uses sudo
#   when not run as root, reads the package lists again only when they do not
#   know a package or an install fails on stale lists, and never asks a
#   question. It returns non-zero, with a message saying what to install by
#   hand, where there is no apt-get, no way to become root, or the install
#   fails. Scripts run with `set -e`, so that ends them.
#
# missing_packages PACKAGE...
#   Prints the named packages that are not installed, one a line.
#
# Messages start with the name of the script that sourced this file.

apt_caller() { basename "${0:-script}"; }

missing_packages() {
  local package status
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || printf '%s\n' "$package"
  done
}

# Runs a command as root: directly, or through sudo without a password prompt
# that nobody would see when standard input is not a terminal.
apt_as_root() {
  if ((EUID == 0)); then
    "$@"
  elif [[ -t 0 ]]; then
    sudo "$@"
  else
    sudo -n "$@"
  fi
}

apt_install() {
  apt_as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

need_packages() {
  local why=$1 caller
  shift
  caller=$(apt_caller)
  local -a missing
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]})) || return 0

  if ! command -v apt-get >/dev/null 2>&1; then
    echo "$caller: needs ${missing[*]} ($why), but this machine has no apt-get;" \
      "install them by hand and run it again" >&2
    return 1
  fi
  if ((EUID != 0)) && ! command -v sudo >/dev/null 2>&1; then
    echo "$caller: needs ${missing[*]} ($why); installing them needs root, and sudo" \
      "is not installed: run it as root, or install them by hand" >&2
    return 1
  fi

  echo "$caller: installing ${missing[*]} ($why)" >&2
  # A fresh machine may have no package lists yet, or stale ones.
  if ! apt-cache show "${missing[@]}" >/dev/null 2>&1 || ! apt_install "${missing[@]}"; then
    apt_as_root apt-get update -qq >/dev/null && apt_install "${missing[@]}" && return 0
    echo "$caller: could not install ${missing[*]}; install them by hand and run it again" >&2
    return 1
  fi
}
