# Shared by the CI scripts. Sourced, not run.

# install_packages WHY PACKAGE...: installs Debian packages that a fresh machine lacks. Only
# root may: anyone else is told which packages to install, and the script stops.
install_packages() {
  local why=$1
  shift
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "== $why needs these Debian packages: $*"
    echo "   install them (as root: apt-get install $*) and run again"
    exit 1
  fi
  echo "== installing for $why: $*"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$@" </dev/null
}
