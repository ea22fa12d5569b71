#!/bin/bash
# The shipped exe as a file: it carries the application manifest of
# platform/win32/demo.manifest as resource type 24 (RT_MANIFEST), id 1, well
# formed and declaring per-monitor DPI awareness; it is stripped (no symbols,
# no .debug_* sections) and its PE header holds no link time stamp. The debug
# copy beside it has the debug sections the exe lacks.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_need python3
MANIFEST=$(dirname "$0")/../../platform/win32/demo.manifest
[ -f "$MANIFEST" ] || e2e_fail "no manifest source at $MANIFEST"

python3 - "$E2E_EXE" "$MANIFEST" "$E2E_WIN32_BUILD/demo.debug.exe" <<'PY' || e2e_fail "the exe's resources or sections are wrong (see above)"
import struct, sys
import xml.etree.ElementTree as ET

exe_path, manifest_path, debug_path = sys.argv[1:4]
failures = []

def pe(path):
    data = open(path, 'rb').read()
    if data[:2] != b'MZ':
        sys.exit(f'{path} is not an exe')
    pe_at = struct.unpack_from('<I', data, 0x3c)[0]
    if data[pe_at:pe_at + 4] != b'PE\0\0':
        sys.exit(f'{path} has no PE header')
    machine, sections, stamp, symbols_at, symbols, optional_size = struct.unpack_from('<HHIIIH', data, pe_at + 4)
    optional = pe_at + 24
    magic = struct.unpack_from('<H', data, optional)[0]
    directories = optional + (96 if magic == 0x10b else 112)
    table = []
    at = optional + optional_size
    for i in range(sections):
        name, vsize, rva, raw_size, raw_at = struct.unpack_from('<8sIIII', data, at + 40 * i)
        name = name.rstrip(b'\0').decode()
        if name.startswith('/'):  # a long name, kept in the COFF string table
            strings = symbols_at + 18 * symbols
            offset = strings + int(name[1:])
            name = data[offset:data.index(b'\0', offset)].decode()
        table.append((name, vsize, rva, raw_size, raw_at))
    return dict(data=data, machine=machine, stamp=stamp, symbols=symbols, sections=table, directories=directories)

def at_rva(image, rva):
    for name, vsize, start, raw_size, raw_at in image['sections']:
        if start <= rva < start + max(vsize, raw_size):
            return raw_at + rva - start
    sys.exit(f'RVA {rva:#x} lies in no section')

def resources(image):
    """Every resource as {(type, id, language): bytes}; named entries by name."""
    data = image['data']
    rva, size = struct.unpack_from('<II', data, image['directories'] + 8 * 2)
    if size == 0:
        return {}
    root = at_rva(image, rva)
    found = {}
    def walk(offset, path):
        named, numbered = struct.unpack_from('<HH', data, offset + 12)
        for i in range(named + numbered):
            key, target = struct.unpack_from('<II', data, offset + 16 + 8 * i)
            if key & 0x80000000:
                at = root + (key & 0x7fffffff)
                length = struct.unpack_from('<H', data, at)[0]
                key = data[at + 2:at + 2 + 2 * length].decode('utf-16-le')
            if target & 0x80000000:
                walk(root + (target & 0x7fffffff), path + (key,))
            else:
                data_rva, data_size = struct.unpack_from('<II', data, root + target)
                start = at_rva(image, data_rva)
                found[path + (key,)] = data[start:start + data_size]
    walk(root, ())
    return found

exe = pe(exe_path)
if exe['machine'] != 0x14c:
    failures.append(f'machine {exe["machine"]:#x}, not i386')
if exe['stamp'] != 0:
    failures.append(f'the PE header holds a link time stamp ({exe["stamp"]}): two links would differ')
debug_sections = [s[0] for s in exe['sections'] if s[0].startswith('.debug')]
if debug_sections:
    failures.append('debug sections in the shipped exe: ' + ' '.join(debug_sections))
if exe['symbols']:
    failures.append(f'{exe["symbols"]} symbols in the shipped exe')

manifests = {k: v for k, v in resources(exe).items() if k[0] == 24}
if len(manifests) != 1 or next(iter(manifests))[1] != 1:
    failures.append(f'expected one RT_MANIFEST resource with id 1, found {sorted(manifests)}')
else:
    (key, text), = manifests.items()
    if text != open(manifest_path, 'rb').read():
        failures.append('the manifest resource differs from platform/win32/demo.manifest')
    try:
        root = ET.fromstring(text)
        ns = {'v1': 'urn:schemas-microsoft-com:asm.v1', 'v3': 'urn:schemas-microsoft-com:asm.v3',
              'ws5': 'http://schemas.microsoft.com/SMI/2005/WindowsSettings',
              'ws16': 'http://schemas.microsoft.com/SMI/2016/WindowsSettings'}
        settings = root.find('v3:application/v3:windowsSettings', ns)
        aware = settings.findtext('ws5:dpiAware', namespaces=ns) if settings is not None else None
        awareness = settings.findtext('ws16:dpiAwareness', namespaces=ns) if settings is not None else None
        if root.tag != '{urn:schemas-microsoft-com:asm.v1}assembly' or root.get('manifestVersion') != '1.0':
            failures.append('the manifest is not an asm.v1 assembly of version 1.0')
        if (aware or '').strip().lower() != 'true/pm':
            failures.append(f'dpiAware is {aware!r}, not true/pm')
        if [a.strip() for a in (awareness or '').split(',')] != ['PerMonitorV2', 'PerMonitor']:
            failures.append(f'dpiAwareness is {awareness!r}, not PerMonitorV2, PerMonitor')
        print(f'manifest resource: type 24, id 1, language {key[2]}, {len(text)} bytes; '
              f'dpiAware {aware}, dpiAwareness {awareness}')
    except ET.ParseError as error:
        failures.append(f'the manifest is not well-formed XML ({error}): Windows would refuse to start the exe')

try:
    debug = pe(debug_path)
    if not any(s[0].startswith('.debug') for s in debug['sections']) or debug['symbols'] == 0:
        failures.append('demo.debug.exe has no symbols or debug sections')
except FileNotFoundError:
    failures.append(f'no debug copy at {debug_path}')

for failure in failures:
    print('FAIL: ' + failure)
sys.exit(1 if failures else 0)
PY
e2e_log "PASS: $(stat -c %s "$E2E_EXE") bytes, stripped, no time stamp, DPI-aware manifest present"
