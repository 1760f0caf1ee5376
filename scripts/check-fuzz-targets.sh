#!/bin/bash
# Fails when a message kind the client reads from the server has no fuzz target:
# - every message id the protocol client's dispatch handles (a "case ...Id:" in
#   Tessavane/core/comm.cpp) must be listed in ClientMessageIds::Received
#   (Tessavane/core/clientmessageids.h), whose ids fuzz_core_dispatch feeds;
# - every JSON sub-id it handles must be in ClientMessageIds::ReceivedJson, and each of
#   those, with the report answer, must be read by fuzz_serverpayloads;
# - every message class of the catalogue (QorvexApi/user) must be decoded by fuzz_messages.
# Prints what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

COMM=Tessavane/core/comm.cpp
IDS=Tessavane/core/clientmessageids.h
DISPATCH=fuzz/core_dispatch/fuzz_core_dispatch.cpp
PAYLOADS=fuzz/serverpayloads/fuzz_serverpayloads.cpp
MESSAGES=fuzz/messages/fuzz_messages.cpp

missing=0
fail() {
    echo "$1" >&2
    missing=1
}

# The names listed in one constexpr array of the ids header.
listed() {
    awk -v name="$1" '
        $0 ~ ("constexpr int " name "\\[\\]") { on = 1 }
        on { print }
        on && /;/ { exit }' "$IDS" | grep -oE '[A-Z][A-Za-z]+' | grep -v "^$1$" || true
}

# The case labels of one function of the dispatch.
cases_of() {
    awk -v fn="$1" '
        $0 ~ ("^[A-Za-z].*Comm::" fn "\\(") { on = 1 }
        on && /^}/ { exit }
        on { print }' "$COMM" | grep -oE 'case [A-Za-z]+:' | sed -E 's/case ([A-Za-z]+):/\1/' || true
}

received=$(listed Received)
receivedJson=$(listed ReceivedJson)

for id in $(cases_of onMessageReceived); do
    grep -qx "$id" <<<"$received" ||
        fail "$COMM: message id $id is handled but not in ClientMessageIds::Received ($IDS)"
done
grep -q 'ClientMessageIds::Received\[' "$DISPATCH" ||
    fail "$DISPATCH: does not feed the ids of ClientMessageIds::Received"

for sub in $(cases_of handleJson); do
    grep -qx "$sub" <<<"$receivedJson" ||
        fail "$COMM: JSON sub-id $sub is handled but not in ClientMessageIds::ReceivedJson ($IDS)"
done
for payload in ReportResponseId $receivedJson; do
    grep -qE "case ClientMessageIds::$payload:" "$PAYLOADS" ||
        fail "$PAYLOADS: the payload under $payload is not read"
done

for header in QorvexApi/user/*.h; do
    grep -q 'static constexpr int MessageId' "$header" || continue
    for class in $(grep -oE '^class [A-Za-z]+Message\b' "$header" | awk '{print $2}'); do
        grep -qE "(exercise|exerciseBare)<$class>" "$MESSAGES" ||
            fail "$MESSAGES: $class ($header) is not decoded"
    done
done

if [ $missing = 1 ]; then
    echo "Every message kind the client reads from the server needs a fuzz target (docs/testing.md, \"Fuzzing\")." >&2
    exit 1
fi
echo "Every message kind the client reads has a fuzz target."
