#!/usr/bin/env bash
# Installs what building and testing TARPA needs from Debian's packages.
# Quick when everything is there: apt is only touched for missing packages.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libwxgtk-media3.2-dev
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libssl-dev libgif-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core ghostscript fonts-urw-base35
  nginx lighttpd curl
  dovecot-core dovecot-pop3d python3-aiosmtpd
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
# The tests start their own nginx on loopback ports; the packaged service is
# not needed and must not hold port 80.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now nginx >/dev/null 2>&1 || true; fi
$SUDO service nginx stop >/dev/null 2>&1 || true
# Likewise lighttpd: a transfer test starts its own on a loopback port.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now lighttpd >/dev/null 2>&1 || true; fi
$SUDO service lighttpd stop >/dev/null 2>&1 || true
# Likewise dovecot: the mail tests start their own on loopback ports.
if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now dovecot >/dev/null 2>&1 || true; fi
$SUDO service dovecot stop >/dev/null 2>&1 || true
