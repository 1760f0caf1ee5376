#!/bin/bash
# Builds everything, makes throw-away TLS certificates and the demo project, starts the
# simulated SCADA server on loopback in the background and runs the client against it.
# Arguments are passed to the client (for example: -debug). The client keeps its settings
# and downloaded projects under build/release, so your own client settings stay untouched.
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

# The client's own settings: trust the demo CA, remember the simulator's address.
export XDG_CONFIG_HOME=$BUILD/demo-client-config
export XDG_DATA_HOME=$BUILD/demo-client-data
CONF=$XDG_CONFIG_HOME/TOLVARIN/SentrovaClient.ini
mkdir -p "$(dirname "$CONF")" "$XDG_DATA_HOME"
if [ ! -f "$CONF" ]; then
    printf '[Remote]\nIp=127.0.0.1\nPort=3344\nRemember=true\nCaCertificates=%s\n' "$CERTS/ca.pem" >"$CONF"
elif ! grep -q '^CaCertificates=' "$CONF"; then
    sed -i "s|^\[Remote\]\$|[Remote]\nCaCertificates=$CERTS/ca.pem|" "$CONF"
fi

# The simulator reads control commands from a FIFO; this shell keeps it open for writing.
CONTROL=$BUILD/simserver-control
SIMLOG=$BUILD/simserver.log
rm -f "$CONTROL"
mkfifo "$CONTROL"
exec 3<>"$CONTROL"
"$BUILD/tools/simserver/simserver" --demo "$BUILD/demo" \
    --cert "$CERTS/server.pem" --key "$CERTS/server.key" --port 3344 <"$CONTROL" >"$SIMLOG" 2>&1 &
SIM=$!
stop_simulator() {
    echo quit >&3 2>/dev/null || true
    sleep 0.5
    kill "$SIM" 2>/dev/null || true
    wait "$SIM" 2>/dev/null || true
    exec 3>&-
    rm -f "$CONTROL"
}
trap stop_simulator EXIT

cat <<TEXT
== Simulated SCADA server with the demo project "DemoPlant" (log: $SIMLOG)
Server:   127.0.0.1 port 3344 (and 3345), CA: $CERTS/ca.pem
Log in by hand (demo users only, never for a real plant):
  admin/admin        every page, reports, writes
  operator/operator  pages with rights 0x1/0x2, reports, writes
  viewer/viewer      pages with right 0x1, no writes, no reports
Control the simulator from another terminal, for example:
  echo status > $CONTROL            (answers go to $SIMLOG)
  echo bump-version > $CONTROL      (the client reloads the project)
  echo "silent 30" > $CONTROL       (the client's watchdog fires, it reconnects)
TEXT
"$BUILD/tools/simserver/simserver" --help | sed -n '/^commands:/,$p'
echo "The simulator stops when the client exits."
echo

# The web engine refuses to start its sandbox as root (containers); only then run without it.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
"$BUILD/Tessavane/tessavane" "$@"
