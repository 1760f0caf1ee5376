#!/bin/bash
# Plays soakrun for the replay check's own checks: the run's journal
# (--journal DIR/NAME) is the case's, $CASE_DIR/NAME (first, second or replay), and a
# run with a $CASE_DIR/NAME.log fails, printing it.
while [ $# -gt 0 ]; do
    [ "$1" = --journal ] && journal=$2
    shift
done
cp "$CASE_DIR/${journal##*/}" "$journal"
# A run the case makes fail prints its log.
if [ -f "$CASE_DIR/${journal##*/}.log" ]; then
    cat "$CASE_DIR/${journal##*/}.log"
    exit 1
fi
echo "soak: passed"
