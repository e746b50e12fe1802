#!/usr/bin/env python3
"""Writes the distribution dictionaries (Ellipsoids.csd, Datums.csd,
Systems.csd, Groups.csd) of the coordinate-system library.

Systems with an EPSG code take their projection parameters and useful range
from PROJ's database (proj.db), so they agree with PROJ by construction; the
tests check every such entry against PROJ again.  Zones without an EPSG code
(UTM zones outside a datum's region) are generated from the zone formula.

Usage: generate_dictionary.py [path/to/proj.db] [output folder]
"""
import math
import os
import sqlite3
import sys

DB = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/proj/proj.db'
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(__file__))

db = sqlite3.connect(DB)

# key, description, a, 1/f (0 = sphere), source
ELLIPSOIDS = [
    ('WGS84', 'World Geodetic System of 1984', 7030),
    ('GRS1980', 'Geodetic Reference System of 1980', 7019),
    ('CLRK66', 'Clarke 1866', 7008),
    ('INTNL', 'International, 1924', 7022),
    ('BESSEL', 'Bessel, 1841', 7004),
    ('AIRY30', 'Airy, 1830', 7001),
    ('WGS72', 'World Geodetic System of 1972', 7043),
]

# key, description, ellipsoid, technique, EPSG transformation to WGS 84 or
# None, then for datums without one: dx, dy, dz, rx, ry, rz, ppm.
# A datum naming a transformation takes its parameters from proj.db, so that
# the shift is the one the code says (the tests run each against PROJ).
# The technique says what the library does with the datum, so that every
# predefined system can be copied into a user definition: the realisations
# of NAD 83 and of ETRS 89 shift by nothing (NAD83, WGS84), the mean shifts
# translate only (THREE_PARAMETER).
DATUMS = [
    ('WGS84', 'World Geodetic System of 1984', 'WGS84', 6, None, 0, 0, 0, 0, 0, 0, 0),
    ('NAD83', 'North American Datum of 1983', 'GRS1980', 5, None, 0, 0, 0, 0, 0, 0, 0),
    ('HARN', 'NAD83, High Accuracy Reference Network', 'GRS1980', 5, None, 0, 0, 0, 0, 0, 0, 0),
    ('CSRS', 'NAD83, Canadian Spatial Reference System', 'GRS1980', 5, None, 0, 0, 0, 0, 0, 0, 0),
    ('ETRS89', 'European Terrestrial Reference System 1989', 'GRS1980', 6, None, 0, 0, 0, 0, 0, 0, 0),
    ('RGF93', 'Reseau Geodesique Francais 1993', 'GRS1980', 6, None, 0, 0, 0, 0, 0, 0, 0),
    ('JAD2001', 'Jamaica 2001', 'WGS84', 6, None, 0, 0, 0, 0, 0, 0, 0),
    # Three-parameter mean values where the grid shift is unavailable.
    ('NAD27', 'North American Datum of 1927 (mean three-parameter shift, EPSG 1173)', 'CLRK66', 11, 1173),
    ('ED50', 'European Datum 1950 (EPSG 1133)', 'INTNL', 11, 1133),
    ('DHDN', 'Deutsches Hauptdreiecksnetz (EPSG 1777)', 'BESSEL', 3, 1777),
    ('OSGB36', 'Ordnance Survey of Great Britain 1936 (EPSG 1314)', 'AIRY30', 9, 1314),
    ('AMERSFRT', 'Amersfoort (EPSG 15934)', 'BESSEL', 9, 15934),
    ('CH1903+', 'CH1903+ (EPSG 1676)', 'BESSEL', 11, 1676),
]

# Techniques that apply translations only, and those that also rotate and
# scale (rotations in the coordinate-frame convention, arc seconds).
TRANSLATION_TECHNIQUES = {2, 4, 6, 7, 8, 11, 17, 18, 20}
HELMERT_TECHNIQUES = {3, 9, 10, 14, 15, 22}
ARC_SECONDS_PER = {9104: 1.0, 9113: 0.001, 9109: 180.0 / math.pi * 3600.0 * 1e-6, 9101: 180.0 / math.pi * 3600.0}
PPM_PER = {9202: 1.0, 9201: 1e6}


def transformation_params(code, technique):
    """dx, dy, dz, rx, ry, rz, ppm of an EPSG transformation to WGS 84."""
    row = db.execute("""select method_code, tx, ty, tz, translation_uom_code, rx, ry, rz, rotation_uom_code,
                               scale_difference, scale_difference_uom_code, target_crs_code, deprecated
                        from helmert_transformation_table where auth_name='EPSG' and code=?""",
                     (str(code),)).fetchone()
    if row is None:
        raise SystemExit('EPSG transformation %d is not in proj.db' % code)
    method, tx, ty, tz, tuom, rx, ry, rz, ruom, ds, suom, target, deprecated = row
    if deprecated or int(target) != 4326 or int(tuom) != 9001:
        raise SystemExit('EPSG transformation %d is not a current shift to WGS 84 in metres' % code)
    if int(method) == 9603:
        if technique not in TRANSLATION_TECHNIQUES:
            raise SystemExit('EPSG %d translates only; technique %d does not' % (code, technique))
        return tx, ty, tz, 0.0, 0.0, 0.0, 0.0
    if int(method) not in (9606, 9607) or technique not in HELMERT_TECHNIQUES:
        raise SystemExit('EPSG %d: method %s with technique %d is not supported' % (code, method, technique))
    # Position-vector rotations turn the other way.
    sign = -1.0 if int(method) == 9606 else 1.0
    k = ARC_SECONDS_PER[int(ruom)]
    ppm = ds * PPM_PER[int(suom)]
    return tx, ty, tz, sign * rx * k, sign * ry * k, sign * rz * k, ppm


DATUM_BY_EPSG = {6326: 'WGS84', 6269: 'NAD83', 6152: 'HARN', 6140: 'CSRS', 6258: 'ETRS89',
                 6171: 'RGF93', 6758: 'JAD2001', 6267: 'NAD27', 6230: 'ED50', 6314: 'DHDN',
                 6277: 'OSGB36', 6289: 'AMERSFRT', 6150: 'CH1903+'}
GEOG_EPSG = {'WGS84': 4326, 'NAD83': 4269, 'HARN': 4152, 'CSRS': 4617, 'ETRS89': 4258,
             'RGF93': 4171, 'JAD2001': 4758, 'NAD27': 4267, 'ED50': 4230, 'DHDN': 4314,
             'OSGB36': 4277, 'AMERSFRT': 4289, 'CH1903+': 4150}

GROUPS = [
    ('LL', 'Latitude and longitude systems'),
    ('UTM84', 'UTM zones, WGS 84'),
    ('UTM83', 'UTM zones, NAD 83'),
    ('UTM27', 'UTM zones, NAD 27'),
    ('UTMETRS89', 'UTM zones, ETRS 89'),
    ('UTMNAD83_GNSS', 'UTM zones, NAD 83 for GNSS'),
    ('UTMHARN_GNSS', 'UTM zones, NAD 83 (HARN) for GNSS'),
    ('NAD83_GNSS', 'NAD 83 systems for GNSS'),
    ('HARN_GNSS', 'NAD 83 (HARN) systems for GNSS'),
    ('CANADA_GNSS', 'NAD 83 (CSRS) systems for GNSS'),
    ('EUROPE', 'European national systems'),
    ('WORLD', 'Other systems'),
    ('UDS', 'User-defined systems'),
]

UOM_FACTOR = {9001: 1.0, 9201: 1.0, 9102: 1.0, 9122: 1.0}


def dms_to_deg(v):
    """EPSG unit 9110: sexagesimal DDD.MMSSsss."""
    sign = -1 if v < 0 else 1
    v = abs(v)
    d = int(v)
    m = int(round((v - d) * 100, 8))
    s = (v - d - m / 100.0) * 10000
    return sign * (d + m / 60.0 + s / 3600.0)


def conv_params(conv_code):
    row = db.execute("select * from conversion_table where auth_name='EPSG' and code=?", (conv_code,)).fetchone()
    method = int(row[5])
    params = {}
    for i in range(7):
        base = 6 + i * 5
        code, val, uom = row[base + 1], row[base + 2], row[base + 4]
        if code is None:
            continue
        uom = int(uom)
        if uom == 9110:
            val = dms_to_deg(val)
        elif uom in UOM_FACTOR:
            val = val * UOM_FACTOR[uom]
        elif uom in (9002, 9003):
            pass   # lengths stay in the system's own foot unit
        else:
            return method, None
        params[int(code)] = val
    return method, params


def extent_of(code):
    r = db.execute("""select e.south_lat,e.north_lat,e.west_lon,e.east_lon from usage u join extent e
                      on e.auth_name=u.extent_auth_name and e.code=u.extent_code
                      where u.object_table_name='projected_crs' and u.object_auth_name='EPSG' and u.object_code=?""",
                   (code,)).fetchone()
    return r


def fmt(v):
    return repr(float(v))


systems = []


def add_system(fields):
    systems.append(fields)


def from_epsg(code, key, group, desc=None):
    r = db.execute("""select p.name,p.conversion_code,g.datum_code,p.coordinate_system_code from projected_crs p
                      join geodetic_crs g on g.auth_name=p.geodetic_crs_auth_name and g.code=p.geodetic_crs_code
                      where p.auth_name='EPSG' and p.code=?""", (code,)).fetchone()
    if r is None:
        return False
    name, conv, datum_code, cs = r
    # Metre systems with easting/northing in either order, and foot systems.
    units = {4400: 'METER', 4499: 'METER', 4530: 'METER', 4493: 'METER', 4497: 'FOOT', 4495: 'IFOOT'}
    if int(cs) not in units or int(datum_code) not in DATUM_BY_EPSG:
        return False
    method, p = conv_params(conv)
    if p is None:
        return False
    row = db.execute("select * from conversion_table where auth_name='EPSG' and code=?", (conv,)).fetchone()
    lengthUoms = {int(row[6 + i * 5 + 4]) for i in range(7)
                  if row[6 + i * 5 + 1] is not None and int(row[6 + i * 5 + 4]) in (9001, 9002, 9003)}
    expected = {'METER': 9001, 'FOOT': 9003, 'IFOOT': 9002}[units[int(cs)]]
    if lengthUoms and lengthUoms != {expected}:
        return False
    f = {'key_nm': key, 'dat_knm': DATUM_BY_EPSG[int(datum_code)], 'group': group, 'unit': units[int(cs)],
         'desc_nm': desc or name, 'source': 'EPSG %d' % code, 'epsg': str(code)}
    if method == 9807:
        if 'UTM zone' in name and units[int(cs)] == 'METER':
            zone = int(round((p[8802] + 183) / 6))
            f.update(prj_knm='UTM', prj_prm1=zone, prj_prm2=1.0 if p[8807] == 0 else -1.0)
        else:
            f.update(prj_knm='TM', prj_prm1=p[8802], org_lat=p[8801], scl_red=p[8805], x_off=p[8806], y_off=p[8807])
    elif method == 9802:
        f.update(prj_knm='LM2SP', prj_prm1=p[8823], prj_prm2=p[8824], org_lng=p[8822], org_lat=p[8821],
                 x_off=p[8826], y_off=p[8827])
    elif method == 9822:
        f.update(prj_knm='AE', prj_prm1=p[8823], prj_prm2=p[8824], org_lng=p[8822], org_lat=p[8821],
                 x_off=p[8826], y_off=p[8827])
    elif method == 9801:
        f.update(prj_knm='LM1SP', org_lng=p[8802], org_lat=p[8801], scl_red=p[8805], x_off=p[8806], y_off=p[8807])
    elif method == 9809:
        f.update(prj_knm='OSTRO', org_lng=p[8802], org_lat=p[8801], scl_red=p[8805], x_off=p[8806], y_off=p[8807])
    elif method == 9810:
        f.update(prj_knm='PSTRO', org_lng=p[8802], org_lat=p[8801], scl_red=p[8805], x_off=p[8806], y_off=p[8807])
    elif method in (9812, 9815):
        if abs(p[8813] - p[8814]) > 1e-7:
            return False
        f.update(prj_knm='HOM1XY' if method == 9812 else 'RSKEWC', prj_prm1=p[8812], prj_prm2=p[8811],
                 prj_prm3=p[8813], scl_red=p[8815],
                 x_off=p.get(8806, p.get(8816)), y_off=p.get(8807, p.get(8817)))
    else:
        return False
    ext = extent_of(code)
    if ext:
        s, n, w, e = ext
        if e < w:
            e += 360.0
        f.update(ll_min=(w, s), ll_max=(e, n))
    add_system(f)
    return True


def utm_zone(key, datum, group, zone, south, epsg=None, desc=None):
    if epsg and from_epsg(epsg, key, group, desc):
        return
    cm = zone * 6 - 183
    f = {'key_nm': key, 'dat_knm': datum, 'group': group, 'unit': 'METER', 'prj_knm': 'UTM',
         'prj_prm1': zone, 'prj_prm2': -1.0 if south else 1.0,
         'desc_nm': desc or ('UTM zone %d%s, %s' % (zone, 'S' if south else 'N', datum)),
         'source': 'UTM zone formula',
         'll_min': (cm - 3.0, -80.0 if south else 0.0), 'll_max': (cm + 3.0, 0.0 if south else 84.0)}
    add_system(f)


def find_epsg(pattern):
    r = db.execute("select code from projected_crs where auth_name='EPSG' and deprecated=0 and name=? and coordinate_system_code=4400",
                   (pattern,)).fetchone()
    return int(r[0]) if r else None


# Geographic systems
for key, datum in [('LL84', 'WGS84'), ('LL83', 'NAD83'), ('LL27', 'NAD27'), ('LLCSRS', 'CSRS'),
                   ('LLHARN', 'HARN'), ('LLETRS89', 'ETRS89'), ('LLED50', 'ED50'), ('LLDHDN', 'DHDN'),
                   ('LLOSGB36', 'OSGB36'), ('LLAMERSFRT', 'AMERSFRT'), ('LLCH1903+', 'CH1903+')]:
    name = db.execute("select name from geodetic_crs where auth_name='EPSG' and code=?", (GEOG_EPSG[datum],)).fetchone()[0]
    add_system({'key_nm': key, 'dat_knm': datum, 'group': 'LL', 'unit': 'DEGREE', 'prj_knm': 'LL',
                'desc_nm': name + ' latitude and longitude', 'source': 'EPSG %d' % GEOG_EPSG[datum],
                'epsg': str(GEOG_EPSG[datum]), 'll_min': (-180.0, -90.0), 'll_max': (180.0, 90.0)})

for z in range(1, 61):
    utm_zone('UTM84-%dN' % z, 'WGS84', 'UTM84', z, False, 32600 + z)
    utm_zone('UTM84-%dS' % z, 'WGS84', 'UTM84', z, True, 32700 + z)
for z in range(1, 61):
    utm_zone('UTM83-%d' % z, 'NAD83', 'UTM83', z, False, find_epsg('NAD83 / UTM zone %dN' % z))
    utm_zone('UTM83-%dS' % z, 'NAD83', 'UTM83', z, True)
for z in range(1, 61):
    utm_zone('UTM27-%d' % z, 'NAD27', 'UTM27', z, False, find_epsg('NAD27 / UTM zone %dN' % z))
    utm_zone('UTM27-%dS' % z, 'NAD27', 'UTM27', z, True)
for z in range(1, 61):
    utm_zone('UTMETRS89-%dN' % z, 'ETRS89', 'UTMETRS89', z, False, find_epsg('ETRS89 / UTM zone %dN' % z))
    utm_zone('UTMETRS89-%dS' % z, 'ETRS89', 'UTMETRS89', z, True)

# GNSS presets: the datums are realised by the correction service, so they
# carry no shift to the receiver's frame.
for z in range(1, 24):
    e = find_epsg('NAD83 / UTM zone %dN' % z)
    if e:
        utm_zone('UTM83-%d-GNSS' % z, 'NAD83', 'UTMNAD83_GNSS', z, False, e)
for z in range(1, 24):
    e = find_epsg('NAD83(HARN) / UTM zone %dN' % z)
    if e:
        utm_zone('UTMHARN-%d' % z, 'HARN', 'UTMHARN_GNSS', z, False, e)
for z in range(7, 25):
    e = find_epsg('NAD83(CSRS) / UTM zone %dN' % z)
    if e:
        utm_zone('UTMCSRS-%d' % z, 'CSRS', 'CANADA_GNSS', z, False, e)


def by_prefix(prefix, keyfmt, group):
    rows = db.execute("select code,name from projected_crs where auth_name='EPSG' and deprecated=0 and name like ? order by code",
                      (prefix + '%',)).fetchall()
    for code, name in rows:
        if 'UTM zone' in name:
            continue
        from_epsg(int(code), keyfmt % int(code), group)


by_prefix('NAD83 / ', 'N83-%d', 'NAD83_GNSS')
by_prefix('NAD83(HARN) / ', 'HARN-%d', 'HARN_GNSS')
by_prefix('NAD83(CSRS) / ', 'CSRS-%d', 'CANADA_GNSS')

for code, key in [(2154, 'RGF93.Lambert-93'), (31467, 'DHDN.GK3'), (31468, 'DHDN.GK4'), (27700, 'BritishNatGrid'),
                  (28992, 'Amersfoort.RDNew'), (2056, 'CH1903Plus.LV95')]:
    from_epsg(code, key, 'EUROPE')
for code, key in [(32661, 'UPS84-N'), (3448, 'JAD2001.JMG')]:
    from_epsg(code, key, 'WORLD')

# A UTM zone that other builds force for simulated receivers; it is also in UTM84.
seen = set()
unique = []
for s in systems:
    if s['key_nm'] in seen or len(s['key_nm']) > 23:
        continue
    seen.add(s['key_nm'])
    unique.append(s)

HEADER = '# Coordinate-system dictionary of the Quorvex program; generated by generate_dictionary.py.\n'


def write_block(out, tag, fields):
    out.write('[%s]\n' % tag)
    for k, v in fields.items():
        if isinstance(v, tuple):
            out.write('%s=%s,%s\n' % (k, fmt(v[0]), fmt(v[1])))
        elif isinstance(v, float) or isinstance(v, int):
            out.write('%s=%s\n' % (k, fmt(v)))
        else:
            out.write('%s=%s\n' % (k, v))
    out.write('\n')


with open(os.path.join(OUT, 'Ellipsoids.csd'), 'w') as out:
    out.write('QVCSMAP 1 ELLIPSOIDS\n' + HEADER)
    for key, desc, epsg in ELLIPSOIDS:
        a, uom, rf, b = db.execute("select semi_major_axis,uom_code,inv_flattening,semi_minor_axis from ellipsoid where auth_name='EPSG' and code=?", (epsg,)).fetchone()
        if rf is None:
            rf = a / (a - b)
        f = 1.0 / rf
        b = a * (1 - f)
        write_block(out, 'ELLIPSOID', {'key_nm': key, 'name': desc, 'e_rad': a, 'p_rad': b, 'flat': f,
                                       'ecent': math.sqrt(2 * f - f * f), 'source': 'EPSG %d' % epsg, 'epsg': str(epsg)})

with open(os.path.join(OUT, 'Datums.csd'), 'w') as out:
    out.write('QVCSMAP 1 DATUMS\n' + HEADER)
    for key, desc, ell, tech, transformation, *given in DATUMS:
        if transformation:
            dx, dy, dz, rx, ry, rz, ppm = transformation_params(transformation, tech)
        else:
            dx, dy, dz, rx, ry, rz, ppm = given
        write_block(out, 'DATUM', {'key_nm': key, 'ell_knm': ell, 'name': desc, 'to84_via': tech,
                                   'delta_X': dx, 'delta_Y': dy, 'delta_Z': dz, 'rot_X': rx, 'rot_Y': ry,
                                   'rot_Z': rz, 'bwscale': ppm,
                                   'source': 'EPSG %d' % transformation if transformation else 'EPSG'})

with open(os.path.join(OUT, 'Systems.csd'), 'w') as out:
    out.write('QVCSMAP 1 SYSTEMS\n' + HEADER)
    ell_of = {d[0]: d[2] for d in DATUMS}
    for s in unique:
        s = dict(s)
        s['elp_knm'] = ell_of[s['dat_knm']]
        if s['unit'] != 'DEGREE':
            s.setdefault('scl_red', 1.0)
        s.setdefault('quad', 1)
        s.setdefault('map_scl', 1.0)
        write_block(out, 'SYSTEM', s)

with open(os.path.join(OUT, 'Groups.csd'), 'w') as out:
    out.write('QVCSMAP 1 GROUPS\n' + HEADER)
    for name, desc in GROUPS:
        write_block(out, 'GROUP', {'name': name, 'description': desc})

print('%d systems' % len(unique))
