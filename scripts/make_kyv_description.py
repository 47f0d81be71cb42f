#!/usr/bin/env python3
"""Writes resources/KYV V.xml, the instrument description of KYV V.

Every value entry of the engine gets a parameter whose processor name is the
engine's entry name and whose step count (items of a list, or continuous) is
the engine's; the ten data blocks are internal data parameters of the engine's
sizes. Parameters that presets know by another name (the names the classic
voice importer writes) carry that name and reach their engine entry through
processor_paramname; a preset switch whose engine entry means the opposite
(on against bypass, poly against mono) sends the inverted value through its
items' engine values; the few preset values with no engine entry at all are
parameters of the plug-in only. Defaults give an init voice: operator 1 a carrier at ratio 1 and full
output level, the other operators silent, no transposition, standard tuning,
polyphony on, effects bypassed, mixes and master volume at unity, the four
macros at their neutral centre.

Run from anywhere: python3 scripts/make_kyv_description.py
"""

import math
import os
from xml.sax.saxutils import quoteattr

import classic_algorithms

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "resources", "KYV V.xml")

out = []


def emit(depth, text):
    out.append("  " * depth + text)


# -- Macro mappings -------------------------------------------------------------------------
MACRO_COUNT = 4
MACRO_SLOTS = 8


def macro_mapping_params(depth):
    """The internal parameters behind the macros: the edited macro, the mapping
    mode, the edited slot, and per macro and storage slot the index of the
    mapped parameter with its amount, envelope (two points), base, total,
    minimum and maximum; and the macro names."""
    lines = []
    e = lambda text: lines.append("  " * depth + text)
    quiet = 'notsetmodified="1" transmittedtoprocessor="0"'
    e('<param name="Macro Edited" display_name="Macro Edited" %s>' % quiet)
    e('  <item from="1" to="%d" text="Macro "/>' % MACRO_COUNT)
    e("</param>")
    e('<param name="MapAssignModeOn" display_name="Map Assign Mode" defaultvalnorm="0.0" %s/>' % quiet)
    e('<param name="MapControllerTab" display_name="Edited Part" defaultvalnorm="0.0" %s/>' % quiet)
    e("<!-- What the hardware controllers' LEDs show: the four screen buttons (off, on, highlighted, held), the part")
    e("     button (none, parts 1 and 2 controlled, part editing) and the save, undo and redo buttons. -->")
    leds = [("HardwareDisplayLEDControl%d" % n, "Hardware Screen Button %d LED" % n, 3) for n in range(1, 5)]
    leds += [("HardwarePartLEDControl", "Hardware Part LED", 6), ("HardwareSaveLEDControl", "Hardware Save LED", 2),
             ("HardwareUndoLEDControl", "Hardware Undo LED", 2), ("HardwareRedoLEDControl", "Hardware Redo LED", 2)]
    for name, display, last in leds:
        e('<param name="%s" display_name="%s" defaultvalnorm="0.0" %s>' % (name, display, quiet))
        e('  <item from="0" to="%d" text="State "/>' % last)
        e("</param>")
    e('<param name="CurrentMapAssignTargetParamId" display_name="Map Assign Target" defaultvalnorm="0.0" %s/>' % quiet)
    for m in range(1, MACRO_COUNT + 1):
        macro = "Macro%d" % m
        # The macro's name, under the one name presets and the voice importer
        # store it by: 20 characters, kept by the plug-in only. A rename is an
        # edit of the preset (saved, undoable, marks it edited).
        e('<param name="Macro %d Name" display_name="Macro %d Name" is_macro_name_param="1" datasize="20" '
          'transmittedtoprocessor="0"/>' % (m, m))
        for i in range(MACRO_SLOTS):
            e('<param name="%s_Mapped%d" is_mapping_param="1" mappable_param="%s" datasize="4" '
              'transmittedtoprocessor="0"/>' % (macro, i, macro))
            comp = 'mappable_param="%s" mapping_index="%d" transmittedtoprocessor="0"' % (macro, i)
            e('<param name="%s_Amount%d" is_mapping_amount_param="1" defaultvalnorm="1.0" %s/>' % (macro, i, comp))
            for role, default in (("EnvPoints", 0.5), ("EnvX0_", 0.0), ("EnvX1_", 1.0), ("EnvY0_", 0.0),
                                  ("EnvY1_", 1.0)):
                e('<param name="%s_%s%d" is_mapping_amount_env_param="1" defaultvalnorm="%s" %s>'
                  % (macro, role, i, default, comp))
                e('  <item from="1" to="2"/>')
                e("</param>")
            for role, flag, default in (("Base", "basevalue", 0.0), ("Total", "totalvalue", 0.0),
                                        ("Min", "minvalue", 0.0), ("Max", "maxvalue", 1.0)):
                e('<param name="%s_%s%d" is_mapping_%s_param="1" defaultvalnorm="%s" %s/>'
                  % (macro, role, i, flag, default, comp))
    return lines


def attrs(**kw):
    parts = []
    for key, value in kw.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("__", "-")
        parts.append("%s=%s" % (name, quoteattr(str(value))))
    return " ".join(parts)


def fmt(x):
    return repr(round(x, 9)) if isinstance(x, float) else str(x)


# -- Parameter element builders -------------------------------------------------------------

def param(depth, name, display=None, items=None, item_list=None, rng=None, default_item=None,
          mapping=None, default=None, unit=None, extra=None, engine_name=None):
    """One param element.

    items: list of texts, or of (text, engine value) pairs for a list whose
    engine values are not its positions; item_list: name of a root list; rng:
    (from, to, text) for a generated range; mapping: dict of mapping attributes;
    engine_name: the engine entry (without the repetition prefix) when it is
    not the parameter's own name.

    Inside an unrolled repetition (and at the top level) the engine name is the
    repetition prefix and name; a parameter with a classic name is called by it
    and bound to the engine name through processor_paramname, any other one is
    called by its engine name. The display name stays what the block gave."""
    prefix = PREFIX[-1]
    a = {"name": name}
    if prefix is not None:
        engine = prefix + name
        bound = prefix + (engine_name or name)
        transmitted = not (extra and extra.get("transmittedtoprocessor") == "0")
        if display is None and (prefix or engine in CLASSIC_NAMES):
            display = name
        if engine in CLASSIC_NAMES:
            a["name"] = CLASSIC_NAMES[engine]
            if transmitted:
                a["processor_paramname"] = bound
        else:
            a["name"] = engine
    if display is not None:
        a["display_name"] = display
    if unit:
        a["unit"] = unit
    if mapping:
        a.update(mapping)
    if default_item is not None:
        a["default_item"] = default_item
    if default is None and mapping and not (extra and "defaultvalmapped" in extra):
        default = 0.0  # a continuous parameter starts at its minimum unless told otherwise
    if default is not None:
        a["defaultvalnorm"] = fmt(default)
    if extra:
        a.update(extra)
    # A sound parameter goes back to its default on a double-click, as the
    # knobs' help says: a continuous one and a list alike (a level or a
    # transpose is a list of steps). A pedal, meter or host value that the
    # preset does not keep (notsetmodified) never.
    valued = mapping or (extra and "defaultvalmapped" in extra) or items or item_list or rng
    if valued and not (extra and extra.get("notsetmodified") == "1"):
        a["resetable"] = "1"
    head = "<param " + " ".join("%s=%s" % (k, quoteattr(str(v))) for k, v in a.items())
    if items is None and item_list is None and rng is None:
        emit(depth, head + "/>")
        return
    emit(depth, head + ">")
    if item_list is not None:
        emit(depth + 1, "<item_list %s/>" % attrs(name=item_list))
    elif rng is not None:
        frm, to, text = rng
        emit(depth + 1, "<item %s/>" % attrs(from_=frm, to=to, text=text))
    else:
        for item in items:
            if isinstance(item, tuple):
                text, value = item
                emit(depth + 1, "<item %s/>" % attrs(text=text, processorvalue=value))
            else:
                emit(depth + 1, "<item %s/>" % attrs(text=item))
    emit(depth, "</param>")


def linear(lo, hi, precision=None):
    m = {"mapping-min": fmt(lo), "mapping-max": fmt(hi)}
    if precision is not None:
        m["mapping-precision"] = precision
    return m


def steps(depth, name, count, display=None, default_item=None, first=0, text=None):
    """A list parameter of count numbered steps first .. first + count - 1."""
    param(depth, name, display, rng=(first, first + count - 1, text), default_item=default_item)


PERCENT = linear(0, 100, 1)
FINE_TUNING_TEXT = "%.3f"
# The delays' free times in milliseconds, as the engine turns the value v
# into a time: the digital delay (400 samples at 44.1 kHz, e^(3v) x 2289.692
# - 1889.6919 of them) as exponential of order 3 from 400 / 44.1 ms to 1 s,
# the analog delay (0.988 v^2 + 0.012 s) as the square from 12 ms to 1 s.
DIGITAL_DELAY_MS = {"mapping": "Exp(3)", "mapping-min": "9.0703", "mapping-max": "1000", "mapping-precision": 1}
ANALOG_DELAY_MS = {"mapping": "X(2)", "mapping-min": "12", "mapping-max": "1000", "mapping-precision": 1}
# An on/off switch whose engine entry means the opposite (a bypass): on sends 0.
SWITCH_ON_IS_ENGINE_OFF = [("Off", 1), ("On", 0)]
BIPOLAR_PERCENT = linear(-100, 100, 1)

# -- Texts from the engine ------------------------------------------------------------------

LFO_WAVES = ["Triangle", "Saw Down", "Saw Up", "Square", "Sine", "Sample & Hold"]
LFO_RATIOS = ["8 bars", "7 bars", "6 bars", "5 bars", "4 bars", "3 bars", "2 bars", "1 bar",
              "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32"]
SEQ_RATIOS = ["1/32", "1/24", "1/16", "1/12", "1/8", "1/6", "1/4", "1/3", "1/2",
              "1 bar", "2 bars", "3 bars", "4 bars", "5 bars", "6 bars", "7 bars", "8 bars"]
# The digital delay's synchronised times, as the engine plays them: item i
# repeats every 1 / r beats, r = 32, 16, 12, 8, 6, 4, 3, 8/3, 2, 1.5, 4/3, 1,
# 0.75, 2/3, 0.5, 1/3, 0.25; each named as the note value of that many beats
# (a beat is a quarter note: "3/16" is a dotted eighth, "1/1" a bar of 4/4).
DELAY_RATIOS = ["1/128", "1/64", "1/48", "1/32", "1/24", "1/16", "1/12", "3/32", "1/8", "1/6", "3/16", "1/4",
                "1/3", "3/8", "1/2", "3/4", "1/1"]
ARP_RATIOS = ["1/1", "1/2", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32", "1/64"]
OSC_WAVES = ["Sine", "Cosine", "Parabolic Sine", "Triangle", "Soft Square", "Square", "Parabola",
             "Round Saw", "Saw", "Sine Squared", "Half Sine", "Half Sine Squared", "Double Sine",
             "Double Sine Squared", "Double Abs Sine", "Double Abs Sine Squared", "Abs Sine",
             "Quarter Abs Sine", "Exponential"] + ["Harmonic %d" % i for i in range(1, 7)]
COARSE = ["0.25", "0.5"] + [str(i) for i in range(1, 65)]
FILTER_MODES = ["Low Pass", "Band Pass", "High Pass"]
SCALE_CURVES = ["-Lin", "-Exp", "+Exp", "+Lin"]
ENV_MODES = ["Classic", "ADSR", "Multi-Segment"]
SYNC_RATE_MULS = ["x0.125", "x0.25", "x0.5", "x0.75", "x1", "x2", "x4", "x8"]
FX_TYPES = ["None", "Analog Delay", "Chorus", "Digital Delay", "Phaser", "Reverb", "Filter",
            "Overdrive", "Flanger", "Destroy", "Equalizer", "Compressor"]
SEQ_MODES = ["Forward", "Backward", "Ping-Pong", "Random"]
ARP_MODES = ["As Played", "Up", "Down", "Up/Down", "Up/Down No Repeat", "Random"]
OPS = range(1, 7)
MOD_SOURCES = (["None", "Pitch Bend", "Mod Wheel", "Aftertouch", "Velocity", "Volume Pedal", "Key",
                "Breath", "LFO 1", "LFO 2", "Sequencer", "Mod Env 1", "Mod Env 2", "Pitch Env"]
               + ["Op %d Env" % k for k in OPS] + ["Op %d Level Scale" % k for k in OPS]
               + ["Macro %d" % k for k in range(1, 5)])
MOD_DESTS = (["None", "Output Volume", "Transpose", "Tuning", "Feedback", "Arp Rate", "Seq Steps",
              "Seq Rate", "Seq Rate Even"]
             + ["Op %d Level" % k for k in OPS] + ["Op %d Coarse" % k for k in OPS]
             + ["Op %d Detune" % k for k in OPS] + ["Op %d Pitch" % k for k in OPS]
             + ["Op %d Feedback" % k for k in OPS] + ["Op %d Pan" % k for k in OPS]
             + ["Op %d Env Rate" % k for k in OPS] + ["Op %d Delay" % k for k in OPS]
             + ["Op %d Attack" % k for k in OPS] + ["Op %d Decay" % k for k in OPS]
             + ["Op %d Sustain" % k for k in OPS] + ["Op %d Release" % k for k in OPS]
             + ["Op %d Rate %d" % (k, r) for r in range(1, 5) for k in OPS]
             + ["Op %d Level %d" % (k, r) for r in range(1, 5) for k in OPS]
             + ["Op %d Filter Freq" % k for k in OPS] + ["Op %d Filter Q" % k for k in OPS]
             + ["LFO 1 Rate", "LFO 2 Rate", "LFO 1 Delay", "LFO 2 Delay", "LFO 1 Amount",
                "LFO 2 Amount"] + ["Fx %d Mix" % k for k in range(1, 5)]
             + ["Mod Level", "Carrier Env Rate", "Modulator Env Rate"])
assert len(MOD_SOURCES) == 30 and len(MOD_DESTS) == 154 and len(OSC_WAVES) == 25 and len(COARSE) == 66


# -- Preset names ---------------------------------------------------------------------------------
# Presets, the classic voice importer among them, name parameters by these
# names; the engine knows them by the names on the left. Parameters without an
# entry are called by their engine names.

def _classic_names():
    names = {}
    op = {"Mute": " Mute", "OscOn": " Osc On/Off", "OscWave": " Osc Wave", "Polarity": " Polarity",
          "OscMode": " Osc Mode", "OscRetrig": " Osc Retrig", "FreqCoarse": " Freq Coarse",
          "FreqFine": " Freq Fine", "FreqFixed": " Freq Fixed", "Detune": " Detune",
          "LevelScaleMode": " Level Scaling Mode", "LevelScaleBreakPt": " Level Scale Break Point",
          "LevelScaleDepthL": " Level Scale Depth L", "LevelScaleDepthR": " Level Scale Depth R",
          "LevelScaleCurveL": " Level Scale Curve L", "LevelScaleCurveR": " Level Scale Curve R",
          "OutputLevel": " Output Level", "VelocitySens": " Velocity Sens", "AmpModSens": " Amp Mod Sens",
          "Filter": " Filter On/Off", "Feedback": " Feedback", "CarrierPan": " Carrier Pan",
          "PitchEnvOn": " Pitch EG On/Off", "LevelScaleData": " Level Scaling Data"}
    classic_env = {"EnvMode": " EG Mode"}
    for k in range(1, 5):
        classic_env["KyvRate%d" % k] = " EG Rate %d" % k
        classic_env["KyvLevel%d" % k] = " EG Level %d" % k
    segments = {"MsegNum": " MS Last Active Pt", "MsegSyncNum": " MS Sync Last Active Pt"}
    for k in range(0, 4):
        segments["MsegLevel%d" % k] = " MS Level %d" % k
        segments["MsegRate%d" % k] = " MS Rate %d" % k
        segments["MsegSyncLevel%d" % k] = " MS Sync Level %d" % k
        segments["MsegSyncRate%d" % k] = " MS Sync Rate %d" % k
    for stage in ("Attack", "Decay", "Delay", "Peak", "Release", "Sustain"):
        segments["Adsr" + stage] = " DADSR " + stage
    rate_keys = {"RateScale": " Key Rate Scale", "RateMul": " Rate Multiply"}
    for n in OPS:
        for table in (op, classic_env, rate_keys, segments):
            for engine, suffix in table.items():
                names["Op%d%s" % (n, engine)] = "Op %d%s" % (n, suffix)
    for m in (1, 2):
        for table in (classic_env, segments):
            for engine, suffix in table.items():
                names["Mod%d%s" % (m, engine)] = "Mod %d%s" % (m, suffix)
    for table in (classic_env, rate_keys, segments):
        for engine, suffix in table.items():
            names["Pitch" + engine] = "Pitch" + suffix
    names["PitchMsegBipolar"] = "Pitch MSEG Bipolar On/Off"
    names.update({
        "PitchEnvAmount": "Pitch EG", "Lfo1Wave": "LFO 1 Wave", "Lfo1Rate": "LFO 1 Rate",
        "Lfo1Delay": "LFO 1 Delay", "Lfo1PmDepth": "LFO 1 PMD", "Lfo1AmDepth": "LFO 1 AMD",
        "Lfo1Retrig": "LFO 1 Retrig", "Lfo1Sync": "LFO 1 Sync", "PitchModSens": "Pitch Mod Sens",
        "KeyTranspose": "Key Transpose", "Tuning": "Master Tuning", "PolyMode": "Poly Mode",
        "PitchBendRange": "Pitch Bend Range", "PitchBendStep": "Pitch Bend Step", "PortaPedal": "Porta On/Off",
        "PortaMono": "Mono Porta Mode", "PortaPoly": "Poly Porta Mode", "PortaGliss": "Porta Gliss",
        "PortaTime": "Porta Time", "SeqBypass": "Seq On/Off", "Arp": "Arp On/Off",
        "VelocityRange": "Velocity Range", "NumUnison": "Unison Voices", "NumPoly": "Polyphony",
        "DacMode": "DAC Resolution", "SeqSteps": "Seq Steps", "SeqRate": "Seq Tempo", "SeqSync": "Seq Sync",
        "SeqRatio": "Seq Resolution", "ArpSync": "Arp Sync", "ArpRate": "Arp Rate", "ArpRatio": "Arp Ratio",
        "AlgMatrix": "Algorithm Matrix",
    })
    for k in (7, 8, 17, 18, 19, 20):
        names["ModSource%d" % k] = "Mod Matrix Source %d" % k
    for k in (7, 8, 17, 18, 19, 20, 21, 22, 23, 24):
        names["ModDest%d" % k] = "Mod Matrix Destination %d" % k
    for k in (55, 64, 129, 130, 131, 132, 133, 142, 151, 160):
        names["ModAmount%d" % k] = "Mod Matrix Amount %d" % k
    return names


CLASSIC_NAMES = _classic_names()

# Engine-name prefix of the enclosing repetition: "" at the top level, the
# repetition's prefix inside an unrolled one, None inside a block whose
# parameters keep the names the block gives them.
PREFIX = [""]


def open_repetition(depth, prefix, display):
    """One repetition of a repeated group, written out so that its parameters can
    carry their own names: the block only gives the display prefix and groups."""
    emit(depth, '<block name="" display_name=%s underscore="0">' % quoteattr(display))
    PREFIX.append(prefix)


def open_block(depth, text):
    """A block whose content the reader names."""
    emit(depth, text)
    PREFIX.append(None)


def close_block(depth):
    PREFIX.pop()
    emit(depth, "</block>")


def gain_db(v):
    """dB of the engine's mix and master gain curve at position v."""
    return 20.0 * math.log10(math.exp(3.390458969917448 - 12.60079934189363 * math.exp(-3.0 * v)))


UNITY = -math.log(3.390458969917448 / 12.60079934189363) / 3.0

# -- Envelope block (127 entries; outputs are internal) -------------------------------------------

# The engine times a free multi-segment segment as 120 s times its normalised
# value, and the envelope editors draw that value as the segment's width: the
# table reads the same straight scale, so that the time it shows is the time
# heard and drawn. A power curve here read 0.96 s for a segment that plays 24 s.
MSEG_TIME = linear(0, 120, 3)
# 0.96 s per segment, the time the table has always shown for the default.
MSEG_SEGMENT_DEFAULT = 0.96 / 120
# The DADSR stages likewise: the engine times them as 30 s times the
# normalised value, and the DADSR editor draws them on that time.
DADSR_TIME = linear(0, 30, 3)


def envelope(depth, defaults):
    """Inputs of one envelope block; defaults maps suffix -> normalised default."""
    d = defaults.get
    param(depth, "EnvMode", "Env Mode", items=ENV_MODES)
    steps(depth, "RateScale", 8, "Rate Scaling")
    param(depth, "RateMul", "Rate Multiplier", mapping={"mapping": "Exp(4.6051702)", "mapping-min": "0.1",
                                                        "mapping-max": "10", "mapping-precision": 2},
          unit="x", default=0.5)
    param(depth, "SyncRateMul", "Sync Rate Multiplier", items=SYNC_RATE_MULS, default_item=4)
    for i in range(1, 5):
        param(depth, "KyvRate%d" % i, "Rate %d" % i, mapping=linear(0, 99, 0), default=d("KyvRate%d" % i, 1.0))
    for i in range(1, 5):
        param(depth, "KyvLevel%d" % i, "Level %d" % i, mapping=linear(0, 99, 0), default=d("KyvLevel%d" % i, 1.0 if i < 4 else 0.0))
    for name, label in (("AdsrDelay", "Delay"), ("AdsrAttack", "Attack"), ("AdsrDecay", "Decay"),
                        ("AdsrRelease", "Release")):
        param(depth, name, label, mapping=DADSR_TIME, unit="s", default=d(name, 0.0))
    param(depth, "AdsrPeak", "Peak", mapping=PERCENT, unit="%", default=1.0)
    param(depth, "AdsrSustain", "Sustain", mapping=PERCENT, unit="%", default=1.0)
    for name, label in (("MsegNum", "Points"), ("MsegSyncNum", "Sync Points")):
        steps(depth, name, 16, label, default_item=3, first=1)
    param(depth, "MsegSync", "Sync", item_list="OffOn")
    param(depth, "MsegLoop", "Loop", item_list="OffOn")
    for name, label in (("MsegLoopStart", "Loop Start"), ("MsegLoopEnd", "Loop End"),
                        ("MsegSyncLoopStart", "Sync Loop Start"), ("MsegSyncLoopEnd", "Sync Loop End")):
        steps(depth, name, 16, label, first=1)
    param(depth, "MsegBipolar", "Bipolar", item_list="OffOn")
    # Presets carry a time for the first point too; the engine starts there at once.
    param(depth, "MsegRate0", "Point 1 Time", mapping=MSEG_TIME, unit="s", default=0.0,
          extra={"transmittedtoprocessor": "0"})
    param(depth, "MsegSyncRate0", "Sync Point 1 Length", mapping=PERCENT, unit="%", default=0.0,
          extra={"transmittedtoprocessor": "0"})
    for i in range(1, 16):
        param(depth, "MsegRate%d" % i, "Segment %d Time" % i, mapping=MSEG_TIME, unit="s",
              default=MSEG_SEGMENT_DEFAULT)
    for i in range(1, 16):
        param(depth, "MsegSyncRate%d" % i, "Sync Segment %d Length" % i, mapping=PERCENT, unit="%", default=0.25)
    for i in range(0, 16):
        param(depth, "MsegLevel%d" % i, "Point %d Level" % (i + 1), mapping=PERCENT, unit="%",
              default=0.0 if i in (0, 15) else 1.0)
    for i in range(0, 16):
        param(depth, "MsegSyncLevel%d" % i, "Sync Point %d Level" % (i + 1), mapping=PERCENT, unit="%",
              default=0.0 if i in (0, 15) else 1.0)
    for i in range(0, 15):
        param(depth, "MsegCurve%d" % i, "Segment %d Curve" % (i + 1), mapping=linear(-10, 10, 2), default=0.5)
    for i in range(0, 15):
        param(depth, "MsegSyncCurve%d" % i, "Sync Segment %d Curve" % (i + 1), mapping=linear(-10, 10, 2),
              default=0.5)


OUTPUT_FLAGS = {"notsetmodified": "1", "enginelistener": "1", "can-lose-message-from-processor": "1"}


def envelope_outputs(depth):
    param(depth, "KyvState", "Classic Stage", rng=(0, 5, "Stage "), extra=OUTPUT_FLAGS)
    param(depth, "KyvPos", "Classic Position", extra=OUTPUT_FLAGS)
    param(depth, "AdsrState", "ADSR Stage", rng=(0, 5, "Stage "), extra=OUTPUT_FLAGS)
    param(depth, "AdsrPos", "ADSR Position", extra=OUTPUT_FLAGS)
    param(depth, "MsegState", "Segment", rng=(1, 16, "Point "), extra=OUTPUT_FLAGS)
    param(depth, "MsegPos", "Segment Position", extra=OUTPUT_FLAGS)
    param(depth, "MsegSyncState", "Sync Segment", rng=(1, 16, "Point "), extra=OUTPUT_FLAGS)
    param(depth, "MsegSyncPos", "Sync Segment Position", extra=OUTPUT_FLAGS)


# -- Document -----------------------------------------------------------------------------------

def operator_head(depth):
    param(depth, "Mute", "On", item_list="OffOn", default_item=1)
    # Presets switch the oscillator on with 1, the engine bypasses it with 1: the
    # preset's switch drives the engine's bypass through inverted item values.
    param(depth, "OscOn", "Osc On/Off", items=SWITCH_ON_IS_ENGINE_OFF, default_item=1, engine_name="OscBypass")
    param(depth, "OscWave", "Wave", items=OSC_WAVES)
    param(depth, "Polarity", "Polarity", items=["Normal", "Inverted"])
    param(depth, "OscMode", "Osc Mode", items=["Ratio", "Fixed"])
    param(depth, "OscRetrig", "Osc Retrigger", item_list="OffOn")
    param(depth, "FreqCoarse", "Coarse", items=COARSE, default_item=2)
    param(depth, "FreqFine", "Fine", mapping=linear(1, 2, 3), unit="x")
    param(depth, "FreqFixed", "Fixed Frequency", mapping={"mapping": "X(3)", "mapping-min": "0.37",
                                                          "mapping-max": "20000", "mapping-precision": 2},
          unit="Hz", extra={"defaultvalmapped": "440"})
    steps(depth, "Detune", 31, "Detune", default_item=15, first=-15)
    param(depth, "PitchEnvOn", "Pitch EG On/Off", items=SWITCH_ON_IS_ENGINE_OFF, default_item=1,
          engine_name="PitchEnvBypass")
    param(depth, "Filter", "Filter", item_list="OffOn")
    param(depth, "FilterMode", "Filter Mode", items=FILTER_MODES)
    param(depth, "FilterKbdFollow", "Filter Key Follow", item_list="OffOn")
    param(depth, "FilterFreq", "Filter Frequency", mapping=PERCENT, unit="%", default=1.0)
    param(depth, "FilterQ", "Filter Resonance", mapping=PERCENT, unit="%")


def operator_tail(depth):
    param(depth, "LevelScaleMode", "Level Scaling Mode", items=["Classic", "Drawn"])
    steps(depth, "LevelScaleBreakPt", 100, "Break Point", default_item=39)
    param(depth, "LevelScaleCurveL", "Left Curve", items=SCALE_CURVES)
    param(depth, "LevelScaleCurveR", "Right Curve", items=SCALE_CURVES)
    steps(depth, "LevelScaleDepthL", 100, "Left Depth")
    steps(depth, "LevelScaleDepthR", 100, "Right Depth")
    param(depth, "Feedback", "Self Feedback", mapping=linear(0, 7, 2))
    steps(depth, "VelocitySens", 8, "Velocity Sensitivity")
    param(depth, "CarrierPan", "Pan", mapping=BIPOLAR_PERCENT, unit="%", default=0.5)
    steps(depth, "AmpModSens", 4, "Amp Mod Sensitivity")


def write():
    emit(0, '<?xml version="1.0" encoding="utf-8"?>')
    emit(0, "<!-- Generated by scripts/make_kyv_description.py: edit the script, not this file. -->")
    emit(0, '<rootnode version="1.10.0" instrument_version_generated="1.10.0" resources_version="1.13.4.6366">')
    emit(1, '<processor instance="kyvProcessor" libname="kyvProcessor" libpath="." libpath64="." is_main="1"/>')
    emit(1, "<constants>")
    emit(2, '<double name="OpCount" value="6"/>')
    emit(2, '<double name="FxSlotCount" value="4"/>')
    emit(2, '<double name="LfoCount" value="2"/>')
    emit(2, '<double name="ModSlotCount" value="24"/>')
    emit(2, '<double name="ModAmountCount" value="ModSlotCount * 8"/>')
    emit(2, '<double name="SeqStepCount" value="32"/>')
    emit(2, '<double name="UnityGain" value="%s"/>' % fmt(UNITY))
    emit(2, '<string name="Instrument" value="KYV V"/>')
    emit(1, "</constants>")
    emit(1, '<item_list name="OffOn"><item text="Off"/><item text="On"/></item_list>')
    emit(1, '<item_list name="Hundred"><item from="0" to="99"/></item_list>')
    emit(1, '<mapping-table name="MixGain" values="%s"/>'
         % ", ".join("%.4f" % gain_db(i / 40.0) for i in range(41)))

    emit(1, "<vst>")
    # The algorithm number as presets store it; the engine gets its routing through the algorithm matrix.
    param(2, "Algorithm", "Algorithm", rng=(1, 32, None), extra={"transmittedtoprocessor": "0"})
    # Global feedback and LFOs.
    param(2, "Feedback", "Global Feedback", mapping=linear(0, 7, 2))
    for k in (1, 2):
        open_repetition(2, "Lfo%d" % k, "LFO %d" % k)
        param(3, "Wave", items=LFO_WAVES, default_item=4)
        param(3, "Rate", item_list="Hundred", default_item=35)
        param(3, "Ratio", items=LFO_RATIOS, default_item=10)
        param(3, "Delay", item_list="Hundred")
        param(3, "Retrig", "Key Retrigger", item_list="OffOn")
        param(3, "Sync", item_list="OffOn")
        close_block(2)
    param(2, "Lfo1PmDepth", "LFO 1 Pitch Depth", item_list="Hundred")
    param(2, "Lfo1AmDepth", "LFO 1 Amp Depth", item_list="Hundred")
    steps(2, "PitchModSens", 8, "Pitch Mod Sensitivity")

    # Operators: everything but the output level, which differs between operator 1 and the others.
    for n in OPS:
        open_repetition(2, "Op%d" % n, "Op %d" % n)
        operator_head(3)
        envelope(3, {})
        operator_tail(3)
        close_block(2)
    for n in OPS:
        open_repetition(2, "Op%d" % n, "Op %d" % n)
        param(3, "OutputLevel", "Output Level", item_list="Hundred", default_item=99 if n == 1 else 0)
        close_block(2)

    # Pitch and modulation envelopes.
    param(2, "PitchEnvAmount", "Pitch Env Amount", mapping=PERCENT, unit="%")
    open_repetition(2, "Pitch", "Pitch")
    envelope(3, {"KyvRate%d" % i: 1.0 for i in range(1, 5)} | {"KyvLevel%d" % i: 0.5 for i in range(1, 5)})
    close_block(2)
    for m in (1, 2):
        open_repetition(2, "Mod%d" % m, "Mod Env %d" % m)
        envelope(3, {})
        close_block(2)

    # Modulation matrix.
    for base, count, label, kind in (("ModSource", 24, "Mod Source ", {"items": MOD_SOURCES}),
                                     ("ModDest", 24, "Mod Destination ", {"items": MOD_DESTS}),
                                     ("ModAmount", 192, "Mod Amount ",
                                      {"mapping": BIPOLAR_PERCENT, "unit": "%", "default": 0.5})):
        for k in range(1, count + 1):
            open_repetition(2, "%s%d" % (base, k), "%s%d" % (label, k))
            param(3, "", "", **kind)
            close_block(2)
    param(2, "ModLevel", "Mod Level", mapping=BIPOLAR_PERCENT, unit="%", default=0.5)

    # Sequencer and arpeggiator.
    param(2, "SeqBypass", "Seq Bypass", item_list="OffOn", default_item=1)
    param(2, "SeqSync", "Seq Sync", item_list="OffOn")
    param(2, "SeqRate", "Seq Rate", mapping=PERCENT, unit="%", default=0.3)
    param(2, "SeqRatio", "Seq Ratio", items=SEQ_RATIOS, default_item=4)
    param(2, "SeqMode", "Seq Mode", items=SEQ_MODES)
    param(2, "SeqFreeRun", "Seq Free Run", item_list="OffOn")
    steps(2, "SeqSteps", 31, "Seq Steps", default_item=14, first=2)
    open_block(2, '<block name="Seq" nbblock="1" display_name="" underscore="0">')
    emit(3, '<block name="Value" nbblock="SeqStepCount" display_name="Seq Value ">')
    param(4, "", "", mapping=PERCENT, unit="%", default=0.5)
    emit(3, "</block>")
    emit(3, '<block name="Ramp" nbblock="SeqStepCount" display_name="Seq Ramp ">')
    param(4, "", "", item_list="OffOn")
    emit(3, "</block>")
    emit(3, '<block name="Gate" nbblock="SeqStepCount" display_name="Seq Gate ">')
    param(4, "", "", item_list="OffOn", default_item=1)
    emit(3, "</block>")
    close_block(2)
    param(2, "Arp", "Arpeggiator", item_list="OffOn")
    param(2, "ArpHold", "Arp Hold", item_list="OffOn")
    param(2, "ArpSync", "Arp Sync", item_list="OffOn")
    param(2, "ArpRate", "Arp Rate", mapping={"mapping": "Exp(3)", "mapping-min": "0.01", "mapping-max": "50",
                                             "mapping-precision": 2}, unit="Hz", default=0.6)
    param(2, "ArpRatio", "Arp Ratio", items=ARP_RATIOS, default_item=4)
    param(2, "ArpMode", "Arp Mode", items=ARP_MODES, default_item=1)
    steps(2, "ArpOctave", 5, "Arp Octaves", first=1)

    # Voice and global settings.
    steps(2, "KeyTranspose", 49, "Transpose", default_item=24, first=-24)
    # A step of the fine tuning is 4 of the engine's pitch units (1/4096
    # octave each): each item reads as the cents it adds, 1.171875 apart.
    param(2, "Tuning", "Fine Tuning", items=[FINE_TUNING_TEXT % ((i - 64) * 4 * 1200 / 4096) for i in range(128)],
          default_item=64, unit="ct")
    # Presets say 1 for polyphonic, the engine's mono switch 1 for mono.
    param(2, "PolyMode", "Voice Mode", items=[("Mono", 1), ("Poly", 0)], default_item=1, engine_name="MonoMode")
    steps(2, "NumPoly", 32, "Polyphony", default_item=15, first=1)
    steps(2, "NumUnison", 32, "Unison Voices", first=1)
    param(2, "UnisonDetune", "Unison Detune", mapping=linear(0, 33, 1), unit="ct")
    steps(2, "PitchBendRange", 25, "Pitch Bend Range", default_item=2)
    steps(2, "PitchBendStep", 25, "Pitch Bend Step")
    param(2, "PortaMono", "Portamento Mono", item_list="OffOn")
    param(2, "PortaPoly", "Portamento Poly", item_list="OffOn")
    param(2, "PortaGliss", "Glissando", item_list="OffOn")
    param(2, "PortaTime", "Portamento Time", item_list="Hundred")
    param(2, "DacMode", "DAC Mode", items=["Vintage", "Clean"])
    param(2, "FxMode", "Effect Routing", items=["Serial", "Parallel"])

    # Effect slots.
    open_block(2, '<block name="Fx" nbblock="FxSlotCount" display_name="Fx " underscore="0">')
    param(3, "Type", items=FX_TYPES)
    param(3, "Bypass", item_list="OffOn", default_item=1)
    param(3, "DryWet", "Dry/Wet", mapping=PERCENT, unit="%", default=0.5)
    continuous = {
        "AnalogDelayTime": 0.3, "AnalogDelayFeedback": 0.3, "AnalogDelayTone": 0.5, "AnalogDelayRate": 0.2,
        "AnalogDelayDepth": 0.2, "ChorusRate": 0.2, "ChorusAmount": 0.5, "ChorusDelay": 0.3,
        "ChorusStereoWidth": 0.5, "DigiDelayTime": 0.3, "DigiDelayFeedback": 0.3, "PhaserRate1": 0.2,
        "PhaserRatio1": 0.5, "PhaserDepth1": 0.5, "PhaserRate2": 0.2, "PhaserRatio2": 0.5, "PhaserDepth2": 0.5,
        "PhaserFeedback": 0.3, "ReverbDelay": 0.1, "ReverbSize": 0.5, "ReverbWidth": 1.0, "ReverbTone": 0.5,
        "ReverbGain": 0.5, "FilterFreq": 0.5, "FilterQ": 0.2, "OverdriveDrive": 0.3, "OverdriveTone": 0.5,
        "OverdriveLevel": 0.5, "FlangerRate": 0.2, "FlangerDepth": 0.5, "FlangerDelay": 0.3,
        "FlangerFeedback": 0.3, "DestroyRate": 1.0, "DestroyDistort": 0.0, "DestroyClip": 1.0,
        "DestroyTone": 0.5, "DestroyLevel": 0.5, "EqLowFreq": 0.3, "EqLowGain": 0.5, "EqMidFreq": 0.5,
        "EqMidWidth": 0.5, "EqMidGain": 0.5, "EqHighFreq": 0.7, "EqHighGain": 0.5, "CompInGain": 0.5,
        "CompThresh": 0.7, "CompRatio": 0.3, "CompAttack": 0.2, "CompRelease": 0.3, "CompOutGain": 0.5,
    }
    lists = {"ChorusType": ["1 Voice", "2 Voices", "3 Voices"], "DigiDelayRatio": DELAY_RATIOS,
             "DigiDelaySync": None, "DigiDelayPingPong": None, "PhaserSync": None, "PhaserDualMode": None,
             "ReverbTame": None, "FilterMode": FILTER_MODES}
    order = ["AnalogDelayTime", "AnalogDelayFeedback", "AnalogDelayTone", "AnalogDelayRate", "AnalogDelayDepth",
             "ChorusType", "ChorusRate", "ChorusAmount", "ChorusDelay", "ChorusStereoWidth", "DigiDelayTime",
             "DigiDelayRatio", "DigiDelayFeedback", "DigiDelaySync", "DigiDelayPingPong", "PhaserRate1",
             "PhaserRatio1", "PhaserDepth1", "PhaserRate2", "PhaserRatio2", "PhaserDepth2", "PhaserFeedback",
             "PhaserSync", "PhaserDualMode", "ReverbDelay", "ReverbSize", "ReverbWidth", "ReverbTone",
             "ReverbTame", "ReverbGain", "FilterMode", "FilterFreq", "FilterQ", "OverdriveDrive", "OverdriveTone",
             "OverdriveLevel", "FlangerRate", "FlangerDepth", "FlangerDelay", "FlangerFeedback", "DestroyRate",
             "DestroyBits", "DestroyDistort", "DestroyClip", "DestroyTone", "DestroyLevel", "EqLowFreq",
             "EqLowGain", "EqMidFreq", "EqMidWidth", "EqMidGain", "EqHighFreq", "EqHighGain", "CompInGain",
             "CompThresh", "CompRatio", "CompAttack", "CompRelease", "CompOutGain"]
    for name in order:
        if name == "DestroyBits":
            steps(3, name, 13, "Destroy Bits", default_item=12)
        elif name in lists:
            if lists[name] is None:
                param(3, name, item_list="OffOn")
            else:
                param(3, name, items=lists[name])
        elif name in ("DigiDelayTime", "AnalogDelayTime"):
            param(3, name, mapping=DIGITAL_DELAY_MS if name == "DigiDelayTime" else ANALOG_DELAY_MS, unit="ms",
                  default=continuous[name])
        else:
            param(3, name, mapping=PERCENT, unit="%", default=continuous[name])
    close_block(2)

    # Mixes, performance controls, macros, microtuning.
    for name, label in (("FxMix1", "Fx Mix 1"), ("FxMix2", "Fx Mix 2"), ("MasterVol", "Master Volume")):
        # The engine's gain curve itself (-80 dB to +24 dB, exponential of
        # order -3): its unity default then reads 0.0 dB, where the table's
        # straight segments read -0.021 dB.
        param(2, name, label, unit="dB", default=UNITY,
              mapping={"mapping": "Exp(-3)", "mapping-min": "-80", "mapping-max": "24", "mapping-precision": 1})
    param(2, "VelocityRange", "Velocity Range", items=["Classic", "Full"])
    # The engine reads a macro as bipolar (2v - 1): the centre is the neutral
    # position, so routings to a macro do nothing until the macro is moved.
    # Presets that omit the macros (every imported classic voice) start there.
    open_block(2, '<block name="Macro" nbblock="4" display_name="Macro ">')
    param(3, "", "", mapping=PERCENT, unit="%", default=0.5,
          extra={"mappable": "1", "nb_mapping": str(MACRO_SLOTS), "mapping_param": "MacroIDX_Macro_Mapped0"})
    close_block(2)
    param(2, "MTS_Retuning_Mode", "Retuning Mode", items=["Note On", "Continuous"])
    emit(2, "<!-- A pedal: its edits leave the preset unmodified and presets leave it alone, but it decides whether")
    emit(2, "     notes glide, so the host's project (the state) keeps it. -->")
    param(2, "PortaPedal", "Portamento Pedal", item_list="OffOn", extra={"notsetmodified": "1", "savedinstate": "1"})
    # The MIDI controller parameters last: binding them to their controllers takes their host flags.
    emit(2, '<if constant="1">')
    PREFIX.append(None)
    perf = {"notsetmodified": "1"}
    param(3, "VST3_CtrlExpression", "Volume Pedal", mapping=linear(0, 127, 0), default=1.0,
          extra=dict(perf, processor_paramname="VolPedal"))
    param(3, "VST3_AfterTouch", "Aftertouch", mapping=linear(0, 127, 0), default=0.0,
          extra=dict(perf, processor_paramname="AfterTouch"))
    # A bend's rest is MIDI's centre, 8192 of 0-16383: 8192/16383 normalised,
    # where the engine bends by nothing and the value reads 0 (0.5 is half a
    # step below it and read -1).
    param(3, "VST3_PitchBend", "Pitch Bend", mapping=linear(-8192, 8191, 0),
          extra=dict(perf, processor_paramname="PitchBend", defaultvalmapped="0"))
    param(3, "VST3_CtrlModWheel", "Mod Wheel", mapping=linear(0, 127, 0), default=0.0,
          extra=dict(perf, processor_paramname="ModWheel"))
    param(3, "VST3_CtrlBreath", "Breath", mapping=linear(0, 127, 0), default=0.0,
          extra=dict(perf, processor_paramname="BreathCtrl"))
    param(3, "VST3_CtrlSustainOnOff", "Sustain Pedal", mapping=linear(0, 127, 0), default=0.0,
          extra=dict(perf, processor_paramname="SustainPedal"))
    param(3, "VST3_CtrlAllSoundsOff", "All Sounds Off", item_list="OffOn",
          extra=dict(perf, processor_paramname="Panic"))
    param(3, "VST3_CtrlAllNotesOff", "All Notes Off", mapping=linear(0, 1, 0), default=0.0,
          extra=dict(perf, processor_paramname="AllNotesOff"))
    PREFIX.pop()
    emit(2, "</if>")
    emit(1, "</vst>")

    emit(1, "<internal>")
    param(2, "PresetLoading", "Preset Loading", mapping=linear(0, 1, 0), default=0.0, extra={"notsetmodified": "1"})
    open_block(2, '<block name="Lfo" nbblock="LfoCount" display_name="LFO " underscore="0">')
    param(3, "Phase", extra=OUTPUT_FLAGS)
    close_block(2)
    open_block(2, '<block name="Op" nbblock="OpCount" display_name="Op " underscore="0">')
    envelope_outputs(3)
    close_block(2)
    open_block(2, '<block name="Pitch" nbblock="1" display_name="Pitch" underscore="0">')
    envelope_outputs(3)
    close_block(2)
    open_block(2, '<block name="Mod" nbblock="2" display_name="Mod Env " underscore="0">')
    envelope_outputs(3)
    close_block(2)
    param(2, "SeqState", "Seq Position", extra=OUTPUT_FLAGS)
    open_block(2, '<block name="Fx" nbblock="FxSlotCount" display_name="Fx " underscore="0">')
    param(3, "CompMeter", "Compressor Meter", extra=OUTPUT_FLAGS)
    close_block(2)
    # Whether a microtuning master is connected, as the editor says it.
    param(2, "MTS_HasMaster", "Tuning Master", items=["No tuning source connected", "Tuning source connected"],
          extra=OUTPUT_FLAGS)
    # Data blocks.
    # The routing of the default "Algorithm" (1), so a fresh instance routes as its algorithm shows.
    param(2, "AlgMatrix", "Algorithm Matrix",
          extra={"datasize": "6", "datainittype": "bytes",
                 "datainitval": ",".join(str(b) for b in classic_algorithms.matrix(1))})
    for n in OPS:
        open_repetition(2, "Op%d" % n, "Op %d" % n)
        param(3, "LevelScaleData", "Level Scaling Curve", extra={"datasize": "384"})
        close_block(2)
    param(2, "OscopeFreq", "Oscilloscope Frequencies",
          extra=dict(OUTPUT_FLAGS, datasize="24", datainittype="float", datainitval="0"))
    param(2, "OscopeSampleRate", "Oscilloscope Sample Rate",
          extra=dict(OUTPUT_FLAGS, datasize="4", datainittype="float", datainitval="44100"))
    # The host fills this one with the address of the stream buffer it
    # publishes; the engine's own entry is eight zero bytes, so reading it
    # back from the engine (an engine listener) would unbind the scope at
    # every read-back.
    param(2, "OscopeStream", "Oscilloscope Stream", extra={"notsetmodified": "1", "datasize": "8", "stream": "0"})
    emit(2, "<!-- The stand-alone host's own tempo and whether it follows an external clock. -->")
    host_only = {"notsetmodified": "1", "transmittedtoprocessor": "0"}
    param(2, "StandaloneTempo", "Standalone Tempo", unit="BPM", default=(120 - 20) / 280,
          mapping={"mapping-min": "20", "mapping-max": "300", "mapping-precision": "2"}, extra=host_only)
    param(2, "StandaloneTempoExternalSync", "Standalone External Sync", item_list="OffOn", extra=host_only)
    out.extend(macro_mapping_params(2))
    # The editor's keyboard plays through these: one per MIDI note, a value
    # above 0 a note on at that velocity, 0 its note off. The plug-in turns
    # them into notes; the engine never sees them as parameters.
    emit(2, '<block name="KeyboardNote" nbblock="128" underscore="0">')
    emit(3, '<param name="" transmittedtoprocessor="0" mapping-min="0" mapping-max="1" defaultvalnorm="0.0" '
            'notsetmodified="1"/>')
    emit(2, "</block>")
    # Which of the editor's two compared sounds (A or B) is the one heard.
    # The comparison lives with the editor and no preset keeps it; last, so
    # that no id of a parameter before it moves.
    param(2, "ABView", "A/B Sound", items=["A", "B"], extra={"notsetmodified": "1", "transmittedtoprocessor": "0"})
    emit(1, "</internal>")
    emit(0, "</rootnode>")

    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write()
