#!/usr/bin/env python3
"""Writes the factory bank of KYV V into resources/preset, the presets root the
bundle installs beside its resource folder:

    resources/preset/KYV V/Factory/Factory/<preset name>   one preset file each
    resources/preset/KYV V/presets.featured.xml            featured list (init first)

The sounds are designed here from FM principles: carrier-to-modulator ratios
set the harmonic family (1:1 saw-like, 1:2 odd harmonics, non-integer ratios
bell and metal partials), modulator levels and envelopes set how the
brightness moves, feedback adds buzz or noise. Every preset starts from the
instrument's defaults (a preset leaves out what it keeps at its default), is
classified with the preset taxonomy and carries two performance macros whose
routings do nothing at the macros' centre, their default.

"Default" is the init sound: no value of its own, so it plays exactly what the
instrument's defaults play; the featured list names it first, which makes it
the plug-in's default preset.

Preset files are written in the preset archive format token by token, like the
plug-in's own writer writes them (the suite reads each file back and writes it
again to compare). Every parameter name and item index is checked against the
instrument description, so a typo stops the script instead of making a preset
that silently plays something else.

Run from anywhere: python3 scripts/make_factory_bank.py
"""

import math
import os
import shutil
import struct
import sys
import xml.etree.ElementTree as ElementTree

import classic_algorithms

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DESCRIPTION = os.path.join(ROOT, "resources", "KYV V.xml")
PRESETS_ROOT = os.path.join(ROOT, "resources", "preset")
PRODUCT = "KYV V"
PACK = "Factory"
BANK_FOLDER = os.path.join(PRESETS_ROOT, PRODUCT, "Factory", PACK)
FEATURED = os.path.join(PRESETS_ROOT, PRODUCT, "presets.featured.xml")
INSTRUMENT_ID = 25
SOUND_DESIGNER = "Vorlake Sound Design"
# A fixed save time keeps the generated files identical from run to run.
SAVE_TIME = 1765929600
INIT_NAME = "Default"


# -- The instrument description: parameter names and list sizes ----------------------------------

class Description:
    """Parameter names as the description reader forms them (blocks repeat
    their content and prefix the names; `if` nodes with constant 1 are read in
    place), with the number of items of every list parameter."""

    def __init__(self, path):
        root = ElementTree.parse(path).getroot()
        self.version = root.get("version")
        self.constants = {}
        for c in root.find("constants").findall("double"):
            self.constants[c.get("name")] = self.evaluate(c.get("value"))
        self.lists = {}
        for item_list in root.findall("item_list"):
            self.lists[item_list.get("name")] = self.count_items(item_list)
        self.items = {}   # name -> item count (0 for a continuous parameter)
        self.data = set()
        for section in ("vst", "internal"):
            self.walk(root.find(section), "", True)

    def evaluate(self, text):
        # Constants are products of earlier constants and numbers ("A * 8").
        value = 1.0
        for factor in text.split("*"):
            factor = factor.strip()
            value *= self.constants[factor] if factor in self.constants else float(factor)
        return value

    @staticmethod
    def count_items(node):
        count = 0
        for item in node.findall("item"):
            if item.get("from") is not None:
                count += int(item.get("to")) - int(item.get("from")) + 1
            else:
                count += 1
        return count

    def add(self, name, node):
        if name in self.items:
            raise SystemExit("duplicate parameter name %r in the description" % name)
        reference = node.find("item_list")
        if reference is not None:
            count = self.lists[reference.get("name")]
        else:
            count = self.count_items(node)
        self.items[name] = count
        if node.get("datasize") is not None:
            self.data.add(name)

    def walk(self, node, prefix, separator):
        for child in node:
            if child.tag == "param":
                raw = child.get("name")
                if not prefix:
                    self.add(raw, child)
                else:
                    self.add(prefix if not raw else prefix + ("_" if separator else "") + raw, child)
            elif child.tag == "if":
                if int(self.evaluate(child.get("constant"))) == 1:
                    self.walk(child, prefix, separator)
            elif child.tag == "block":
                self.walk_block(child, prefix, separator)

    def walk_block(self, block, prefix, separator):
        name = block.get("name")
        count = int(self.evaluate(block.get("nbblock", "1")))
        first = int(self.evaluate(block.get("firstblock", "1")))
        content_separator = block.get("underscore", "1") not in ("0", "false")
        for i in range(count):
            index = "" if count == 1 else str(i + first)
            repetition = block.get("block%d_name" % (i + 1), name + index)
            content = repetition if not prefix else prefix + ("_" if separator else "") + repetition
            self.walk(block, content, content_separator)


DESC = Description(DESCRIPTION)


# -- Values -----------------------------------------------------------------------------------------

def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


COARSE_RATIOS = [0.25, 0.5] + list(range(1, 65))
FX_TYPES = ["None", "Analog Delay", "Chorus", "Digital Delay", "Phaser", "Reverb", "Filter",
            "Overdrive", "Flanger", "Destroy", "Equalizer", "Compressor"]
LFO_WAVES = ["Triangle", "Saw Down", "Saw Up", "Square", "Sine", "Sample & Hold"]
MACRO_SOURCE_FIRST = 26   # modulation sources 26-29 are the four macros
SOURCE_COUNT = 30
DEST_COUNT = 154
DEST_MOD_LEVEL = 151
DEST_CARRIER_RATE = 152
DEST_MODULATOR_RATE = 153
MACRO_NAME_SIZE = 20

# Operator routing of algorithm 1 .. 32 as the engine reads it: the voice
# importer's table.
ALGORITHMS = classic_algorithms.read_matrices()


def carriers_of(algorithm):
    return classic_algorithms.carriers(ALGORITHMS[algorithm - 1])


class Preset:
    def __init__(self, name, type_, subtype, comment, characteristics):
        self.name = name
        self.type = type_
        self.subtype = subtype
        self.comment = comment
        self.characteristics = characteristics
        self.values = {}
        self.data = {}

    # Plain setters, checked against the description.
    def value(self, name, v):
        if name not in DESC.items or name in DESC.data:
            raise SystemExit("%s: %r is not a value parameter of the description" % (self.name, name))
        if not 0.0 <= v <= 1.0:
            raise SystemExit("%s: %s = %r is outside 0 .. 1" % (self.name, name, v))
        self.values[name] = f32(v)

    def choice(self, name, index):
        count = DESC.items.get(name, 0)
        if count < 2 or not 0 <= index < count:
            raise SystemExit("%s: item %r of %r (%d items)" % (self.name, index, name, count))
        self.value(name, index / (count - 1))

    def steps99(self, name, v):
        if not 0 <= v <= 99:
            raise SystemExit("%s: %s = %r is outside 0 .. 99" % (self.name, name, v))
        self.value(name, v / 99.0)

    def text(self, name, data):
        if name not in DESC.data:
            raise SystemExit("%s: %r is not a data parameter of the description" % (self.name, name))
        self.data[name] = data

    # Voice.
    def algorithm(self, number, feedback=0):
        self.value("Algorithm", (number - 1) / 31.0)
        self.text("Algorithm Matrix", ALGORITHMS[number - 1])
        self.value("Feedback", feedback / 7.0)
        self.carriers = carriers_of(number)

    def op(self, n, ratio=1.0, fine=1.0, level=99, rates=(99, 99, 99, 99), levels=(99, 99, 99, 0),
           detune=0, velocity=0, key_rate=0, amp_mod=0, scale=None, fixed_hz=None):
        """Operator n: frequency ratio (a coarse step times a fine factor 1 .. 2),
        output level and classic envelope (0 .. 99), detune -7 .. 7, velocity
        sensitivity and key rate scaling 0 .. 7, amplitude-modulation
        sensitivity 0 .. 3; scale = (break point, left depth, right depth,
        left curve, right curve) in classic units; fixed_hz a fixed frequency."""
        p = "Op %d" % n
        if ratio not in COARSE_RATIOS:
            raise SystemExit("%s: operator %d ratio %r is no coarse step" % (self.name, n, ratio))
        self.choice(p + " Freq Coarse", COARSE_RATIOS.index(ratio))
        self.value(p + " Freq Fine", fine - 1.0)
        if fixed_hz is not None:
            self.choice(p + " Osc Mode", 1)
            self.value(p + " Freq Fixed", ((fixed_hz - 0.37) / 19999.63) ** (1.0 / 3.0))
        self.steps99(p + " Output Level", level)
        for k in range(4):
            self.steps99("%s EG Rate %d" % (p, k + 1), rates[k])
            self.steps99("%s EG Level %d" % (p, k + 1), levels[k])
        self.choice(p + " Detune", detune + 15)
        self.choice(p + " Velocity Sens", velocity)
        self.choice(p + " Key Rate Scale", key_rate)
        self.choice(p + " Amp Mod Sens", amp_mod)
        if scale is not None:
            bp, ld, rd, lc, rc = scale
            self.choice(p + " Level Scale Break Point", bp)
            self.choice(p + " Level Scale Depth L", ld)
            self.choice(p + " Level Scale Depth R", rd)
            self.choice(p + " Level Scale Curve L", lc)
            self.choice(p + " Level Scale Curve R", rc)

    def pitch_env(self, rates, levels):
        for k in range(4):
            self.steps99("Pitch EG Rate %d" % (k + 1), rates[k])
            self.steps99("Pitch EG Level %d" % (k + 1), levels[k])
        self.value("Pitch EG", 1.0)

    def lfo(self, wave="Sine", rate=35, delay=0, pitch=0, amp=0, pitch_sens=0, retrigger=False):
        self.choice("LFO 1 Wave", LFO_WAVES.index(wave))
        self.choice("LFO 1 Rate", rate)
        self.choice("LFO 1 Delay", delay)
        self.choice("LFO 1 PMD", pitch)
        self.choice("LFO 1 AMD", amp)
        self.choice("Pitch Mod Sens", pitch_sens)
        self.choice("LFO 1 Retrig", 1 if retrigger else 0)

    def volume(self, db):
        """Master volume in dB above unity, through the instrument's mix gain curve
        (dB = 20 log10 e x (3.3905 - 12.6008 e^(-3v))): brings sounds of few
        carriers or quiet spectra up to the level of the others."""
        e = (3.390458969917448 - db / (20.0 / math.log(10.0))) / 12.60079934189363
        self.value("MasterVol", -math.log(e) / 3.0)

    def mono(self, glide=0):
        self.choice("Poly Mode", 0)
        if glide:
            self.choice("Mono Porta Mode", 1)
            self.choice("Porta Time", glide)

    def effect(self, slot, kind, mix, **settings):
        p = "Fx%d" % slot
        self.choice(p + "Type", FX_TYPES.index(kind))
        self.choice(p + "Bypass", 0)
        self.value(p + "DryWet", mix)
        for key, v in settings.items():
            if isinstance(v, int) and not isinstance(v, bool):
                self.choice(p + key, v)
            else:
                self.value(p + key, v)

    def macros(self, brightness=0.25, envelope=0.25):
        """Macro 1 "Brightness" moves the modulation level (every modulator's
        amount), macro 2 "Envelope Speed" the carrier and modulator envelope
        rates. Both are additive routes of a bipolar source, so at the macros'
        centre (their default) they add nothing."""
        routes = [  # (source slot, macro, destination slot, destination, depth -1 .. 1)
            (1, 1, 1, DEST_MOD_LEVEL, brightness),
            (2, 2, 2, DEST_CARRIER_RATE, envelope),
            (2, 2, 3, DEST_MODULATOR_RATE, envelope),
        ]
        for source_slot, macro, dest_slot, dest, depth in routes:
            self.choice(name_of("ModSource", source_slot), MACRO_SOURCE_FIRST + macro - 1)
            self.choice(name_of("ModDest", dest_slot), dest)
            # Amount of source column k on destination row j of the same page.
            amount = 8 * (source_slot - 1) + (dest_slot - 1) % 8 + 1
            self.value(name_of("ModAmount", amount), (depth + 1.0) / 2.0)
        for k, label in ((1, "Brightness"), (2, "Envelope Speed")):
            self.text("Macro %d Name" % k, label.encode("ascii").ljust(MACRO_NAME_SIZE, b"\0")[:MACRO_NAME_SIZE])


def name_of(base, number):
    """Matrix parameters are known by their engine names except those the voice
    importer writes, which carry the importer's names."""
    plain = "%s%d" % (base, number)
    if plain in DESC.items:
        return plain
    spelled = {"ModSource": "Mod Matrix Source %d", "ModDest": "Mod Matrix Destination %d",
               "ModAmount": "Mod Matrix Amount %d"}[base] % number
    if spelled not in DESC.items:
        raise SystemExit("no parameter for %s %d" % (base, number))
    return spelled


# -- The sounds ---------------------------------------------------------------------------------------

def characteristics(chars=(), styles=(), genres=()):
    groups = {}
    for group, values in (("Characteristics", chars), ("Styles", styles), ("Genres", genres)):
        if values:
            groups[group] = list(values)
    return groups


def bank():
    presets = []

    def new(name, type_, subtype, comment, chars):
        preset = Preset(name, type_, subtype, comment, chars)
        presets.append(preset)
        return preset

    # Operators a sound does not set keep the instrument's defaults: operators
    # 2 to 6 stay silent (output level 0).

    # The init sound: the instrument's defaults, nothing else.
    new(INIT_NAME, "Template", "", "The init sound: one sine carrier at full level, ready to build on.", {})

    # Keys ---------------------------------------------------------------------------------------
    # Electric piano: a 1:1 pair for the body whose brightness follows velocity,
    # and a 1:1 carrier struck by a 14:1 modulator that dies in a few tens of
    # milliseconds: the metallic tine at the start of each note.
    p = new("Glass Tine Piano", "Electric Piano", "Classic EP",
            "A bell-like electric piano whose bark grows with velocity.",
            characteristics(["FM", "Digital"], ["Classic", "Mellow"], ["80s", "Pop"]))
    p.algorithm(5, feedback=3)
    p.op(1, level=99, rates=(99, 36, 22, 60), levels=(99, 80, 0, 0), key_rate=3, detune=1)
    p.op(2, level=84, rates=(99, 40, 25, 60), levels=(99, 60, 0, 0), velocity=6, key_rate=3)
    p.op(3, level=90, rates=(99, 36, 22, 60), levels=(99, 78, 0, 0), key_rate=3, detune=-1)
    p.op(4, ratio=14, level=78, rates=(99, 75, 50, 60), levels=(99, 0, 0, 0), velocity=7, key_rate=4,
         scale=(60, 0, 40, 0, 0))
    p.op(5, level=70, rates=(99, 30, 20, 60), levels=(99, 70, 0, 0), key_rate=2)
    p.op(6, level=50, rates=(99, 50, 30, 60), levels=(99, 40, 0, 0), velocity=4)
    p.effect(1, "Chorus", 0.35)
    p.effect(2, "Reverb", 0.2)
    p.volume(3)
    p.macros()

    # Bells: 1:3.5 pairs make inharmonic partials that ring long; a detuned
    # second pair beats slowly against the first.
    p = new("Crystal Bells", "Keys", "Bells",
            "Inharmonic bells that ring for seconds, brighter with velocity.",
            characteristics(["FM", "Long"], ["Bright", "Atmospheric"], ["Ambient", "Cinematic"]))
    p.algorithm(5)
    p.op(1, level=95, rates=(99, 28, 20, 30), levels=(99, 60, 0, 0), key_rate=2)
    p.op(2, ratio=3, fine=1.1667, level=80, rates=(99, 30, 20, 30), levels=(99, 50, 0, 0), velocity=5)
    p.op(3, level=90, rates=(99, 25, 18, 30), levels=(99, 55, 0, 0), detune=3, key_rate=2)
    p.op(4, ratio=3, fine=1.1667, level=74, rates=(99, 26, 20, 30), levels=(99, 45, 0, 0), velocity=5, detune=-3)
    p.op(5, ratio=4, level=70, rates=(99, 45, 30, 40), levels=(99, 0, 0, 0), key_rate=3)
    p.op(6, ratio=9, level=60, rates=(99, 60, 40, 40), levels=(99, 0, 0, 0), velocity=6)
    p.effect(1, "Reverb", 0.3, ReverbSize=0.7)
    p.volume(4)
    p.macros()

    # Mallets: a 1:4 pair with a short modulator burst gives the wooden knock
    # of a marimba bar; the body decays without sustain.
    p = new("Warm Marimba", "Keys", "Mallets",
            "A wooden mallet tone with a soft knock and a short decay.",
            characteristics(["FM", "Short", "Natural"], ["Warm", "Mellow"], ["World", "Ambient"]))
    p.algorithm(5)
    p.op(1, level=99, rates=(99, 42, 30, 50), levels=(99, 0, 0, 0), key_rate=4)
    p.op(2, ratio=4, level=70, rates=(99, 70, 50, 50), levels=(99, 0, 0, 0), velocity=5, key_rate=4)
    p.op(3, level=85, rates=(99, 48, 30, 50), levels=(99, 0, 0, 0), key_rate=4)
    p.op(4, ratio=10, level=55, rates=(99, 85, 60, 50), levels=(99, 0, 0, 0), velocity=6)
    p.effect(1, "Reverb", 0.2)
    p.volume(6)
    p.macros()

    # Plucked keys: a 1:1 carrier with a 7:1 modulator that fades fast, and a
    # quieter 2:1 carrier for the hollow body of a thumb piano.
    p = new("Thumb Piano Pluck", "Keys", "Plucked Keys",
            "A bright thumb piano pluck that fades quickly into a soft ring.",
            characteristics(["FM", "Short"], ["Bright", "Simple"], ["World", "Downtempo"]))
    p.algorithm(5)
    p.op(1, level=99, rates=(99, 50, 35, 45), levels=(99, 20, 0, 0), key_rate=3)
    p.op(2, ratio=7, level=72, rates=(99, 65, 45, 45), levels=(99, 0, 0, 0), velocity=5)
    p.op(3, ratio=2, level=80, rates=(99, 60, 40, 45), levels=(99, 0, 0, 0), key_rate=3)
    p.op(4, ratio=5, fine=1.1, level=60, rates=(99, 75, 50, 45), levels=(99, 0, 0, 0), velocity=4)
    p.effect(1, "Digital Delay", 0.2, DigiDelayFeedback=0.25)
    p.effect(2, "Reverb", 0.2)
    p.volume(7)
    p.macros()

    # Bass ---------------------------------------------------------------------------------------
    # Sub bass: a sine carrier at the played pitch with a touch of a 1:1
    # modulator for definition on small speakers, and a carrier an octave
    # below underneath.
    p = new("Round Sub Bass", "Bass", "Sub Bass",
            "A deep and round sub bass with just enough edge to be heard.",
            characteristics(["FM", "Synth"], ["Deep", "Warm"], ["Hip Hop/Trap", "House"]))
    p.algorithm(1)
    p.op(1, level=99, rates=(99, 50, 40, 70), levels=(99, 90, 85, 0))
    p.op(2, level=58, rates=(99, 55, 40, 70), levels=(99, 70, 60, 0), velocity=3)
    p.op(3, ratio=0.5, level=85, rates=(99, 50, 40, 70), levels=(99, 92, 88, 0))
    p.mono()
    p.volume(6)
    p.macros()

    # Plucked bass: the modulator's fast decay sweeps the tone down like a
    # filter on each note; operator 6 adds a feedback buzz to the second stack.
    p = new("Snappy FM Bass", "Bass", "Bass Line",
            "A punchy plucked bass line sound with a bright snap on every note.",
            characteristics(["FM", "Short"], ["Punchy", "Funky"], ["Funk", "Synthwave"]))
    p.algorithm(1, feedback=5)
    p.op(1, level=99, rates=(99, 45, 35, 65), levels=(99, 80, 0, 0))
    p.op(2, level=82, rates=(99, 62, 40, 65), levels=(99, 40, 0, 0), velocity=5)
    p.op(3, level=80, rates=(99, 45, 35, 65), levels=(99, 75, 0, 0), detune=2)
    p.op(4, ratio=2, level=70, rates=(99, 70, 40, 65), levels=(99, 30, 0, 0), velocity=4)
    p.op(6, level=55, rates=(99, 70, 40, 65), levels=(99, 20, 0, 0))
    p.effect(1, "Overdrive", 0.3)
    p.volume(3)
    p.macros()

    # Brass ----------------------------------------------------------------------------------------
    # Brass: 1:1 pairs whose modulators swell with the carriers (the brightness
    # rises with the attack, as in a real horn), four voices of it, slightly
    # detuned and at different levels so that their beating stays gentle, and
    # a slight scoop of the pitch at the start.
    p = new("Bright Brass Section", "Brass & Winds", "Brass Synth",
            "A bright synth brass section that swells and blooms with each chord.",
            characteristics(["FM", "Ensemble"], ["Bright", "Huge"], ["80s", "Soundtrack"]))
    p.algorithm(22, feedback=6)
    p.op(1, level=96, rates=(62, 40, 50, 55), levels=(99, 92, 88, 0))
    p.op(2, level=86, rates=(55, 38, 45, 55), levels=(99, 85, 80, 0), velocity=3)
    p.op(3, level=90, rates=(60, 40, 50, 55), levels=(99, 92, 88, 0), detune=-1)
    p.op(4, level=85, rates=(60, 40, 50, 55), levels=(99, 92, 88, 0), detune=1)
    p.op(5, level=80, rates=(60, 40, 50, 55), levels=(99, 92, 88, 0))
    p.op(6, level=84, rates=(52, 35, 45, 55), levels=(99, 88, 82, 0), velocity=3)
    p.pitch_env((80, 60, 99, 99), (44, 50, 50, 50))
    p.lfo(rate=32, delay=60, pitch=4, pitch_sens=3)
    p.effect(1, "Chorus", 0.3)
    p.effect(2, "Reverb", 0.2)
    p.volume(3)
    p.macros()

    # Pads -------------------------------------------------------------------------------------------
    # String pad: three slowly rising 1:1 pairs, detuned against each other,
    # with low modulation for a soft saw-like string tone.
    p = new("Warm Strings Pad", "Pad", "Strings Pad",
            "A slow and warm string pad with gently beating voices.",
            characteristics(["FM", "Slow Attack", "Ensemble"], ["Warm", "Soft"], ["Ambient", "Cinematic"]))
    p.algorithm(5, feedback=4)
    p.op(1, level=92, rates=(38, 30, 40, 38), levels=(99, 95, 92, 0), detune=3)
    p.op(2, level=74, rates=(32, 30, 40, 38), levels=(99, 90, 88, 0))
    p.op(3, level=92, rates=(40, 30, 40, 38), levels=(99, 95, 92, 0), detune=-3)
    p.op(4, level=72, rates=(30, 30, 40, 38), levels=(99, 90, 88, 0))
    p.op(5, ratio=2, level=82, rates=(36, 30, 40, 38), levels=(99, 95, 92, 0), detune=1)
    p.op(6, level=66, rates=(30, 30, 40, 38), levels=(99, 90, 88, 0))
    p.lfo(rate=30, pitch=3, pitch_sens=2)
    p.effect(1, "Chorus", 0.4)
    p.effect(2, "Reverb", 0.3, ReverbSize=0.7)
    p.volume(4)
    p.macros()

    # Evolving pad: the modulators rise much more slowly than the carriers, so
    # every held chord opens up over a few seconds; a slow LFO on the
    # amplitude of two carriers makes it breathe.
    p = new("Evolving Glass Pad", "Pad", "Evolving Pad",
            "A glassy pad that opens up slowly and breathes while the keys are held.",
            characteristics(["FM", "Evolving", "Slow Attack", "Long"], ["Atmospheric", "Airy"],
                            ["Ambient", "Soundtrack"]))
    p.algorithm(5, feedback=2)
    p.op(1, level=90, rates=(35, 25, 30, 30), levels=(99, 95, 95, 0), amp_mod=1)
    p.op(2, ratio=2, level=74, rates=(18, 20, 30, 30), levels=(99, 95, 95, 0), detune=2)
    p.op(3, level=88, rates=(35, 25, 30, 30), levels=(99, 95, 95, 0), detune=-2, amp_mod=2)
    p.op(4, ratio=3, level=70, rates=(14, 20, 30, 30), levels=(99, 90, 90, 0))
    p.op(5, ratio=2, level=78, rates=(30, 25, 30, 30), levels=(99, 95, 95, 0), detune=4)
    p.op(6, ratio=5, level=55, rates=(12, 20, 30, 30), levels=(99, 90, 90, 0))
    p.lfo(wave="Triangle", rate=18, amp=30)
    p.effect(1, "Chorus", 0.3)
    p.effect(2, "Reverb", 0.4, ReverbSize=0.85)
    p.volume(6)
    p.macros()

    # Leads -------------------------------------------------------------------------------------------
    # Solo lead: a strong 1:1 stack with feedback (a saw-like buzz), played
    # monophonically with a short glide and a delayed vibrato.
    p = new("Singing Solo Lead", "Lead", "Solo Lead",
            "A monophonic lead with glide and a vibrato that comes in late.",
            characteristics(["FM", "Solo", "Glide", "Vibrato"], ["Bright", "Melodic"], ["Synthwave", "Pop"]))
    p.algorithm(1, feedback=6)
    p.op(1, level=97, rates=(95, 40, 50, 60), levels=(99, 90, 88, 0))
    p.op(2, level=78, rates=(90, 45, 50, 60), levels=(99, 85, 80, 0), velocity=2)
    p.op(3, ratio=2, level=72, rates=(95, 40, 50, 60), levels=(99, 90, 88, 0), detune=3)
    p.op(4, level=70, rates=(90, 45, 50, 60), levels=(99, 80, 78, 0))
    p.op(5, level=68, rates=(90, 45, 50, 60), levels=(99, 80, 78, 0))
    p.op(6, level=70, rates=(90, 45, 50, 60), levels=(99, 85, 80, 0))
    p.mono(glide=40)
    p.lfo(rate=35, delay=55, pitch=6, pitch_sens=4)
    p.effect(1, "Digital Delay", 0.22, DigiDelayFeedback=0.3)
    p.effect(2, "Reverb", 0.2)
    p.volume(6)
    p.macros()

    # Soft lead: 1:2 pairs give odd harmonics only, the hollow sound of a
    # square wave, softened by a moderate modulation level.
    p = new("Hollow Square Lead", "Lead", "Soft Lead",
            "A soft and hollow square-like lead for gentle melodies.",
            characteristics(["FM", "Synth"], ["Soft", "Mellow"], ["Chiptune", "Synthwave"]))
    p.algorithm(5)
    p.op(1, level=95, rates=(95, 40, 50, 60), levels=(99, 92, 90, 0))
    p.op(2, ratio=2, level=79, rates=(95, 40, 50, 60), levels=(99, 88, 85, 0), velocity=2)
    p.op(3, level=80, rates=(95, 40, 50, 60), levels=(99, 92, 90, 0), detune=2)
    p.op(4, ratio=2, level=72, rates=(95, 40, 50, 60), levels=(99, 88, 85, 0))
    p.lfo(rate=34, delay=40, pitch=4, pitch_sens=3)
    p.effect(1, "Reverb", 0.2)
    p.volume(6)
    p.macros()

    # Plucks ------------------------------------------------------------------------------------------
    # Harp: each string is a 1:1 pair with a quick modulator decay; a 3:1
    # modulator on the second pair adds the bright pluck of the finger.
    p = new("Silk Harp", "Strings", "Plucked Strings",
            "A soft plucked harp with a clear attack and a long gentle decay.",
            characteristics(["FM", "Natural"], ["Soft", "Clean"], ["Classical", "Cinematic"]))
    p.algorithm(5)
    p.op(1, level=99, rates=(99, 35, 25, 40), levels=(99, 50, 0, 0), key_rate=3)
    p.op(2, level=72, rates=(99, 55, 35, 40), levels=(99, 20, 0, 0), velocity=4)
    p.op(3, level=85, rates=(99, 38, 25, 40), levels=(99, 45, 0, 0), key_rate=3, detune=2)
    p.op(4, ratio=3, level=62, rates=(99, 70, 45, 40), levels=(99, 0, 0, 0), velocity=6)
    p.effect(1, "Reverb", 0.3)
    p.volume(6)
    p.macros()

    # Organ -------------------------------------------------------------------------------------------
    # Tonewheel organ: all six operators heard, tuned like drawbars (sub, 8',
    # fifth, 4', 2 2/3', 2'), with an instant attack and release; operator 6's
    # feedback adds a little key click; a chorus turns it around.
    p = new("Drawbar Organ", "Organ", "Tonewheel Organ",
            "A full drawbar organ with a little key click and a rotating chorus.",
            characteristics(["FM", "Leslie"], ["Classic", "Warm"], ["Jazz/Blues", "Rock"]))
    p.algorithm(32, feedback=2)
    organ_env = dict(rates=(99, 99, 99, 80), levels=(99, 99, 99, 0))
    p.op(1, ratio=0.5, level=86, **organ_env)
    p.op(2, ratio=1, level=90, **organ_env)
    p.op(3, ratio=1, fine=1.5, level=84, **organ_env)
    p.op(4, ratio=2, level=82, **organ_env)
    p.op(5, ratio=3, level=74, **organ_env)
    p.op(6, ratio=4, level=72, rates=(99, 80, 99, 80), levels=(99, 90, 90, 0))
    p.effect(1, "Chorus", 0.45, ChorusRate=0.45)
    p.effect(2, "Reverb", 0.15)
    p.volume(8)
    p.macros()

    # Percussion ------------------------------------------------------------------------------------
    # Kick: a sine carrier whose pitch starts an octave up (the pitch envelope
    # starts and ends at its level 4) and falls fast onto the played note
    # (65 Hz on C1, note 36), with a short modulator burst for the beater;
    # higher notes give toms.
    p = new("Deep FM Kick", "Drums", "Kick",
            "A deep kick drum with a falling pitch and a short click.",
            characteristics(["FM", "Short", "Transient"], ["Punchy", "Deep"], ["Techno", "House"]))
    p.algorithm(1)
    p.op(1, level=99, rates=(99, 55, 40, 60), levels=(99, 0, 0, 0))
    p.op(2, ratio=2, level=72, rates=(99, 85, 60, 60), levels=(99, 0, 0, 0))
    p.pitch_env((99, 99, 99, 99), (85, 50, 50, 85))
    p.volume(6)
    p.macros()

    # Metal percussion: inharmonic ratios (1 : 2.76 : 5.4) with fast decays
    # give a struck metal plate; feedback on operator 6 adds noise.
    p = new("Metal Clank Percussion", "Drums", "Percussion",
            "A struck metal percussion sound with an inharmonic clang.",
            characteristics(["FM", "Short", "Transient"], ["Hard", "Bright"], ["Industrial", "IDM"]))
    p.algorithm(16, feedback=7)
    p.op(1, level=99, rates=(99, 60, 45, 55), levels=(99, 0, 0, 0))
    p.op(2, ratio=2, fine=1.38, level=78, rates=(99, 65, 50, 55), levels=(99, 0, 0, 0), velocity=5)
    p.op(3, ratio=5, fine=1.08, level=70, rates=(99, 70, 50, 55), levels=(99, 0, 0, 0))
    p.op(4, ratio=7, fine=1.3, level=60, rates=(99, 80, 50, 55), levels=(99, 0, 0, 0))
    p.op(5, ratio=3, fine=1.45, level=66, rates=(99, 75, 50, 55), levels=(99, 0, 0, 0))
    p.op(6, ratio=9, level=60, rates=(99, 85, 50, 55), levels=(99, 0, 0, 0))
    p.effect(1, "Reverb", 0.15, ReverbSize=0.3)
    p.macros()

    # Effects ------------------------------------------------------------------------------------------
    # Riser: a feedback-driven modulator (near noise) over a carrier whose
    # pitch climbs slowly through the pitch envelope, while the modulation
    # fades in: a sweep that builds while the key is held.
    p = new("Rising Noise Sweep", "Sound Effects", "Sweeps",
            "A noisy sweep that rises in pitch and brightness while the key is held.",
            characteristics(["FM", "Noise", "Rise"], ["Bizarre", "Harsh"], ["Trance", "Experimental"]))
    p.algorithm(1, feedback=7)
    p.op(1, level=92, rates=(40, 20, 30, 50), levels=(99, 99, 99, 0))
    p.op(2, ratio=3, level=85, rates=(20, 20, 30, 50), levels=(99, 99, 99, 0))
    p.op(3, ratio=2, level=70, rates=(30, 20, 30, 50), levels=(99, 99, 99, 0))
    p.op(4, ratio=5, level=80, rates=(15, 20, 30, 50), levels=(99, 99, 99, 0))
    p.op(5, ratio=7, level=78, rates=(15, 20, 30, 50), levels=(99, 99, 99, 0))
    p.op(6, ratio=11, level=82, rates=(20, 20, 30, 50), levels=(99, 99, 99, 0))
    p.pitch_env((99, 25, 99, 60), (40, 80, 80, 50))
    p.lfo(wave="Sample & Hold", rate=70, amp=20)
    p.effect(1, "Flanger", 0.4)
    p.effect(2, "Reverb", 0.35, ReverbSize=0.8)
    p.macros()

    # Laser: the pitch envelope starts high (its level 4) and drops several
    # octaves in a fraction of a second, a 1:2 modulator gives a buzzy tone,
    # and a delay repeats it.
    p = new("Space Laser Zap", "Sound Effects", "Creative SFX",
            "A zapping laser sound that falls in pitch and echoes away.",
            characteristics(["FM", "Delay"], ["Bizarre", "Sharp"], ["Game Audio", "Electro"]))
    p.algorithm(1, feedback=4)
    p.op(1, ratio=2, level=97, rates=(99, 50, 40, 55), levels=(99, 40, 0, 0))
    p.op(2, ratio=4, level=80, rates=(99, 50, 40, 55), levels=(99, 40, 0, 0))
    p.pitch_env((99, 55, 99, 99), (95, 20, 20, 95))
    p.effect(1, "Digital Delay", 0.35, DigiDelayFeedback=0.45)
    p.volume(6)
    p.macros()

    return presets


# -- Preset archive ---------------------------------------------------------------------------------

ARCHIVE_SIGNATURE = b"serialization::archive"
ARCHIVE_LIBRARY_VERSION = 10
PRESET_CLASS_VERSION = 7
ID_CLASS_VERSION = 7


class Archive:
    """Tokens of a text archive: numbers and floats separated by one space, texts
    as their byte length, a space and the bytes; a class's tracking flag and
    version before its first object."""

    def __init__(self):
        self.parts = []
        self.seen = set()
        self.text(ARCHIVE_SIGNATURE)
        self.number(ARCHIVE_LIBRARY_VERSION)

    def token(self, raw):
        if self.parts:
            self.parts.append(b" ")
        self.parts.append(raw)

    def number(self, n):
        self.token(str(int(n)).encode("ascii"))

    def real(self, x):
        # Eight significant digits, as the plug-in writes them.
        text = "%.8g" % f32(x)
        if "e" in text:
            mantissa, exponent = text.split("e")
            text = "%se%s%02d" % (mantissa, exponent[0], int(exponent[1:]))
        self.token(text.encode("ascii"))

    def text(self, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        self.token(str(len(data)).encode("ascii"))
        self.parts.append(b" " + data)

    def preamble(self, cls, version):
        if cls in self.seen:
            return
        self.seen.add(cls)
        self.number(0)
        self.number(version)

    def sequence(self, count, item_version):
        self.number(count)
        self.number(item_version)

    def string_map(self, entries):
        self.preamble("string map", 0)
        self.sequence(len(entries), 0)
        for key in sorted(entries, key=lambda k: k.encode("utf-8")):
            self.preamble("string pair", 0)
            self.text(key)
            self.text(entries[key])

    def bytes(self):
        return b"".join(self.parts) + b"\n"


def format_characteristics(groups):
    return "".join("%s,%s;" % (group, "|".join(groups[group])) for group in sorted(groups))


def archive(preset):
    a = Archive()
    a.preamble("preset", PRESET_CLASS_VERSION)
    a.preamble("id", ID_CLASS_VERSION)
    a.text(preset.name)
    a.text(PACK)
    a.number(INSTRUMENT_ID)
    a.text(SOUND_DESIGNER)
    a.text("Unknown")                # the type field of old preset files
    a.preamble("string vector", 0)   # their characteristics
    a.sequence(0, 0)
    a.number(1)                      # factory
    a.number(0)                      # favourite
    a.text(preset.comment)
    a.number(SAVE_TIME)
    a.text(DESC.version)
    for flag in (0, 0, 0):
        a.number(flag)
    a.number(0)                      # single mode
    a.number(-1)                     # no variation
    a.sequence(0, 0)                 # product ids
    a.text("")                       # product information
    metadata = {"Type": preset.type}
    if preset.subtype:
        metadata["Subtype"] = preset.subtype
    if preset.characteristics:
        metadata["Characteristics"] = format_characteristics(preset.characteristics)
    a.string_map(metadata)
    a.preamble("id vector", 0)       # slot ids
    a.sequence(0, ID_CLASS_VERSION)
    a.preamble("id vector vector", 0)  # part ids
    a.sequence(0, 0)
    a.preamble("float map", 0)
    a.sequence(len(preset.values), 0)
    for key in sorted(preset.values, key=lambda k: k.encode("utf-8")):
        a.preamble("float pair", 0)
        a.text(key)
        a.real(preset.values[key])
    a.string_map(preset.data)
    return a.bytes()


# -- Output ---------------------------------------------------------------------------------------------

def check_bank(presets):
    names = [p.name for p in presets]
    if len(set(names)) != len(names):
        raise SystemExit("two presets share a name")
    if names[0] != INIT_NAME:
        raise SystemExit("the init sound comes first")
    for p in presets:
        if len(p.name.encode("utf-8")) > 32:
            raise SystemExit("%s: names have at most 32 bytes" % p.name)


def write():
    presets = bank()
    check_bank(presets)
    if os.path.isdir(BANK_FOLDER):
        shutil.rmtree(BANK_FOLDER)
    os.makedirs(BANK_FOLDER)
    for preset in presets:
        with open(os.path.join(BANK_FOLDER, preset.name), "wb") as f:
            f.write(archive(preset))
    featured = ['<?xml version="1.0" encoding="utf-8"?>',
                "<!-- Generated by scripts/make_factory_bank.py: edit the script, not this file. -->",
                "<rootnode>"]
    featured += ['  <item path="%s/Factory/%s/%s"/>' % (PRODUCT, PACK, p.name) for p in presets]
    featured += ["</rootnode>"]
    with open(FEATURED, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(featured) + "\n")
    print("%d presets in %s" % (len(presets), os.path.relpath(BANK_FOLDER, ROOT)), file=sys.stderr)


if __name__ == "__main__":
    write()
