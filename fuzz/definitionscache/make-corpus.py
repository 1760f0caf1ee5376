#!/usr/bin/env python3
"""Writes the seed corpus of the binary copy fuzz target: the records of a copy (what follows
its header), in the order of fields of definitionscache.cpp."""
import os
import struct


def text(s):
    if s is None:
        return struct.pack('<I', 0xffffffff)
    data = s.encode('utf-16-le')
    return struct.pack('<I', len(data) // 2) + data


def channel(name, ident):
    return (text(name) + struct.pack('<iiii', ident, 0, 0, 2) + text('10.0.0.1') + struct.pack('<II', 502, 0) +
            text('') + struct.pack('<IIIIiIIIi', 0, 9600, 8, 1, 0, 6000, 6000, 3000, -1) + text(' ') +
            struct.pack('<B', 1) + text(None) + text('d'))


def tag(name, ident):
    return (text(name) + struct.pack('<iI', ident, 1000) + text('1') + text('40001') + text('Line 1') +
            struct.pack('<iII', 1, 4, 0) + text(None) + struct.pack('<i', 2) +
            struct.pack('<BBbb', 0, 0, 0, 0) + struct.pack('<di', 0.5, 0) + struct.pack('<qqqq', 0, 0, 0, 0) +
            struct.pack('<QQ', 0, 0) + text(None) + struct.pack('<BQ', 1, 0) + text('k') + struct.pack('<B', 1) +
            text('Measured value') + text('bar') + struct.pack('<bq', 0, 0) + struct.pack('<idd', 0, 1.5, float('nan')) +
            text('E') + text('M') + text('L') + text(None))


def alarm(name, ident):
    return (struct.pack('<i', ident) + text(name) + text('desc') + text('Class 1') + struct.pack('<bbb', 1, 1, 1) +
            struct.pack('<i', 100) + struct.pack('<bbb', 0, 0, 1) + struct.pack('<ddd', 90.0, 0.0, 0.0) +
            struct.pack('<iiqqi', -1, -1, 0, 0, 0) + struct.pack('<Iii', 2, 1, 2))


def records(channels, tags, alarms):
    return (struct.pack('<I', len(channels)) + b''.join(channels) + struct.pack('<I', len(tags)) + b''.join(tags) +
            struct.pack('<I', len(alarms)) + b''.join(alarms))


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
os.makedirs(here, exist_ok=True)
with open(os.path.join(here, 'plant.bin'), 'wb') as f:
    f.write(records([channel('None', -1), channel('Line 1', 1)], [tag('Pump1', 100), tag('Pump2', 101)],
                    [alarm('High', 1)]))
with open(os.path.join(here, 'empty-lists.bin'), 'wb') as f:
    f.write(records([], [], []))
