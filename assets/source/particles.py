#!/usr/bin/python3
"""Writes Quizzaro's three particle files (XML property lists).

Usage: particles.py OUTDIR

Units: design units and seconds; angles in degrees with 90 = up; colours
0..1. The game places each emitter node, so sourcePosition is 0 and the
variance spreads the spawn area. An emitter that spawns maxParticles over
particleLifespan seconds is assumed (rate = maxParticles / lifespan).
"""

import sys

INTEGER_KEYS = ("maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination")

# Every file carries all of these keys, in this order.
KEYS = (
    "maxParticles", "duration", "particleLifespan", "particleLifespanVariance",
    "angle", "angleVariance", "speed", "speedVariance", "gravityx", "gravityy",
    "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
    "tangentialAccelVariance", "sourcePositionx", "sourcePositiony",
    "sourcePositionVariancex", "sourcePositionVariancey", "startParticleSize",
    "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance",
    "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance",
    "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
    "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
    "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue",
    "finishColorAlpha", "finishColorVarianceRed", "finishColorVarianceGreen",
    "finishColorVarianceBlue", "finishColorVarianceAlpha", "emitterType", "maxRadius",
    "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond",
    "rotatePerSecondVariance", "blendFuncSource", "blendFuncDestination", "textureFileName",
)

GL_ONE = 1
GL_SRC_ALPHA = 770
GL_ONE_MINUS_SRC_ALPHA = 771

BASE = {k: 0.0 for k in KEYS}
BASE.update(emitterType=0, sourcePositionx=0.0, sourcePositiony=0.0,
            startColorAlpha=1.0, finishColorAlpha=1.0)


def emitter(**values):
    d = dict(BASE)
    for k, v in values.items():
        if k not in d:
            raise KeyError(k)
        d[k] = v
    return d


FILES = {
    # End-of-game celebration: a colourful confetti burst from the middle of
    # the panel that flies up over the screen and tumbles down (about 2.5 s).
    "FullScreenParti.plist": emitter(
        maxParticles=260, duration=1.5,
        particleLifespan=2.4, particleLifespanVariance=0.6,
        angle=90.0, angleVariance=70.0, speed=520.0, speedVariance=180.0,
        gravityx=0.0, gravityy=-620.0,
        tangentialAccelVariance=40.0,
        sourcePositionVariancex=60.0, sourcePositionVariancey=20.0,
        startParticleSize=16.0, startParticleSizeVariance=6.0,
        finishParticleSize=12.0, finishParticleSizeVariance=4.0,
        rotationStart=0.0, rotationStartVariance=180.0,
        rotationEnd=0.0, rotationEndVariance=720.0,
        startColorRed=0.65, startColorGreen=0.55, startColorBlue=0.6, startColorAlpha=1.0,
        startColorVarianceRed=0.35, startColorVarianceGreen=0.45, startColorVarianceBlue=0.4,
        finishColorRed=0.65, finishColorGreen=0.55, finishColorBlue=0.6, finishColorAlpha=0.25,
        finishColorVarianceRed=0.35, finishColorVarianceGreen=0.45, finishColorVarianceBlue=0.4,
        blendFuncSource=GL_SRC_ALPHA, blendFuncDestination=GL_ONE_MINUS_SRC_ALPHA,
        textureFileName="particle_confetti.png"),

    # Silent sparkle rain: a wide line of emitters 100 units above the top
    # edge lets soft golden sparkles drift down across the screen (about 3 s).
    "FullScreenParti2.plist": emitter(
        maxParticles=180, duration=3.0,
        particleLifespan=2.6, particleLifespanVariance=0.6,
        angle=270.0, angleVariance=12.0, speed=220.0, speedVariance=80.0,
        gravityx=0.0, gravityy=-120.0,
        tangentialAccelVariance=20.0,
        sourcePositionVariancex=600.0, sourcePositionVariancey=10.0,
        startParticleSize=22.0, startParticleSizeVariance=10.0,
        finishParticleSize=10.0, finishParticleSizeVariance=5.0,
        rotationStart=0.0, rotationStartVariance=180.0,
        rotationEnd=0.0, rotationEndVariance=360.0,
        startColorRed=1.0, startColorGreen=0.85, startColorBlue=0.4, startColorAlpha=1.0,
        startColorVarianceGreen=0.1, startColorVarianceBlue=0.2, startColorVarianceAlpha=0.2,
        finishColorRed=1.0, finishColorGreen=0.7, finishColorBlue=0.2, finishColorAlpha=0.0,
        finishColorVarianceGreen=0.1, finishColorVarianceBlue=0.1,
        blendFuncSource=GL_SRC_ALPHA, blendFuncDestination=GL_ONE,
        textureFileName="particle_spark.png"),

    # The play button's burst: golden-white sparks flung out past its rim
    # (radius about 110) in a short puff.
    "COmpletepart.plist": emitter(
        maxParticles=150, duration=0.4,
        particleLifespan=0.7, particleLifespanVariance=0.2,
        angle=90.0, angleVariance=180.0, speed=300.0, speedVariance=90.0,
        gravityx=0.0, gravityy=-80.0,
        radialAcceleration=-120.0, radialAccelVariance=40.0,
        tangentialAccelVariance=60.0,
        sourcePositionVariancex=20.0, sourcePositionVariancey=20.0,
        startParticleSize=26.0, startParticleSizeVariance=10.0,
        finishParticleSize=4.0, finishParticleSizeVariance=2.0,
        rotationStart=0.0, rotationStartVariance=180.0,
        rotationEnd=0.0, rotationEndVariance=360.0,
        startColorRed=1.0, startColorGreen=0.92, startColorBlue=0.6, startColorAlpha=1.0,
        startColorVarianceGreen=0.08, startColorVarianceBlue=0.3,
        finishColorRed=1.0, finishColorGreen=0.6, finishColorBlue=0.1, finishColorAlpha=0.0,
        blendFuncSource=GL_SRC_ALPHA, blendFuncDestination=GL_ONE,
        textureFileName="particle_spark.png"),
}


def plist(values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for k in KEYS:
        v = values[k]
        lines.append("\t<key>%s</key>" % k)
        if k == "textureFileName":
            lines.append("\t<string>%s</string>" % v)
        elif k in INTEGER_KEYS:
            lines.append("\t<integer>%d</integer>" % v)
        else:
            lines.append("\t<real>%s</real>" % repr(float(v)))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def main():
    out = sys.argv[1]
    for name, values in FILES.items():
        with open("%s/%s" % (out, name), "w", encoding="utf-8") as f:
            f.write(plist(values))


if __name__ == "__main__":
    main()
