#!/usr/bin/env bash
# Installs from Debian's packages what TARPA needs: "run" for building and
# starting the browser, "test" (the default) for that and everything the
# tests, benchmarks and fuzz targets use. Quick when everything is there: apt
# is only touched for missing packages, and shows its progress when it is.
set -euo pipefail

RUN_PACKAGES=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libwxgtk-media3.2-dev
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libssl-dev libgif-dev
  xvfb xauth fonts-dejavu-core fonts-urw-base35
)
TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  ghostscript
  nginx lighttpd curl
  dovecot-core dovecot-pop3d python3-aiosmtpd
)

case "${1:-test}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y -o Dpkg::Progress-Fancy=0 "${missing[@]}"

# The tests start their own nginx, lighttpd and dovecot on loopback ports;
# the packaged services this run just installed are not needed and must not
# hold the machine's ports. A service that was there before is the
# machine's own and is left as it was.
for pair in nginx:nginx lighttpd:lighttpd dovecot-core:dovecot; do
  package=${pair%%:*} service=${pair#*:}
  [[ " ${missing[*]} " == *" $package "* ]] || continue
  echo "stopping and disabling the $service service, which this run installed"
  if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now "$service" >/dev/null 2>&1 || true; fi
  $SUDO service "$service" stop >/dev/null 2>&1 || true
done
