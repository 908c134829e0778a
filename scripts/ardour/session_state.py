#!/usr/bin/env python3
"""Writes the component state Ardour saved for the VST 3 instrument of a session (the
'Comp' chunk of the preset-file image in the processor's <chunk>) to a file:

    session_state.py <session-file.ardour> <out-file>
"""
import base64
import struct
import sys
import xml.etree.ElementTree as ET


def component_state(session_file):
    root = ET.parse(session_file).getroot()
    for processor in root.iter("Processor"):
        if processor.get("type") == "vst3":
            chunk = processor.find(".//chunk")
            data = base64.b64decode(chunk.text)
            if data[:4] != b"VST3":
                raise ValueError("not a VST 3 preset image")
            list_offset = struct.unpack("<q", data[40:48])[0]
            if data[list_offset:list_offset + 4] != b"List":
                raise ValueError("no chunk list")
            count = struct.unpack("<i", data[list_offset + 4:list_offset + 8])[0]
            for k in range(count):
                entry = list_offset + 8 + k * 20
                ident = data[entry:entry + 4]
                offset, size = struct.unpack("<qq", data[entry + 4:entry + 20])
                if ident == b"Comp":
                    return data[offset:offset + size]
    raise ValueError("no VST 3 component state in " + session_file)


if __name__ == "__main__":
    open(sys.argv[2], "wb").write(component_state(sys.argv[1]))
