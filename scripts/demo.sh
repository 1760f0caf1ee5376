#!/bin/bash
# Builds everything, generates the demo project and throw-away TLS certificates, and runs
# the simulated SCADA server on loopback in the foreground (type commands on its input).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build/release
./scripts/setup-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSAVANE_TESTS=OFF >/dev/null
cmake --build "$BUILD" # also writes the demo project into $BUILD/demo

CERTS=$BUILD/certs
if [ ! -f "$CERTS/server.pem" ] || ! openssl x509 -checkend 86400 -noout -in "$CERTS/server.pem" >/dev/null; then
    ./scripts/make-certs.sh "$CERTS" >/dev/null
fi

cat <<TEXT
== Simulated SCADA server with the demo project "DemoPlant"
Server:   127.0.0.1 port 3344 (and 3345)      CA certificate for the client: $CERTS/ca.pem
Users (demo only, never for a real plant):
  admin/admin        every page, reports, writes
  operator/operator  pages with rights 0x1/0x2, reports, writes
  viewer/viewer      pages with right 0x1, no writes, no reports
TEXT
"$BUILD/tools/simserver/simserver" --help | sed -n '/^commands:/,$p'
echo "Stop with quit (or Ctrl-C)."
echo
exec "$BUILD/tools/simserver/simserver" --demo "$BUILD/demo" \
    --cert "$CERTS/server.pem" --key "$CERTS/server.key" --port 3344
